// The ncursesw backend in a pseudo-terminal under libvterm.
#include <gtest/gtest.h>

#include "pty_session.h"
#include "ui/key_table.h"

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

// A cursor move sends only the cells that changed: a menu bar moved one row
// is two short rows, far from the whole screen painted again (Ctrl-L).
TEST(Terminal, ACursorMoveSendsOnlyTheChangedCells) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
  s.Settle(100);
  auto bytes_for = [&](auto press) {
    const std::size_t before = s.Output().size();
    press();
    s.Settle(150);
    return s.Output().size() - before;
  };
  const std::size_t move = bytes_for([&] { s.Press(Key::kDown); });
  const std::size_t whole = bytes_for([&] { s.Ctrl('l'); });
  EXPECT_GT(move, 0u);
  EXPECT_LT(move, 200u);
  EXPECT_LT(3 * move, whole) << move << " bytes for the move";
  s.Press(Key::kEnter);
  EXPECT_EQ(s.WaitForExit(), 0);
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

// Keys as xterm sends them, each decoded through terminfo and the
// backend's key tables, arrive as their logical keys.
TEST(Terminal, KeysArriveAsTheirLogicalKeys) {
  using kvx::ui::NamedKey;
  using kvx::ui::TerminalKey;
  struct Case {
    const char* bytes;
    TerminalKey key;
  };
  const Case cases[] = {
      {"\x1bOA", TerminalKey::Named(NamedKey::Up)},        {"\x1bOH", TerminalKey::Named(NamedKey::Home)},
      {"\x1bOw", TerminalKey::Named(NamedKey::Home)},      {"\x1bOF", TerminalKey::Named(NamedKey::End)},
      {"\x1bOq", TerminalKey::Named(NamedKey::End)},       {"\x1b[5~", TerminalKey::Named(NamedKey::PageUp)},
      {"\x1b[6~", TerminalKey::Named(NamedKey::PageDown)}, {"\x1b[2~", TerminalKey::Named(NamedKey::Insert)},
      {"\x1b[3~", TerminalKey::Named(NamedKey::Delete)},   {"\x1b[Z", TerminalKey::Named(NamedKey::BackTab)},
      {"\x7f", TerminalKey::Named(NamedKey::Backspace)},   {"\x08", TerminalKey::Named(NamedKey::Backspace)},
      {"\t", TerminalKey::Named(NamedKey::Tab)},           {"\x1bOM", TerminalKey::Named(NamedKey::Enter)},
      {"\x1bOP", TerminalKey::Named(NamedKey::F1)},        {"\x1b[15~", TerminalKey::Named(NamedKey::F5)},
      {"\x1b[24~", TerminalKey::Named(NamedKey::F12)},     {"\x1b[1;2P", TerminalKey::Named(NamedKey::ShiftF1)},
      {"\x1b[17;2~", TerminalKey::Named(NamedKey::ShiftF6)}, {"\x1b[1;5A", TerminalKey::Named(NamedKey::CtrlUp)},
      {"\x1b[6;5~", TerminalKey::Named(NamedKey::CtrlPageDown)}, {"\x14", TerminalKey::Ctrl('t')},
  };
  std::string bytes, events = "events:";
  for (const Case& c : cases) {
    bytes += c.bytes;
    const auto logical = kvx::ui::LogicalKeyFor(c.key);
    ASSERT_TRUE(logical.has_value()) << c.bytes;
    events += " key=" + std::to_string(*logical);
  }
  SessionOptions o = Probe();
  o.args = {"events", std::to_string(std::size(cases))};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("Probe")) << s.ScreenText();
  s.SendRaw(bytes);
  EXPECT_EQ(s.WaitForExit(), 0);
  const size_t at = s.Output().find(events);
  ASSERT_NE(at, std::string::npos) << s.Output() << "\nwanted " << events;
  EXPECT_EQ(s.Output().find_first_of("\r\n", at), at + events.size()) << s.Output();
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

// The xterm request for 25 rows by 80 columns.
constexpr const char* kResizeRequest = "\x1b[8;25;80t";

// 80 x 24, the usual default: the terminal is asked for one row more; an
// emulator that does not resize gets, after about a second, the message
// with the ways to resize it.
TEST(Terminal, AskedToResizeAndSaysHowWhenItDoesNot) {
  PtySession s(Probe(24, 80));
  ASSERT_TRUE(s.WaitForOutput(kResizeRequest)) << s.Output();
  ASSERT_TRUE(s.WaitForText("at least 80 columns by 25 rows")) << s.ScreenText();
  // The message's lines may come in more than one write.
  EXPECT_TRUE(s.WaitForText("resize -s 25 80")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("window menu")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("Second"));
  // Enlarged by hand later: the screen comes.
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
}

TEST(Terminal, ResizedAfterTheRequestGoesStraightToTheScreen) {
  PtySession s(Probe(24, 80));
  ASSERT_TRUE(s.WaitForOutput(kResizeRequest)) << s.Output();
  s.Resize(25, 80);  // as an xterm answers the request
  // No message in between, even on a loaded machine.
  ASSERT_TRUE(s.WaitForText("Second", 3000)) << s.ScreenText();
  EXPECT_EQ(s.Output().find("at least 80 columns"), std::string::npos) << s.Output();
  s.Press(Key::kEnter);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_NE(s.Output().find("chosen=1"), std::string::npos) << s.Output();
}

// The second's wait for the resize blocks: the whole run, the wait and ten
// idle turns, costs far less CPU than a spinning loop would.
TEST(Terminal, WaitForTheResizeDoesNotSpin) {
  SessionOptions o = Probe(24, 80);
  o.args = {"idle"};
  PtySession s(o);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_NE(s.Output().find(kResizeRequest), std::string::npos);
  const size_t at = s.Output().find("idle=10 cpu_us=");
  ASSERT_NE(at, std::string::npos) << s.Output();
  EXPECT_LT(std::stol(s.Output().substr(at + 15)), 200000) << "the wait spins";
}

TEST(Terminal, LargeEnoughTerminalIsNotAskedToResize) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("Second")) << s.ScreenText();
  EXPECT_EQ(s.Output().find(kResizeRequest), std::string::npos);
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
