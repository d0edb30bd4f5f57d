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

// What the command line asks for before anything else happens. An argument
// that starts with '-' (other than "-" itself) is an option, in any
// position, up to a "--" after which every argument is an operand; -h or
// --help anywhere gives the help. The operands, UTF-8 from the shell, are
// typed as the code page 437 characters the screens work in.
enum class CommandLineVerdict {
  kRun,
  kHelp,
  kVersion,
  kPaths,
  kUsage,           // more than two operands
  kTooLong,         // the key sequence would not fit
  kUnknownOption,   // `refused` is the option
  kUntypableName,   // `refused` holds a character no key can give
};
struct CommandLine {
  CommandLineVerdict verdict = CommandLineVerdict::kRun;
  std::string key_sequence;
  std::string refused;
  bool no_log = false;  // --no-log, anywhere on the line: no service log records
};
// `args` excludes the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The operand as the keys that type it: code page 437, or nothing when it
// holds a control character, a character code page 437 lacks or bytes that
// are no UTF-8.
std::optional<std::string> TypedOperand(std::string_view utf8);

std::string CommandLineHelpText();     // --help
std::string ProgramVersionText();  // --version

// Start-up up to the shell: the command line, the memory check, the setup
// file path, the message library and the steps of other areas. What it has
// to say goes to `out` (no screen is drawn yet); an unknown option and a
// name that cannot be typed are told on `err`.
struct StartupOutcome {
  bool run_shell = false;  // false: the program ends with exit_status
  int exit_status = 0;
  std::string key_sequence;
  std::string port_problem;  // why the radio's port is not open, shown once the screen is up
};
StartupOutcome RunStartup(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

// The memory check on the platform's figures: its text, empty when enough.
std::string MemoryCheckText();

inline constexpr std::string_view kInitializationFailureText =
    "\r\nProgram Initialization Failure - Execution Terminated.\r\n";

}  // namespace kvx
