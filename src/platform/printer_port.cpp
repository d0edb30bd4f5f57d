// The printout's destinations on Linux: a regular file, the lp driver's
// device, or a spooler command reading a pipe.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

extern char** environ;

namespace kvx {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

std::string SystemReason(const char* what, const std::string& path) {
  return what + (" " + path) + ": " + std::strerror(errno);
}

// Clears O_NONBLOCK once the open could not hang any more.
bool MakeBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int OpenFile(const std::string& path, std::string& why) {
  // O_NONBLOCK: a FIFO of that name fails at once instead of waiting for a reader.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    why = SystemReason("cannot create", path);
    return -1;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
    close(fd);
    return -1;
  }
  if (ftruncate(fd, 0) != 0 || !MakeBlocking(fd)) {
    why = SystemReason("cannot empty", path);
    close(fd);
    return -1;
  }
  return fd;
}

int OpenDevice(const std::string& path, std::string& why) {
  // The lp driver refuses a blocking open while the printer is out of paper
  // or off line; the status tells that better than the open would.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 || !MakeBlocking(fd)) {
    why = SystemReason("cannot open", path);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// The spooler runs as the user configured it, through the shell, with the
// pipe as its input; what it says goes nowhere near the screen.
int StartSpooler(const std::string& command, int& child, std::string& why) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    why = SystemReason("cannot make a pipe for", command);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  const int status = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (status != 0) {
    errno = status;
    why = SystemReason("cannot start", command);
    close(ends[1]);
    return -1;
  }
  child = pid;
  return ends[1];
}

}  // namespace

PrinterTarget ResolvePrinterTarget(std::string_view destination, const PortMap& map) {
  for (int port = 0; port < kPrinterPortCount; ++port) {
    if (!SameNameIgnoringCase(destination, port == 0 ? "LPT1" : "LPT2")) continue;
    const std::string& entry = map.printer[static_cast<std::size_t>(port)];
    if (!entry.empty() && entry.front() == '|') {
      std::string_view command = std::string_view(entry).substr(1);
      while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
      return {PrinterKind::Spooler, std::string(command), port};
    }
    return {PrinterKind::Device, entry, port};
  }
  return {PrinterKind::File, std::string(destination), -1};
}

std::unique_ptr<PrinterStream> PrinterStream::Open(const PrinterTarget& target, std::string& why) {
  int child = -1;
  int fd = -1;
  switch (target.kind) {
    case PrinterKind::File: fd = OpenFile(target.path, why); break;
    case PrinterKind::Device: fd = OpenDevice(target.path, why); break;
    case PrinterKind::Spooler:
      if (target.path.empty()) {
        why = "the port map names no print command";
        return nullptr;
      }
      fd = StartSpooler(target.path, child, why);
      break;
  }
  if (fd < 0) return nullptr;
  return std::unique_ptr<PrinterStream>(new PrinterStream(target, fd, child));
}

PrinterStream::~PrinterStream() {
  std::string ignored;
  Close(ignored);
}

bool PrinterStream::Write(std::string_view bytes, std::string& why) {
  if (fd_ < 0) {
    why = "the printer is closed";
    return false;
  }
  // A spooler that ended would raise SIGPIPE; the write's EPIPE says the same.
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  const std::int64_t give_up = MonotonicMilliseconds() + kPrinterWriteTimeoutMs;
  bool ok = true;
  while (!bytes.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    const auto left = static_cast<int>(give_up - MonotonicMilliseconds());
    if (left <= 0) {
      why = target_.path + " takes no more output";
      ok = false;
      break;
    }
    const int ready = poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      why = SystemReason("cannot write to", target_.path);
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  sigaction(SIGPIPE, &old, nullptr);
  return ok;
}

std::optional<std::uint8_t> PrinterStream::Status() const {
  if (target_.kind != PrinterKind::Device || fd_ < 0) return std::nullopt;
  int status = 0;
  if (ioctl(fd_, LPGETSTATUS, &status) != 0) return std::nullopt;
  return BiosPrinterStatus(status);
}

bool PrinterStream::Close(std::string& why) {
  bool ok = true;
  if (fd_ >= 0) {
    if (target_.kind == PrinterKind::File && fsync(fd_) != 0 && errno != EINVAL) {
      why = SystemReason("cannot write to", target_.path);
      ok = false;
    }
    if (close(fd_) != 0 && ok) {
      why = SystemReason("cannot close", target_.path);
      ok = false;
    }
    fd_ = -1;
  }
  if (child_ > 0) {
    // The spooler has its input closed and should end soon; one that hangs
    // is ended rather than waited for for ever.
    int status = 0;
    pid_t done = 0;
    const std::int64_t give_up = MonotonicMilliseconds() + kPrinterWriteTimeoutMs;
    while ((done = waitpid(child_, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR)) {
      if (MonotonicMilliseconds() >= give_up) {
        kill(child_, SIGTERM);
        done = waitpid(child_, &status, 0);
        break;
      }
      poll(nullptr, 0, 20);
    }
    child_ = -1;
    if (done < 0) {
      if (ok) why = SystemReason("cannot wait for", target_.path);
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (ok) {
        why = "\"" + target_.path + "\" " +
              (WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                 : "was ended by signal " + std::to_string(WTERMSIG(status)));
      }
      ok = false;
    }
  }
  return ok;
}

}  // namespace kvx
