// The interface layer's one set of state (the program has one screen).
// Private to ui/.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"
#include "ui/cell_grid.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace kvx::ui::detail {

struct WindowRecord {
  WindowHandle id = kNoWindow;
  WindowShape shape;
  int top = 0, left = 0, rows = 0, columns = 0;  // outer, on screen
  std::vector<Cell> cells;                       // rows x columns, frame included
  Cell& at(int r, int c) { return cells[static_cast<size_t>(r * columns + c)]; }
};

struct KeyNames {
  std::string short_name;
  std::string description;
};

struct State {
  TerminalBackend* backend = nullptr;
  CellGrid desktop;
  CellGrid screen;
  bool dirty = true;
  // What the backend shows now; presenting the same again is skipped.
  bool presented = false;
  CellGrid shown;
  CursorState shown_cursor;
  std::vector<WindowRecord> windows;  // bottom first
  WindowHandle next_window = 1;
  CursorState cursor;
  std::vector<CursorState> cursor_stack;
  bool mouse_shown = true;

  KeyBindings keys;
  std::array<std::optional<KeyNames>, kLogicalKeyCount> key_names;

  std::vector<Event> look_ahead;
  IdleHook idle;
  int idle_interval = kDefaultIdleIntervalMs;
  std::function<void()> note_undo;  // a passing note is shown
  std::int64_t note_deadline = 0;   // monotonic ms

  int help_topic = -1;
  std::vector<int> help_stack;

  std::vector<std::vector<MenuItem>> item_lists{1};

  KeyHandler standard_help, standard_exit;
  int exit_help_topic = -1;
};

State& S();
WindowRecord* FindWindow(WindowHandle w);
// Composes the screen from the desktop and the windows when something changed.
void Compose();
// Presents the composed screen to the backend.
void Present();

}  // namespace kvx::ui::detail
