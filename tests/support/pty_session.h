// Runs a program in a pseudo-terminal of a fixed size under a terminal
// emulator (libvterm), feeds it keys and reads its screen back as text.
// Every wait blocks in poll() with a time-out; nothing sleeps.
//
//   kvx::test::TempDir home;
//   kvx::test::PtySession s({.program = bin + "/kvx40dp", .home = home.path()});
//   ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
//   s.Press(kvx::test::Key::kEscape);
//   EXPECT_EQ(s.WaitForExit(), 0);
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace kvx::test {

// Puts `program` from `from_dir` into `to_dir` (a hard link, else a copy)
// together with the data files beside it, so that the program, which finds
// its files in its own directory, runs on copies. `skip` names data files
// to leave out. Returns the program's new path; empty on failure.
std::string InstallProgram(const std::string& from_dir, const std::string& program,
                           const std::string& to_dir, const std::vector<std::string>& skip = {});
// The data files that InstallProgram copies when they exist.
const std::vector<std::string>& ProgramDataFiles();

// A temporary tree for one run of the programs: bin/ with copies of the
// programs and their data files, work/ as the working directory and home/
// as HOME. Unless told otherwise, the port map sends COM1 to a line that
// opens but where no radio ever answers (a pseudo-terminal the sandbox holds).
class ProgramSandbox {
 public:
  // `build_bin_dir`: where the build put the programs and data files;
  // `skip`: data files to leave out.
  explicit ProgramSandbox(std::string build_bin_dir, std::vector<std::string> skip = {});
  ~ProgramSandbox();
  ProgramSandbox(const ProgramSandbox&) = delete;
  ProgramSandbox& operator=(const ProgramSandbox&) = delete;
  // Copies `program` and the data files into bin/ (the port map only until
  // WritePortMap was called).
  std::string Install(const std::string& program);
  void WritePortMap(const std::string& com1, const std::string& com2 = "/dev/kvx40-no-com2");
  const std::string& bin_dir() const { return bin_dir_; }
  const std::string& work_dir() const { return work_dir_; }
  const std::string& home() const { return home_; }
  const TempDir& root() const { return root_; }

 private:
  TempDir root_;
  std::string build_bin_dir_;
  std::vector<std::string> skip_;
  std::string bin_dir_, work_dir_, home_;
  bool port_map_written_ = false;
  int silent_line_ = -1;  // master side of the line without a radio
};

inline constexpr const char* kNoRadioDevice = "/dev/kvx40-no-radio";

enum class Key {
  kEscape, kEnter, kTab, kBackspace, kUp, kDown, kLeft, kRight, kHome, kEnd,
  kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

struct SessionOptions {
  static SessionOptions In(const ProgramSandbox& box, std::string program,
                           std::vector<std::string> args = {});

  std::string program = {};             // path of the executable
  std::vector<std::string> args = {};   // arguments after the program name
  std::string work_dir = {};            // working directory (empty: a fresh temporary one)
  std::string home = {};                // HOME (empty: the working directory)
  int rows = 25;
  int columns = 80;
  std::vector<std::pair<std::string, std::string>> env = {};  // added to TERM, LANG, HOME, PATH; replaces them
};

inline constexpr int kDefaultWaitMs = 10000;

// One cell of the emulated screen. Colours are palette indexes (the program
// sets them from its colour pairs); kDefaultColour when it set none.
struct ScreenCell {
  static constexpr int kDefaultColour = -1;
  static constexpr int kRgbColour = -2;
  char32_t ch = U' ';
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();  // ends the program if it still runs and reaps it
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& WorkDir() const;

  // Input, encoded by the emulator as the terminal would (application
  // cursor keys and the like follow the program's modes).
  void Press(Key key);
  void Alt(char letter);   // Alt + letter: Esc then the letter
  void Ctrl(char letter);
  void Type(std::string_view utf8);
  void SendRaw(std::string_view bytes);
  // Resizes the terminal as a window manager would: the emulator's screen
  // and the pseudo-terminal's size, which signals SIGWINCH to the program.
  void Resize(int rows, int columns);

  // Reads output until `utf8` is on the screen; false after `timeout_ms`.
  bool WaitForText(std::string_view utf8, int timeout_ms = kDefaultWaitMs);
  // Until one of the texts is on the screen: its index, or -1.
  int WaitForAnyText(const std::vector<std::string>& utf8, int timeout_ms = kDefaultWaitMs);
  // Until the text is no longer on the screen.
  bool WaitForTextGone(std::string_view utf8, int timeout_ms = kDefaultWaitMs);
  // Until everything the program wrote so far contains `bytes` (texts that
  // the program prints before, or after, its full screen).
  bool WaitForOutput(std::string_view bytes, int timeout_ms = kDefaultWaitMs);
  // Reads output until `done()` holds; false after `timeout_ms`.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms = kDefaultWaitMs);
  // Reads what arrives within `quiet_ms` of silence (at most `timeout_ms`):
  // the screen is then settled.
  void Settle(int quiet_ms = 100, int timeout_ms = kDefaultWaitMs);

  // Exit status (or 128 + signal); nothing when still running after the
  // time-out. Output written before the end is read first.
  std::optional<int> WaitForExit(int timeout_ms = kDefaultWaitMs);
  std::optional<int> ExitStatus() const { return exit_status_; }

  // The screen: rows joined with '\n', UTF-8, trailing blanks removed.
  std::string ScreenText() const;
  std::string RowText(int row) const;
  bool ScreenContains(std::string_view utf8) const;
  // Row and column of the first occurrence, or nothing.
  std::optional<std::pair<int, int>> Find(std::string_view utf8) const;
  std::pair<int, int> CursorPosition() const;
  int Rows() const;
  int Columns() const;
  // A blank cell outside the screen.
  ScreenCell Cell(int row, int column) const;
  // Every byte the program wrote.
  const std::string& Output() const { return output_; }

 private:
  // Reads what is there, waiting at most `timeout_ms`; false when the
  // program's side of the terminal is closed and nothing more can come.
  bool Pump(int timeout_ms);
  void Reap(bool block);

  struct Emulator;
  SessionOptions options_;
  std::unique_ptr<TempDir> own_dir_;
  std::unique_ptr<Emulator> vt_;
  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  bool hung_up_ = false;
  std::optional<int> exit_status_;
  std::string output_;
};

}  // namespace kvx::test
