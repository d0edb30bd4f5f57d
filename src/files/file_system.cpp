#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"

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

}  // namespace

int OpenRegularFileForReading(const std::string& path) {
  // O_NONBLOCK so that a FIFO or device of that name cannot block the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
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

Result ReplaceFileContents(const std::string& link_or_path, std::span<const std::uint8_t> bytes,
                           ReplaceCheck verify, const void* context) {
  // A symbolic link is followed: the file it names is replaced (beside
  // itself), so the link and everything else that uses that file see the
  // new contents. A link to nothing is replaced as it stands.
  std::string path = link_or_path;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  // A file the user may not write stays as it is, as when it could not be
  // opened for writing: the rename would otherwise replace it anyway.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    return ErrFileCannotBeCreated;
  }
  const std::string directory = DirectoryOf(path);
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (directory == "." ? std::string() : directory) + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrFileCannotBeCreated;
  temp.assign(name.data());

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
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return ErrFileWriteError;
  }
  // Make the rename itself durable.
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return ResultOk;
}

Result ReadWholeFile(const std::string& path, std::size_t max_bytes,
                     std::vector<std::uint8_t>& out) {
  out.clear();
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return ErrFileCannotBeOpened;
  Result result = ResultOk;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      result = ErrFileReadError;
      break;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      result = ErrFileReadError;
      break;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (result != ResultOk) out.clear();
  return result;
}

Result ReadFileStart(const std::string& path, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return ErrFileCannotBeOpened;
  Result result = ResultOk;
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
