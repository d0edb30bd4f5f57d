// The environment under which a program started by a test gets a signal at
// a set moment of a save: tests/cli/stop_at_save.c preloaded, told the
// moment and the signal (and the file, for a write into a named file).
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvx::test {

using Environment = std::vector<std::pair<std::string, std::string>>;

inline Environment StopAtSave(const std::string& library, const char* moment, int signal_number,
                              const char* file = nullptr) {
  // A sanitizer runtime wants to come first; the preloaded library replaces
  // nothing it watches.
  const char* asan = std::getenv("ASAN_OPTIONS");
  Environment env = {{"LD_PRELOAD", library},
                     {"KVX_STOP_AT", moment},
                     {"KVX_STOP_SIGNAL", std::to_string(signal_number)},
                     {"ASAN_OPTIONS", std::string(asan != nullptr && *asan ? std::string(asan) + ":" : "") +
                                          "verify_asan_link_order=0"}};
  if (file != nullptr) env.emplace_back("KVX_STOP_FILE", file);
  return env;
}

}  // namespace kvx::test
