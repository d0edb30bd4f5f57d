// Everything the transfers ask of the person at the bench, behind one small
// interface: the programmer answers through its dialogs, kvx40-cli through
// its options, and tests through a scripted double.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "transfer/transfer_state.h"

namespace kvx {

// The questions a transfer may put. Each is phrased so that true = go on.
enum class TransferQuestion : std::uint8_t {
  kDiscardUnsavedChanges,    // "Unsaved changes will be lost, do you want to continue ?"
  kUploadWithoutApplication, // application file missing; detail = package name
  kDownloadDespiteMismatch,  // soft hardware code mismatch; detail = the warning text
  kOverwriteFile,            // "File exists, overwrite ?"; detail = the file name
  kCreateDirectory,          // "Do you want to create this directory?"; detail = directory
};

class TransferUser {
 public:
  virtual ~TransferUser() = default;

  // true = go on. The programmer asks; the command-line tool answers from its
  // options and says why it refused.
  virtual bool Confirm(TransferQuestion question, std::string_view detail) = 0;

  // A message box for a result code or a text table entry; `argument` fills
  // its %s. Returns when the user has seen it.
  virtual void ShowMessage(MessageNumber message, std::string_view argument = {}) = 0;

  // Progress of a block transfer, already mapped to the percentage shown for
  // `kind`; 100 closes whatever shows it. Keys pressed meanwhile are dropped.
  virtual void ShowProgress(TransferKind kind, int percent) = 0;

  // The FLASH erasure notice, open while the radio erases.
  virtual void ShowErasureNotice(bool open) = 0;

  // The radio software version box ("Current Version").
  virtual void ShowSoftwareVersion(std::string_view part_number) = 0;

  // End-of-operation beep.
  virtual void Beep() = 0;
};

// The user the transfers talk to; nullptr (the default) answers every
// question with no and shows nothing, so that nothing proceeds unasked.
TransferUser* CurrentTransferUser();
void SetTransferUser(TransferUser* user);

// Pre-download validation: true = the data may be downloaded. The shell
// installs its validation action (called with "show success" false); without
// a hook the download runs ValidateCustomerData with the current
// ValidationUser (none: only data without failures pass).
using ValidationHook = bool (*)(bool show_success);
void SetValidationHook(ValidationHook hook);
bool RunDownloadValidation();

// The 12 bytes of programmer identity that a download writes into parameter
// 205. The shell installs a source reading the setup record; without one
// they are blank (spaces).
using ProgrammerIdentitySource = std::string (*)();
void SetProgrammerIdentitySource(ProgrammerIdentitySource source);
std::string ProgrammerIdentity();  // always exactly 12 bytes

}  // namespace kvx
