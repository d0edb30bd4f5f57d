#include "alignment/alignment.h"

#include <algorithm>
#include <array>
#include <vector>

#include "alignment/alignment_log.h"
#include "alignment/alignment_printout.h"
#include "alignment/analogue_measure.h"
#include "alignment/modify_hardware_code.h"
#include "alignment/procedures.h"
#include "alignment/test_frequency.h"
#include "alignment/universal_cal.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "files/customer_data_file.h"
#include "files/file_system.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/file_places.h"
#include "setup/setup.h"
#include "text/cp437.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "transfer/customer_transfer.h"
#include "transfer/operation_log.h"
#include "transfer/progress.h"
#include "transfer/transfer_state.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace kvx {
namespace {

constexpr std::size_t kProgrammerDirectoryMax = 63;
constexpr int kAlignmentMenuHelp = 11;

AlignmentState g_state;
// The radio information block as the alignment found it: what the restore's
// record names as changed.
std::vector<std::uint8_t> g_entry_information;

std::string SavedDataPath() { return ProgrammerDirectory() + std::string(kSavedDataFileName); }
std::string PendingPath() { return ProgrammerDirectory() + std::string(kPendingRestoreFileName); }

// A customer data file replaces the whole image; the radio information
// block belongs to the connected radio and stays.
Result ReadKeepingRadioInformation(const std::string& path) {
  const std::span<const std::uint8_t> block = TheCustomerData().RadioInformationBlock();
  const std::vector<std::uint8_t> info(block.begin(), block.end());
  const Result r = ReadCustomerDataFile(path);
  TheCustomerData().InstallRadioInformation(info);
  return r;
}

Result MarkRestorePending() {
  const std::string text(g_state.working_code.data());
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<std::uint8_t> line = bytes;
  line.push_back('\n');
  return ReplaceFileContents(PendingPath(), line);
}

void ClearRestorePending() { DeleteFile(PendingPath()); }

void ShowItemNotAvailable(MessageNumber item) {
  const MessageArg args[] = {GetMessage(item)};
  ShowMessageText(FindMessage(MessageOf(MsgFeatureNotAvailable)).value_or("%s is not available yet."),
                  args);
}

struct MenuEntry {
  MessageNumber text;
  void (*run)();  // nullptr: not available yet; the Exit item has none either
  bool key_bar;   // the menu's F5 names stay while it runs
};

constexpr int kExitItem = 6;
constexpr std::array<MenuEntry, 7> kAlignmentMenu = {{
    {TextTransmitterAlignment, RunTransmitterAlignment, true},
    {TextReceiverAlignment, RunReceiverAlignment, true},
    {TextAnalogueMeasureCalibration, RunAnalogueMeasureCalibration, true},
    {TextUniversalCalAdjustment, RunUniversalCalAdjustment, true},
    {TextModifyHardwareCode, RunModifyHardwareCode, false},
    {TextPrintAlignmentParams, RunAlignmentPrintout, true},
    {TextAlignmentExit, nullptr, true},
}};

// The menu until Esc or Exit.
void RunAlignmentMenu() {
  ui::NewItemList();
  for (;;) {
    ui::FreeItemList();
    for (std::size_t i = 0; i < kAlignmentMenu.size(); ++i)
      ui::AddItem(GetMessage(kAlignmentMenu[i].text), static_cast<std::int16_t>(i));
    ui::SetKeyNames(ui::key::kGoto, GetMessage(TextAlignmentGotoName), GetMessage(TextAlignmentGotoDescription));
    PushKeyBar(TextBarAlignment);
    ui::MenuOptions options;
    options.title = GetMessage(TextAlignmentMenuTitle);
    options.help_topic = kAlignmentMenuHelp;
    const int chosen = ui::ShowMenu(options);
    if (chosen >= 0 && chosen < kExitItem) {
      const MenuEntry& entry = kAlignmentMenu[static_cast<std::size_t>(chosen)];
      // A screen of its own names F5 itself; the menu's "GOTO" is no key there.
      if (!entry.key_bar) ui::ResetKeyNames(ui::key::kGoto);
      if (entry.run) entry.run();
      else ShowItemNotAvailable(entry.text);
    }
    PopKeyBar();
    ui::ResetKeyNames(ui::key::kGoto);
    if (chosen < 0 || chosen >= kExitItem) break;
  }
  ui::RestoreItemList();
}

// The restore, with its own window, until it succeeds or ends the module:
// true = leave the module.
bool LeaveWithRestore() {
  RestoreFailure failure = RestoreFailure::kNone;
  RadioOperation logged("alignment-restore");
  servicelog::NoteFile(SavedDataPath());
  NoteRadioInformationChanges(g_entry_information);
  // Told even when nothing goes to the radio: what it took, or that it
  // keeps the alignment data under its new model.
  if (!logged.Log().Fields().changes.empty() || g_state.skip_restore) logged.Keep();
  const Result r = RestoreTransceiver(&failure);
  if (r != ResultOk) logged.Log().Finish(r, ResultText(r));
  else if (g_state.skip_restore) logged.Log().Finish(0, "not restored: the radio's model was changed");
  if (r == ResultOk) return true;
  if (failure == RestoreFailure::kEndModule) {
    g_state.pending = r;
    return true;
  }
  ShowMessage(r);
  return false;
}

void CleanUp() {
  ClearCurrentFileName();
  if (g_state.prepared) ui::RestoreStandardBindings();  // the exit key again
  if (g_state.transfer_window_open) {
    SetTransferKind(TransferKind::kAlignmentPrepareSecondHalf);
    ShowTransferProgress(100);
    g_state.transfer_window_open = false;
  }
  if (g_state.pending != ResultOk) {
    if (g_state.pending_argument.empty()) ShowMessage(g_state.pending);
    else ShowMessage(g_state.pending, g_state.pending_argument);
  }
  g_state.prepared = false;
}

// An earlier alignment that did not restore the radio: its saved data go
// back first, or nothing happens at all. false = do not go on.
bool SettleEarlierAlignment() {
  if (!EarlierRestorePending()) {
    ClearRestorePending();  // a mark without its file protects nothing
    return true;
  }
  if (!AskYesNo(MessageOf(MsgAlignmentNotRestored))) return false;
  RestoreFailure failure = RestoreFailure::kNone;
  RadioOperation logged("alignment-restore");
  servicelog::NoteFile(SavedDataPath());
  if (Result r = RestoreTransceiver(&failure)) {
    logged.Log().Finish(r, ResultText(r));
    ShowMessage(r);
    return false;
  }
  return true;
}

}  // namespace

