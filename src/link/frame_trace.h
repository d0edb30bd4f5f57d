// The frame trace: every frame in both directions as readable hex with a
// time stamp, for fault reports and failing tests.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kvx {

enum class TraceDirection : std::uint8_t { kSent, kReceived };

// One line: "HH:MM:SS.mmm TX 00 00 02 ..." (RX for received bytes), plus an
// optional note ("bad CHK", "repeat", ...).
std::string FormatTraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes,
                            const std::string& note = {});

// Where trace lines go; empty = no trace.
using TraceSink = std::function<void(const std::string& line)>;

// Appends lines to a regular file (opened once, without blocking; flushed
// per line). false when the file cannot be opened or is a FIFO, device or
// directory; `error` then says why ("PATH: a FIFO, not a regular file").
bool OpenTraceFile(const std::string& path, TraceSink& sink, std::string& error);

// Why the lines of the trace file opened last stopped going into it (a full
// disk); "" while they all did. The sink writes nothing more after that.
std::string TraceWriteFailure();

}  // namespace kvx
