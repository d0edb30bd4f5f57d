#include "ui/scripted_backend.h"

namespace kvx::ui {

void ScriptedBackend::Keys(std::initializer_list<LogicalKey> keys) {
  for (LogicalKey k : keys) {
    for (const KeyTableRow& row : KeyTable()) {
      if (row.logical == k) {
        Terminal(row.terminal);
        break;
      }
    }
  }
}

void ScriptedBackend::Terminal(TerminalKey k) {
  TerminalInput in;
  in.kind = TerminalInput::Kind::Key;
  in.key = k;
  Push(in);
}

void ScriptedBackend::Type(std::string_view cp437) {
  for (unsigned char c : cp437) {
    TerminalInput in;
    in.kind = TerminalInput::Kind::Character;
    in.character = c;
    Push(in);
  }
}

void ScriptedBackend::Click(int row, int column, MouseButton button) {
  TerminalInput in;
  in.kind = TerminalInput::Kind::Mouse;
  in.button = button;
  in.row = row;
  in.column = column;
  Push(in);
}

void ScriptedBackend::Pause(int count) {
  for (int i = 0; i < count; ++i) Push(TerminalInput{});
}

void ScriptedBackend::Present(const CellGrid& grid, const CursorState& cursor) {
  screen_ = grid;
  cursor_ = cursor;
  ++presents_;
  if (on_present_) on_present_(grid);
}

TerminalInput ScriptedBackend::ReadInput(int timeout_ms) {
  ++reads_;
  if (timeout_ms < 0) ++endless_waits_;
  if (script_.empty() && on_empty_) on_empty_(*this);
  if (!script_.empty()) {
    TerminalInput in = script_.front();
    script_.pop_front();
    if (in.kind == TerminalInput::Kind::None) ++timeouts_;
    dry_ = 0;
    return in;
  }
  // A dry script gives time-outs to waits with a limit, but not for ever:
  // an idle loop that never ends would hang the test.
  if (timeout_ms >= 0 && ++dry_ <= kDryTimeoutLimit) {
    ++timeouts_;
    return {};
  }
  dry_ = 0;
  ++starved_;
  TerminalInput esc;
  esc.kind = TerminalInput::Kind::Key;
  esc.key = TerminalKey::Named(NamedKey::Escape);
  return esc;
}

}  // namespace kvx::ui
