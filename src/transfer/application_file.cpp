#include "transfer/application_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file_places.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The file of that name in `dir`, the exact spelling first, then the first
// (in name order) that differs only in case; "" when there is none.
std::string FindInDirectory(const fs::path& dir, const std::string& file_name) {
  if (IsRegularFile(dir / file_name)) return (dir / file_name).string();
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {};
  std::vector<std::string> matches;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (SameIgnoringCase(name, file_name) && IsRegularFile(entry.path())) {
      matches.push_back(entry.path().string());
    }
  }
  if (matches.empty()) return {};
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string ApplicationFileName(std::string_view package_name) {
  std::size_t end = package_name.find('\0');
  std::string_view name = package_name.substr(0, end);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return {};
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return {};
  }
  return std::string(name) + ".DPC";
}

std::string FindApplicationFile(const std::string& file_name, const std::string& current_directory,
                                const std::string& path_variable, std::span<const std::string> program_places) {
  if (file_name.empty()) return {};
  std::string found = FindInDirectory(current_directory, file_name);
  std::size_t start = 0;
  while (found.empty() && start <= path_variable.size()) {
    std::size_t colon = path_variable.find(':', start);
    if (colon == std::string::npos) colon = path_variable.size();
    std::string dir = path_variable.substr(start, colon - start);
    found = FindInDirectory(dir.empty() ? current_directory : dir, file_name);
    start = colon + 1;
  }
  for (const std::string& dir : program_places) {
    if (!found.empty()) break;
    found = FindInDirectory(dir, file_name);
  }
  return found;
}

std::vector<std::string> ApplicationFilePlaces() {
  std::vector<std::string> dirs;
  for (const PlaceDirectory& p : ProgramFilePlaces().InOrder()) dirs.push_back(p.directory);
  return dirs;
}

}  // namespace kvx
