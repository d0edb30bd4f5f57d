#include "ui/window.h"

#include <algorithm>

#include "text/cp437.h"
#include "ui/ui_state.h"

namespace kvx::ui {

namespace detail {
WindowRecord* FindWindow(WindowHandle w) {
  for (WindowRecord& r : S().windows)
    if (r.id == w) return &r;
  return nullptr;
}
}  // namespace detail

using detail::FindWindow;
using detail::S;
using detail::WindowRecord;

namespace {

int Inset(const WindowRecord& w) { return w.shape.border ? 1 : 0; }

void DrawFrame(WindowRecord& w) {
  if (!w.shape.border || w.rows < 2 || w.columns < 2) return;
  const bool dbl = w.shape.display_mode == 4;
  const Attribute a = w.shape.frame;
  const std::uint8_t h = dbl ? glyph::kDoubleHorizontal : glyph::kHorizontal;
  const std::uint8_t v = dbl ? glyph::kDoubleVertical : glyph::kVertical;
  for (int c = 1; c < w.columns - 1; ++c) w.at(0, c) = {h, a}, w.at(w.rows - 1, c) = {h, a};
  for (int r = 1; r < w.rows - 1; ++r) w.at(r, 0) = {v, a}, w.at(r, w.columns - 1) = {v, a};
  w.at(0, 0) = {dbl ? glyph::kDoubleTopLeft : glyph::kTopLeft, a};
  w.at(0, w.columns - 1) = {dbl ? glyph::kDoubleTopRight : glyph::kTopRight, a};
  w.at(w.rows - 1, 0) = {dbl ? glyph::kDoubleBottomLeft : glyph::kBottomLeft, a};
  w.at(w.rows - 1, w.columns - 1) = {dbl ? glyph::kDoubleBottomRight : glyph::kBottomRight, a};
  std::string_view title = w.shape.title;
  if (title.empty()) return;
  const int room = w.columns - 4;
  if (room <= 0) return;
  if (static_cast<int>(title.size()) > room) title = title.substr(0, static_cast<size_t>(room));
  const int start = (w.columns - static_cast<int>(title.size()) - 2) / 2;
  w.at(0, start) = {' ', w.shape.frame};
  for (size_t i = 0; i < title.size(); ++i)
    w.at(0, start + 1 + static_cast<int>(i)) = {static_cast<std::uint8_t>(title[i]), attr::kWindowTitle};
  w.at(0, start + 1 + static_cast<int>(title.size())) = {' ', w.shape.frame};
}

Attribute BodyOr(const WindowRecord& w, Attribute a) { return a == 0 ? w.shape.body : a; }

}  // namespace

WindowHandle OpenWindow(const WindowShape& shape) {
  if (shape.rows <= 0 || shape.columns <= 0) return kNoWindow;
  WindowRecord w;
  w.shape = shape;
  w.rows = std::min(shape.rows, kScreenRows);
  w.columns = std::min(shape.columns, kScreenColumns);
  w.top = shape.row > 0 ? shape.row : (kScreenRows - w.rows) / 2;
  w.left = shape.column > 0 ? shape.column : (kScreenColumns - w.columns) / 2;
  // Keep the window on the screen.
  w.top = std::clamp(w.top, 0, kScreenRows - w.rows);
  w.left = std::clamp(w.left, 0, kScreenColumns - w.columns);
  w.cells.assign(static_cast<size_t>(w.rows * w.columns), Cell{' ', shape.body});
  DrawFrame(w);
  detail::State& s = S();
  w.id = s.next_window++;
  if (s.next_window <= 0) s.next_window = 1;
  s.windows.push_back(std::move(w));
  s.dirty = true;
  return s.windows.back().id;
}

void CloseWindow(WindowHandle w) {
  auto& list = S().windows;
  auto it = std::find_if(list.begin(), list.end(), [w](const WindowRecord& r) { return r.id == w; });
  if (it == list.end()) return;
  list.erase(it);
  S().dirty = true;
}

bool WindowOpen(WindowHandle w) { return FindWindow(w) != nullptr; }

void ShowWindow(WindowHandle w) {
  auto& list = S().windows;
  auto it = std::find_if(list.begin(), list.end(), [w](const WindowRecord& r) { return r.id == w; });
  if (it == list.end()) return;
  std::rotate(it, it + 1, list.end());
  S().dirty = true;
}

int WindowRows(WindowHandle w) {
  const WindowRecord* r = FindWindow(w);
  return r ? std::max(0, r->rows - 2 * Inset(*r)) : 0;
}
int WindowColumns(WindowHandle w) {
  const WindowRecord* r = FindWindow(w);
  return r ? std::max(0, r->columns - 2 * Inset(*r)) : 0;
}
int WindowTop(WindowHandle w) {
  const WindowRecord* r = FindWindow(w);
  return r ? r->top + Inset(*r) : 0;
}
int WindowLeft(WindowHandle w) {
  const WindowRecord* r = FindWindow(w);
  return r ? r->left + Inset(*r) : 0;
}

void WindowPut(WindowHandle w, int row, int column, std::uint8_t ch, Attribute a) {
  WindowRecord* r = FindWindow(w);
  if (!r) return;
  const int in = Inset(*r);
  if (row < 0 || column < 0 || row >= r->rows - 2 * in || column >= r->columns - 2 * in) return;
  r->at(row + in, column + in) = Cell{ch, BodyOr(*r, a)};
  S().dirty = true;
}

void WindowWrite(WindowHandle w, int row, int column, std::string_view cp437, Attribute a) {
  for (unsigned char ch : cp437) WindowPut(w, row, column++, ch, a);
}

void WindowFill(WindowHandle w, int row, int column, int rows, int columns, std::uint8_t ch, Attribute a) {
  for (int r = row; r < row + rows; ++r)
    for (int c = column; c < column + columns; ++c) WindowPut(w, r, c, ch, a);
}

void WindowClear(WindowHandle w) { WindowFill(w, 0, 0, WindowRows(w), WindowColumns(w), ' ', 0); }

void WindowWriteCentred(WindowHandle w, int row, std::string_view cp437, Attribute a) {
  const int width = WindowColumns(w);
  const int len = static_cast<int>(cp437.size());
  WindowWrite(w, row, len >= width ? 0 : (width - len) / 2, cp437, a);
}

Cell WindowCell(WindowHandle w, int row, int column) {
  WindowRecord* r = FindWindow(w);
  if (!r) return {};
  const int in = Inset(*r);
  if (row < 0 || column < 0 || row >= r->rows - 2 * in || column >= r->columns - 2 * in) return {};
  return r->at(row + in, column + in);
}

void SetWindowCursor(WindowHandle w, int row, int column, bool visible) {
  SetCursor(WindowTop(w) + row, WindowLeft(w) + column, visible && WindowOpen(w));
}

}  // namespace kvx::ui
