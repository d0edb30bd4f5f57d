// kvx40-cli's radio commands: the programmer's transfers for scripts, one
// row each in the tool's command table.
//   kvx40-cli info | read OUT.DPC | write IN.DPC | verify IN.DPC
//             flash-read OUT.DPS | flash-write IN.DPS | version
//             align-print [-o OUT] [--plain] [--date TEXT] | align-dump [-o OUT] [--json]
//   options: --port COM1|COM2|DEVICE  --baud N  --trace FILE  --yes
//            --no-backup  --no-verify  --description TEXT
// Exit status: 0 done; 1 failed (the message is printed); 2 bad usage;
// 3 stopped at a question (give --yes) or the data did not validate;
// 4 the radio's data differ from the file (verify, read-back check);
// 128 + the signal when SIGINT, SIGTERM or SIGHUP stopped the command.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace kvx {

inline constexpr int kCliOk = 0;
inline constexpr int kCliFailed = 1;
inline constexpr int kCliUsage = 2;
inline constexpr int kCliStopped = 3;
inline constexpr int kCliDiffers = 4;

// `args` are the words after the command name (options and operands).
using CliRadioHandler = int (*)(const std::vector<std::string>& args);

struct CliRadioCommand {
  const char* name;
  const char* operands;  // "OUT.DPC", "" ...
  const char* summary;
  CliRadioHandler run;
};

// The commands, in the order the help lists them.
std::span<const CliRadioCommand> CliRadioCommands();

// The options of the radio commands (each once, with the commands that take
// it) and their exit statuses, for the tool's help text; built from the
// option rows of cli/command_options.h.
const char* CliRadioOptionsHelp();
// The exit statuses of the radio commands, for their --help.
const char* CliRadioExitStatusHelp();

// The handlers, one per command.
int CliRadioInfo(const std::vector<std::string>& args);
int CliRadioRead(const std::vector<std::string>& args);
int CliRadioWrite(const std::vector<std::string>& args);
int CliRadioVerify(const std::vector<std::string>& args);
int CliFlashRead(const std::vector<std::string>& args);
int CliFlashWrite(const std::vector<std::string>& args);
int CliRadioVersion(const std::vector<std::string>& args);
int CliAlignPrint(const std::vector<std::string>& args);
int CliAlignDump(const std::vector<std::string>& args);
// The fleet's worker on one lead (`kvx40-cli fleet` starts it; not in the
// command list): the options of the radio commands and --watch; its events
// go to `event_fd`, the coordinator answers on standard input.
int CliFleetWorker(const std::vector<std::string>& args, int event_fd);

// Directory of the backups `write` makes: $XDG_DATA_HOME/kvx40dp/backups/
// (default ~/.local/share/kvx40dp/backups/); "" when neither is set.
std::string CliBackupDirectory();
// "<serial>-<YYYYMMDD>-<HHMMSS>.DPC" with characters outside [A-Za-z0-9_-]
// of the serial number replaced by '_' ("UNKNOWN" when it is empty).
std::string CliBackupFileName(const std::string& serial_number, const std::string& stamp);

}  // namespace kvx
