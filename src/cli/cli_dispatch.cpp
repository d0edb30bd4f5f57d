// Command dispatch of kvx40-cli: one table per area, one row per command.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/file_data.h"
#include "cli/radio_commands.h"
#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "files/file_results.h"
#include "platform/file_places.h"
#include "platform/stop_signals.h"
#include "platform/system_info.h"
#include "setup/program_files.h"
#include "text/message_file.h"
#include "text/message_format.h"
#include "transfer/operation_log.h"

namespace kvx::cli {
namespace {

CliContext* g_context = nullptr;


// Messages that file operations show on their own go to stderr here.
void PrintFileMessage(Result code, const char* argument) {
  if (g_context != nullptr) {
    std::fprintf(g_context->err, "kvx40-cli: %s\n", ResultText(code, argument).c_str());
  }
}

// A stop lets the file being replaced be either old or new, never partial:
// which one it is.
std::string StoppedFileNote() {
  const std::optional<FileReplacement>& last = LastFileReplacement();
  return last ? ReplacementOutcome(*last) : "no file was written";
}

void PrintCommandList(std::FILE* to) {
  std::fputs(
      "usage: kvx40-cli [--no-log] COMMAND [ARGUMENTS]\n"
      "       kvx40-cli COMMAND --help\n"
      "       kvx40-cli --version | -V | --paths   (where each file was found)\n\n"
      "The programmer's functions for scripts. Exit status 0 on success, 1 on\n"
      "failure (the reason on stderr), 2 on a bad command line; 130, 143 or 129 when\n"
      "stopped by SIGINT, SIGTERM or SIGHUP (a file being written is then left old or\n"
      "new, never partial). A file given as \"-\" is standard input, or standard\n"
      "output for -o and a file the command writes. --no-log: no record of the radio\n"
      "commands in the service log (see history).\n\ncommands:\n",
      to);
  // A synopsis wider than its column still keeps two spaces before the
  // summary, which is where the manual page's generator splits the line.
  const auto row = [&](std::string_view synopsis, std::string_view summary) {
    const int width = std::max(34, static_cast<int>(synopsis.size()) + 1);
    std::fprintf(to, "  %-*.*s %.*s\n", width, static_cast<int>(synopsis.size()), synopsis.data(),
                 static_cast<int>(summary.size()), summary.data());
  };
  for (const CliCommand& c : FileCommands()) row(c.synopsis, c.summary);
  for (const CliRadioCommand& c : CliRadioCommands()) {
    const std::string synopsis = std::string(c.name) + (*c.operands ? " " : "") + c.operands + " [OPTIONS]";
    row(synopsis, c.summary);
  }
  std::fprintf(to, "\noptions of the radio commands:\n%s", CliRadioOptionsHelp());
}

const CliRadioCommand* FindRadioCommand(std::string_view name) {
  for (const CliRadioCommand& c : CliRadioCommands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

int RunRadio(const CliRadioCommand& c, std::span<const std::string_view> rest, CliContext& context) {
  for (const std::string_view a : rest) {
    if (a == "--help" || a == "-h") {
      std::fprintf(context.out, "usage: kvx40-cli %s%s%s [OPTIONS]\n\n%s.\n\noptions:\n%s%s", c.name,
                   *c.operands ? " " : "", c.operands, c.summary, CommandOptionsHelp(c.name).c_str(),
                   CliRadioExitStatusHelp());
      return kExitOk;
    }
  }
  if (!CheckCommandOptions(c.name, rest, context.err)) {
    std::fprintf(context.err, "usage: kvx40-cli %s%s%s [OPTIONS]\n", c.name, *c.operands ? " " : "", c.operands);
    return kExitUsage;
  }
  return c.run(std::vector<std::string>(rest.begin(), rest.end()));
}

void PrintCommandHelp(CliContext& context, const CliCommand& c) {
  std::fprintf(context.out, "usage: kvx40-cli %.*s\n\n%.*s", static_cast<int>(c.synopsis.size()),
               c.synopsis.data(), static_cast<int>(c.help.size()), c.help.data());
  if (const std::string options = CommandOptionsHelp(c.name); !options.empty()) {
    std::fprintf(context.out, "\noptions:\n%s", options.c_str());
  }
}

}  // namespace

std::string ResultText(Result code, std::string_view argument) {
  return MessageOneLineUtf8(MessageOf(code), argument);
}

int Fail(CliContext& context, Result code, std::string_view argument) {
  if (code == ErrStoppedBySignal) return kExitFailure;  // told once, by the stop's own line
  std::fprintf(context.err, "kvx40-cli: %s\n", ResultText(code, argument).c_str());
  return kExitFailure;
}

Result LockForCommand(std::FILE* err, const std::string& path, FileLock& lock) {
  if (IsStandardStream(path)) return ResultOk;  // a stream is no file another program shares
  const Result r = LockFileForUpdate(path, 0, lock);
  if (r != ErrFileInUse) return r;
  std::fprintf(err, "kvx40-cli: %s is in use by another program; waiting up to %d seconds\n",
               path.c_str(), kFileLockWaitMs / 1000);
  return LockFileForUpdate(path, kFileLockWaitMs, lock);
}

int WriteOutput(CliContext& context, const std::optional<std::string>& path, std::string_view text) {
  if (!path || IsStandardStream(*path)) {
    std::fwrite(text.data(), 1, text.size(), context.out);
    return kExitOk;
  }
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (const Result r = ReplaceFileContents(*path, bytes); r != ResultOk) return Fail(context, r, *path);
  return kExitOk;
}

int FailReading(CliContext& context, Result code, const std::string& path, std::size_t max_bytes) {
  if (code != ErrFileTooLarge) return Fail(context, code, path);
  return FailText(context, ResultText(code, path) + " It may hold at most " + std::to_string(max_bytes) + " bytes.");
}

int FailText(CliContext& context, std::string_view text) {
  std::fprintf(context.err, "kvx40-cli: %.*s\n", static_cast<int>(text.size()), text.data());
  return kExitFailure;
}

int Usage(CliContext& context, const CliCommand& command) {
  std::fprintf(context.err, "usage: kvx40-cli %.*s\n(kvx40-cli %.*s --help for more)\n",
               static_cast<int>(command.synopsis.size()), command.synopsis.data(),
               static_cast<int>(command.name.size()), command.name.data());
  return kExitUsage;
}

const CliCommand* FindCommand(std::string_view name) {
  for (const CliCommand& c : FileCommands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

int RunCli(std::span<const std::string_view> args, CliContext& context) {
  // Global options before the command.
  bool no_log = false;
  while (!args.empty() && args[0] == "--no-log") {
    no_log = true;
    args = args.subspan(1);
  }
  ConfigureServiceLog("kvx40-cli", no_log);
  // No command is a bad command line like any other: the usage goes to stderr.
  if (args.empty()) {
    PrintCommandList(context.err);
    return kExitUsage;
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V" || args[0] == "--paths")) {
    if (args[0] != "--paths") std::fputs("kvx40-cli " KVX_VERSION "\n\n", context.out);
    std::fputs(ProgramFilesReport().c_str(), context.out);
    return kExitOk;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    if (args.size() > 1) {
      if (const CliCommand* c = FindCommand(args[1])) {
        PrintCommandHelp(context, *c);
        return kExitOk;
      }
      if (const CliRadioCommand* c = FindRadioCommand(args[1])) {
        const std::string_view help[] = {"--help"};
        return RunRadio(*c, help, context);
      }
    }
    PrintCommandList(context.out);
    return kExitOk;
  }
  if (args[0] == "fleet-worker") return RunFleetWorker(args.subspan(1));
  const CliCommand* command = FindCommand(args[0]);
  if (command == nullptr) {
    if (const CliRadioCommand* radio = FindRadioCommand(args[0])) return RunRadio(*radio, args.subspan(1), context);
  }
  if (command == nullptr) {
    std::fprintf(context.err, "kvx40-cli: unknown command \"%.*s\" (kvx40-cli --help lists them)\n",
                 static_cast<int>(args[0].size()), args[0].data());
    return kExitUsage;
  }
  const auto rest = args.subspan(1);
  for (const std::string_view a : rest) {
    if (a == "--help" || a == "-h") {
      PrintCommandHelp(context, *command);
      return kExitOk;
    }
  }
  if (!CheckCommandOptions(command->name, rest, context.err)) return Usage(context, *command);
  // Error texts come from the message library beside the program.
  (void)OpenMessageLibrary(FindProgramFile(MessageLibraryFileName).path);
  g_context = &context;
  SetFileMessageHook(PrintFileMessage);
  InstallStopSignals("kvx40-cli: ended at once by a second signal; files being written keep their old contents\n");
  int status = command->run(rest, context);
  if (const int signal_number = StopSignal()) {
    std::fprintf(context.err, "kvx40-cli: stopped by %s: %s\n", SignalName(signal_number).c_str(),
                 StoppedFileNote().c_str());
    status = 128 + signal_number;
  }
  RemoveStopSignals();
  SetFileMessageHook(nullptr);
  g_context = nullptr;
  return status;
}

}  // namespace kvx::cli
