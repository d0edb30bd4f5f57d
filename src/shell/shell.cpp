#include "shell/shell.h"

#include <span>

#include "dialogs/dialogs.h"
#include "shell/help_topics.h"
#include "shell/operations.h"
#include "shell/startup.h"
#include "shell/status_screens.h"
#include "text/text_table.h"
#include "ui/attributes.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace kvx {

namespace {

namespace key = ui::key;

constexpr int kInitialMenuCentreRow = 13;

bool alignment_requested = false;

// What a menu item does.
enum class Action : std::uint8_t {
  kRun,              // the item's operation
  kCustomerMenu,
  kSoftwareMenu,
  kValidate,         // RunValidation, reporting success
  kExit,             // the Exit flow
  kLeave,            // back to the menu before
};

enum class Shown : std::uint8_t { kAlways, kDataLoaded, kFullEdit };

// An item; its value is also the number of its text.
struct MenuItem {
  std::int16_t value;
  Action action;
  Operation op = Operation::kSetup;  // for kRun
  Shown shown = Shown::kAlways;
};

constexpr MenuItem kInitialMenu[] = {
    {TextCustomerDataProgramming, Action::kCustomerMenu},
    {TextRadioSoftwareProgramming, Action::kSoftwareMenu},
    {TextSetup, Action::kRun, Operation::kSetup},
    {TextExit, Action::kExit},
};

constexpr MenuItem kCustomerMenu[] = {
    {TextUploadCustomerDataFromRadio, Action::kRun, Operation::kUploadCustomerData},
    {TextDownloadCustomerDataToRadio, Action::kRun, Operation::kDownloadCustomerData, Shown::kDataLoaded},
    {TextReadFile, Action::kRun, Operation::kReadFile},
    {TextWriteFile, Action::kRun, Operation::kWriteFile, Shown::kDataLoaded},
    {TextDeleteFileItem, Action::kRun, Operation::kDeleteFile},
    {TextPrintCustomerData, Action::kRun, Operation::kPrintCustomerData, Shown::kFullEdit},
    {TextShortFormPrintout, Action::kRun, Operation::kShortFormPrintout, Shown::kFullEdit},
    {TextEditCustomerData, Action::kRun, Operation::kEditCustomerData, Shown::kFullEdit},
    {TextValidateCustomerData, Action::kValidate, Operation::kSetup, Shown::kFullEdit},
    {TextExitCustomerDataProgramming, Action::kLeave},
};

constexpr MenuItem kSoftwareMenu[] = {
    {TextUploadRadioSoftware, Action::kRun, Operation::kUploadSoftware},
    {TextDownloadSoftwareTitle, Action::kRun, Operation::kDownloadSoftware},
    {TextReadVersion, Action::kRun, Operation::kReadVersion},
    {TextExitRadioSoftwareProgramming, Action::kLeave},
};

// Adds the items whose condition holds now.
void AddItems(std::span<const MenuItem> items) {
  const bool loaded = ShellDataLoaded();
  const bool full_edit = loaded && ShellFullEditAllowed();
  for (const auto& item : items) {
    if (item.shown == Shown::kAlways || (item.shown == Shown::kDataLoaded && loaded) ||
        (item.shown == Shown::kFullEdit && full_edit)) {
      ui::AddItem(GetMessage(item.value), item.value);
    }
  }
}

int ShowMenu(MessageNumber title, HelpTopic topic, int centre_row = 0) {
  ui::MenuOptions options;
  options.title = GetMessage(title);
  options.help_topic = topic;
  options.centre_row = centre_row;
  return ui::ShowMenu(options);
}

// Runs the item chosen; false when the menu is to be left. A value that
// matches no item shows the menu again.
bool Dispatch(std::span<const MenuItem> items, int chosen) {
  if (chosen < 0) return false;
  for (const auto& item : items) {
    if (item.value != chosen) continue;
    switch (item.action) {
      case Action::kRun: RunOperation(item.op); break;
      case Action::kCustomerMenu: RunCustomerDataMenu(); break;
      case Action::kSoftwareMenu: RunSoftwareMenu(); break;
      case Action::kValidate: RunValidation(true); break;
      case Action::kExit: ExitProgram(); break;
      case Action::kLeave: return false;
    }
    break;
  }
  return true;
}

std::string ProgramTitle() {
  const MessageArg development[] = {GetMessage(TextDevelopment)};
  auto lines = FormatMessageLines(GetMessage(TextTitleFormat), development, kMessageBoxLimits);
  return lines.empty() ? std::string() : lines.front();
}

// The hidden alignment key closes the Initial Menu as if Esc were pressed.
void RequestAlignment() {
  alignment_requested = true;
  ui::PushKey(key::kEscape);
}

}  // namespace

