// Windows: rectangles stacked on the desktop. Each keeps its own cells, so
// closing any of them (not only the top one) shows again what was beneath.
// Sizes include the frame; writes use the inside coordinates (0, 0 is the
// first cell inside the frame).
//   WindowHandle w = OpenWindow({.row = 0, .column = 0, .rows = 7, .columns = 30,
//                                .border = true, .title = "Goto"});   // centred
//   WindowWrite(w, 1, 2, "text", attr::kWindow); RefreshScreen(); CloseWindow(w);
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/attributes.h"
#include "ui/cell_grid.h"

namespace kvx::ui {

using WindowHandle = int;   // 0 = none
inline constexpr WindowHandle kNoWindow = 0;

struct WindowShape {
  int row = 0;       // screen row of the top edge; 0 = centred vertically
  int column = 0;    // screen column of the left edge; 0 = centred
  int rows = 3;      // outer size, frame included
  int columns = 10;
  bool border = true;
  std::string title{};          // code page 437, drawn centred in the top frame
  int display_mode = 0;       // 0 normal, 4 notice (double frame, stays on top of updates)
  Attribute body = attr::kWindow;
  Attribute frame = attr::kFrame;
};

// Opens and shows a window (clipped to the screen); kNoWindow when the size
// is not positive.
WindowHandle OpenWindow(const WindowShape& shape);
void CloseWindow(WindowHandle w);
bool WindowOpen(WindowHandle w);
// Brings a window to the top of the stack (windows open shown).
void ShowWindow(WindowHandle w);
// Inside size (without the frame).
int WindowRows(WindowHandle w);
int WindowColumns(WindowHandle w);
// Screen position of the inside cell (0, 0).
int WindowTop(WindowHandle w);
int WindowLeft(WindowHandle w);

// Writes clipped to the inside of the window. Attribute 0 = the body colour.
void WindowWrite(WindowHandle w, int row, int column, std::string_view cp437, Attribute a = 0);
void WindowPut(WindowHandle w, int row, int column, std::uint8_t ch, Attribute a = 0);
void WindowFill(WindowHandle w, int row, int column, int rows, int columns, std::uint8_t ch,
                Attribute a = 0);
void WindowClear(WindowHandle w);
// Centred on the row (at least column 0).
void WindowWriteCentred(WindowHandle w, int row, std::string_view cp437, Attribute a = 0);
// Reads back a cell inside the window (tests, gauges).
Cell WindowCell(WindowHandle w, int row, int column);
// Cursor at a cell inside the window.
void SetWindowCursor(WindowHandle w, int row, int column, bool visible = true);

}  // namespace kvx::ui
