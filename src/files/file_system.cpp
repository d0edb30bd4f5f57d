#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "platform/regular_file.h"
#include "platform/stop_signals.h"

namespace kvx {
namespace {

FileMessageHook g_message_hook = nullptr;

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return ::strncasecmp(text.c_str() + text.size() - suffix.size(), suffix.data(),
                       suffix.size()) == 0;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// True when `name` keeps the 8.3 rules as the screen shows it. A character
// the screen cannot show counts as an ordinary one: the list still offers
// the file under its real name.
bool IsTypableName(const std::string& name) {
  FileNameParts parts;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  return CheckFileName(ShownName(name, '_'), parts) == ResultOk && !parts.name.empty();
}

Result ResultOfReading(const FileProblem& problem) {
  switch (problem.fault) {
    case FileFault::kNone: return ResultOk;
    case FileFault::kNotRegular: return ErrNotARegularFile;
    case FileFault::kTooLarge: return ErrFileTooLarge;
    case FileFault::kReadFailed: return ErrFileReadError;
    case FileFault::kMissing:
    case FileFault::kDenied:
    case FileFault::kOpenFailed: break;
  }
  return ErrFileCannotBeOpened;
}

// The file a replacement or a lock is about: a symbolic link is followed, so
// that the file it names is replaced beside itself and the link and
// everything else that uses that file see the new contents. A link to
// nothing stands for itself.
std::string ReplacementTarget(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved;
    }
  }
  return path;
}

// True when `path` names something that is not a regular file.
bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// ".NAME<suffix>" beside `path`.
std::string CompanionName(const std::string& path, const char* suffix) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + base +
         suffix;
}

// The companions this program holds locked, by identity: a second lock of
// the same file from here would wait for itself (flock locks belong to the
// open file, not the process). A child process inherits the list but not
// the locks' meaning, hence the process id.
struct LockIdentity {
  dev_t device;
  ino_t inode;
  pid_t process;
};
std::vector<LockIdentity> g_held_locks;

bool SameLock(const LockIdentity& held, const struct stat& st) {
  return held.device == st.st_dev && held.inode == st.st_ino && held.process == ::getpid();
}

bool HeldHere(const struct stat& st) {
  return std::any_of(g_held_locks.begin(), g_held_locks.end(),
                     [&](const LockIdentity& held) { return SameLock(held, st); });
}

enum class LockWait { kLocked, kTimedOut, kFailed, kStopped };

std::optional<FileReplacement> g_last_replacement;

// Waits for the flock on `fd` until `deadline`: woken by inotify when the
// companion is closed or removed, at the latest once a second (a change may
// come to a companion other than the one watched); every 100 ms when no
// inotify instance is to be had.
LockWait AwaitLock(int fd, const std::string& lock_path,
                   std::chrono::steady_clock::time_point deadline) {
  int watch = -1;
  bool watch_tried = false;
  LockWait result = LockWait::kFailed;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      result = LockWait::kLocked;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    if (StopSignal() != 0) {
      result = LockWait::kStopped;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result = LockWait::kTimedOut;
      break;
    }
    if (!watch_tried) {
      // Tried again at once: the holder may have finished before the watch.
      watch_tried = true;
      watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
      if (watch >= 0 && ::inotify_add_watch(watch, lock_path.c_str(),
                                            IN_CLOSE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        ::close(watch);
        watch = -1;
      }
      continue;
    }
    // A stop wakes the wait at once.
    pollfd ready[2] = {{watch, POLLIN, 0}, {StopWakeDescriptor(), POLLIN, 0}};
    const decltype(left) slice = watch >= 0 ? 1000 : 100;
    ::poll(ready, 2, static_cast<int>(std::min(left, slice)));
    char events[4096];
    while (watch >= 0 && ::read(watch, events, sizeof events) > 0) {
    }
  }
  if (watch >= 0) ::close(watch);
  return result;
}

}  // namespace

void FileLock::Release() {
  if (fd_ < 0) return;
  struct stat mine {};
  if (::fstat(fd_, &mine) == 0 && HeldHere(mine)) {
    // Removed while still locked, and only when it is still ours (not in a
    // child process): a waiter that gets the old companion sees it gone and
    // takes a new one.
    struct stat named {};
    if (::stat(lock_path_.c_str(), &named) == 0 && named.st_dev == mine.st_dev &&
        named.st_ino == mine.st_ino) {
      ::unlink(lock_path_.c_str());
    }
    std::erase_if(g_held_locks, [&](const LockIdentity& held) { return SameLock(held, mine); });
  }
  ::close(fd_);
  fd_ = -1;
  lock_path_.clear();
}

