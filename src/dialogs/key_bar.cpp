// The key bar on the bottom screen line, drawn onto the desktop beneath
// every window.
#include "dialogs/dialogs.h"
#include "dialogs/key_bar_stack.h"
#include "ui/attributes.h"
#include "ui/input.h"
#include "ui/interface.h"

namespace kvx {

namespace {

constexpr int kKeyBarRow = 24;

KeyBarStack& Bars() {
  static KeyBarStack stack;
  return stack;
}

std::optional<std::string> g_note;  // shown instead of the bar while it lasts

void DrawRow(const std::string& row) {
  std::string text = row;
  text.resize(ui::kScreenColumns, ' ');
  ui::SaveCursor();
  ui::WriteDesktop(kKeyBarRow, 0, text, ui::attr::kKeyBar);
  ui::RestoreCursor();
  // The bar is seen at once, even when a long wait for the radio follows.
  ui::RefreshScreen();
}

void DrawKeyBar(MessageNumber bar) {
  if (g_note && ui::PassingNoteShown()) return;  // drawn when the note ends
  g_note.reset();
  DrawRow(FindMessage(bar).value_or(""));
}

}  // namespace

void PushKeyBar(MessageNumber bar) {
  if (auto draw = Bars().Push(bar)) DrawKeyBar(*draw);
}

void PopKeyBar() {
  if (auto draw = Bars().Pop()) DrawKeyBar(*draw);
}

void ShowKeyBarNote(MessageNumber note) {
  auto text = FindMessage(note);
  if (!text) return;
  g_note = " " + *text;
  DrawRow(*g_note);
  ui::SetPassingNote(kKeyBarNoteMs, [] {
    g_note.reset();
    DrawKeyBar(Bars().Top());
  });
}

void SetKeyBarsFrozen(bool frozen) { Bars().set_frozen(frozen); }

int KeyBarDepth() { return Bars().depth(); }

}  // namespace kvx
