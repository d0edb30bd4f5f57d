// The option rows of kvx40-cli's commands and the routines that walk them.
#include "cli/command_options.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cli/radio_commands.h"

namespace kvx::cli {
namespace {

// Options several commands share.
constexpr CliOption kJson{"--json", "", "print one JSON object instead (docs/cli.md)"};
constexpr CliOption kOutput{"-o", "OUT", "write OUT instead of standard output"};
constexpr CliOption kPlain{"--plain", "",
                           "the pages as they stand on paper (overprints resolved, a rule line for each "
                           "form feed, UTF-8)"};
constexpr CliOption kDate{"--date", "TEXT", "TEXT in the page headers instead of today's date"};
constexpr CliOption kPort{"--port", "COM1|COM2|DEVICE",
                          "radio port (default: the setup's port, through KVXPORTS.CFG)"};
constexpr CliOption kBaud{"--baud", "N", "baud rate (default: the setup's rate)"};
constexpr CliOption kTrace{"--trace", "FILE", "append every frame, both ways, with a time stamp to FILE"};
constexpr CliOption kYes{"--yes", "", "answer the programmer's questions with go on"};
constexpr CliOption kNoLog{"--no-log", "", "no record of this command in the service log"};

constexpr std::array kChannels{CliOption{"--bank", "B", "bank B only (0 .. banks - 1)"}, kJson};
constexpr std::array kValidate{kJson};
constexpr std::array kDiff{kJson};
constexpr std::array kPorts{
    kJson,
    CliOption{"--device", "PATH", "describe PATH instead (more than once for several)"},
    CliOption{"--dev-root", "DIR", "look in DIR instead of /dev"},
    CliOption{"--sys-root", "DIR", "look in DIR instead of /sys"},
};
constexpr std::array kPrint{CliOption{"--short", "", "the short form: one page"}, kOutput, kPlain, kDate};
constexpr std::array kExportCsv{
    CliOption{"--bank", "B", "bank B only (--generic: the bank written, default 0)"},
    CliOption{"--generic", "", "CHIRP's generic CSV"},
    kOutput,
};
constexpr std::array kImportCsv{
    CliOption{"--bank", "B", "the bank CHIRP's CSV fills (default 0)"},
    CliOption{"-o", "OUT.DPC", "save to OUT.DPC instead of in place"},
    CliOption{"--renumber", "N",
              "number the file's channels from N in file order, skipping the numbers of the bank's search "
              "groups"},
};
constexpr std::array kInfo{kPort, kBaud, kTrace, kNoLog};
constexpr std::array kRead{kPort, kBaud, kTrace, kYes, kNoLog,
                           CliOption{"--description", "TEXT", "description stored in the file"}};
constexpr std::array kWrite{
    kPort, kBaud, kTrace, kYes, kNoLog,
    CliOption{"--no-backup", "", "do not save the radio's data first"},
    CliOption{"--no-verify", "", "do not read the data back afterwards"},
    CliOption{"--force", "", "download data that fail validation"},
};
constexpr std::array kFlashRead{kPort, kBaud, kTrace, kYes, kNoLog};
constexpr std::array kAlignPrint{kPort, kBaud, kTrace, kNoLog, kOutput, kPlain, kDate};
constexpr std::array kAlignDump{kPort, kBaud, kTrace, kNoLog, kOutput, kJson};
constexpr std::array kHistory{
    CliOption{"--serial", "S", "only the records of the radio whose serial number is S"},
    CliOption{"--since", "DATE", "only records from DATE on (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], UTC)"},
    kJson,
    CliOption{"--csv", "", "comma-separated values with a header line"},
};
constexpr std::array kFleet{
    kBaud,
    CliOption{"--force", "", "write radios whose data fail validation"},
    CliOption{"--port", "DEVICE", "a lead; once for each lead (default: the setup's port)"},
    CliOption{"--ports", "all", "every lead that kvx40-cli ports lists and that can be opened"},
    CliOption{"--report", "FILE", "one row per radio to FILE, CSV or JSON by its extension"},
    CliOption{"--watch", "", "program radio after radio on each lead until the roster is used up"},
    kYes,
    kNoLog,
};

constexpr std::array<CommandOptions, 23> kRows{{
    {"dump", {}},
    {"get", {}},
    {"set", {}},
    {"convert", {}},
    {"describe", {}},
    {"channels", kChannels},
    {"validate", kValidate},
    {"diff", kDiff},
    {"ports", kPorts},
    {"print", kPrint},
    {"export-csv", kExportCsv},
    {"import-csv", kImportCsv},
    {"info", kInfo},
    {"read", kRead},
    {"write", kWrite},
    {"verify", kInfo},
    {"flash-read", kFlashRead},
    {"flash-write", kInfo},
    {"version", kInfo},
    {"align-print", kAlignPrint},
    {"align-dump", kAlignDump},
    {"fleet", kFleet},
    {"history", kHistory},
}};

constexpr std::size_t kNameColumn = 27;
constexpr std::size_t kLineWidth = 79;

// "  --port COM1|COM2|DEVICE  radio port ...": `prefix` ("write: ") and the
// help filled into the text column, to kLineWidth.
std::string OptionLines(const CliOption& o, std::string_view prefix = {}) {
  std::string head(2, ' ');
  head += o.name;
  if (!o.value.empty()) {
    head += ' ';
    head += o.value;
  }
  head.resize(std::max(head.size() + 2, kNameColumn), ' ');
  std::string text = std::string(prefix) + std::string(o.help);
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::string out, line = head;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view word = std::string_view(text).substr(start, end - start);
    if (line.size() > head.size() && line.size() + 1 + word.size() > kLineWidth) {
      out += line + "\n";
      line = std::string(head.size(), ' ');
    }
    if (line.size() > head.size()) line += ' ';
    line += word;
    start = end + 1;
  }
  return out + line + "\n";
}

const CliOption* FindIn(const CommandOptions& row, std::string_view name) {
  for (const CliOption& o : row.options) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// A word the command would take for an option: "-" (standard input or
// output) and negative numbers are operands.
bool LooksLikeOption(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.';
}

}  // namespace

std::span<const CommandOptions> AllCommandOptions() { return kRows; }

const CommandOptions* FindCommandOptions(std::string_view command) {
  for (const CommandOptions& row : kRows) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

std::string CommandOptionsHelp(std::string_view command) {
  std::string out;
  if (const CommandOptions* row = FindCommandOptions(command)) {
    for (const CliOption& o : row->options) out += OptionLines(o);
  }
  return out;
}

bool CheckCommandOptions(std::string_view command, std::span<const std::string_view> args, std::FILE* err) {
  const CommandOptions* row = FindCommandOptions(command);
  if (row == nullptr) return true;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view a = args[k];
    if (a == "--help" || a == "-h" || !LooksLikeOption(a)) continue;
    const CliOption* option = FindIn(*row, a);
    if (option == nullptr) {
      std::fprintf(err, "kvx40-cli: %.*s takes no option %.*s (kvx40-cli %.*s --help lists %s)\n",
                   static_cast<int>(command.size()), command.data(), static_cast<int>(a.size()), a.data(),
                   static_cast<int>(command.size()), command.data(),
                   row->options.empty() ? "what it takes" : "its options");
      return false;
    }
    if (!option->value.empty()) ++k;  // its value, whatever it looks like
  }
  return true;
}

}  // namespace kvx::cli

