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

}  // namespace

std::string FormatTraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes,
                            const std::string& note) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min,
                local.tm_sec, ts.tv_nsec / 1000000);
  std::string line = stamp;
  line += direction == TraceDirection::kSent ? " TX" : " RX";
  char hex[4];
  for (auto b : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  if (!note.empty()) line += "  (" + note + ")";
  return line;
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
