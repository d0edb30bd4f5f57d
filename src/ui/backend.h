// What the interface layer needs of a terminal: show the grid, read input
// with a time-out, beep. The ncursesw backend lives in terminal/terminal.h;
// tests use ScriptedBackend (ui/scripted_backend.h).
#pragma once
#include <cstdint>

#include "ui/cell_grid.h"
#include "ui/key_table.h"

namespace kvx::ui {

enum class MouseButton : std::uint8_t { None, Left, Right, Middle };

// One thing the terminal delivered.
struct TerminalInput {
  enum class Kind : std::uint8_t {
    None,       // the time-out passed
    Key,        // a key of the key table (`key`)
    Character,  // a typed character, code page 437 (`character`)
    Mouse,      // a click at screen cell (row, column)
    Resize,     // the terminal changed size; the grid must be presented again
    Hangup,     // the terminal is gone or the program was told to end
  } kind = Kind::None;
  TerminalKey key{};
  std::uint8_t character = 0;
  MouseButton button = MouseButton::None;
  int row = 0;
  int column = 0;
  int signal_number = 0;  // Hangup: the signal that told the program to end, 0 = the terminal went away
};

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Shows the whole grid and the cursor. Cheap when little changed.
  virtual void Present(const CellGrid& grid, const CursorState& cursor) = 0;
  // Blocks at most `timeout_ms` (negative = without limit) for input;
  // Kind::None when the time passed. Never spins.
  virtual TerminalInput ReadInput(int timeout_ms) = 0;
  virtual void Beep() = 0;
  // Current terminal size in cells (80 x 25 for test backends).
  virtual int Rows() const { return kScreenRows; }
  virtual int Columns() const { return kScreenColumns; }
  // Whether the terminal reports mouse clicks.
  virtual bool HasMouse() const { return false; }
  // The signal that told the program to end while its hang-up input is
  // still unread, 0 = none: work that ends can see it came meanwhile.
  virtual int PendingEndSignal() const { return 0; }
};

}  // namespace kvx::ui
