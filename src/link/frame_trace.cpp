#include "link/frame_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace kvx {
namespace {

constexpr std::size_t kStampLength = 12;  // "HH:MM:SS.mmm"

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
  char hex[4];
  for (auto b : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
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

bool OpenTraceFile(const std::string& path, TraceSink& sink, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::shared_ptr<std::FILE> file(f, [](std::FILE* p) { std::fclose(p); });
  sink = [file](const std::string& line) {
    std::fputs(line.c_str(), file.get());
    std::fputc('\n', file.get());
    std::fflush(file.get());
  };
  return true;
}

}  // namespace kvx
