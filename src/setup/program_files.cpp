#include "setup/program_files.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "files/file_system.h"
#include "platform/file_places.h"
#include "platform/serial_port_map.h"
#include "setup/setup.h"
#include "text/message_file.h"

namespace kvx {

namespace {

// "NAME  PATH (PLACE)", a missing file "NAME  not found (PATH)"; `saved`
// when a user's copy would be written elsewhere than the file read.
std::string Line(std::string_view name, const std::string& path, std::string_view place,
                 std::string_view saved = {}) {
  std::string line(name);
  line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
  line += place.empty() ? "not found (" + path + ")" : path + " (" + std::string(place) + ")";
  if (!saved.empty() && saved != path) line += "; your own: " + std::string(saved);
  return line + "\n";
}

std::string Line(std::string_view name, const FoundFile& file, std::string_view saved = {}) {
  return Line(name, file.path, file.found ? FilePlaceName(file.place) : "", saved);
}

// The alignment data file the setup names, found beside the setup first,
// as the alignment looks for it. The setup is parsed quietly.
std::string AlignmentLine(const FoundFile& setup) {
  std::vector<std::uint8_t> bytes;
  SetupRecord record;
  if (!setup.found || ReadWholeFile(setup.path, 1 << 20, bytes) != ResultOk ||
      ParseSetupFile(bytes, record) != ResultOk || record.AlignmentFileName().empty())
    return Line("alignment", "no setup names one", "");
  const std::string name = record.AlignmentFileName();
  const std::string saved = SavedFilePath(kSetupFileName);
  const std::string beside_saved = saved.substr(0, saved.rfind('/') + 1) + name;
  FoundFile file = FindProgramFile(name);
  if (QueryFileState(beside_saved) != ErrFileNotFound) file = {beside_saved, FilePlace::kUserConfig, true};
  if (beside_saved.starts_with(ProgramFilePlaces().program)) file.place = FilePlace::kProgram;
  return Line(name, file);
}

}  // namespace

std::string ProgramFilesReport() {
  const FoundFile setup = FindProgramFile(kSetupFileName);
  std::string out = Line(kSetupFileName, setup, SavedFilePath(kSetupFileName));
  if (const char* own = std::getenv(kPortMapVariable); own && *own) {
    out += Line(kPortMapFileName, own, kPortMapVariable);
  } else {
    out += Line(kPortMapFileName, FindProgramFile(kPortMapFileName), PortMapEditPath());
  }
  out += Line(MessageLibraryFileName, FindProgramFile(MessageLibraryFileName));
  out += Line(HelpFileName, FindProgramFile(HelpFileName));
  out += AlignmentLine(setup);
  return out;
}

}  // namespace kvx
