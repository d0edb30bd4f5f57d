// Start-up of the programmer: memory check, setup file path, command line
// and the keystrokes it stands for, then the shell.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr std::uint64_t kRequiredMemoryBytes = 180000;

// The six lines printed when fewer than 180000 bytes are available (180000
// itself is enough); empty when there is enough.
std::string InsufficientMemoryText(std::uint64_t available_bytes);

inline constexpr std::string_view kUsageText = "Error - usage KVX40DP <file> <option>\n\n";
inline constexpr std::string_view kCommandLineTooLongText =
    "Error - maximum number of characters on command line exceeded\n\n";

// The byte that stands for the Enter key (logical key 7) in the key sequence.
inline constexpr char kStartupEnter = 7;
// At most this many characters before the terminating NUL.
inline constexpr std::size_t kMaxStartupKeys = 80;

// Enter 'R' Enter <file> Enter [<option> Enter] for one or two arguments,
// empty for none; nothing when the sequence would not fit. `args` excludes
// the program name and holds at most two entries (checked before).
std::optional<std::string> BuildStartupKeySequence(std::span<const std::string_view> args);

// What the command line asks for before anything else happens.
enum class CommandLineVerdict { kRun, kHelp, kVersion, kPaths, kUsage, kTooLong };
struct CommandLine {
  CommandLineVerdict verdict = CommandLineVerdict::kRun;
  std::string key_sequence;
  bool no_log = false;  // --no-log, anywhere on the line: no service log records
};
// `args` excludes the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string CommandLineHelpText();     // --help
std::string ProgramVersionText();  // --version

// Start-up up to the shell: the command line, the memory check, the setup
// file path, the message library and the steps of other areas. Everything
// it has to say goes to `out` (no screen is drawn yet).
struct StartupOutcome {
  bool run_shell = false;  // false: the program ends with exit_status
  int exit_status = 0;
  std::string key_sequence;
  std::string port_problem;  // why the radio's port is not open, shown once the screen is up
};
StartupOutcome RunStartup(std::span<const std::string_view> args, std::FILE* out);

// The memory check on the platform's figures: its text, empty when enough.
std::string MemoryCheckText();

inline constexpr std::string_view kInitializationFailureText =
    "\r\nProgram Initialization Failure - Execution Terminated.\r\n";

}  // namespace kvx