// The look-ahead gives back the key pushed last first, so the sequence is
// pushed from its end.
void ReplayStartupKeys(std::string_view keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    if (*it == kStartupEnter) ui::PushKey(key::kEnter);
    else ui::PushCharacter(static_cast<std::uint8_t>(*it));
  }
}

void RunCustomerDataMenu() {
  ui::NewItemList();
  for (bool stay = true; stay;) {
    // The conditions are evaluated afresh: items appear once data is loaded.
    ui::FreeItemList();
    AddItems(kCustomerMenu);
    if (ShellDataLoaded() && ShellFullEditAllowed()) {
      ui::BindKey(key::kF8, [] { EepromGauge(); });
      ui::SetKeyNames(key::kF8, GetMessage(TextStatusName), GetMessage(TextStatusDescription));
      PushKeyBar(TextBarHelpStatusExit);
    } else {
      ui::DisableKey(key::kF8);
      ui::ResetKeyNames(key::kF8);
      PushKeyBar(TextBarHelpExit);
    }
    // The key bar and F8 stay in force while the operation runs.
    stay = Dispatch(kCustomerMenu, ShowMenu(TextCustomerMenuTitle, help::kCustomerMenu));
    PopKeyBar();
  }
  ui::RestoreItemList();
  ui::DisableKey(key::kF8);
  ui::ResetKeyNames(key::kF8);
}

void RunSoftwareMenu() {
  ui::NewItemList();
  AddItems(kSoftwareMenu);
  while (Dispatch(kSoftwareMenu, ShowMenu(TextSoftwareMenuTitle, help::kSoftwareMenu))) {
  }
  ui::RestoreItemList();
}

void ShellEntry(std::string_view startup_keys, std::string_view notice) {
  alignment_requested = false;
  // File errors are never prompted for on Linux: every file call returns its
  // error to the operation, which reports it.
  const std::string title = ProgramTitle();
  SetTextSlot(TitleTextSlot, title);
  ui::ShowTitleLine(title);
  const std::string version = GetMessage(TextProgrammerVersion);
  ui::WriteDesktop(0, ui::kScreenColumns - static_cast<int>(version.size()) - 1, version,
                   ui::attr::kTitleLine);
  ui::SetExitHelpTopic(help::kExitConfirmation);
  ui::SetStandardBindings([] { ShowHelp(); }, [] { ExitProgram(); });
  ui::RestoreStandardBindings();
  InstallFieldTypeHandlers();
  InstallOperationDialogs();

  ui::NewItemList();
  AddItems(kInitialMenu);
  PushKeyBar(TextBarHelpExit);
  // The notice names a device from the port map.
  if (!notice.empty()) ShowPlainText(notice);
  ReplayStartupKeys(startup_keys);

  for (;;) {
    alignment_requested = false;
    ui::BindKey(key::kAlignment, RequestAlignment);
    ui::BindKey(key::kMemoryStatus, [] { MemoryStatusScreen(); });
    ui::BindKey(key::kRadioStatus, [] { RadioStatusScreen(); });
    const int chosen = ShowMenu(TextInitialMenuTitle, help::kInitialMenu, kInitialMenuCentreRow);
    ui::PassKey(key::kAlignment);
    if (chosen >= 0) {
      Dispatch(kInitialMenu, chosen);
    } else if (alignment_requested) {
      RunOperation(Operation::kAlignment);
    } else {
      ExitProgram();  // Esc leads to the same flow as the Exit item
    }
  }
}

void ExitProgram() {
  SuspendHotKeys();
  ui::DisableKey(key::kExit);  // the flow must not enter itself
  ui::PushHelpTopic(help::kExitFlow);
  if (ShellDataModified() && AskYesNo(TextSaveChanges)) RunOperation(Operation::kWriteFile);
  CloseSetupSerialPort();
  if (ui::AskExitConfirmation()) ui::EndProgram(0);  // restores the terminal
  OpenSetupSerialPort();
  ResumeHotKeys();
  ui::PopHelpTopic();
}

int RunValidation(bool show_success) {
  int width = 30;
  BoxHandle busy = ShowTextBox(TextValidatingData, NoText, NoText, false, 0, 0, 0, width);
  const int result = ShellValidateCustomerData();
  CloseBox(busy);
  MessageNumber verdict = result == 1 ? (show_success ? TextValidationSuccessful : NoText)
                                      : TextValidationFailed;
  if (verdict != NoText) {
    int verdict_width = 0;
    BoxHandle box = ShowTextBox(verdict, NoText, NoText, false, 0, 0, 0, verdict_width);
    ui::WaitAnyKey();
    CloseBox(box);
  }
  return result;
}

}  // namespace kvx
