#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvx {
namespace {

FileProblem NotRegular(mode_t mode) {
  return {FileFault::kNotRegular, 0, static_cast<std::uint32_t>(mode & S_IFMT)};
}

FileProblem OpenFailure(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return {FileFault::kMissing, error};
    case EACCES: case EPERM: case EROFS: return {FileFault::kDenied, error};
    // A directory opened for writing; a FIFO without a reader, a device
    // without its hardware.
    case EISDIR: return NotRegular(S_IFDIR);
    case ENXIO: case ENODEV: return NotRegular(0);
    default: return {FileFault::kOpenFailed, error};
  }
}

const char* TypeName(std::uint32_t type) {
  switch (type) {
    case S_IFDIR: return "a directory";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    default: return "a special file";
  }
}

template <typename Bytes>
FileProblem ReadInto(const std::string& path, std::size_t max_bytes, Bytes& bytes) {
  bytes.clear();
  FileProblem problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  if (fd < 0) return problem;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = {FileFault::kReadFailed, errno};
  } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    problem = {FileFault::kTooLarge};
  }
  char chunk[65536];
  while (!problem) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = {FileFault::kReadFailed, errno};
    if (n <= 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      problem = {FileFault::kTooLarge};
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (problem) bytes.clear();
  return problem;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, FileProblem& problem) {
  problem = {};
  // Asked first, so that a device is not even opened (opening some has
  // effects of its own); a name that is missing is the open's to tell.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    problem = NotRegular(st.st_mode);
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = OpenFailure(errno);
    return -1;
  }
  // The name may have been replaced between the check and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = NotRegular(st.st_mode);
    ::close(fd);
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    problem = {FileFault::kOpenFailed, errno};
    ::close(fd);
    return -1;
  }
  return fd;
}

FileProblem ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& bytes) {
  return ReadInto(path, max_bytes, bytes);
}

FileProblem ReadRegularFile(const std::string& path, std::size_t max_bytes,
                            std::vector<std::uint8_t>& bytes) {
  return ReadInto(path, max_bytes, bytes);
}

std::string FileProblemText(const FileProblem& problem, std::size_t max_bytes) {
  switch (problem.fault) {
    case FileFault::kNone: return {};
    case FileFault::kNotRegular: return std::string(TypeName(problem.type)) + ", not a regular file";
    case FileFault::kTooLarge:
      return max_bytes != 0 ? "larger than " + std::to_string(max_bytes) + " bytes" : "too large";
    case FileFault::kMissing:
    case FileFault::kDenied:
    case FileFault::kOpenFailed:
    case FileFault::kReadFailed: break;
  }
  return std::strerror(problem.error);
}

}  // namespace kvx
