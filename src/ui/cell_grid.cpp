#include "ui/cell_grid.h"

#include "text/cp437.h"

namespace kvx::ui {

std::string CellGrid::RowUtf8(int row) const {
  std::string text = RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return Cp437ToUtf8(text);
}

std::string CellGrid::ToUtf8() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    out += RowUtf8(r);
    out.push_back('\n');
  }
  return out;
}

bool CellGrid::RowContains(int row, std::string_view cp437) const {
  return RowText(row).find(cp437) != std::string::npos;
}

bool CellGrid::Contains(std::string_view cp437) const {
  for (int r = 0; r < kRows; ++r)
    if (RowContains(r, cp437)) return true;
  return false;
}

}  // namespace kvx::ui
