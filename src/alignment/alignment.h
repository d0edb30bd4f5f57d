// The alignment module: entering it from the Initial Menu's hidden key,
// preparing the radio (its own customer data saved in PALSAVED.DPK, the
// alignment data put in), the Alignment Menu, and restoring the radio.
#pragma once
#include <string>
#include <string_view>

#include "link/radio_commands.h"
#include "platform/result.h"

namespace kvx {

inline constexpr std::string_view kSavedDataFileName = "PALSAVED.DPK";
inline constexpr std::string_view kSavedDataDescription = "Align Cust Data";
// Beside PALSAVED.DPK while the radio may not hold its own data: from
// before the alignment data go in until the restore has finished. Its
// presence on entry means an earlier alignment ended without the restore.
inline constexpr std::string_view kPendingRestoreFileName = "PALSAVED.PND";

struct AlignmentState {
  HardwareCodeText working_code{};  // the radio's code, read on entry
  bool skip_restore = false;        // the radio's model was changed: no restore
  bool prepared = false;            // the exit key was taken away
  bool transfer_window_open = false;
  Result pending = ResultOk;        // shown at the clean-up
  std::string pending_argument;     // its %s
};
AlignmentState& TheAlignmentState();

// The setup file's path up to the first "KVXSETUP.DAT" (so it ends with
// the directory separator), at most 63 characters.
std::string ProgrammerDirectoryOf(std::string_view setup_file_path);
std::string ProgrammerDirectory();
// The alignment data file the setup names: beside the setup file, else the
// first file place holding it (the shipped one of an installed programmer).
std::string AlignmentDataFilePath();

// The whole module, as the shell calls it.
void EnterAlignment();

// The image the Alignment Menu works on: the alignment data file with the
// connected radio's information block and hardware code (`code`).
Result LoadAlignmentImage(std::string_view code);
// The same, reading the radio's hardware code first; nothing is sent that
// changes the radio. A code the alignment cannot use gives 0x81C2 with the
// field that does not decode in `failure_argument`.
Result ReadAlignmentValues(std::string& failure_argument);

// The two halves of an alignment. Failures are returned, not shown.
Result PrepareTransceiver();
// kBackToMenu: the radio still lacks its own data and the technician may
// correct the cause and leave again; kEndModule: the radio did not answer.
enum class RestoreFailure : std::uint8_t { kNone, kBackToMenu, kEndModule };
Result RestoreTransceiver(RestoreFailure* failure = nullptr);

// Whether an earlier alignment left the radio without its own data (the
// pending mark and PALSAVED.DPK are both there).
bool EarlierRestorePending();

// For a program told to end while the radio may hold the alignment data:
// the restore that leaving the Alignment Menu does, asking nothing. What
// was done, in words (UTF-8); "" = the radio holds its own data.
std::string RestoreTransceiverBeforeEnd();

}  // namespace kvx