AlignmentState& TheAlignmentState() { return g_state; }

std::string ProgrammerDirectoryOf(std::string_view setup_file_path) {
  std::string_view dir = setup_file_path;
  const std::size_t at = dir.find("KVXSETUP.DAT");
  if (at != std::string_view::npos) dir = dir.substr(0, at);
  else {
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string_view::npos ? std::string_view{} : dir.substr(0, slash + 1);
  }
  return std::string(dir.substr(0, kProgrammerDirectoryMax));
}

std::string ProgrammerDirectory() { return ProgrammerDirectoryOf(SetupFilePath()); }

std::string AlignmentDataFilePath() {
  const std::string name = TheSetupRecord().AlignmentFileName();
  std::string beside_setup = ProgrammerDirectory() + name;
  // An installed programmer saves its setup in the user's config directory
  // and finds the shipped alignment data file in the shared data.
  if (QueryFileState(beside_setup) != ErrFileNotFound) return beside_setup;
  const FoundFile found = FindProgramFile(name);
  return found.found ? found.path : beside_setup;
}

bool EarlierRestorePending() {
  return QueryFileState(PendingPath()) != ErrFileNotFound && QueryFileState(SavedDataPath()) != ErrFileNotFound;
}

Result LoadAlignmentImage(std::string_view code) {
  if (Result r = ReadRadioInformation()) return r;
  if (Result r = ReadKeepingRadioInformation(AlignmentDataFilePath())) return r;
  TheCustomerData().WriteHardwareCode(code);
  return ResultOk;
}

Result ReadAlignmentValues(std::string& failure_argument) {
  HardwareCodeText working{};
  if (Result r = CmdReadHardwareCode(working)) return r;
  const std::string_view code(working.data(), kHardwareCodeLength);
  if (const auto field = UndecodableAlignmentField(code)) {
    failure_argument = std::string(AlignmentFieldName(*field));
    return ErrAlignmentHardwareCode;
  }
  SetWorkingHardwareCode(code);
  return LoadAlignmentImage(code);
}

