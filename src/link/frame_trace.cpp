#include "link/frame_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/regular_file.h"

namespace kvx {
namespace {

std::string g_write_failure;

constexpr std::size_t kStampLength = 12;  // "HH:MM:SS.mmm"
constexpr std::size_t kNoiseLine = 1024;  // bytes that make no frame, per line
// The end of a broken frame: the next frame's start, or by its LEN once read.
constexpr long kUntilNextFrame = -1;
constexpr long kUntilLength = -2;
constexpr std::size_t kLengthEnd = 6;     // STX SEQ ~SEQ CTRL LEN LEN

std::string EventNote(const ReceiverEvent& e) {
  switch (e.kind) {
    case ReceiverEventKind::kAck: return "ACK " + std::to_string(e.seq);
    case ReceiverEventKind::kNak: return "NAK " + std::to_string(e.seq);
    case ReceiverEventKind::kDataFrame: return "data " + std::to_string(e.seq);
    case ReceiverEventKind::kError:
      return std::string("rejected: ") + FrameFaultName(e.fault) + (e.nak_wanted ? ", NAK sent" : "");
    case ReceiverEventKind::kNone: break;
  }
  return {};
}

// Bytes of a broken frame still to come after the byte that broke it.
long RestAfter(FrameFault fault) {
  switch (fault) {
    case FrameFault::kCheck: return 1;  // its ETX
    case FrameFault::kEtx: return 0;
    case FrameFault::kComplement:
    case FrameFault::kCtrlCopies: return kUntilLength;
    default: return kUntilNextFrame;    // LEN itself is wrong
  }
}

timespec Now(tm& local) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  localtime_r(&ts.tv_sec, &local);
  return ts;
}

}  // namespace

std::string TraceStamp() {
  tm local{};
  const timespec ts = Now(local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min, local.tm_sec,
                ts.tv_nsec / 1000000);
  return stamp;
}

std::string FormatTraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes,
                            const std::string& note, const std::string& stamp) {
  std::string line = stamp.empty() ? TraceStamp() : stamp;
  line += direction == TraceDirection::kSent ? " TX" : " RX";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  line.reserve(line.size() + 3 * bytes.size() + note.size() + 4);
  for (auto b : bytes) {
    line += ' ';
    line += kDigits[b >> 4];
    line += kDigits[b & 0x0F];
  }
  if (!note.empty()) line += "  (" + note + ")";
  return line;
}

std::string FormatTraceNote(const std::string& text) { return TraceStamp() + " -- " + text; }

