// Which options each kvx40-cli command takes: one row per command. The row
// decides what the dispatcher lets through to the command's own parser,
// the "options:" lines of the command's --help, and so what the bash
// completion (data/completion/kvx40-cli, which reads those lines) offers.
// A new option is one entry in its command's row.
#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kvx::cli {

struct CliOption {
  std::string_view name;   // "--bank", "-o"
  std::string_view value;  // what follows it in --help ("B", "OUT"); "" for a switch
  std::string_view help;   // one line
};

struct CommandOptions {
  std::string_view command;
  std::span<const CliOption> options;  // in the order --help lists them
};

std::span<const CommandOptions> AllCommandOptions();

// The row of `command`; nullptr for a command without one.
const CommandOptions* FindCommandOptions(std::string_view command);

// The "options:" lines of the command's --help: "  NAME VALUE   help\n"
// each, "" when it takes none.
std::string CommandOptionsHelp(std::string_view command);

// Every option word of `args` (a word starting with '-' that is not "-" or a
// negative number, and not the value of the option before it) must be in
// the command's row. False, with the reason on `err`, at the first that is
// not. --help and -h are the dispatcher's and always pass.
bool CheckCommandOptions(std::string_view command, std::span<const std::string_view> args, std::FILE* err);

}  // namespace kvx::cli
