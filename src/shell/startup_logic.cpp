// The parts of start-up that decide, without touching the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "text/cp437.h"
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

std::optional<std::string> TypedOperand(std::string_view utf8) {
  std::string typed;
  while (!utf8.empty()) {
    const char32_t c = ui::PopUtf8(utf8);
    // A control character would be a key of its own (7 is Enter).
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    const std::optional<std::uint8_t> byte = ui::UnicodeToCp437(c);
    if (!byte) return std::nullopt;
    typed += static_cast<char>(*byte);
  }
  return typed;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine result;
  bool help = false, version = false, paths = false, options_ended = false;
  std::vector<std::string_view> operands;
  for (const std::string_view a : args) {
    if (options_ended || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
    } else if (a == "--") {
      options_ended = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--paths") {
      paths = true;
    } else if (a == "--no-log") {
      result.no_log = true;
    } else if (result.refused.empty()) {
      result.refused = std::string(a);
    }
  }
  if (help) {
    result.refused.clear();
    result.verdict = CommandLineVerdict::kHelp;
    return result;
  }
  if (!result.refused.empty()) {
    result.verdict = CommandLineVerdict::kUnknownOption;
  } else if (version || paths) {
    result.verdict = version ? CommandLineVerdict::kVersion : CommandLineVerdict::kPaths;
  } else if (operands.size() > 2) {
    result.verdict = CommandLineVerdict::kUsage;
  } else {
    std::vector<std::string> typed;
    for (const std::string_view operand : operands) {
      std::optional<std::string> keys = TypedOperand(operand);
      if (!keys) {
        result.verdict = CommandLineVerdict::kUntypableName;
        result.refused = std::string(operand);
        return result;
      }
      typed.push_back(std::move(*keys));
    }
    const std::vector<std::string_view> views(typed.begin(), typed.end());
    if (auto keys = BuildStartupKeySequence(views)) {
      result.key_sequence = std::move(*keys);
    } else {
      result.verdict = CommandLineVerdict::kTooLong;
    }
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
         "  -h, --help  show this text\n"
         "  --version   show the program version and where each file was found\n"
         "  --paths     show only where each file was found\n"
         "  --          end of the options: a FILE that starts with '-' follows\n";
}

std::string ProgramVersionText() {
  return "kvx40dp " KVX_VERSION " (KVX40 Development Programmer " + std::string(TextTableEntry(TextProgrammerVersion)) +
         ")\n";
}

}  // namespace kvx