std::string FormatTraceHeader(const std::string& what) {
  tm local{};
  Now(local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("=== ") + when + " " + what;
}

bool IsTraceFrameLine(const std::string& line) {
  return line.size() > kStampLength + 3 && line[kStampLength] == ' ' &&
         (line.compare(kStampLength + 1, 2, "TX") == 0 || line.compare(kStampLength + 1, 2, "RX") == 0);
}

void TraceRecorder::SetSink(TraceSink sink) {
  sink_ = std::move(sink);
  bytes_.clear();
  notes_.clear();
  held_.clear();
  pending_ = broken_ = false;
}

void TraceRecorder::Add(const std::string& note) {
  if (!notes_.empty()) notes_ += "; ";
  notes_ += note;
}

void TraceRecorder::Flush() {
  if (sink_ && !bytes_.empty()) sink_(FormatTraceLine(TraceDirection::kReceived, bytes_, notes_, stamp_));
  bytes_.clear();
  notes_.clear();
  stamp_.clear();
  pending_ = broken_ = false;
  for (const std::string& line : held_)
    if (sink_) sink_(line);
  held_.clear();
}

void TraceRecorder::Received(std::uint8_t byte, bool was_synchronised, const ReceiverEvent& event) {
  if (!sink_) return;
  if (pending_) Flush();  // its fate was not told
  const bool starts = !was_synchronised && byte == kStx;
  if (starts && broken_ && rest_ == kUntilNextFrame) {
    // The next frame begins: its lead-in goes with it.
    std::size_t lead_in = 0;
    while (lead_in < 2 && lead_in < bytes_.size() && bytes_[bytes_.size() - 1 - lead_in] == 0x00) ++lead_in;
    std::vector<std::uint8_t> next(bytes_.end() - static_cast<std::ptrdiff_t>(lead_in), bytes_.end());
    bytes_.resize(bytes_.size() - lead_in);
    Flush();
    bytes_ = std::move(next);
  }
  bytes_.push_back(byte);
  if (starts && !broken_) frame_at_ = bytes_.size() - 1;
  if (broken_ && rest_ > 0) {
    --rest_;
  } else if (broken_ && rest_ == kUntilLength && bytes_.size() - frame_at_ == kLengthEnd) {
    const auto len = static_cast<std::uint16_t>(bytes_[frame_at_ + 4] | bytes_[frame_at_ + 5] << 8);
    rest_ = len >= kMinFrameLen && len <= kMaxFrameLen ? static_cast<long>(len - kLengthEnd) : kUntilNextFrame;
  }
  switch (event.kind) {
    case ReceiverEventKind::kNone:
      if (!broken_ && !was_synchronised && !starts && bytes_.size() >= kNoiseLine) {
        Add("noise");
        Flush();
      }
      break;
    case ReceiverEventKind::kError:
      Add(EventNote(event));
      if (!broken_) {
        broken_ = true;
        stamp_ = TraceStamp();
        rest_ = RestAfter(event.fault);
      }
      break;
    default:
      Add(EventNote(event));
      if (broken_) {
        Flush();  // a frame inside what was taken for the broken one's rest
      } else {
        pending_ = true;
        stamp_ = TraceStamp();
      }
      break;
  }
  if (broken_ && rest_ == 0) Flush();
}

void TraceRecorder::FrameFate(const std::string& fate) {
  if (!pending_) return;
  Add(fate);
  Flush();
}

void TraceRecorder::Gap(bool was_synchronised) {
  if (!sink_ || bytes_.empty()) return;
  if (!broken_ && !pending_) Add(was_synchronised ? "incomplete, dropped" : "noise");
  Flush();
}

void TraceRecorder::EndExchange() {
  if (pending_ || broken_) Flush();
}

void TraceRecorder::Sent(std::span<const std::uint8_t> frame, const std::string& note) {
  if (!sink_) return;
  std::string line = FormatTraceLine(TraceDirection::kSent, frame, note);
  if (broken_) {
    held_.push_back(std::move(line));
    return;
  }
  if (pending_) Flush();
  sink_(line);
}

void TraceRecorder::Note(const std::string& text) {
  if (!sink_) return;
  if (pending_ || broken_) Flush();
  sink_(FormatTraceNote(text));
}

void TraceRecorder::Header(const std::string& what) {
  if (sink_) sink_(FormatTraceHeader(what));
}

bool OpenTraceFile(const std::string& path, TraceSink& sink, std::string& error) {
  // A regular file only: a FIFO would block the open, a device (/dev/full)
  // would take the lines and lose them.
  FileProblem problem;
  const int fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, problem);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    error = path + ": " + (problem ? FileProblemText(problem) : std::string(std::strerror(errno)));
    return false;
  }
  g_write_failure.clear();
  std::shared_ptr<std::FILE> file(f, [](std::FILE* p) { std::fclose(p); });
  sink = [file, path](const std::string& line) {
    if (!g_write_failure.empty()) return;  // told once; the rest would fail alike
    std::fputs(line.c_str(), file.get());
    std::fputc('\n', file.get());
    if (std::fflush(file.get()) != 0) {
      g_write_failure = "the trace file " + path + " could not be written: " + std::strerror(errno);
    }
  };
  return true;
}

std::string TraceWriteFailure() { return g_write_failure; }

}  // namespace kvx
