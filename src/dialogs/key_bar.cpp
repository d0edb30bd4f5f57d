// The key bar on the bottom screen line, drawn onto the desktop beneath
// every window.
#include "dialogs/dialogs.h"
#include "dialogs/key_bar_stack.h"
#include "ui/attributes.h"
#include "ui/interface.h"

namespace kvx {

namespace {

constexpr int kKeyBarRow = 24;

KeyBarStack& Bars() {
  static KeyBarStack stack;
  return stack;
}

void DrawKeyBar(MessageNumber bar) {
  std::string text = FindMessage(bar).value_or("");
  text.resize(ui::kScreenColumns, ' ');
  ui::SaveCursor();
  ui::WriteDesktop(kKeyBarRow, 0, text, ui::attr::kKeyBar);
  ui::RestoreCursor();
}

}  // namespace

void PushKeyBar(MessageNumber bar) {
  if (auto draw = Bars().Push(bar)) DrawKeyBar(*draw);
}

void PopKeyBar() {
  if (auto draw = Bars().Pop()) DrawKeyBar(*draw);
}

void SetKeyBarsFrozen(bool frozen) { Bars().set_frozen(frozen); }

int KeyBarDepth() { return Bars().depth(); }

}  // namespace kvx
