#include "ui/window.h"

#include <gtest/gtest.h>

#include "text/cp437.h"
#include "ui_fixture.h"

namespace kvx::ui {
namespace {

class Windows : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ShowTitleLine("KVX40 Development Programmer");
    WriteDesktop(12, 0, std::string(80, 'x'), attr::kDesktop);
  }
};

TEST_F(Windows, FrameTitleAndCentring) {
  const WindowHandle w = OpenWindow({.rows = 5, .columns = 20, .title = "Goto"});
  // Centred: rows (25 - 5) / 2 = 10, columns (80 - 20) / 2 = 30.
  const CellGrid& s = Screen();
  EXPECT_EQ(s.at(10, 30).ch, glyph::kTopLeft);
  EXPECT_EQ(s.at(14, 49).ch, glyph::kBottomRight);
  EXPECT_EQ(s.RowUtf8(10), std::string(30, ' ') + "┌────── Goto ──────┐");
  EXPECT_EQ(WindowRows(w), 3);
  EXPECT_EQ(WindowColumns(w), 18);
  WindowWrite(w, 0, 0, "abc");
  EXPECT_EQ(Screen().at(11, 31).ch, 'a');
}

TEST_F(Windows, ClosingRestoresWhatWasBeneathInAnyOrder) {
  const CellGrid before = Screen();
  const WindowHandle a = OpenWindow({.rows = 10, .columns = 40});
  WindowWrite(a, 1, 1, "lower");
  const CellGrid with_a = Screen();
  const WindowHandle b = OpenWindow({.row = 8, .column = 20, .rows = 6, .columns = 30});
  WindowWrite(b, 0, 0, "upper");
  CloseWindow(b);
  EXPECT_EQ(Screen(), with_a);
  const WindowHandle c = OpenWindow({.row = 8, .column = 20, .rows = 6, .columns = 30});
  CloseWindow(a);  // the lower one first: the upper one stays whole
  EXPECT_TRUE(Screen().Contains("\xDA\xC4"));
  EXPECT_FALSE(Screen().Contains("lower"));
  CloseWindow(c);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Windows, WritesAreClippedToTheWindow) {
  const WindowHandle w = OpenWindow({.row = 2, .column = 2, .rows = 4, .columns = 6});
  const CellGrid before = Screen();
  WindowWrite(w, 0, 2, "toolongtext");  // 4 columns inside: "tool" would be cut to "oo"
  WindowWrite(w, -1, 0, "x");
  WindowWrite(w, 2, 0, "x");  // below the inside
  WindowPut(w, 0, 100, 'x');
  WindowWrite(kNoWindow, 0, 0, "x");
  WindowWrite(999, 0, 0, "x");
  const CellGrid& s = Screen();
  EXPECT_EQ(s.RowText(3).substr(2, 6), "\xB3  to\xB3");
  for (int r = 0; r < kScreenRows; ++r)
    if (r != 3) {
      EXPECT_EQ(s.RowText(r), before.RowText(r)) << r;
    }
}

TEST_F(Windows, OversizedWindowStaysOnScreen) {
  const WindowHandle w = OpenWindow({.row = 20, .column = 70, .rows = 40, .columns = 100});
  EXPECT_EQ(WindowTop(w), 1);
  EXPECT_EQ(WindowLeft(w), 1);
  EXPECT_EQ(OpenWindow({.rows = 0, .columns = 5}), kNoWindow);
}

TEST_F(Windows, CursorSaveRestore) {
  SetCursor(3, 4, true);
  SaveCursor();
  HideCursor();
  SetCursor(10, 10, false);
  RestoreCursor();
  EXPECT_EQ(Cursor(), (CursorState{3, 4, true}));
  RestoreCursor();  // nothing saved: unchanged
  EXPECT_EQ(Cursor(), (CursorState{3, 4, true}));
}

}  // namespace
}  // namespace kvx::ui
