#include "terminal/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "platform/clock.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminfo_probe.h"
#include "text/cp437.h"
#include "ui/interface.h"

namespace kvx {

using ui::NamedKey;
using ui::TerminalInput;
using ui::TerminalKey;

namespace {

// Self-pipe: the signal handler's only work.
int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;

void OnSignal(int signal_number) {
  g_signalled = signal_number;
  const char b = 1;
  if (g_signal_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &b, 1);
  }
}

constexpr int kCgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

TerminalInput KeyInput(TerminalKey k) {
  TerminalInput in;
  in.kind = TerminalInput::Kind::Key;
  in.key = k;
  return in;
}

TerminalInput Named(NamedKey k) { return KeyInput(TerminalKey::Named(k)); }

bool TooSmall() { return LINES < ui::kScreenRows || COLS < ui::kScreenColumns; }

// xterm's window size request, 25 rows by 80 columns; how long a terminal
// that obeys it gets to do so.
constexpr char kResizeRequest[] = "\x1b[8;25;80t";
constexpr std::int64_t kResizeWaitMs = 1000;

struct CursesKey {
  int code;
  NamedKey key;
};
// The keypad's corner keys (A1, C1, A3, C3) act as the block above the arrows.
constexpr CursesKey kCursesKeys[] = {
    {KEY_UP, NamedKey::Up},           {KEY_DOWN, NamedKey::Down},
    {KEY_LEFT, NamedKey::Left},       {KEY_RIGHT, NamedKey::Right},
    {KEY_HOME, NamedKey::Home},       {KEY_A1, NamedKey::Home},
    {KEY_FIND, NamedKey::Home},       {KEY_END, NamedKey::End},
    {KEY_C1, NamedKey::End},          {KEY_SELECT, NamedKey::End},
    {KEY_PPAGE, NamedKey::PageUp},    {KEY_A3, NamedKey::PageUp},
    {KEY_NPAGE, NamedKey::PageDown},  {KEY_C3, NamedKey::PageDown},
    {KEY_IC, NamedKey::Insert},       {KEY_DC, NamedKey::Delete},
    {KEY_BTAB, NamedKey::BackTab},    {KEY_BACKSPACE, NamedKey::Backspace},
    {KEY_ENTER, NamedKey::Enter},
};

struct CursesKeyRun {
  int first, last;
  NamedKey key;  // that of `first`; the others follow it in order
};
// Curses numbers Shift-F1..F6 as F13..F18.
constexpr CursesKeyRun kFunctionKeys[] = {
    {KEY_F(1), KEY_F(12), NamedKey::F1},
    {KEY_F(13), KEY_F(18), NamedKey::ShiftF1},
};

struct ControlKey {
  wint_t character;
  NamedKey key;
};
constexpr ControlKey kControlKeys[] = {
    {'\r', NamedKey::Enter}, {'\n', NamedKey::Enter},      {'\t', NamedKey::Tab},
    {8, NamedKey::Backspace}, {127, NamedKey::Backspace},
};

}  // namespace

struct Terminal::Impl {
  SCREEN* screen = nullptr;
  bool active = false;
  bool colour = false;
  bool bright_colours = false;
  bool mouse = false;
  bool too_small = false;
  bool repaint = true;
  std::map<int, NamedKey> extended;  // terminfo key codes of Ctrl-arrows and the like
  std::map<int, short> pairs;        // (fg << 8 | bg) -> pair number
  short next_pair = 1;
  struct sigaction old_term {}, old_hup {}, old_int {};
  ui::CellGrid last;
  ui::CursorState last_cursor;
  bool have_last = false;

  attr_t Attributes(ui::Attribute a, short* pair) {
    const int fg = ui::Foreground(a), bg = ui::Background(a);
    attr_t attrs = A_NORMAL;
    *pair = 0;
    if (!colour) {
      if (bg == ui::colour::kLightGrey || bg == ui::colour::kCyan) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
      return attrs;
    }
    int cfg = kCgaToCurses[fg & 7];
    if (fg & 8) {
      if (bright_colours) cfg += 8;
      else attrs |= A_BOLD;
    }
    const int cbg = kCgaToCurses[bg & 7];
    const int id = cfg << 8 | cbg;
    auto it = pairs.find(id);
    if (it == pairs.end()) {
      if (next_pair >= COLOR_PAIRS) return attrs | (bg == ui::colour::kLightGrey ? A_REVERSE : A_NORMAL);
      init_pair(next_pair, static_cast<short>(cfg), static_cast<short>(cbg));
      it = pairs.emplace(id, next_pair++).first;
    }
    *pair = it->second;
    return attrs;
  }

