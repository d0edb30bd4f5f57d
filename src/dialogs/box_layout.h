// Sizes of message boxes, text boxes and text entry fields.
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/cell_grid.h"

namespace kvx {

// Widest box interior that, with its border, still fits the screen.
inline constexpr int kMaxBoxWidth = ui::kScreenColumns - 2;

struct BoxSize {
  int width;    // interior width (text is centred in it)
  int columns;  // window columns: width plus the border
  int rows;     // window rows including the border
};

inline int LongestLine(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  return static_cast<int>(longest);
}

// Message box: the lines, an empty row and "Press Esc to continue".
constexpr BoxSize MessageBoxSize(int longest_line, int line_count, int press_esc_length) {
  int width = std::min(std::max(press_esc_length + 4, longest_line + 4), kMaxBoxWidth);
  return {width, width + 2, line_count + 4};
}

// Text box: `width_in` is the caller's minimum; a bottom text of length < 0
// means none. A title takes two rows (title and rule), a bottom text two
// (empty row and the text).
constexpr BoxSize TextBoxSize(int width_in, int longest_line, int line_count, int bottom_length,
                              bool has_title) {
  int width = std::max({width_in, bottom_length >= 0 ? bottom_length + 4 : 4, longest_line + 4});
  width = std::min(width, kMaxBoxWidth);
  int rows = line_count + 6 - (has_title ? 0 : 2) - (bottom_length >= 0 ? 0 : 2);
  return {width, width + 2, rows};
}

// Text entry field: one line up to 78 characters, otherwise lines of 60.
struct EntryFieldSize {
  int lines;
  int columns;
};
inline constexpr int kMaxEntryLength = 253;
constexpr std::optional<EntryFieldSize> EntryFieldFor(int length) {
  if (length < 0 || length > kMaxEntryLength) return std::nullopt;
  if (length <= 78) return EntryFieldSize{1, length};
  return EntryFieldSize{length / 60 + 1, 60};
}

}  // namespace kvx
