// The frame trace: every frame in both directions as readable hex with a
// time stamp, the outcomes of the exchanges, and a header line for each
// run, for fault reports and failing tests.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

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

// Appends lines to a file (opened once, flushed per line). false when the
// file cannot be opened; `error` then says why.
bool OpenTraceFile(const std::string& path, TraceSink& sink, std::string& error);

}  // namespace kvx
