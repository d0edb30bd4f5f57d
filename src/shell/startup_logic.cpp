// The parts of start-up that decide, without touching the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "text/text_table.h"

namespace kvx {

std::string InsufficientMemoryText(std::uint64_t available_bytes) {
  if (available_bytes >= kRequiredMemoryBytes) return {};
  std::string text =
      "\nInsufficient memory to run the programmer\n"
      "-----------------------------------------\n\n";
  text += "Programmer requires an additional " +
          std::to_string(kRequiredMemoryBytes - available_bytes) + " Bytes\n\n\n";
  text +=
      "Remove any device drivers or TSR's that are not required.\n"
      "Use MSDOS 5 and load DOS and device drivers into high memory.\n\n"
      "Consult your DOS manual for further details.\n";
  return text;
}

std::optional<std::string> BuildStartupKeySequence(std::span<const std::string_view> args) {
  std::string keys;
  if (args.empty()) return keys;
  auto append = [&keys](std::string_view part) {
    for (char c : part) {
      if (keys.size() >= kMaxStartupKeys) return false;
      keys += c;
    }
    return true;
  };
  const std::string enter(1, kStartupEnter);
  if (!append(enter + "R" + enter)) return std::nullopt;
  for (std::size_t i = 0; i < args.size() && i < 2; ++i) {
    if (!append(args[i]) || !append(enter)) return std::nullopt;
  }
  return keys;
}

CommandLine ParseCommandLine(std::span<const std::string_view> all_args) {
  CommandLine result;
  std::vector<std::string_view> kept;
  for (const std::string_view a : all_args) {
    if (a == "--no-log") result.no_log = true;
    else kept.push_back(a);
  }
  const std::span<const std::string_view> args(kept);
  if (args.size() == 1 && args[0] == "--help") {
    result.verdict = CommandLineVerdict::kHelp;
  } else if (args.size() == 1 && args[0] == "--version") {
    result.verdict = CommandLineVerdict::kVersion;
  } else if (args.size() == 1 && args[0] == "--paths") {
    result.verdict = CommandLineVerdict::kPaths;
  } else if (args.size() > 2) {
    result.verdict = CommandLineVerdict::kUsage;
  } else if (auto keys = BuildStartupKeySequence(args)) {
    result.key_sequence = std::move(*keys);
  } else {
    result.verdict = CommandLineVerdict::kTooLong;
  }
  return result;
}

std::string CommandLineHelpText() {
  return "Usage: kvx40dp [--no-log] [FILE [OPTION]]\n"
         "The service programmer of the KVX40 radios, an 80 x 25 full-screen program.\n"
         "\n"
         "  FILE    customer data file to read at start (Customer Data Programming,\n"
         "          Read file)\n"
         "  OPTION  then choose the first item of that menu starting with OPTION,\n"
         "          e.g. D for \"Download customer data to radio\"\n"
         "\n"
         "Keys: F1 help, Esc leave, Alt-X exit, Alt-M memory status, Alt-R radio status.\n"
         "Files: KVXSETUP.DAT, KVXPORTS.CFG, SYS$MSG.DAT, pcwhelp.hlp, found beside the\n"
         "program, else in ~/.config/kvx40dp, /etc/kvx40dp, PREFIX/share/kvx40dp.\n"
         "\n"
         "Every radio operation is recorded in the service log, service.db in\n"
         "~/.local/share/kvx40dp ($XDG_DATA_HOME/kvx40dp); kvx40-cli history lists it.\n"
         "\n"
         "  --no-log   record nothing in the service log (also LOG=off in KVXPORTS.CFG)\n"
         "  --help     show this text\n"
         "  --version  show the program version and where each file was found\n"
         "  --paths    show only where each file was found\n";
}

std::string ProgramVersionText() {
  return "kvx40dp " KVX_VERSION " (KVX40 Development Programmer " + std::string(TextTableEntry(2)) +
         ")\n";
}

}  // namespace kvx
