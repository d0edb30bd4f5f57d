#include "editor/editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "text/message_file.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace kvx {

namespace {

namespace key = ui::key;

constexpr int kGotoMenuRows = 16;

// The editor's keys and key bar for as long as it runs; the caller's come
// back afterwards.
class EditorKeys {
 public:
  EditorKeys()
      : saved_(ui::SaveAllKeys()),
        goto_name_(ui::KeyShortName(key::kGoto)),
        goto_description_(ui::KeyDescription(key::kGoto)) {
    ui::PassKey(key::kGoto);
    ui::PassKey(key::kFieldValidation);
    ui::SetKeyNames(key::kGoto, GetMessage(TextGotoKeyName),
                    GetMessage(TextGotoKeyDescription));
    PushKeyBar(TextBarEditor);
  }
  ~EditorKeys() {
    PopKeyBar();
    ui::SetKeyNames(key::kGoto, goto_name_, goto_description_);
    ui::RestoreKeys(saved_);
  }
  EditorKeys(const EditorKeys&) = delete;
  EditorKeys& operator=(const EditorKeys&) = delete;

 private:
  ui::KeyBindings saved_;
  std::string goto_name_, goto_description_;
};

// What one run of a screen form needs to know.
struct ScreenRun {
  ScreenList table;
  int screen = 0;
  std::optional<int> goto_target{};
  std::vector<bool> refused{};  // items whose last store was refused

  bool Refused(int item) const {
    return item >= 0 && item < static_cast<int>(refused.size()) && refused[static_cast<std::size_t>(item)];
  }
  void SetRefused(int item, bool on) {
    if (item < 0) return;
    if (item >= static_cast<int>(refused.size())) refused.resize(static_cast<std::size_t>(item) + 1);
    refused[static_cast<std::size_t>(item)] = on;
  }
};

// Leaving an item stores it when it was changed, or when its last store was
// refused (the form still shows the refused value). Esc gives a refused
// value up and shows the stored one again.
ui::LeaveResult LeaveItem(ScreenRun& run, ui::Form& form, int item, const ui::Event& end) {
  if (!form.field(item).edited && !run.Refused(item)) return ui::LeaveResult::Accept;
  if (end.IsEscape() && run.Refused(item)) {
    LoadField(form, item);
    run.SetRefused(item, false);
    return ui::LeaveResult::Accept;
  }
  const Result stored = StoreField(form, item);
  if (stored == ResultRefused || stored == ErrTextCharacter) {
    run.SetRefused(item, true);
    return ui::LeaveResult::Stay;
  }
  run.SetRefused(item, false);
  // The write's consequential changes may have changed other items.
  for (int other = 0; other < form.field_count(); ++other) {
    if (other != item) LoadField(form, other);
  }
  return ui::LeaveResult::Accept;
}

ui::KeyResult EditorKey(ScreenRun& run, ui::Form& form, const ui::Event& e) {
  const ScreenDescriptor& d = run.table[static_cast<std::size_t>(run.screen)];
  if (d.keys) {
    const ui::KeyResult r = d.keys(form, run.screen, e);
    if (r != ui::KeyResult::NotHandled) return r;
  }
  if (!e.IsKey()) return ui::KeyResult::NotHandled;
  if (e.value == key::kGoto) {
    const auto chosen = GotoMenu(run.table, run.screen);
    if (!chosen || *chosen == run.screen) return ui::KeyResult::Handled;
    run.goto_target = chosen;
    return ui::KeyResult::LeaveForm;
  }
  if (e.value == key::kFieldValidation) {
    ShowFieldValidationData(form, form.current_field());
    return ui::KeyResult::Handled;
  }
  // A hot key (F8, Alt-X ...) that arrived while a field editor had put the
  // bindings aside: its handler runs now.
  if (ui::StateOfKey(e.value) == ui::KeyState::Bound) {
    const ui::KeyHandler handler = ui::SaveAllKeys()[e.value].handler;
    if (handler) handler();
    return ui::KeyResult::Handled;
  }
  return ui::KeyResult::NotHandled;
}

}  // namespace

void EditCustomerData() { RunScreenEditor(ScreenTable); }

ui::FormExit RunEditorForm(ScreenList table, int screen, ui::Form& form) {
  const EditorKeys keys;
  ScreenRun run{table, screen};
  form.on_field_leave = [&run](ui::Form& f, int item, const ui::Event& end) {
    return LeaveItem(run, f, item, end);
  };
  form.on_key = [&run](ui::Form& f, const ui::Event& e) { return EditorKey(run, f, e); };
  return ui::RunForm(form);
}

void RunScreenEditor(ScreenList table) {
  const EditorKeys keys;
  RefreshWorkingHardwareCode();
  int screen = 0;
  int direction = +1;
  for (;;) {
    const auto available = FindAvailableScreen(table, screen, direction);
    if (!available) {
      ui::Beep();  // nothing in the data to edit
      return;
    }
    screen = *available;
    const ScreenDescriptor& d = table[static_cast<std::size_t>(screen)];
    ScreenRun run{table, screen};
    std::unique_ptr<ui::Form> form = d.create ? d.create(d, screen) : nullptr;
    if (!form) {
      ShowMessage(MessageOf(ErrNoMemory));
      return;
    }
    if (d.hook) d.hook(*form, screen, kNoParameterField, 0, 0, 0);
    form->on_field_leave = [&run](ui::Form& f, int item, const ui::Event& end) {
      return LeaveItem(run, f, item, end);
    };
    form->on_key = [&run](ui::Form& f, const ui::Event& e) { return EditorKey(run, f, e); };
    const ui::FormExit exit = ui::RunForm(*form);
    ui::CloseForm(*form);
    switch (exit.reason) {
      case ui::FormExit::Reason::PreviousPage:
        direction = -1;
        screen = StepScreen(table, screen, direction);
        break;
      case ui::FormExit::Reason::NextPage:
        direction = +1;
        screen = StepScreen(table, screen, direction);
        break;
      case ui::FormExit::Reason::Key:
        // Without a GOTO choice the screen asked to be built again.
        if (run.goto_target) screen = *run.goto_target;
        break;
      case ui::FormExit::Reason::NoMemory:
        ShowMessage(MessageOf(ErrNoMemory));
        return;
      case ui::FormExit::Reason::Escape:
        return;
    }
  }
}

std::optional<int> GotoMenu(ScreenList table, int current) {
  std::vector<ui::MenuItem> items;
  int longest = 0;
  for (int screen = 0; screen < static_cast<int>(table.size()); ++screen) {
    if (!ScreenAvailable(table, screen)) continue;
    std::string title = GetMessage(table[static_cast<std::size_t>(screen)].title);
    longest = std::max(longest, static_cast<int>(title.size()));
    items.push_back({std::move(title), static_cast<std::int16_t>(screen)});
  }
  ui::MenuOptions options;
  options.title = GetMessage(TextGotoTitle);
  options.help_topic = editor::kGotoMenuHelp;
  options.selected_value = current;
  options.max_rows = kGotoMenuRows;
  options.min_width = longest + 2;
  const int chosen = ui::ShowMenu(items, options);
  if (chosen < 0) return std::nullopt;
  return chosen;
}

}  // namespace kvx
