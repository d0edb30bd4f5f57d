#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kvx::test {

namespace {

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Remaining(std::int64_t deadline) {
  std::int64_t left = deadline - NowMs();
  return left < 0 ? 0 : static_cast<int>(left);
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

}  // namespace

const std::vector<std::string>& ProgramDataFiles() {
  static const std::vector<std::string> files = {"SYS$MSG.DAT", "pcwhelp.hlp", "KVXSETUP.DAT",
                                                 "KVXPORTS.CFG"};
  return files;
}

std::string InstallProgram(const std::string& from_dir, const std::string& program,
                           const std::string& to_dir, const std::vector<std::string>& skip) {
  std::error_code ec;
  fs::create_directories(to_dir, ec);
  auto place = [&](const std::string& name) {
    fs::path from = fs::path(from_dir) / name, to = fs::path(to_dir) / name;
    std::error_code e;
    fs::remove(to, e);
    fs::create_hard_link(from, to, e);
    if (e) fs::copy_file(from, to, fs::copy_options::overwrite_existing, e);
    return !e;
  };
  if (!place(program)) return {};
  for (const auto& name : ProgramDataFiles()) {
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || s == name;
    // Data files are copied, never linked, so that a program writing one
    // cannot change the build's copy.
    if (skipped || !fs::exists(fs::path(from_dir) / name)) continue;
    std::error_code e;
    fs::copy_file(fs::path(from_dir) / name, fs::path(to_dir) / name,
                  fs::copy_options::overwrite_existing, e);
  }
  return (fs::path(to_dir) / program).string();
}

ProgramSandbox::ProgramSandbox(std::string build_bin_dir, std::vector<std::string> skip)
    : build_bin_dir_(std::move(build_bin_dir)), skip_(std::move(skip)) {
  bin_dir_ = root_ / "bin";
  work_dir_ = root_ / "work";
  home_ = root_ / "home";
  std::error_code ec;
  for (const auto* dir : {&bin_dir_, &work_dir_, &home_}) fs::create_directories(*dir, ec);
}

ProgramSandbox::~ProgramSandbox() {
  if (silent_line_ >= 0) ::close(silent_line_);
}

std::string ProgramSandbox::Install(const std::string& program) {
  std::string path = InstallProgram(build_bin_dir_, program, bin_dir_, skip_);
  // The build's own port map may name a real device: never use it.
  if (!port_map_written_) {
    if (silent_line_ < 0) {
      silent_line_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (silent_line_ >= 0 && (::grantpt(silent_line_) != 0 || ::unlockpt(silent_line_) != 0)) {
        ::close(silent_line_);
        silent_line_ = -1;
      }
    }
    const char* line = silent_line_ >= 0 ? ::ptsname(silent_line_) : nullptr;
    WritePortMap(line ? line : kNoRadioDevice);
  }
  return path;
}

void ProgramSandbox::WritePortMap(const std::string& com1, const std::string& com2) {
  port_map_written_ = true;
  std::FILE* f = std::fopen((bin_dir_ + "/KVXPORTS.CFG").c_str(), "w");
  if (!f) return;
  std::fprintf(f, "COM1=%s\nCOM2=%s\n", com1.c_str(), com2.c_str());
  std::fclose(f);
}

SessionOptions SessionOptions::In(const ProgramSandbox& box, std::string program,
                                  std::vector<std::string> args) {
  SessionOptions options;
  options.program = box.bin_dir() + "/" + program;
  options.args = std::move(args);
  options.work_dir = box.work_dir();
  options.home = box.home();
  return options;
}

// ------------------------------------------------------------- PtySession

struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int* master = nullptr;

  Emulator(int rows, int columns, int* master_fd) : master(master_fd) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    // Replies to the program's queries and encoded keys go back to it.
    vterm_output_set_callback(
        vt, [](const char* s, size_t len, void* user) {
          auto* self = static_cast<Emulator*>(user);
          if (*self->master >= 0) WriteAll(*self->master, std::string_view(s, len));
        },
        this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  int Columns() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt, &rows, &columns);
    return columns;
  }
  std::u32string Row(int row) const {
    int rows = 0, columns = 0;
    vterm_get_size(vt, &rows, &columns);
    std::u32string text;
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
      text += cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
    }
    return text;
  }
  int Rows() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt, &rows, &columns);
    return rows;
  }
};