Result LockFileForUpdate(const std::string& path, int wait_ms, FileLock& lock) {
  lock.Release();
  const std::string target = ReplacementTarget(FindExistingFileNoCase(path));
  // A device or FIFO gets no companion: as root that would be a new file in /dev.
  if (IsSpecialFile(target)) return ErrNotARegularFile;
  const std::string lock_path = CompanionName(target, ".lock");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const int fd = ::open(lock_path.c_str(),
                          O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return ErrFileCannotBeCreated;
    struct stat locked {};
    if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      ::close(fd);
      return ErrFileCannotBeCreated;
    }
    if (HeldHere(locked)) {
      ::close(fd);  // closing another descriptor keeps a flock
      return ResultOk;
    }
    const LockWait wait = AwaitLock(fd, lock_path, deadline);
    if (wait != LockWait::kLocked) {
      ::close(fd);
      if (wait == LockWait::kStopped) return ErrStoppedBySignal;
      return wait == LockWait::kTimedOut ? ErrFileInUse : ErrFileCannotBeCreated;
    }
    struct stat named {};
    if (::stat(lock_path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      lock.fd_ = fd;
      lock.lock_path_ = lock_path;
      g_held_locks.push_back({locked.st_dev, locked.st_ino, ::getpid()});
      return ResultOk;
    }
    ::close(fd);  // the holder before removed it: lock the one there now
  }
}

int OpenRegularFileForReading(const std::string& path, Result& failure) {
  FileProblem problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  failure = ResultOfReading(problem);
  return fd;
}

void SetFileMessageHook(FileMessageHook hook) { g_message_hook = hook; }
void ReportFileMessage(Result code, const char* argument) {
  if (g_message_hook != nullptr) g_message_hook(code, argument ? argument : "");
}

Result QueryFileState(const std::string& path) {
  const std::string real = FindExistingFileNoCase(path);
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) return ErrFileNotFound;
  if (!S_ISREG(st.st_mode)) return ErrNotARegularFile;
  if (::access(real.c_str(), W_OK) != 0) return ErrFileAccessDenied;
  return ResultFileExists;
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result MakeDirectory(const std::string& path) {
  std::string partial;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    partial = path.substr(0, end);
    if (!partial.empty() && !DirectoryExists(partial)) {
      if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return ErrDirectoryNotCreated;
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return DirectoryExists(path) ? ResultOk : ErrDirectoryNotCreated;
}

Result DeleteFile(const std::string& path) {
  const std::string real = FindExistingFileNoCase(path);
  struct stat st {};
  if (::lstat(real.c_str(), &st) != 0) return ErrFileNotFound;
  if (::access(real.c_str(), W_OK) != 0) return ErrFileAccessDenied;
  if (::unlink(real.c_str()) != 0) {
    return errno == ENOENT ? ErrFileNotFound : ErrFileAccessDenied;
  }
  return ResultOk;
}

const std::optional<FileReplacement>& LastFileReplacement() { return g_last_replacement; }
void ForgetFileReplacement() { g_last_replacement.reset(); }

std::string ReplacementOutcome(const FileReplacement& replacement) {
  return replacement.written ? replacement.path + " was written" : "nothing was written to " + replacement.path;
}

namespace {

Result ReplaceFile(const std::string& link_or_path, std::span<const std::uint8_t> bytes,
                   ReplaceCheck verify, const void* context) {
  if (StopSignal() != 0) return ErrStoppedBySignal;
  const std::string path = ReplacementTarget(link_or_path);
  // The rename would put a plain file in the place of a device or FIFO (as
  // root through a link into /dev, in the place of a system device).
  if (IsSpecialFile(path)) return ErrNotARegularFile;
  // A file the user may not write stays as it is, as when it could not be
  // opened for writing: the rename would otherwise replace it anyway.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    return ErrFileCannotBeCreated;
  }
  FileLock lock;
  if (const Result r = LockFileForUpdate(path, kReplaceLockWaitMs, lock); r != ResultOk) return r;
  const std::string directory = DirectoryOf(path);
  std::string temp = CompanionName(path, ".XXXXXX");
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrFileCannotBeCreated;
  temp.assign(name.data());
  NoteFileBeingWritten(temp.c_str());  // a program ended at once removes it

  // The new file gets the old one's permissions, or the usual ones.
  struct stat old {};
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd, mode);
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && verify != nullptr) ok = verify(temp, context);
  // A stop that came while the file was written leaves the old one: the
  // program is ending and says so.
  const bool stopped = ok && StopSignal() != 0;
  // Asked again at the last moment: the name may have changed meanwhile.
  const bool special = ok && !stopped && IsSpecialFile(path);
  if (ok && !special && !stopped) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok || special || stopped) ::unlink(temp.c_str());
  NoteFileBeingWritten(nullptr);
  if (stopped) return ErrStoppedBySignal;
  if (!ok || special) return special ? ErrNotARegularFile : ErrFileWriteError;
  // Make the rename itself durable.
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return ResultOk;
}

}  // namespace

