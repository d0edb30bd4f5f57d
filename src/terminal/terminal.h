// The ncursesw terminal: shows the interface layer's 80 x 25 grid (code
// page 437 converted to UTF-8), reads keys through terminfo, mouse clicks
// where the terminal sends them, and copes with resizing.
//   std::string why;
//   auto term = kvx::Terminal::Open(&why);   // nullptr: not a terminal (why says so)
//   kvx::ui::StartInterface(*term);          // also registers the terminal restorer
//   ...; term->Restore();                     // or let the destructor do it
// A terminal smaller than 80 x 25 is asked at Open to resize (xterm's
// window-size request) and given about a second; still too small, it shows
// the too-small text and waits until it is resized; a larger one shows the
// screen at its top left. SIGTERM,
// SIGHUP and SIGINT arrive as a hang-up input, so the program leaves through
// its one exit path with the terminal restored.
#pragma once
#include <memory>
#include <string>

#include "ui/backend.h"

namespace kvx {

class Terminal : public ui::TerminalBackend {
 public:
  // Starts curses on standard input/output; nullptr with `error` filled when
  // they are not a terminal or curses cannot start.
  static std::unique_ptr<Terminal> Open(std::string* error);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back as it was (idempotent).
  void Restore();

  void Present(const ui::CellGrid& grid, const ui::CursorState& cursor) override;
  ui::TerminalInput ReadInput(int timeout_ms) override;
  void Beep() override;
  int Rows() const override;
  int Columns() const override;
  bool HasMouse() const override;
  int PendingEndSignal() const override;

  // The text shown while the terminal is too small; '\n' ends a line.
  void SetTooSmallText(std::string utf8) { too_small_text_ = std::move(utf8); }

 private:
  Terminal() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string too_small_text_;
};

}  // namespace kvx