PtySession::PtySession(SessionOptions options) : options_(std::move(options)) {
  if (options_.work_dir.empty()) {
    own_dir_ = std::make_unique<TempDir>();
    options_.work_dir = own_dir_->path();
  }
  if (options_.home.empty()) options_.home = options_.work_dir;
  vt_ = std::make_unique<Emulator>(options_.rows, options_.columns, &master_);

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                  "HOME=" + options_.home};
  for (const char* name : {"PATH", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  // A variable given replaces the default of the same name (TERM=dumb).
  for (const auto& entry : options_.env) {
    const std::string prefix = entry.first + "=";
    std::erase_if(env, [&prefix](const std::string& e) { return e.starts_with(prefix); });
    env.push_back(prefix + entry.second);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_store = {options_.program};
  argv_store.insert(argv_store.end(), options_.args.begin(), options_.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid == 0) {
    if (::chdir(options_.work_dir.c_str()) != 0) _exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return;
  pid_ = pid;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

PtySession::~PtySession() {
  if (pid_ > 0 && !exit_status_) {
    ::kill(pid_, SIGTERM);
    if (!WaitForExit(3000)) {
      ::kill(pid_, SIGKILL);
      Reap(true);
    }
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

const std::string& PtySession::WorkDir() const { return options_.work_dir; }

bool PtySession::Pump(int timeout_ms) {
  if (master_ < 0 || hung_up_) return false;
  pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  int n = ::poll(fds, pidfd_ >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return true;
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      vterm_input_write(vt_->vt, buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    hung_up_ = true;  // EIO or end: the program's side is closed
    break;
  }
  vterm_screen_flush_damage(vt_->screen);
  return !hung_up_;
}

void PtySession::Reap(bool block) {
  if (pid_ <= 0 || exit_status_) return;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
}

void PtySession::Press(Key key) {
  VTermKey k = VTERM_KEY_NONE;
  switch (key) {
    case Key::kEscape: k = VTERM_KEY_ESCAPE; break;
    case Key::kEnter: k = VTERM_KEY_ENTER; break;
    case Key::kTab: k = VTERM_KEY_TAB; break;
    case Key::kBackspace: k = VTERM_KEY_BACKSPACE; break;
    case Key::kUp: k = VTERM_KEY_UP; break;
    case Key::kDown: k = VTERM_KEY_DOWN; break;
    case Key::kLeft: k = VTERM_KEY_LEFT; break;
    case Key::kRight: k = VTERM_KEY_RIGHT; break;
    case Key::kHome: k = VTERM_KEY_HOME; break;
    case Key::kEnd: k = VTERM_KEY_END; break;
    case Key::kPageUp: k = VTERM_KEY_PAGEUP; break;
    case Key::kPageDown: k = VTERM_KEY_PAGEDOWN; break;
    case Key::kInsert: k = VTERM_KEY_INS; break;
    case Key::kDelete: k = VTERM_KEY_DEL; break;
    default:
      k = static_cast<VTermKey>(VTERM_KEY_FUNCTION(static_cast<int>(key) - static_cast<int>(Key::kF1) + 1));
      break;
  }
  vterm_keyboard_key(vt_->vt, k, VTERM_MOD_NONE);
}

void PtySession::Alt(char letter) {
  vterm_keyboard_unichar(vt_->vt, static_cast<unsigned char>(letter), VTERM_MOD_ALT);
}

void PtySession::Ctrl(char letter) {
  vterm_keyboard_unichar(vt_->vt, static_cast<unsigned char>(letter), VTERM_MOD_CTRL);
}

void PtySession::Type(std::string_view utf8) {
  for (char32_t c : DecodeUtf8(utf8)) vterm_keyboard_unichar(vt_->vt, c, VTERM_MOD_NONE);
}

void PtySession::SendRaw(std::string_view bytes) {
  if (master_ >= 0) WriteAll(master_, bytes);
}

void PtySession::Resize(int rows, int columns) {
  vterm_set_size(vt_->vt, rows, columns);
  if (master_ < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

bool PtySession::WaitFor(const std::function<bool()>& done, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (done()) return true;
    if (hung_up_ || Remaining(deadline) == 0) return false;
    Pump(Remaining(deadline));
  }
}

bool PtySession::WaitForText(std::string_view utf8, int timeout_ms) {
  return WaitFor([&] { return ScreenContains(utf8); }, timeout_ms);
}

int PtySession::WaitForAnyText(const std::vector<std::string>& utf8, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      if (ScreenContains(utf8[i])) return static_cast<int>(i);
    }
    if (hung_up_ || Remaining(deadline) == 0) return -1;
    Pump(Remaining(deadline));
  }
}

bool PtySession::WaitForTextGone(std::string_view utf8, int timeout_ms) {
  return WaitFor([&] { return !ScreenContains(utf8); }, timeout_ms);
}

bool PtySession::WaitForOutput(std::string_view bytes, int timeout_ms) {
  return WaitFor([&] { return output_.find(bytes) != std::string::npos; }, timeout_ms);
}

void PtySession::Settle(int quiet_ms, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  while (!hung_up_ && Remaining(deadline) > 0) {
    std::size_t before = output_.size();
    Pump(std::min(quiet_ms, Remaining(deadline)));
    if (output_.size() == before) return;
  }
}

std::optional<int> PtySession::WaitForExit(int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    Reap(false);
    if (exit_status_) {
      while (!hung_up_) {
        std::size_t before = output_.size();
        Pump(0);
        if (output_.size() == before) break;
      }
      return exit_status_;
    }
    if (Remaining(deadline) == 0) return std::nullopt;
    if (hung_up_) {
      // The terminal is closed; only the exit itself remains to be seen.
      if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        ::poll(&p, 1, Remaining(deadline));
      } else {
        Reap(true);
      }
      continue;
    }
    Pump(Remaining(deadline));
  }
}

std::string PtySession::RowText(int row) const {
  std::string out;
  for (char32_t c : vt_->Row(row)) AppendUtf8(out, c);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string PtySession::ScreenText() const {
  std::string out;
  for (int r = 0; r < vt_->Rows(); ++r) {
    if (r) out += '\n';
    out += RowText(r);
  }
  return out;
}

bool PtySession::ScreenContains(std::string_view utf8) const { return Find(utf8).has_value(); }

std::optional<std::pair<int, int>> PtySession::Find(std::string_view utf8) const {
  std::u32string needle = DecodeUtf8(utf8);
  for (int r = 0; r < vt_->Rows(); ++r) {
    auto at = vt_->Row(r).find(needle);
    if (at != std::u32string::npos) return std::make_pair(r, static_cast<int>(at));
  }
  return std::nullopt;
}

std::pair<int, int> PtySession::CursorPosition() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return {pos.row, pos.col};
}

int PtySession::Rows() const { return vt_->Rows(); }
int PtySession::Columns() const { return vt_->Columns(); }

ScreenCell PtySession::Cell(int row, int column) const {
  ScreenCell out;
  if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) return out;
  VTermScreenCell cell{};
  vterm_screen_get_cell(vt_->screen, VTermPos{row, column}, &cell);
  auto colour = [](const VTermColor& c, bool is_default) {
    if (is_default) return ScreenCell::kDefaultColour;
    return VTERM_COLOR_IS_INDEXED(&c) ? static_cast<int>(c.indexed.idx) : ScreenCell::kRgbColour;
  };
  if (cell.chars[0]) out.ch = static_cast<char32_t>(cell.chars[0]);
  out.foreground = colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  out.background = colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  out.bold = cell.attrs.bold;
  out.blink = cell.attrs.blink;
  out.reverse = cell.attrs.reverse;
  return out;
}

}  // namespace kvx::test