Result ReplaceFileContents(const std::string& link_or_path, std::span<const std::uint8_t> bytes,
                           ReplaceCheck verify, const void* context) {
  const Result r = ReplaceFile(link_or_path, bytes, verify, context);
  g_last_replacement = FileReplacement{link_or_path, r == ResultOk};
  return r;
}

Result ReadWholeFile(const std::string& path, std::size_t max_bytes,
                     std::vector<std::uint8_t>& out) {
  return ResultOfReading(ReadRegularFile(path, max_bytes, out));
}

Result ReadFileStart(const std::string& path, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  Result result = ResultOk;
  const int fd = OpenRegularFileForReading(path, result);
  if (fd < 0) return result;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = ErrFileReadError;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return result;
}

Result ReadFileDescription(const std::string& path, std::string& text) {
  text.clear();
  if (EndsWithNoCase(path, ".DPS")) return ResultOk;
  std::uint8_t head[kFileHeaderSize];
  std::size_t got = 0;
  if (const Result r = ReadFileStart(path, head, got); r != ResultOk) return r;
  FileHeaderFields fields;
  if (const Result r = ParseFileHeader(std::span(head, got), fields); r != ResultOk) return r;
  if (got < 6 + kHeaderDescriptionSize) return ErrFileReadError;
  text = fields.description;
  return ResultOk;
}

std::string FormatListLine(const std::string& file_name, const std::tm& t,
                           const std::string& description) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_mday % 100, (t.tm_mon + 1) % 100,
                t.tm_year % 100);
  char time[16];
  std::snprintf(time, sizeof time, "%2d:%02d%c", t.tm_hour % 12, t.tm_min % 100,
                t.tm_hour < 12 ? 'a' : 'p');
  std::string line = file_name;
  if (line.size() < 12) line.resize(12, ' ');
  line += "  ";
  line += std::string(date).substr(0, 8);
  line += "  ";
  line += std::string(time).substr(0, 6);
  line += "  ";
  std::string desc = description;
  if (desc.size() < 44) desc.resize(44, ' ');
  line += desc;
  return line;
}

Result ListDataFiles(const std::string& directory, const std::string& pattern,
                     std::vector<DataFileListEntry>& out) {
  out.clear();
  const std::string dir_path = directory.empty() ? std::string("./") : directory;
  DIR* dir = ::opendir(dir_path.c_str());
  if (dir == nullptr) return ErrFileNotFound;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    if (!IsTypableName(entry->d_name)) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  const std::string prefix = dir_path.back() == '/' ? dir_path : dir_path + "/";
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ErrFileCannotBeOpened;
    if (!S_ISREG(st.st_mode)) continue;
    std::string description;
    const Result r = ReadFileDescription(path, description);
    // A file without a complete header is not one of ours: left out.
    if (r == ErrNotADataFile || r == ErrFileReadError) continue;
    if (r != ResultOk) return r;
    std::tm local {};
    if (::localtime_r(&st.st_mtime, &local) == nullptr) return ErrFileReadError;
    out.push_back({name, FormatListLine(ShownName(name), local, description)});
  }
  return out.empty() ? ErrFileNotFound : ResultOk;
}

}  // namespace kvx
