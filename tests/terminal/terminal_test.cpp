// The ncursesw backend in a pseudo-terminal under libvterm.
#include <gtest/gtest.h>

#include "pty_session.h"

namespace {

using kvx::test::Key;
using kvx::test::PtySession;
using kvx::test::SessionOptions;

SessionOptions Probe(int rows = 25, int columns = 80) {
  SessionOptions o;
  o.program = KVX_TERMINAL_PROBE;
  o.rows = rows;
  o.columns = columns;
  return o;
}

TEST(Terminal, ShowsGlyphsAsUtf8AndTakesArrowsAndEnter) {
  PtySession s(Probe());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("┌────────── Probe ───────────┐")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("½ µ ± ↑↓")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Terminal probe"));
  s.Press(Key::kDown);
  s.Press(Key::kEnter);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_NE(s.Output().find("chosen=2"), std::string::npos);
}

// Mouse clicks as an xterm reports them (SGR encoding, 1-based cells).
std::string Click(int button, int row, int column) {
  const std::string cell = std::to_string(column + 1) + ";" + std::to_string(row + 1);
  return "\x1b[<" + std::to_string(button) + ";" + cell + "M\x1b[<" + std::to_string(button) + ";" + cell + "m";
}

TEST(Terminal, MouseClicks) {
  {
    PtySession s(Probe());
    ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
    const auto at = s.Find("Second");
    ASSERT_TRUE(at.has_value());
    s.SendRaw(Click(0, at->first, at->second));  // left button on the item
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_NE(s.Output().find("chosen=2"), std::string::npos) << s.Output();
  }
  {
    PtySession s(Probe());
    ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
    s.SendRaw(Click(2, 0, 0));  // right button anywhere: as Esc
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_NE(s.Output().find("chosen=-1"), std::string::npos) << s.Output();
  }
}

TEST(Terminal, TypedUtf8ArrivesAsCodePage437) {
  SessionOptions o = Probe();
  o.args = {"type"};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText(" Type ")) << s.ScreenText();
  s.Type("A½µ±é€z");  // the euro sign has no code page 437 byte: dropped with a beep
  ASSERT_TRUE(s.WaitForText("A½µ±éz")) << s.ScreenText();
  s.Press(Key::kEnter);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_NE(s.Output().find("result=0 text=41ABE6F1827A"), std::string::npos) << s.Output();
}

TEST(Terminal, EscapeAloneAndAltLetter) {
  {
    PtySession s(Probe());
    ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
    s.Press(Key::kEscape);
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_NE(s.Output().find("chosen=-1"), std::string::npos);
  }
  {
    PtySession s(Probe());
    ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
    s.Alt('x');  // logical key 1, bound to the exit path
    EXPECT_EQ(s.WaitForExit(), 7);
  }
}

// Esc and the next key in one read, as a fast typist, a paste or a slow link
// delivers them: both arrive, whatever the next key is.
TEST(Terminal, EscapeFollowedAtOnceByAnotherKey) {
  struct Case {
    const char* bytes;
    const char* events;
  };
  const Case cases[] = {
      {"\x1b\x1b[Bq", "events: key=0 key=13 char=113"},   // Esc, Down, q
      {"\x1b\x1bOPq", "events: key=0 key=8 char=113"},    // Esc, F1, q
      {"\x1b\x1b\x1b[A", "events: key=0 key=0 key=12"},   // Esc, Esc, Up
  };
  for (const Case& c : cases) {
    SessionOptions o = Probe();
    o.args = {"events"};
    PtySession s(o);
    ASSERT_TRUE(s.WaitForText("Probe")) << s.ScreenText();
    s.SendRaw(c.bytes);
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_NE(s.Output().find(c.events), std::string::npos) << s.Output();
  }
}

// The idle hook runs again and again while no key comes, and the waits in
// between block: ten idle turns (about half a second) cost far less CPU
// than a spinning loop would.
TEST(Terminal, IdleHookRunsWhileWaitingWithoutSpinning) {
  SessionOptions o = Probe();
  o.args = {"idle"};
  PtySession s(o);
  EXPECT_EQ(s.WaitForExit(), 0);
  const size_t at = s.Output().find("idle=10 cpu_us=");
  ASSERT_NE(at, std::string::npos) << s.Output();
  const long cpu_us = std::stol(s.Output().substr(at + 15));
  EXPECT_LT(cpu_us, 200000) << "the wait spins";
  RecordProperty("cpu_us_for_10_idle_turns", static_cast<int>(cpu_us));
}

TEST(Terminal, TooSmallTerminalSaysSo) {
  PtySession s(Probe(20, 60));
  ASSERT_TRUE(s.WaitForText("at least 80 columns by 25 rows")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("Second"));
  s.Press(Key::kEnter);  // dropped: nothing acts blind
  s.Settle();
  EXPECT_FALSE(s.ExitStatus().has_value());
}

TEST(Terminal, LargerTerminalShowsTheScreenTopLeft) {
  PtySession s(Probe(40, 120));
  ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
  const auto at = s.Find("Terminal probe");
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->first, 0);
  EXPECT_EQ(at->second, (80 - 14) / 2);
  s.Press(Key::kEnter);
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
