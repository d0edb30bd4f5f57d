// Where the programs find their files. Portable layout: everything beside
// the executable. Installed layout: the programs in PREFIX/bin, the shipped
// files in PREFIX/share/kvx40dp, what a user saves in
// $XDG_CONFIG_HOME/kvx40dp (default ~/.config/kvx40dp), a workshop-wide
// port map in /etc/kvx40dp.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

enum class FilePlace { kProgram, kUserConfig, kSystemConfig, kShared };

struct PlaceDirectory {
  FilePlace place;
  std::string directory;  // with a trailing '/'
};

// The places in lookup order: the program's directory, the user's config
// directory, the system's, the shared data of the program's prefix.
struct FilePlaces {
  std::string program;        // the executable's directory
  std::string user_config;    // "" when there is no home to find
  std::string system_config;
  std::string shared;
  std::vector<PlaceDirectory> InOrder() const;
  // Installed: the prefix has its shared data directory.
  bool Installed() const;
};

inline constexpr const char* kSystemConfigDirectory = "/etc/kvx40dp/";

// Pure: the places for a program in `program_directory`, with the values of
// XDG_CONFIG_HOME and HOME (nullptr = unset).
FilePlaces FilePlacesFor(std::string_view program_directory, const char* xdg_config_home, const char* home,
                         std::string_view system_config = kSystemConfigDirectory);
// The places of this run (the real executable and environment).
const FilePlaces& ProgramFilePlaces();

struct FoundFile {
  std::string path;
  FilePlace place = FilePlace::kProgram;
  bool found = false;
};

// The first place holding `name` as something other than a directory. Not
// found: the path where the file is saved (SavedFilePathIn), found = false.
FoundFile FindFileIn(const FilePlaces& places, std::string_view name);
FoundFile FindProgramFile(std::string_view name);

// Where a user's own copy of `name` is written: beside the program when it
// stands there or the layout is portable, else in the user's config
// directory.
std::string SavedFilePathIn(const FilePlaces& places, std::string_view name);
std::string SavedFilePath(std::string_view name);

// Creates the directories of `path` up to the file (mode 0700 for new ones,
// as they hold a user's settings); false with errno set on failure.
bool MakeParentDirectories(const std::string& path);

// "beside the program", "user config", "system config", "shared data".
std::string_view FilePlaceName(FilePlace place);

}  // namespace kvx
