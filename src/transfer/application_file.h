// The transceiver application file: the radio's application package name
// with ".DPC", looked for in the current directory, then along PATH, then
// where the programs' other files are found (beside the program, the user's
// config, /etc/kvx40dp, the shared data), so that an installed programmer
// finds the file it ships wherever it is run from.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The file name for a package name as the radio sends it (trailing NULs and
// spaces dropped), or "" when the name could not be a plain file name (a
// separator, "..", a control character), so that a radio can never point
// the programmer outside the search directories.
std::string ApplicationFileName(std::string_view package_name);

// Full path of `file_name` in `current_directory`, in a directory of
// `path_variable` (':'-separated; an empty entry means the current
// directory) or in one of `program_places` (in their order), matched
// without regard to case; "" when not found.
std::string FindApplicationFile(const std::string& file_name,
                                const std::string& current_directory,
                                const std::string& path_variable,
                                std::span<const std::string> program_places = {});

// The directories of this run's file places, in lookup order.
std::vector<std::string> ApplicationFilePlaces();

}  // namespace kvx
