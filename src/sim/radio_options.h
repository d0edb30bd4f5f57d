// kvx40-radio's command line: one table of options, walked by the parser
// and by the --help text, so the two always name the same options.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "sim/pty_radio.h"
#include "sim/radio_engine.h"

namespace kvx::sim {

enum class RadioAction { kRun, kHelp, kVersion };

// What the command line asks for.
struct RadioSettings {
  LineOptions line;
  Faults faults;
  EngineTiming timing;
  std::string state_path;  // "" = the default radio, not saved
  std::string log_path;    // "" = no frame log
  std::string serial;      // "" = the state's own serial number
  RadioAction action = RadioAction::kRun;
};

struct RadioOption {
  std::string_view name = {};  // "--baud"
  std::string_view value = {};  // its value as --help names it ("N"); empty = a switch
  // What --help says; a '\n' starts a line indented under the first. Options
  // with no text share the closing line of the help ("--help, --version").
  std::string_view help = {};
  std::string_view needs = {};  // a missing or bad value: "--baud needs " + needs
  // Takes the value (nullptr for a switch); false = a bad value.
  bool (*set)(const char* value, RadioSettings& settings) = nullptr;
  std::string_view heading = {};  // a line of its own before the option ("faults:")
  std::string_view short_name = {};  // the same option in one letter ("-h"), if it has one
};

std::span<const RadioOption> RadioOptions();

// The --help text, from the table.
std::string RadioOptionsHelp();

enum class ParseOutcome {
  kOk,       // `settings` holds the command line
  kRefused,  // `error` says which option and why
  kUnknown,  // `error` names the option nobody knows
};

// Parses argv[1..argc-1] into `settings`; stops at --help or --version.
ParseOutcome ParseRadioOptions(int argc, const char* const* argv, RadioSettings& settings, std::string& error);

}  // namespace kvx::sim
