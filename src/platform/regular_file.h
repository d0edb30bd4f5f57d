// Files that must be plain files: the configuration, message and help files
// beside the program, data files, traces. A FIFO, device or directory of
// that name is refused without a wait and without being changed, and no
// file is read beyond a size its kind can have.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

enum class FileFault : std::uint8_t {
  kNone,
  kMissing,     // no such file, or a directory on the way is missing
  kNotRegular,  // a device, FIFO, socket or directory
  kTooLarge,    // more bytes than the caller's limit
  kDenied,      // the permissions refuse it
  kOpenFailed,  // any other failure to open
  kReadFailed,  // open, but a read failed
};

struct FileProblem {
  FileFault fault = FileFault::kNone;
  int error = 0;           // errno behind kMissing, kDenied, kOpenFailed and kReadFailed
  std::uint32_t type = 0;  // S_IFMT bits of what was found instead (kNotRegular)
  explicit operator bool() const { return fault != FileFault::kNone; }
};

// Opens `path` (open(2) `flags`, O_CREAT allowed with mode 0666) only when it
// is a regular file: checked before the open, the open itself cannot block
// (O_NONBLOCK, O_NOCTTY), checked again on the descriptor, then O_NONBLOCK is
// cleared. The descriptor (close-on-exec), or -1 with `problem` set.
int OpenRegularFile(const std::string& path, int flags, FileProblem& problem);

// The whole regular file `path`, at most `max_bytes` (a larger one is
// kTooLarge and nothing of it is read beyond the limit). On failure `bytes`
// is empty.
FileProblem ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& bytes);
FileProblem ReadRegularFile(const std::string& path, std::size_t max_bytes,
                            std::vector<std::uint8_t>& bytes);

// What is wrong, in words for a message: "a FIFO, not a regular file",
// "larger than 65536 bytes", or the system's text of `error`.
std::string FileProblemText(const FileProblem& problem, std::size_t max_bytes = 0);

}  // namespace kvx
