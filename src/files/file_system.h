// The DOS file services the programmer uses, on Linux: file state, delete,
// make directory, safe replacement, the data file list.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kvx {

// 0x80C9 does not exist; 0x80C5 exists and may be written; 0x80CC exists but
// the user may not write it; 0x81B0 exists but is no regular file (a device,
// FIFO or directory, which is neither read nor replaced). Names are matched
// without regard to case.
Result QueryFileState(const std::string& path);

// 0 or 0x80D1 (also creates missing parents).
Result MakeDirectory(const std::string& path);

// 0, 0x80CC (access denied) or 0x80C9 (not found).
Result DeleteFile(const std::string& path);

bool DirectoryExists(const std::string& path);

// How long a command that writes a file waits for another program's lock
// on it (milliseconds), and how long ReplaceFileContents waits when its
// caller holds none.
inline constexpr int kFileLockWaitMs = 10000;
inline constexpr int kReplaceLockWaitMs = 3000;

// The lock a writer holds over its whole read-modify-write of a file:
// flock(2) on the companion file ".NAME.lock" beside the file (beside the
// file a symbolic link names), so that it outlives the rename of
// ReplaceFileContents. Released (and the companion removed) by the
// destructor; a waiter that then finds the companion gone takes a new one.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  void Release();

 private:
  friend Result LockFileForUpdate(const std::string& path, int wait_ms, FileLock& lock);
  int fd_ = -1;            // the locked companion; -1 = nothing held here
  std::string lock_path_;
};

// Takes the lock of `path` (found without regard to case), waiting up to
// `wait_ms` milliseconds while another program holds it; a lock this
// program already holds counts as taken. 0; 0x81B1 still held by another
// program when the wait ended; 0x81B0 `path` is no regular file (nothing is
// made beside it); 0x80C1 the companion cannot be made (the directory takes
// no new files).
Result LockFileForUpdate(const std::string& path, int wait_ms, FileLock& lock);

// Replaces `path` by `bytes` without ever destroying the old file: a
// temporary file in the same directory is written, fsync'ed and renamed over
// `path` (over the file a symbolic link names, when `path` is one). `verify`
// (may be null) checks the temporary file's path before the rename; a false
// result fails with 0x80CE. Failure removes only the temporary file. Only a
// regular file (or none) is replaced: a device, FIFO or directory is left
// alone with 0x81B0. Holds the file's lock while it works, unless the caller
// does (0x81B1 when another program kept it). 0x80C1 cannot create (also:
// `path` exists and the user may not write it), 0x80CE write/sync/rename
// failure. Once a stop signal has arrived (platform/stop_signals.h) nothing
// is renamed any more: the temporary file goes and `path` keeps its old
// contents (0x80EC); a stop during the lock wait ends the wait the same way.
using ReplaceCheck = bool (*)(const std::string& temp_path, const void* context);
Result ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                           ReplaceCheck verify = nullptr, const void* context = nullptr);

// What the last ReplaceFileContents did with its file, so that a program
// ended by a stop can say whether that file is old or new.
struct FileReplacement {
  std::string path;      // as the caller named it
  bool written = false;  // the new contents are in place
};
// Nothing: no replacement since the start or the last ForgetFileReplacement.
const std::optional<FileReplacement>& LastFileReplacement();
void ForgetFileReplacement();
// "PATH was written" or "nothing was written to PATH".
std::string ReplacementOutcome(const FileReplacement& replacement);

// Reads a whole regular file (at most `max_bytes`; more is refused with
// 0x81B2). 0x80CA cannot open, 0x81B0 not a regular file, 0x80CB read error.
Result ReadWholeFile(const std::string& path, std::size_t max_bytes,
                     std::vector<std::uint8_t>& out);

// Opens a regular file for reading (never blocks on a FIFO or device);
// -1 with `failure` 0x80CA (cannot open) or 0x81B0 (not a regular file).
int OpenRegularFileForReading(const std::string& path, Result& failure);

// The first out.size() bytes of a file (fewer when it is shorter; `got`
// says how many). 0x80CA cannot open, 0x81B0 not a regular file, 0x80CB
// read error.
Result ReadFileStart(const std::string& path, std::span<std::uint8_t> out, std::size_t& got);

// The description of a data file, trailing spaces removed; empty for
// ".DPS" files. 0x80CA cannot open, 0x80D9 / 0x80CB bad or short header.
Result ReadFileDescription(const std::string& path, std::string& text);

struct DataFileListEntry {
  std::string file_name;  // as it stands in the directory (UTF-8)
  std::string line;       // name as shown, date, time, description in columns (code page 437)
};

// One list line: "%-12s  %.8s  %.6s  %-44s" of name, "DD-MM-YY" and
// "%2d:%02d%c" (hour modulo 12, 'a' before noon, 'p' after).
std::string FormatListLine(const std::string& file_name, const std::tm& local_time,
                           const std::string& description);

// Every regular file of `directory` whose name matches `pattern` ("*.DPC")
// without regard to case and keeps the 8.3 name rules, sorted by name.
// Files without a valid header are left out (".DPS" need none). None: 0x80C9;
// any other failure ends the listing with its code.
Result ListDataFiles(const std::string& directory, const std::string& pattern,
                     std::vector<DataFileListEntry>& out);

}  // namespace kvx
