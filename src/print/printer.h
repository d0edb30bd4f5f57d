// The printer output layer of both customer data printouts and of the
// alignment printout: the printer state, text placed at a line and column
// of the current block, page ends, and the printer's readiness.
//
//   if (OpenPrinter(PrinterDestination()) != ResultOk) return;   // 0x80DD shown
//   Result r = PrintNewBlock();
//   if (r == ResultOk) r = PrintAt(1, 0, "Hardware System Data");
//   ...
//   ClosePrinter();
//
// Lines and columns count from 0 at the start of the current block. The
// printer moves down with newlines, left with backspaces and right with
// blanks; a line above the current one prints on the current line.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/screen_numbers.h"
#include "platform/printer_port.h"
#include "platform/result.h"

namespace kvx {

inline constexpr std::uint8_t kFormFeed = 12;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr int kPrintDone = kScreenCount;  // the walk's screen when done or stopped

// What ends a printout early: Esc (not a failure) or a step's failure.
struct PrintStop {
  bool escape = false;
  Result result = ResultOk;
  bool stopped() const { return escape || result != ResultOk; }
};

// Where the printed bytes go; a false Write is a failed write.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

struct PrinterState {
  std::unique_ptr<PrinterStream> stream;  // the destination while printing
  PrintSink* sink = nullptr;              // tests: instead of the stream
  std::string name;                       // "LPT1", "LPT2", "CUSTDATA.LST"
  int port = -1;                          // 0, 1: a printer whose status is read
  std::uint8_t line = 0, column = 0;
  int page = 1;
  bool page_started = false;              // a screen printed since the page header
  int screen = 0;
  int paper_out_count = 0;                // consecutive 0x80DF results
  bool escape_seen = false;               // Esc read while waiting for the printer
  std::string failure;                    // why the last write or the close failed
};
PrinterState& ThePrinter();

// What the layer needs from outside; tests replace any of it. An empty
// member keeps the program's own.
struct PrinterEnvironment {
  // The printer's status in BIOS bits; none: the status cannot be read
  // (counted as selected and not busy).
  std::function<std::optional<std::uint8_t>(int port)> status;
  // Milliseconds of a monotonic clock.
  std::function<std::int64_t()> clock_ms;
  // Waits up to `ms` reading keys; true when one of them was Esc.
  std::function<bool(int ms)> wait;
  // Reads every pending key; true when one of them was Esc.
  std::function<bool()> pending_escape;
  // Shows a printer failure with the printer's name.
  std::function<void(Result code, const std::string& name)> show;
};
void SetPrinterEnvironment(PrinterEnvironment environment);

// Opens `destination` as the port map resolves it and resets the state
// (line, column, page 1). 0x80DD (shown) when it cannot be opened.
Result OpenPrinter(const std::string& destination);
// Prints into `sink` as the printer `name` of port `port` (tests).
void OpenPrinterSink(PrintSink& sink, const std::string& name, int port);
// Closes the destination; a spooler's failure is shown (0x80DD with the
// reason) and returned.
Result ClosePrinter();

// 0 ready, 0x80DD not ready, 0x80DF out of paper (the first two in a row
// are shown and give 0, the third gives 0x80DF unshown).
Result PrinterReady();
Result PrintNewBlock();
Result PrintAt(int column, int line, std::string_view text);
// `count` newlines: the column becomes 0.
Result PrintLineFeeds(int count);
// Ends the page.
Result PrintFormFeed();
// True when Esc was pressed since the last call.
bool EscapePressed();

}  // namespace kvx
