// An in-memory terminal for tests: a script of inputs is read in order, the
// last presented grid and every beep are kept.
//   ScriptedBackend term;
//   term.Keys({key::kDown, key::kEnter});     // as terminal keys of the table
//   term.Type("ab");                           // typed characters
//   StartInterface(term);
//   EXPECT_EQ(ShowMenu(...), 5);
// When the script runs dry, a wait with a time-out sees time-outs (so idle
// hooks run; after 1000 of them in a row, Esc) and a wait without one gets
// Esc, so a test can never hang; both are counted.
#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "ui/backend.h"

namespace kvx::ui {

class ScriptedBackend : public TerminalBackend {
 public:
  // Appends to the script.
  void Push(const TerminalInput& input) { script_.push_back(input); }
  // Each logical key as the first terminal key that the key table maps to it.
  void Keys(std::initializer_list<LogicalKey> keys);
  void Key(LogicalKey k) { Keys({k}); }
  void Terminal(TerminalKey k);
  void Type(std::string_view cp437);
  void Click(int row, int column, MouseButton button = MouseButton::Left);
  // A time-out (Kind::None) in the script: one idle turn.
  void Pause(int count = 1);
  // Called whenever the script is empty and input is asked for; it may push
  // more input (e.g. after checking the screen).
  void OnEmpty(std::function<void(ScriptedBackend&)> f) { on_empty_ = std::move(f); }
  // Called with every grid presented (to see what showed while no input
  // was asked for, e.g. during a long wait for the radio).
  void OnPresent(std::function<void(const CellGrid&)> f) { on_present_ = std::move(f); }

  void Present(const CellGrid& grid, const CursorState& cursor) override;
  TerminalInput ReadInput(int timeout_ms) override;
  void Beep() override { ++beeps_; }

  const CellGrid& screen() const { return screen_; }
  const CursorState& cursor() const { return cursor_; }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int reads() const { return reads_; }
  int timeouts() const { return timeouts_; }       // time-outs given (script or dry)
  int starved() const { return starved_; }         // Esc given to an endless wait
  bool empty() const { return script_.empty(); }
  // Waits asked without limit; a backend must never be asked for one while
  // an idle hook is set.
  int endless_waits() const { return endless_waits_; }

 private:
  std::deque<TerminalInput> script_;
  std::function<void(ScriptedBackend&)> on_empty_;
  std::function<void(const CellGrid&)> on_present_;
  CellGrid screen_;
  CursorState cursor_;
  static constexpr int kDryTimeoutLimit = 1000;
  int dry_ = 0;
  int beeps_ = 0, presents_ = 0, reads_ = 0, timeouts_ = 0, starved_ = 0, endless_waits_ = 0;
};

}  // namespace kvx::ui
