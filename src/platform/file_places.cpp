#include "platform/file_places.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/system_info.h"

namespace kvx {

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::vector<PlaceDirectory> FilePlaces::InOrder() const {
  std::vector<PlaceDirectory> order{{FilePlace::kProgram, program}};
  if (!user_config.empty()) order.push_back({FilePlace::kUserConfig, user_config});
  order.push_back({FilePlace::kSystemConfig, system_config});
  order.push_back({FilePlace::kShared, shared});
  return order;
}

bool FilePlaces::Installed() const {
  struct stat st{};
  return ::stat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FilePlaces FilePlacesFor(std::string_view program_directory, const char* xdg_config_home, const char* home,
                         std::string_view system_config) {
  FilePlaces places;
  places.program = WithSlash(std::string(program_directory));
  // The base directory specification ignores a relative XDG_CONFIG_HOME.
  if (IsAbsolute(xdg_config_home))
    places.user_config = WithSlash(xdg_config_home) + "kvx40dp/";
  else if (IsAbsolute(home))
    places.user_config = WithSlash(home) + ".config/kvx40dp/";
  places.system_config = WithSlash(std::string(system_config));
  const std::filesystem::path shared = std::filesystem::path(places.program) / "../share/kvx40dp/";
  places.shared = WithSlash(shared.lexically_normal().string());
  return places;
}

const FilePlaces& ProgramFilePlaces() {
  static const FilePlaces places =
      FilePlacesFor(ProgramDirectory(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return places;
}

FoundFile FindFileIn(const FilePlaces& places, std::string_view name) {
  for (const PlaceDirectory& p : places.InOrder()) {
    std::string path = p.directory + std::string(name);
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return {std::move(path), p.place, true};
  }
  FoundFile missing;
  missing.path = SavedFilePathIn(places, name);
  missing.place = missing.path.starts_with(places.program) ? FilePlace::kProgram : FilePlace::kUserConfig;
  return missing;
}

FoundFile FindProgramFile(std::string_view name) { return FindFileIn(ProgramFilePlaces(), name); }

std::string SavedFilePathIn(const FilePlaces& places, std::string_view name) {
  const std::string beside = places.program + std::string(name);
  struct stat st{};
  if (::stat(beside.c_str(), &st) == 0 || !places.Installed() || places.user_config.empty()) return beside;
  return places.user_config + std::string(name);
}

std::string SavedFilePath(std::string_view name) { return SavedFilePathIn(ProgramFilePlaces(), name); }

bool MakeParentDirectories(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string dir;
  for (std::size_t at = path.find('/', 1); at != std::string::npos && at <= slash; at = path.find('/', at + 1)) {
    dir = path.substr(0, at);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view FilePlaceName(FilePlace place) {
  switch (place) {
    case FilePlace::kProgram: return "beside the program";
    case FilePlace::kUserConfig: return "user config";
    case FilePlace::kSystemConfig: return "system config";
    case FilePlace::kShared: return "shared data";
  }
  return "";
}

}  // namespace kvx