Result PrepareTransceiver() {
  AlignmentState& s = g_state;
  if (Result r = CmdReadHardwareCode(s.working_code)) return r;
  const std::string_view code(s.working_code.data(), kHardwareCodeLength);
  if (const auto field = UndecodableAlignmentField(code)) {
    s.pending_argument = std::string(AlignmentFieldName(*field));
    return ErrAlignmentHardwareCode;
  }
  SetWorkingHardwareCode(code);
  ui::DisableKey(ui::key::kExit);
  ClearCurrentFileName();
  s.prepared = true;

  SetTransferKind(TransferKind::kAlignmentPrepareFirstHalf);
  s.transfer_window_open = true;
  if (Result r = TransferBlocksFromRadio()) return r;
  // An installed programmer keeps these in the user's config directory,
  // which its first alignment may have to make.
  (void)MakeParentDirectories(SavedDataPath());
  if (Result r = WriteCustomerDataFile(SavedDataPath(), kSavedDataDescription)) return r;
  // From here on the radio may end up without its own data.
  if (Result r = MarkRestorePending()) return r;
  if (Result r = LoadAlignmentImage(code)) return r;

  SetTransferKind(TransferKind::kAlignmentPrepareSecondHalf);
  if (Result r = TransferBlocksToRadio()) return r;
  s.transfer_window_open = false;
  return ResultOk;
}

Result RestoreTransceiver(RestoreFailure* failure) {
  RestoreFailure ignored;
  RestoreFailure& kind = failure ? *failure : ignored;
  kind = RestoreFailure::kNone;
  if (g_state.skip_restore) {
    ClearRestorePending();  // the saved data are another model's
    return ResultOk;
  }
  kind = RestoreFailure::kBackToMenu;
  if (Result r = ReadKeepingRadioInformation(SavedDataPath())) return r;
  HardwareCodeText radio{};
  if (Result r = CmdReadHardwareCode(radio)) {
    kind = RestoreFailure::kEndModule;
    return r;
  }
  const std::string image_code = TheCustomerData().ReadHardwareCode();
  if (DecodeHardwareCodeField(std::string_view(radio.data(), kHardwareCodeLength), kFieldTransceiverModel) !=
      DecodeHardwareCodeField(image_code, kFieldTransceiverModel)) {
    return ErrModelMismatch;
  }
  SetTransferKind(TransferKind::kAlignmentRestore);
  if (Result r = TransferBlocksToRadio()) return r;
  ClearRestorePending();
  kind = RestoreFailure::kNone;
  return ResultOk;
}

std::string RestoreTransceiverBeforeEnd() {
  if (!g_state.prepared || g_state.skip_restore || !EarlierRestorePending()) return {};
  const std::string saved = SavedDataPath();
  const Result r = RestoreTransceiver();
  if (r == ResultOk) return "the radio's own customer data were put back first (from " + saved + ")";
  std::string why = ui::Cp437ToUtf8(GetMessage(MessageOf(r)));
  std::replace(why.begin(), why.end(), '\n', ' ');
  return "the radio's own customer data could not be put back (" + why + "); they are kept in " + saved +
         ": start the programmer and enter the alignment again to put them back";
}

void EnterAlignment() {
  AlignmentState& s = g_state;
  s = AlignmentState{};
  if (DataModifiedFlag() && !AskYesNo(TextUnsavedChanges)) return;
  if (!SettleEarlierAlignment()) {
    ClearCurrentFileName();
    return;
  }
  Result prepared = ResultOk;
  {
    RadioOperation logged("alignment-entry");
    servicelog::NoteFile(AlignmentDataFilePath());
    servicelog::NoteBackup(SavedDataPath());
    prepared = PrepareTransceiver();
    if (prepared != ResultOk) logged.Log().Finish(prepared, ResultText(prepared, s.pending_argument));
  }
  g_entry_information = RadioInformationNow();
  if (prepared != ResultOk) {
    s.pending = prepared;
  } else {
    do {
      RunAlignmentMenu();
    } while (!LeaveWithRestore());
  }
  CleanUp();
}

}  // namespace kvx