  // Blocks until input may be there or the deadline (-1 = none) passes;
  // a result ends the read with it.
  std::optional<TerminalInput> Wait(std::int64_t deadline, int& empty_reads);
  // What one read from curses brings; nothing = read on.
  std::optional<TerminalInput> KeyCode(int code);
  std::optional<TerminalInput> Mouse();
  std::optional<TerminalInput> Character(wint_t c);
  std::optional<TerminalInput> AfterEscape();
  // Asks a terminal smaller than the screen to resize and waits a moment
  // for it; Present says what to do when it is still too small.
  void AskForFullSize();
  // The steps of Open: curses on the terminal (or why not), its modes, the
  // Ctrl+cursor keys terminfo names, the end signals.
  std::optional<std::string> StartCurses();
  void SetModes();
  void LearnExtendedKeys();
  void CatchEndSignals();
};

namespace {

// Only the character type follows the user's locale; numbers keep '.'.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::optional<std::string> Terminal::Impl::StartCurses() {
  const char* term = std::getenv("TERM");
  const std::string named = std::string("TERM=") + (term ? term : "");
  constexpr const char* kAdvice = "; run it with TERM=xterm-256color (TERM=linux on the console)";
  const std::string unknown = "the terminal type " + named + " is unknown to terminfo" + kAdvice;
  if (!TerminfoKnowsTerminal(STDOUT_FILENO)) return unknown;
  screen = newterm(nullptr, stdout, stdin);
  if (!screen) return unknown;
  set_term(screen);
  // A terminal that cannot move its cursor would show a blank screen.
  const char* move = tigetstr(const_cast<char*>("cup"));
  if (move == nullptr || move == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    screen = nullptr;
    return "the terminal type " + named + " cannot show the programmer's screen" + kAdvice;
  }
  active = true;
  return std::nullopt;
}

void Terminal::Impl::SetModes() {
  set_escdelay(std::getenv("ESCDELAY") ? ESCDELAY : 25);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    colour = true;
    bright_colours = COLORS >= 16;
  }
  const mmask_t wanted = BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON3_PRESSED | BUTTON3_CLICKED;
  mouse = mousemask(wanted, nullptr) != 0;
  mouseinterval(0);
}

void Terminal::Impl::LearnExtendedKeys() {
  const std::pair<const char*, NamedKey> keys[] = {
      {"kUP5", NamedKey::CtrlUp},       {"kDN5", NamedKey::CtrlDown},
      {"kLFT5", NamedKey::CtrlLeft},    {"kRIT5", NamedKey::CtrlRight},
      {"kHOM5", NamedKey::CtrlHome},    {"kEND5", NamedKey::CtrlEnd},
      {"kPRV5", NamedKey::CtrlPageUp},  {"kNXT5", NamedKey::CtrlPageDown},
  };
  for (const auto& [name, named] : keys) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
    const int code = key_defined(s);
    if (code > 0) extended[code] = named;
  }
}

void Terminal::Impl::CatchEndSignals() {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, &old_term);
  sigaction(SIGHUP, &sa, &old_hup);
  sigaction(SIGINT, &sa, &old_int);
}

void Terminal::Impl::AskForFullSize() {
  if (!TooSmall()) return;
  std::fflush(stdout);
  [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, kResizeRequest, sizeof kResizeRequest - 1);
  // SIGWINCH stays blocked except inside ppoll(), so a resize that comes
  // just before the wait still ends it.
  sigset_t winch, outside;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &outside);
  const std::int64_t deadline = MonotonicMilliseconds() + kResizeWaitMs;
  for (;;) {
    const std::int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0 || g_signalled) break;
    // Keys typed meanwhile wait in the terminal: only a signal ends this.
    pollfd stop{g_signal_pipe[0], POLLIN, 0};
    const timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
    if (::ppoll(&stop, g_signal_pipe[0] >= 0 ? 1 : 0, &wait, &outside) >= 0) break;
    if (errno != EINTR) break;
    // Curses has seen the SIGWINCH: its KEY_RESIZE brings the new size.
    timeout(0);
    wint_t ch = 0;
    const int got = wget_wch(stdscr, &ch);
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      if (!TooSmall()) break;
    } else if (got == KEY_CODE_YES) {
      ungetch(static_cast<int>(ch));
    } else if (got != ERR) {
      unget_wch(static_cast<wchar_t>(ch));
    }
  }
  sigprocmask(SIG_SETMASK, &outside, nullptr);
}