namespace kvx {

// Every option of the radio commands once, with the commands that take it
// when not all do.
const char* CliRadioOptionsHelp() {
  static const std::string text = [] {
    std::vector<std::string_view> names;
    std::string out;
    const std::span<const CliRadioCommand> commands = CliRadioCommands();
    for (const CliRadioCommand& c : commands) {
      const cli::CommandOptions* row = cli::FindCommandOptions(c.name);
      if (row == nullptr) continue;
      for (const cli::CliOption& o : row->options) {
        if (std::find(names.begin(), names.end(), o.name) != names.end()) continue;
        names.push_back(o.name);
        std::string takers;
        std::size_t count = 0;
        for (const CliRadioCommand& t : commands) {
          const cli::CommandOptions* r = cli::FindCommandOptions(t.name);
          if (r == nullptr || cli::FindIn(*r, o.name) == nullptr) continue;
          takers += std::string(takers.empty() ? "" : ", ") + t.name;
          ++count;
        }
        out += cli::OptionLines(o, count == commands.size() ? std::string() : takers + ": ");
      }
    }
    return out + CliRadioExitStatusHelp();
  }();
  return text.c_str();
}

const char* CliRadioExitStatusHelp() {
  return "exit status of the radio commands: 0 done, 1 failed, 2 bad command line,\n"
         "3 stopped at a question (read, write, flash-read: give --yes to go on), 4 the\n"
         "radio's data differ from the file (verify, and the read-back after write),\n"
         "130/143/129 stopped by SIGINT/SIGTERM/SIGHUP (the exchange is finished\n"
         "safely and the state told; a second signal ends at once)\n";
}

}  // namespace kvx
