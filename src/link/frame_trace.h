// The frame trace: every frame in both directions as readable hex with a
// time stamp, the outcomes of the exchanges, and a header line for each
// run, for fault reports and failing tests.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "link/frame.h"

namespace kvx {

enum class TraceDirection : std::uint8_t { kSent, kReceived };

// The local time of day as a trace line starts with: "HH:MM:SS.mmm".
std::string TraceStamp();

// One frame: "HH:MM:SS.mmm TX 00 00 02 ..." (RX for received bytes), plus
// an optional note ("bad CHK", "repetition", ...). `stamp` "" = now.
std::string FormatTraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes,
                            const std::string& note = {}, const std::string& stamp = {});

// An outcome or an event of the line: "HH:MM:SS.mmm -- text".
std::string FormatTraceNote(const std::string& text);

// The first line of a run: "=== YYYY-MM-DD HH:MM:SS " + `what` (program,
// version, port, baud).
std::string FormatTraceHeader(const std::string& what);

// True for a line that carries frame bytes (TX or RX), false for notes and
// headers: what a reader counting wire bytes takes.
bool IsTraceFrameLine(const std::string& line);

// Where trace lines go; empty = no trace.
using TraceSink = std::function<void(const std::string& line)>;

// Turns one end's traffic into trace lines: a line per frame sent, and per
// frame received from the bytes before its STX to its ETX. A broken frame
// keeps its line open to its last byte (by its LEN where that was read,
// else until the next frame starts or the line goes quiet), so its bytes
// stay on one line; what is sent meanwhile (its NAK) follows that line.
class TraceRecorder {
 public:
  void SetSink(TraceSink sink);  // empty = no trace
  bool On() const { return static_cast<bool>(sink_); }

  // A byte the receiver took (`was_synchronised` before it) and its event.
  void Received(std::uint8_t byte, bool was_synchronised, const ReceiverEvent& event);
  // What became of the frame just completed ("ignored", "repetition ...").
  void FrameFate(const std::string& fate);
  // The receiver was reset after a gap: the open line ends; a frame in
  // progress (`was_synchronised`) was dropped.
  void Gap(bool was_synchronised);
  // An exchange ends: a completed or broken frame's line is written.
  void EndExchange();

  void Sent(std::span<const std::uint8_t> frame, const std::string& note);
  void Note(const std::string& text);    // "-- text"
  void Header(const std::string& what);  // "=== date time what"

 private:
  void Flush();
  void Add(const std::string& note);

  TraceSink sink_;
  std::vector<std::uint8_t> bytes_;  // the open received line
  std::string notes_;
  std::string stamp_;                // when the line's frame ended or broke
  std::size_t frame_at_ = 0;         // its STX in bytes_
  bool pending_ = false;             // a completed frame waits for its fate
  bool broken_ = false;
  long rest_ = 0;                    // bytes of the broken frame still to come
  std::vector<std::string> held_;    // lines sent while a broken frame's line is open
};

// Appends lines to a regular file (opened once, without blocking; flushed
// per line). false when the file cannot be opened or is a FIFO, device or
// directory; `error` then says why ("PATH: a FIFO, not a regular file").
bool OpenTraceFile(const std::string& path, TraceSink& sink, std::string& error);

// Why the lines of the trace file opened last stopped going into it (a full
// disk); "" while they all did. The sink writes nothing more after that.
std::string TraceWriteFailure();

}  // namespace kvx
