#include "dialogs/box_layout.h"
#include "text/message_format.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

constexpr int kPressEsc = 21;  // "Press Esc to continue"

TEST(BoxLayout, MessageBox) {
  // One short line: as wide as "Press Esc to continue" plus 6 columns.
  BoxSize one = MessageBoxSize(5, 1, kPressEsc);
  EXPECT_EQ(one.columns, kPressEsc + 6);
  EXPECT_EQ(one.rows, 5);  // border, line, empty row, Press Esc, border
  // A longer line sets the width.
  BoxSize wide = MessageBoxSize(40, 3, kPressEsc);
  EXPECT_EQ(wide.width, 44);
  EXPECT_EQ(wide.columns, 46);
  EXPECT_EQ(wide.rows, 7);
  // The tallest and the widest box still fit the screen.
  EXPECT_LE(MessageBoxSize(10, kMessageBoxLimits.max_lines, kPressEsc).rows, ui::kScreenRows);
  EXPECT_LE(MessageBoxSize(74, 1, kPressEsc).columns, ui::kScreenColumns);
  EXPECT_LE(MessageBoxSize(200, 1, kPressEsc).columns, ui::kScreenColumns);
}

TEST(BoxLayout, TextBox) {
  struct Case {
    int width_in, longest, lines, bottom;
    bool title;
    int width, rows;
  };
  const Case cases[] = {
      {0, 10, 2, -1, false, 14, 4},  // no title, no bottom: lines + 2
      {0, 10, 2, 20, false, 24, 6},  // bottom text sets the width, adds 2 rows
      {0, 10, 2, -1, true, 14, 6},   // title adds 2 rows
      {0, 10, 2, 20, true, 24, 8},   // lines + 6
      {50, 10, 2, 20, true, 50, 8},  // the caller's width is the minimum
      {0, 0, 0, -1, false, 4, 2},    // 4 without a bottom text
      {90, 10, 1, -1, false, kMaxBoxWidth, 3},
  };
  EXPECT_LE(TextBoxSize(0, 10, kTextBoxLimits.max_lines, 20, true).rows, ui::kScreenRows);
  for (const auto& c : cases) {
    BoxSize size = TextBoxSize(c.width_in, c.longest, c.lines, c.bottom, c.title);
    EXPECT_EQ(size.width, c.width) << c.width_in << " " << c.longest << " " << c.bottom;
    EXPECT_EQ(size.rows, c.rows) << c.width_in << " " << c.longest << " " << c.bottom;
    EXPECT_EQ(size.columns, size.width + 2);
  }
}

TEST(BoxLayout, EntryField) {
  EXPECT_EQ(EntryFieldFor(64)->lines, 1);
  EXPECT_EQ(EntryFieldFor(64)->columns, 64);
  EXPECT_EQ(EntryFieldFor(78)->lines, 1);
  EXPECT_EQ(EntryFieldFor(78)->columns, 78);
  EXPECT_EQ(EntryFieldFor(79)->lines, 2);
  EXPECT_EQ(EntryFieldFor(79)->columns, 60);
  EXPECT_EQ(EntryFieldFor(253)->lines, 5);
  EXPECT_FALSE(EntryFieldFor(254).has_value());
}

}  // namespace
}  // namespace kvx
