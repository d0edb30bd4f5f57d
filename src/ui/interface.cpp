#include "ui/interface.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ui/ui_state.h"

namespace kvx::ui {
namespace detail {

State& S() {
  static State state;
  return state;
}

void Compose() {
  State& s = S();
  if (!s.dirty) return;
  s.screen = s.desktop;
  for (WindowRecord& w : s.windows)
    for (int r = 0; r < w.rows; ++r)
      for (int c = 0; c < w.columns; ++c) {
        const int sr = w.top + r, sc = w.left + c;
        if (CellGrid::Inside(sr, sc)) s.screen.at(sr, sc) = w.at(r, c);
      }
  s.dirty = false;
}

void Present() {
  State& s = S();
  Compose();
  if (!s.backend) return;
  if (s.presented && s.shown_cursor == s.cursor && s.shown == s.screen) return;
  s.backend->Present(s.screen, s.cursor);
  s.shown = s.screen;
  s.shown_cursor = s.cursor;
  s.presented = true;
}

}  // namespace detail

using detail::S;

namespace {
TerminalRestorer& Restorer() {
  static TerminalRestorer restorer;
  return restorer;
}
}  // namespace

void StartInterface(TerminalBackend& backend) {
  detail::State& s = S();
  s = detail::State{};
  s.backend = &backend;
  s.desktop.Clear(attr::kDesktop);
  s.dirty = true;
  detail::Present();
}

void StopInterface() {
  S() = detail::State{};
}

TerminalBackend* Backend() { return S().backend; }

const CellGrid& Screen() {
  detail::Compose();
  return S().screen;
}

void RefreshScreen() { detail::Present(); }

void WriteDesktop(int row, int column, std::string_view cp437, Attribute a) {
  S().desktop.PutText(row, column, cp437, a);
  S().dirty = true;
}

void ShowTitleLine(std::string_view cp437) {
  detail::State& s = S();
  s.desktop.Fill(0, 0, 1, kScreenColumns, ' ', attr::kTitleLine);
  const int len = static_cast<int>(cp437.size());
  s.desktop.PutText(0, len >= kScreenColumns ? 0 : (kScreenColumns - len) / 2, cp437, attr::kTitleLine);
  s.dirty = true;
}

void SetCursor(int row, int column, bool visible) {
  S().cursor = CursorState{row, column, visible && CellGrid::Inside(row, column)};
}
void HideCursor() { S().cursor.visible = false; }
CursorState Cursor() { return S().cursor; }

void SaveCursor() {
  auto& stack = S().cursor_stack;
  if (stack.size() < 32) stack.push_back(S().cursor);
}

void RestoreCursor() {
  auto& stack = S().cursor_stack;
  if (stack.empty()) return;
  S().cursor = stack.back();
  stack.pop_back();
}

bool HideMouseCursor() {
  const bool was = S().mouse_shown;
  S().mouse_shown = false;
  return was;
}
void ShowMouseCursor() { S().mouse_shown = true; }

void SetStandardBindings(KeyHandler help, KeyHandler exit) {
  S().standard_help = std::move(help);
  S().standard_exit = std::move(exit);
}

void RestoreStandardBindings() {
  detail::State& s = S();
  BindKey(key::kHelp, s.standard_help);
  BindKey(key::kExit, s.standard_exit);
  s.idle = nullptr;
}

void SetTerminalRestorer(TerminalRestorer restore) { Restorer() = std::move(restore); }

namespace {
HangupWork& TheHangupWork() {
  static HangupWork work;
  return work;
}

// Once: the restorer is gone after it ran.
void GiveBackTerminal() {
  if (!Restorer()) return;
  TerminalRestorer restore = std::move(Restorer());
  Restorer() = nullptr;
  restore();
}
}  // namespace

void SetHangupWork(HangupWork work) { TheHangupWork() = std::move(work); }

void EndAfterHangup(int signal_number) {
  // Taken before it runs: a hang-up seen again inside the work ends at once.
  HangupWork work = std::move(TheHangupWork());
  TheHangupWork() = nullptr;
  if (work) {
    GiveBackTerminal();
    work(signal_number);
  }
  EndProgram(1);
}

int PendingEndSignal() { return Backend() != nullptr ? Backend()->PendingEndSignal() : 0; }

void EndProgram(int status) {
  GiveBackTerminal();
  std::cout.flush();
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace kvx::ui