std::unique_ptr<Terminal> Terminal::Open(std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<Terminal> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return fail("standard input and output must be a terminal");
  UseUtf8Characters();
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);

  std::unique_ptr<Terminal> t(new Terminal());
  t->impl_ = std::make_unique<Impl>();
  Impl& m = *t->impl_;
  if (std::optional<std::string> why = m.StartCurses()) return fail(std::move(*why));
  m.SetModes();
  m.LearnExtendedKeys();
  m.CatchEndSignals();
  t->too_small_text_ =
      "The terminal must be at least 80 columns by 25 rows.\n"
      "Enlarge the window by dragging its edge or from its window menu,\n"
      "or run  resize -s 25 80  in it before starting the program.";
  m.AskForFullSize();
  Terminal* raw_t = t.get();
  ui::SetTerminalRestorer([raw_t] { raw_t->Restore(); });
  return t;
}

Terminal::~Terminal() {
  Restore();
  ui::SetTerminalRestorer(nullptr);
}

void Terminal::Restore() {
  if (!impl_ || !impl_->active) return;
  Impl& m = *impl_;
  curs_set(1);
  endwin();
  m.active = false;
  if (g_signal_pipe[0] >= 0) {
    sigaction(SIGTERM, &m.old_term, nullptr);
    sigaction(SIGHUP, &m.old_hup, nullptr);
    sigaction(SIGINT, &m.old_int, nullptr);
    ::close(g_signal_pipe[0]);
    ::close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
  }
  delscreen(m.screen);
  m.screen = nullptr;
}

int Terminal::PendingEndSignal() const { return impl_ && impl_->active ? g_signalled : 0; }

int Terminal::Rows() const { return impl_ && impl_->active ? LINES : ui::kScreenRows; }
int Terminal::Columns() const { return impl_ && impl_->active ? COLS : ui::kScreenColumns; }
bool Terminal::HasMouse() const { return impl_ && impl_->mouse; }

void Terminal::Beep() {
  if (impl_ && impl_->active) beep();
}

