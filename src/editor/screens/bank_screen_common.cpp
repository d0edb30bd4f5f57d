#include "editor/screens/bank_screen_common.h"

#include <cstdio>

#include "dialogs/dialogs.h"
#include "editor/field_io.h"
#include "text/message_file.h"
#include "ui/input.h"

namespace kvx {

ScreenKeyBar::ScreenKeyBar(MessageNumber bar, std::initializer_list<ScreenKeyName> keys) {
  const ui::KeyBindings bindings = ui::SaveAllKeys();
  for (const ScreenKeyName& k : keys) {
    saved_.push_back({k.key, bindings[k.key], ui::KeyShortName(k.key), ui::KeyDescription(k.key)});
    ui::PassKey(k.key);  // the screen's keys operation gets it
    ui::SetKeyNames(k.key, GetMessage(k.name), GetMessage(k.description));
  }
  PushKeyBar(bar);
}

ScreenKeyBar::~ScreenKeyBar() {
  PopKeyBar();
  for (const Saved& s : saved_) {
    ui::SetKeyNames(s.key, s.name, s.description);
    if (s.binding.state == ui::KeyState::Bound) ui::BindKey(s.key, s.binding.handler);
    else if (s.binding.state == ui::KeyState::Disabled) ui::DisableKey(s.key);
    else ui::PassKey(s.key);
  }
}

void KeepWithForm(ui::Form& form, const std::shared_ptr<const ScreenKeyBar>& keys) {
  // A draw of its own would change how an item looks; the enter hook is
  // chained instead.
  for (int item = 0; item < form.field_count(); ++item) {
    ui::Field& f = form.field(item);
    f.on_enter = [keys, inner = std::move(f.on_enter)](ui::Form& form, int field) {
      if (inner) inner(form, field);
    };
  }
}

bool OwnCells::Refused(int item) const {
  return item >= 0 && item < static_cast<int>(refused_.size()) && refused_[static_cast<std::size_t>(item)];
}

void OwnCells::SetRefused(int item, bool on) {
  if (item >= 0 && item < static_cast<int>(refused_.size())) refused_[static_cast<std::size_t>(item)] = on;
}

ui::LeaveResult OwnCells::Leave(ui::Form& form, int item, const ui::Event& end, Store store, LoadAll load) {
  if (!form.field(item).edited && !Refused(item)) return ui::LeaveResult::Accept;
  if (end.IsEscape() && Refused(item)) {
    SetRefused(item, false);
    load(form);
    return ui::LeaveResult::Accept;
  }
  if (store(form, item) != ResultOk) {
    SetRefused(item, true);
    return ui::LeaveResult::Stay;
  }
  SetRefused(item, false);
  load(form);
  return ui::LeaveResult::Accept;
}

Result RefuseWithBeep() {
  ui::Beep();
  return ResultRefused;
}

Result ShowFailure(Result failure) {
  if (failure != ResultOk) ShowMessage(MessageOf(failure));
  return failure;
}

std::string BankTitleLine(std::string_view format, std::string_view bank_name, int bank_number, int banks) {
  constexpr std::string_view kName = "%-*s";
  constexpr std::string_view kNumber = "%2d";
  constexpr std::size_t kNameWidth = 12;
  std::string line;
  int numbers = 0;
  for (std::size_t k = 0; k < format.size();) {
    if (format.substr(k, kName.size()) == kName) {
      std::string name(bank_name.substr(0, kNameWidth));
      name.resize(kNameWidth, ' ');
      line += name;
      k += kName.size();
    } else if (format.substr(k, kNumber.size()) == kNumber && numbers < 2) {
      char number[16];
      std::snprintf(number, sizeof number, "%2d", numbers++ == 0 ? bank_number : banks);
      line += number;
      k += kNumber.size();
    } else {
      line += format[k++];
    }
  }
  return line;
}

}  // namespace kvx
