#include "files/file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/file_results.h"
#include "text/cp437.h"

namespace kvx {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsForbidden(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '"' || c == '*' || c == ',' || c == '?' || (u >= 0x01 && u <= 0x1F) || u == 0x7F;
}

std::string ToLinux(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Result CheckFileName(std::string_view text, FileNameParts& parts) {
  parts = FileNameParts{};
  if (text.empty()) return ResultFileNameEmpty;
  for (const char c : text) {
    if (IsForbidden(c)) {
      parts.bad_character = c;
      return ErrInvalidCharacter;
    }
  }
  // Linux has no drives: any drive part is refused.
  if (text.find(':') != std::string_view::npos) return ErrBadDrivePart;

  std::size_t name_start = 0;
  for (std::size_t i = text.size(); i > 0; --i) {
    if (IsSeparator(text[i - 1])) {
      name_start = i;
      break;
    }
  }
  if (name_start > kMaxDirectoryPart) return ErrDirectoryTooLong;
  parts.directory.assign(text.substr(0, name_start));
  const std::string_view rest = text.substr(name_start);
  const std::size_t dot = rest.find('.');
  parts.name.assign(rest.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension.assign(rest.substr(dot));
  if (parts.name.size() > kMaxNamePart) return ErrFileNameTooLong;
  if (parts.extension.size() > kMaxExtensionPart) return ErrExtensionTooLong;

  // The whole name (extension included) must be a directory: "FLEET.DPC"
  // beside a directory "FLEET" is still a file name.
  if (!parts.name.empty() &&
      IsDirectory(ToLinux(parts.directory + parts.name + parts.extension))) {
    parts.directory += parts.name + parts.extension;
    parts.extension.clear();
    parts.directory += '/';
    parts.name.clear();
  }
  return ResultOk;
}

std::string PathFromParts(const FileNameParts& parts, std::string_view default_extension) {
  std::string path = ToLinux(parts.directory) + parts.name;
  path += parts.extension.empty() ? std::string(default_extension) : parts.extension;
  return path;
}

std::string DirectoryOfName(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i) {
    if (IsSeparator(text[i - 1])) return ToLinux(text.substr(0, i));
  }
  return {};
}

std::string DiskName(std::string_view cp437) { return ui::Cp437ToUtf8(cp437); }

std::string ShownName(std::string_view disk, char replacement) {
  return ui::Utf8ToCp437(disk, replacement);
}

std::string ShownFullPath(const std::string& disk_path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(disk_path.empty() ? "." : disk_path, ec);
  if (ec) full = disk_path;
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return ShownName(text);
}

std::string FindExistingFileNoCase(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return path;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return path;
  std::sort(matches.begin(), matches.end());
  return directory + matches.front();
}

}  // namespace kvx
