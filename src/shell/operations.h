// What the menus run, and the steps of other areas that start-up and the
// Exit flow call. Everything the shell needs from other areas goes through
// this one file, operations.cpp, which binds each to its implementation.
#pragma once
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace kvx {

enum class Operation : std::uint8_t {
  kUploadCustomerData,
  kDownloadCustomerData,
  kReadFile,
  kWriteFile,
  kDeleteFile,
  kPrintCustomerData,
  kShortFormPrintout,
  kEditCustomerData,
  kSetup,
  kUploadSoftware,
  kDownloadSoftware,
  kReadVersion,
  kAlignment,
};

// Runs the operation to its end; one that is not available yet says so in
// a message box.
void RunOperation(Operation op);
// The box that says `what` is not available yet.
void ShowNotAvailable(const std::string& what);

// Customer data state that the menus read (never write).
bool ShellDataLoaded();
bool ShellDataModified();
bool ShellFullEditAllowed();

// The validation of the image: 1 valid, 0 failed (the failing rule shown).
int ShellValidateCustomerData();

// Start-up steps before the interface starts; a failed step has printed
// its message and start-up ends.
bool StartupReadSetup();
void StartupClearCustomerData();
void StartupSelectPrinterDestination();
// The service log of the run, unless --no-log or the port map's LOG=off.
void StartupConfigureServiceLog(bool no_log);

// Gives the file and transfer operations the shell's dialogs; called once
// the interface has started.
void InstallOperationDialogs();

// The radio's serial port, as the setup names it. Open returns why the port
// could not be opened (empty: open, or nothing to say).
std::string OpenSetupSerialPort();
void CloseSetupSerialPort();

}  // namespace kvx
