// Where the programs found each of their files this run, for --version and
// --paths of kvx40dp and kvx40-cli.
#pragma once
#include <string>

namespace kvx {

// One line per file: its name, the path and the place it was found in (or
// that it is missing), and for the setup and the port map where a user's
// own copy is saved.
std::string ProgramFilesReport();

}  // namespace kvx
