// kvx40-cli: one table row per command. The file commands are rows of
// FileCommands(); the radio commands are rows of CliRadioCommands() in
// radio_commands.h. RunCli walks both tables for dispatch, the command list
// and --help, so a new command is one new row in either table.
#pragma once
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "platform/result.h"

namespace kvx::cli {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the error text is on stderr
inline constexpr int kExitUsage = 2;    // bad command line; the usage is on stderr
// validate and diff: a file could not be read, as diff(1) tells trouble
// (1 is their answer: failed, different).
inline constexpr int kExitUnreadable = 2;

struct CliContext {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

struct CliCommand {
  std::string_view name;
  std::string_view synopsis;  // "get FILE.DPC P [I1 [I2 [I3]]]"
  std::string_view summary;   // one line for the command list
  std::string_view help;      // what --help adds below the synopsis
  // args exclude the command name; returns one of the exit statuses.
  int (*run)(std::span<const std::string_view> args, CliContext& context);
};

// The text of a result code on one line, UTF-8, `argument` (UTF-8) for its %s.
std::string ResultText(Result code, std::string_view argument = {});
// Prints "kvx40-cli: <text of the code>" (with `argument` for its %s) to
// context.err and returns kExitFailure.
int Fail(CliContext& context, Result code, std::string_view argument = {});
// Fail for a read of `path` limited to `max_bytes`: a file too large for
// it also says how large one may be.
int FailReading(CliContext& context, Result code, const std::string& path, std::size_t max_bytes);
// Prints "kvx40-cli: <text>" and returns kExitFailure.
int FailText(CliContext& context, std::string_view text);
// Takes the lock of `path` for a writing command's whole read-modify-write
// (none for "-", a stream),
// waiting up to kFileLockWaitMs for another program and saying so on `err`.
// 0 or the lock's failure (0x81B1 still in use, 0x81B0, 0x80C1).
Result LockForCommand(std::FILE* err, const std::string& path, FileLock& lock);
// `text` to context.out (also for "-"), or to the file `path` replaced
// whole (never a device or FIFO). 0 or kExitFailure with the reason printed.
int WriteOutput(CliContext& context, const std::optional<std::string>& path, std::string_view text);
// Prints "usage: kvx40-cli <synopsis>" and returns kExitUsage.
int Usage(CliContext& context, const CliCommand& command);

// The commands of this folder (files): dump, get, set, convert, describe, channels.
std::span<const CliCommand> FileCommands();

// An argument that is no option: a name, or "-" (standard input or output).
inline bool IsOperand(std::string_view arg) { return arg == "-" || !arg.starts_with("-"); }

// Finds a file command by name; nullptr when unknown.
const CliCommand* FindCommand(std::string_view name);

// Runs the whole command line (argv without the program name).
int RunCli(std::span<const std::string_view> args, CliContext& context);

}  // namespace kvx::cli
