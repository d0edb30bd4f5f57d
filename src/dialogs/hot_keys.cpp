// Hot keys around pop-up screens, the global F1 handler and the program's
// own field handlers.
#include <algorithm>
#include <vector>

#include "dialogs/dialogs.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace kvx {

namespace {

struct SavedHotKeys {
  ui::KeyBindings bindings;
  bool mouse_was_shown;
};

// A pop-up screen may open another (help inside a status screen, a message
// inside the Exit flow), so each suspension keeps its own save area.
std::vector<SavedHotKeys>& SaveAreas() {
  static std::vector<SavedHotKeys> areas;
  return areas;
}

}  // namespace

void SuspendHotKeys() {
  SaveAreas().push_back({ui::SaveAllKeys(), ui::HideMouseCursor()});
  ui::RemoveAllKeyBindings();
  ui::BindKey(ui::key::kHelp, [] { ui::ShowHelpText(); });
}

void ResumeHotKeys() {
  if (SaveAreas().empty()) return;
  SavedHotKeys saved = std::move(SaveAreas().back());
  SaveAreas().pop_back();
  if (saved.mouse_was_shown) ui::ShowMouseCursor();
  ui::RemoveAllKeyBindings();
  ui::RestoreKeys(saved.bindings);
}

bool HotKeysSuspended() { return !SaveAreas().empty(); }

void ShowHelp() {
  SuspendHotKeys();
  ui::ShowHelpText();
  ResumeHotKeys();
}

namespace {

bool OnlySpaces(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Two-way choice: a small menu of the choices 0 and 1 below the field.
ui::FieldEditEnd EditTwoWayChoice(ui::Form& form, int index) {
  ui::Field& field = form.field(index);
  std::vector<ui::MenuItem> items;
  for (std::int16_t value : {0, 1}) {
    for (const auto& choice : field.choices) {
      if (choice.value == value) items.push_back({choice.text, value});
    }
  }
  ui::MenuOptions options;
  const ui::WindowHandle w = form.window();
  options.centre_row = ui::WindowTop(w) + field.row + 3;
  options.centre_column = ui::WindowLeft(w) + field.column + field.width / 2;
  options.help_topic = field.help_topic != NoHelpTopic ? field.help_topic : form.help_topic();
  options.selected_value = field.value;
  // Tab and the page keys keep the value and do on the form what they do
  // there: the list does not hold the cursor in the field.
  options.leave_keys = {ui::key::kTab, ui::key::kBackTab, ui::key::kPageUp, ui::key::kPageDown,
                        ui::key::kPreviousPage, ui::key::kNextPage};
  const std::int32_t old_value = field.value;
  for (;;) {
    const ui::MenuEnd end = ui::RunMenu(items, options);
    if (end.left_by) return {ui::Event::Key(*end.left_by), false};
    const int chosen = end.value;
    if (chosen < 0) return {};  // Esc keeps the old value
    if (field.check) {
      int verdict = field.check(form, index, chosen);
      if (verdict == -1) continue;
      form.field(index).state = verdict;
    }
    form.SelectChoice(index, chosen);
    ui::RedrawField(form, index);
    return {ui::Event{}, chosen != old_value};
  }
}

}  // namespace

void InstallFieldTypeHandlers() {
  ui::SetFieldTypeHandler(ui::FieldType::Text,
                          [library = ui::LibraryFieldTypeHandler(ui::FieldType::Text)](
                              ui::Form& form, int index) {
                            ui::FieldEditEnd end = library(form, index);
                            // A text of only spaces is no text.
                            if (OnlySpaces(form.field(index).text)) form.field(index).text.clear();
                            return end;
                          });
  ui::SetFieldTypeHandler(ui::FieldType::Toggle, EditTwoWayChoice);
  ui::SetFieldHandlerWrapper(
      [](ui::Form& form, int index, const ui::FieldTypeHandler& handler) {
        const ui::KeyBindings saved = ui::SaveAllKeys();
        if (!(form.field(index).flags & ui::kFieldKeepHotKeys)) ui::RemoveAllKeyBindings();
        ui::BindKey(ui::key::kHelp, [] { ShowHelp(); });
        ui::FieldEditEnd end = handler(form, index);
        ui::RestoreKeys(saved);
        return end;
      });
}

}  // namespace kvx
