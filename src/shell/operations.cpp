// The one place where the shell meets the other areas: every menu item's
// operation, the customer data flags, validation, and the start-up and
// port steps. An entry without a function shows "not available yet".
#include "shell/operations.h"

#include <array>
#include <cstdio>
#include <optional>

#include "alignment/alignment.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialog_transfer_user.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/validation_failure.h"
#include "files/file_system.h"
#include "link/radio_protocol.h"
#include "link/serial_link.h"
#include "platform/stop_signals.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "servicelog/service_log.h"
#include "setup/setup.h"
#include "shell/file_commands.h"
#include "shell/help_topics.h"
#include "shell/shell.h"
#include "text/message_file.h"
#include "transfer/customer_transfer.h"
#include "transfer/operation_log.h"
#include "transfer/software_transfer.h"
#include "transfer/transfer_state.h"
#include "transfer/transfer_user.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "validate/validation.h"

namespace kvx {

namespace {

struct OperationEntry {
  Operation op;
  MessageNumber name;  // text of the menu item, for the "not available" box
  void (*run)();       // nullptr: not available yet
  HelpTopic help = NoHelpTopic;  // F1 while it runs (its entries may set their own)
  bool radio = false;  // talks to the radio: a long wait says so
  // Its name in the service log; nullptr: no record (the alignment logs
  // its own steps).
  const char* log = nullptr;
};

constexpr std::array<OperationEntry, 13> kOperations{{
    {Operation::kUploadCustomerData, TextUploadCustomerDataFromRadio,
     [] { UploadCustomerData(); }, help::kUploadCustomerData, true, "upload"},
    {Operation::kDownloadCustomerData, TextDownloadCustomerDataToRadio,
     DownloadCustomerData, help::kDownloadCustomerData, true, "download"},
    {Operation::kReadFile, TextReadFile, ReadFileCommand, help::kReadFile},
    {Operation::kWriteFile, TextWriteFile, WriteFileCommand, help::kWriteFile},
    {Operation::kDeleteFile, TextDeleteFileItem, DeleteFileCommand, help::kDeleteFile},
    {Operation::kPrintCustomerData, TextPrintCustomerData, [] { PrintCustomerData(); }},
    {Operation::kShortFormPrintout, TextShortFormPrintout, [] { PrintShortForm(); }},
    {Operation::kEditCustomerData, TextEditCustomerData, EditCustomerData},
    {Operation::kSetup, TextSetup, SetupScreen, help::kSetup},
    {Operation::kUploadSoftware, TextUploadRadioSoftware,
     UploadSoftwareCommand, help::kUploadSoftware, true, "software-upload"},
    {Operation::kDownloadSoftware, TextDownloadSoftwareTitle,
     DownloadSoftwareCommand, help::kDownloadSoftware, true, "software-download"},
    {Operation::kReadVersion, TextReadVersion, ReadVersionCommand, help::kReadVersion, true, "version"},
    {Operation::kAlignment, TextAlignment, EnterAlignment, NoHelpTopic, true},
}};

constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < kOperations.size(); ++i) {
    if (static_cast<std::size_t>(kOperations[i].op) != i) return false;
  }
  return true;
}
static_assert(TableInOrder(), "one entry per operation, in the order of the enum");

const OperationEntry* EntryOf(Operation op) {
  auto i = static_cast<std::size_t>(op);
  return i < kOperations.size() ? &kOperations[i] : nullptr;
}

std::optional<Operation> g_running;

// What the operation under way leaves when the program is told to end: the
// alignment puts the radio's own data back first; the others say what the
// radio and the file written now hold. One line on stderr, if any.
void FinishBeforeEnd(int signal_number) {
  std::string told;
  if (g_running == Operation::kAlignment) {
    SetTransferUser(nullptr);  // nothing is asked and nothing shown: the terminal is gone
    told = RestoreTransceiverBeforeEnd();
  } else if (g_running) {
    told = RadioDownloadNote();
    if (const std::optional<FileReplacement>& file = LastFileReplacement()) {
      told += (told.empty() ? "" : "; ") + ReplacementOutcome(*file);
    }
    if (ThePrinter().stream) told += (told.empty() ? "the printout to " : "; the printout to ") + ThePrinter().name + " was cut short";
  }
  if (told.empty()) return;
  const std::string why = signal_number != 0 ? "ended by " + SignalName(signal_number) : "the terminal went away";
  std::fprintf(stderr, "kvx40dp: %s: %s\n", why.c_str(), told.c_str());
}

}  // namespace

