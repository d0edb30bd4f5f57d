#include "print/printer.h"

#include <algorithm>

#include "dialogs/dialogs.h"
#include "platform/clock.h"
#include "platform/result_codes.h"
#include "platform/serial_port_map.h"
#include "ui/input.h"

namespace kvx {

namespace {

// The printer gets this many changes of the clock's second to stop being busy.
constexpr int kBusyWaitSeconds = 10;
// Three out-of-paper results in a row end the printout.
constexpr int kPaperOutLimit = 3;

bool WaitReadingKeys(int ms) {
  bool escape = false;
  const std::int64_t until = MonotonicMilliseconds() + ms;
  for (std::int64_t left = ms; left > 0; left = until - MonotonicMilliseconds()) {
    const std::optional<ui::Event> e = ui::GetEventWithin(static_cast<int>(left));
    if (e && e->IsEscape()) escape = true;
  }
  return escape;
}

bool PendingEscape() {
  bool escape = false;
  // The look-ahead holds at most 256 events; a terminal cannot outrun this.
  for (int n = 0; n < 1024; ++n) {
    const std::optional<ui::Event> e = ui::GetEventWithin(0);
    if (!e) break;
    if (e->IsEscape()) escape = true;
  }
  return escape;
}

PrinterEnvironment& Environment() {
  static PrinterEnvironment environment;
  return environment;
}

std::optional<std::uint8_t> StatusOf(int port) {
  if (Environment().status) return Environment().status(port);
  const PrinterState& p = ThePrinter();
  return p.stream ? p.stream->Status() : std::nullopt;
}

std::int64_t ClockMs() {
  return Environment().clock_ms ? Environment().clock_ms() : MonotonicMilliseconds();
}

void Show(Result code, const std::string& name) {
  if (Environment().show) {
    Environment().show(code, name);
  } else {
    ShowMessage(code, name);
  }
}

// Waits until the clock's second changes, reading keys meanwhile.
void WaitForNextSecond() {
  PrinterState& p = ThePrinter();
  const std::int64_t start = ClockMs();
  const std::int64_t next = (start / 1000 + 1) * 1000;
  for (std::int64_t now = start; now < next; now = ClockMs()) {
    const int ms = static_cast<int>(next - now);
    const bool escape = Environment().wait ? Environment().wait(ms) : WaitReadingKeys(ms);
    if (escape) p.escape_seen = true;
    if (ClockMs() == now && Environment().wait) break;  // a clock that does not move
  }
}

// The status check itself, before counting and showing.
Result CheckPrinter(int port) {
  // A status the driver cannot give is no reason to refuse the printer.
  auto status = [port] { return StatusOf(port).value_or(kPrinterNotBusy | kPrinterSelected); };
  std::uint8_t s = status();
  if ((s & kPrinterOutOfPaper) && (s & kPrinterIoError)) return ErrPrinterPaperOut;
  for (int n = 0; n < kBusyWaitSeconds && !(s & kPrinterNotBusy); ++n) {
    WaitForNextSecond();
    s = status();
  }
  return (s & (kPrinterNotBusy | kPrinterSelected)) == (kPrinterNotBusy | kPrinterSelected)
             ? ResultOk
             : ErrPrinterNotReady;
}

// Readiness with the count of out-of-paper results; `tolerated` tells a
// counted out-of-paper result that lets printing go on.
Result Ready(bool& tolerated) {
  PrinterState& p = ThePrinter();
  tolerated = false;
  const Result r = p.port < 0 ? ResultOk : CheckPrinter(p.port);
  if (r == ErrPrinterPaperOut) {
    ++p.paper_out_count;
  } else {
    p.paper_out_count = 0;
  }
  if (r != ResultOk && p.paper_out_count < kPaperOutLimit) Show(r, p.name);
  if (r == ErrPrinterPaperOut && p.paper_out_count < kPaperOutLimit) {
    tolerated = true;
    return ResultOk;
  }
  return r;
}

Result Emit(std::string_view bytes) {
  PrinterState& p = ThePrinter();
  bool written = false;
  if (p.sink) {
    written = p.sink->Write(bytes);
    if (!written) p.failure = "the output was refused";
  } else if (p.stream) {
    written = p.stream->Write(bytes, p.failure);
  } else {
    p.failure = "no printer is open";
  }
  if (written) return ResultOk;
  bool tolerated = false;
  const Result r = Ready(tolerated);
  if (r != ResultOk || tolerated) return r;
  // The printer says it is ready and still took nothing: that is no
  // printer to go on with.
  Show(ErrPrinterNotReady, p.name + " (" + p.failure + ")");
  return ErrPrinterNotReady;
}

void ResetState(const std::string& name, int port) {
  PrinterState& p = ThePrinter();
  p.name = name;
  p.port = port;
  p.line = 0;
  p.column = 0;
  p.page = 1;
  p.page_started = false;
  p.screen = 0;
  p.paper_out_count = 0;
  p.escape_seen = false;
  p.failure.clear();
}

}  // namespace

PrinterState& ThePrinter() {
  static PrinterState state;
  return state;
}

void SetPrinterEnvironment(PrinterEnvironment environment) { Environment() = std::move(environment); }

Result OpenPrinter(const std::string& destination) {
  const PrinterTarget target = ResolvePrinterTarget(destination, LoadPortMap(DefaultPortMapPath()));
  std::string why;
  std::unique_ptr<PrinterStream> stream = PrinterStream::Open(target, why);
  if (!stream) {
    Show(ErrPrinterNotReady, destination + " (" + why + ")");
    return ErrPrinterNotReady;
  }
  ResetState(destination, target.kind == PrinterKind::Device ? target.port : -1);
  PrinterState& p = ThePrinter();
  p.sink = nullptr;
  p.stream = std::move(stream);
  return ResultOk;
}

void OpenPrinterSink(PrintSink& sink, const std::string& name, int port) {
  ResetState(name, port);
  PrinterState& p = ThePrinter();
  p.stream.reset();
  p.sink = &sink;
}

Result ClosePrinter() {
  PrinterState& p = ThePrinter();
  p.sink = nullptr;
  if (!p.stream) return ResultOk;
  std::string why;
  const bool closed = p.stream->Close(why);
  p.stream.reset();
  if (closed) return ResultOk;
  p.failure = why;
  Show(ErrPrinterNotReady, p.name + " (" + why + ")");
  return ErrPrinterNotReady;
}

Result PrinterReady() {
  bool tolerated = false;
  return Ready(tolerated);
}

Result PrintNewBlock() {
  PrinterState& p = ThePrinter();
  if (p.column != 0) {
    if (const Result r = Emit("\n"); r != ResultOk) return r;
  }
  p.line = 0;
  p.column = 0;
  return PrinterReady();
}

Result PrintAt(int column, int line, std::string_view text) {
  PrinterState& p = ThePrinter();
  const auto to_line = static_cast<std::uint8_t>(line);
  const auto to_column = static_cast<std::uint8_t>(column);
  std::string out;
  std::uint8_t at = p.column;
  if (to_line > p.line) {
    out.append(static_cast<std::size_t>(to_line - p.line), '\n');
    at = 0;
  }
  if (to_column < at) out.append(static_cast<std::size_t>(at - to_column), static_cast<char>(kBackspace));
  if (to_column > at) out.append(static_cast<std::size_t>(to_column - at), ' ');
  out.append(text);
  if (const Result r = Emit(out); r != ResultOk) return r;
  p.line = to_line;
  p.column = static_cast<std::uint8_t>(to_column + text.size());
  return ResultOk;
}

Result PrintLineFeeds(int count) {
  PrinterState& p = ThePrinter();
  if (count <= 0) return ResultOk;
  if (const Result r = Emit(std::string(static_cast<std::size_t>(count), '\n')); r != ResultOk) return r;
  p.line = static_cast<std::uint8_t>(p.line + count);
  p.column = 0;
  return ResultOk;
}

Result PrintFormFeed() {
  PrinterState& p = ThePrinter();
  if (const Result r = Emit(std::string(1, static_cast<char>(kFormFeed))); r != ResultOk) return r;
  p.line = 0;
  p.column = 0;
  return ResultOk;
}

bool EscapePressed() {
  PrinterState& p = ThePrinter();
  bool escape = p.escape_seen;
  p.escape_seen = false;
  if (Environment().pending_escape ? Environment().pending_escape() : PendingEscape()) escape = true;
  return escape;
}

}  // namespace kvx