void Terminal::Present(const ui::CellGrid& grid, const ui::CursorState& cursor) {
  if (!impl_ || !impl_->active) return;
  Impl& m = *impl_;
  m.last = grid;
  m.last_cursor = cursor;
  m.have_last = true;
  m.too_small = TooSmall();
  if (m.repaint) {
    erase();
    m.repaint = false;
  }
  if (m.too_small) {
    erase();
    curs_set(0);
    // The message's lines, each wrapped when the terminal is narrower.
    const int width = std::max(1, COLS);
    int row = 0;
    for (std::string_view rest = too_small_text_; row < LINES;) {
      std::wstring line;
      while (!rest.empty() && rest.front() != '\n') line.push_back(static_cast<wchar_t>(ui::PopUtf8(rest)));
      for (size_t at = 0; row < LINES && (at == 0 || at < line.size()); at += static_cast<size_t>(width))
        mvaddnwstr(row++, 0, line.c_str() + std::min(at, line.size()), width);
      if (rest.empty()) break;
      rest.remove_prefix(1);
    }
    refresh();
    return;
  }
  for (int r = 0; r < ui::kScreenRows; ++r) {
    for (int c = 0; c < ui::kScreenColumns; ++c) {
      const ui::Cell& cell = grid.at(r, c);
      short pair = 0;
      const attr_t attrs = m.Attributes(cell.attr, &pair);
      wchar_t text[2] = {static_cast<wchar_t>(ui::Cp437ToUnicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  if (cursor.visible) {
    move(cursor.row, cursor.column);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

std::optional<TerminalInput> Terminal::Impl::Wait(std::int64_t deadline, int& empty_reads) {
  int wait = -1;
  if (deadline >= 0) {
    const std::int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) return TerminalInput{};
    wait = static_cast<int>(left);
  }
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  const int n = ::poll(fds, g_signal_pipe[0] >= 0 ? 2 : 1, wait);
  if (n < 0 && errno != EINTR) return TerminalInput{TerminalInput::Kind::Hangup};
  if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) return TerminalInput{TerminalInput::Kind::Hangup};
  // Readable again and again with nothing for curses to decode: the
  // terminal is gone (a read at its end); never spin on it.
  if (n > 0 && (fds[0].revents & POLLIN)) {
    if (++empty_reads > 1000) return TerminalInput{TerminalInput::Kind::Hangup};
  } else {
    empty_reads = 0;
  }
  // EINTR is most often SIGWINCH: curses then has KEY_RESIZE queued.
  return std::nullopt;
}

std::optional<TerminalInput> Terminal::Impl::KeyCode(int code) {
  if (code == KEY_MOUSE) return Mouse();
  for (const CursesKey& k : kCursesKeys) {
    if (k.code == code) return Named(k.key);
  }
  for (const CursesKeyRun& r : kFunctionKeys) {
    if (code >= r.first && code <= r.last)
      return Named(static_cast<NamedKey>(static_cast<int>(r.key) + code - r.first));
  }
  if (auto it = extended.find(code); it != extended.end()) return Named(it->second);
  return std::nullopt;  // a key this program has no use for
}

std::optional<TerminalInput> Terminal::Impl::Mouse() {
  MEVENT ev;
  if (getmouse(&ev) != OK || too_small) return std::nullopt;
  TerminalInput in;
  in.kind = TerminalInput::Kind::Mouse;
  in.row = ev.y;
  in.column = ev.x;
  if (ev.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) in.button = ui::MouseButton::Left;
  else if (ev.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) in.button = ui::MouseButton::Right;
  else return std::nullopt;
  if (!ui::CellGrid::Inside(in.row, in.column)) return std::nullopt;
  return in;
}

std::optional<TerminalInput> Terminal::Impl::Character(wint_t c) {
  if (c == 27) return AfterEscape();
  for (const ControlKey& k : kControlKeys) {
    if (k.character == c) return Named(k.key);
  }
  if (c == 12) {  // Ctrl-L: paint the whole screen again
    clearok(curscr, TRUE);
    repaint = true;
    return TerminalInput{TerminalInput::Kind::Resize};
  }
  if (c >= 1 && c <= 26) return KeyInput(TerminalKey::Ctrl(static_cast<char>('a' + c - 1)));
  if (c < 32) return std::nullopt;
  const auto b = ui::UnicodeToCp437(static_cast<char32_t>(c));
  if (!b || *b < 32) {
    beep();  // a character that code page 437 cannot hold
    return std::nullopt;
  }
  TerminalInput in;
  in.kind = TerminalInput::Kind::Character;
  in.character = *b;
  return in;
}

std::optional<TerminalInput> Terminal::Impl::AfterEscape() {
  // Alt-x arrives as Esc and x; curses has already waited ESCDELAY.
  wint_t next = 0;
  const int more = wget_wch(stdscr, &next);
  if (more == OK && (next == '[' || next == 'O')) {
    // A sequence that terminfo does not name: decode it or drop it,
    // so that its bytes never arrive as typed text.
    std::string seq(1, static_cast<char>(next));
    timeout(25);
    while (!EscapeSequenceComplete(seq) && seq.size() < 16) {
      wint_t b = 0;
      if (wget_wch(stdscr, &b) != OK || b > 0x7E) break;
      seq.push_back(static_cast<char>(b));
    }
    timeout(0);
    const auto decoded = DecodeEscapeSequence(seq);
    if (!decoded) return std::nullopt;
    return KeyInput(*decoded);
  }
  if (more == OK && next > 32 && next < 127) {
    return KeyInput(TerminalKey::Alt(static_cast<char>(next >= 'A' && next <= 'Z' ? next - 'A' + 'a' : next)));
  }
  // A key that came at once with the Esc goes back as what it was:
  // a function key as a key code, never as a character.
  if (more == KEY_CODE_YES) ungetch(static_cast<int>(next));
  else if (more != ERR) unget_wch(static_cast<wchar_t>(next));
  return Named(NamedKey::Escape);
}

TerminalInput Terminal::ReadInput(int timeout_ms) {
  if (!impl_ || !impl_->active) return {TerminalInput::Kind::Hangup};
  Impl& m = *impl_;
  const std::int64_t deadline = timeout_ms < 0 ? -1 : MonotonicMilliseconds() + timeout_ms;
  int empty_reads = 0;
  for (;;) {
    if (g_signalled) {
      TerminalInput told{TerminalInput::Kind::Hangup};
      told.signal_number = g_signalled;
      return told;
    }
    timeout(0);
    wint_t ch = 0;
    const int got = wget_wch(stdscr, &ch);
    if (got == ERR) {
      if (const auto stop = m.Wait(deadline, empty_reads)) return *stop;
      continue;
    }
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      m.repaint = true;
      m.too_small = TooSmall();
      if (m.have_last) Present(m.last, m.last_cursor);
      return {TerminalInput::Kind::Resize};
    }
    const auto in = got == KEY_CODE_YES ? m.KeyCode(static_cast<int>(ch)) : m.Character(ch);
    if (!in) continue;
    // Nothing acts blind while the screen cannot be seen.
    if (m.too_small && in->kind != TerminalInput::Kind::Resize) continue;
    return *in;
  }
}

}  // namespace kvx
