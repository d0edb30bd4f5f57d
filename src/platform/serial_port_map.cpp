#include "platform/serial_port_map.h"

#include <cctype>
#include <cstdlib>

#include "platform/file_places.h"
#include "platform/regular_file.h"

namespace kvx {

static std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

static bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

PortMap ParsePortMap(std::string_view text, const std::string& file_name) {
  PortMap map;
  map.file = file_name;
  const std::string shown = file_name.empty() ? kPortMapFileName : file_name;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    for (int port = 0; port < kPortCount; ++port) {
      if (SameName(key, port == 0 ? "COM1" : "COM2") && !value.empty()) {
        map.device[static_cast<std::size_t>(port)] = std::string(value);
        map.origin[static_cast<std::size_t>(port)] = shown + " line " + std::to_string(number);
      }
    }
    for (int port = 0; port < kPrinterPortCount; ++port) {
      if (SameName(key, port == 0 ? "LPT1" : "LPT2") && !value.empty()) {
        map.printer[static_cast<std::size_t>(port)] = std::string(value);
      }
    }
    if (SameName(key, "TRACE")) map.trace = std::string(value);
    if (SameName(key, "LOG")) {
      if (SameName(value, "off") || SameName(value, "no") || value == "0") map.log = false;
      if (SameName(value, "on") || SameName(value, "yes") || value == "1") map.log = true;
    }
  }
  return map;
}

PortMap LoadPortMap(const std::string& path) {
  std::string text;
  const FileProblem problem = ReadRegularFile(path, kMaxPortMapBytes, text);
  if (problem.fault == FileFault::kMissing) return PortMap{};
  if (problem) {
    PortMap map;
    map.problem = "the port map " + path + " cannot be read (" +
                  FileProblemText(problem, kMaxPortMapBytes) + "); make it a plain text file or remove it";
    return map;
  }
  return ParsePortMap(text, path);
}

std::string DefaultPortMapPath() {
  // A session that brings its own line (the run script's simulated radio, a
  // test) names its map here and leaves the user's map alone.
  if (const char* own = std::getenv(kPortMapVariable); own && *own) return own;
  return FindProgramFile(kPortMapFileName).path;
}

std::string PortMapEditPath() {
  if (const char* own = std::getenv(kPortMapVariable); own && *own) return own;
  return SavedFilePath(kPortMapFileName);
}

}  // namespace kvx