void RunOperation(Operation op) {
  const OperationEntry* entry = EntryOf(op);
  if (entry && entry->run) {
    std::optional<RadioWaitScope> waiting;
    if (entry->radio) waiting.emplace();
    ui::PushHelpTopic(entry->help);
    const std::optional<Operation> outer = g_running;  // the exit flow's Write file runs inside another
    g_running = op;
    {
      std::optional<RadioOperation> logged;
      if (entry->log) logged.emplace(entry->log);
      entry->run();
    }
    // A signal that came while it ran ends the program now, while what the
    // operation left can still be told.
    if (const int signal_number = ui::PendingEndSignal()) ui::EndAfterHangup(signal_number);
    g_running = outer;
    ForgetRadioDownloadNote();
    ForgetFileReplacement();
    ui::PopHelpTopic();
    return;
  }
  ShowNotAvailable(entry ? GetMessage(entry->name) : std::string("This function"));
}

void ShowNotAvailable(const std::string& what) {
  const MessageArg args[] = {what};
  ShowMessageText(FindMessage(MessageOf(MsgFeatureNotAvailable)).value_or("%s is not available yet."),
                  args);
}

// Customer data flags of the image and of the last transfer or file read.
bool ShellDataLoaded() { return TheCustomerData().DataLoadedFlag(); }
bool ShellDataModified() { return TheCustomerData().DataModifiedFlag(); }
bool ShellFullEditAllowed() { return FullEditAllowed(); }

// Validation of the image; each failure opens its field's screen.
int ShellValidateCustomerData() { return ValidateCustomerData(); }

bool StartupReadSetup() {
  if (ReadSetupFile() != ResultOk) return false;
  // The link reopens the port from the setup as it stands at the time.
  SetRadioPortSettingsSource([] {
    const SetupRecord& setup = TheSetupRecord();
    return RadioPortSettings{setup.SerialPortCode(), setup.BaudRate()};
  });
  return true;
}

void StartupClearCustomerData() { ClearCustomerData(); }

void StartupSelectPrinterDestination() { SelectPrinterDestination(); }

namespace {

// A service log that cannot be written is said in a box, once.
class BoxLogReporter final : public servicelog::Reporter {
 public:
  void ReportLogFailure(const std::string& text) override {
    std::string sentence = text;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    ShowPlainText(sentence + ".");
  }
};

}  // namespace

void StartupConfigureServiceLog(bool no_log) { ConfigureServiceLog("kvx40dp", no_log); }

void InstallOperationDialogs() {
  static BoxLogReporter log_reporter;
  servicelog::SetReporter(&log_reporter);
  // Downloads validate through the same action as "Validate customer data".
  InstallFileMessageDialogs();
  InstallDialogTransferUser();
  InstallEditorValidationUser();
  SetValidationHook([](bool show_success) { return RunValidation(show_success) == 1; });
  SetSoftwareFileListHandler(FileListForEntry);
  ui::SetHangupWork(FinishBeforeEnd);
}

std::string OpenSetupSerialPort() {
  const SetupRecord& setup = TheSetupRecord();
  if (OpenRadioPort(setup.SerialPortCode(), setup.BaudRate()) != 0) return RadioPortFailureText();
  // A trace the port map asks for but that cannot be written is told now,
  // not lost at the first exchange.
  const std::string trace = StartPortMapTrace();
  return trace.empty() ? trace : "The frame trace named in KVXPORTS.CFG cannot be written:\n" + trace;
}

void CloseSetupSerialPort() { CloseRadioPort(); }

}  // namespace kvx
