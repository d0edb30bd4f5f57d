#include "shell/startup.h"

#include "platform/file_places.h"
#include "platform/system_info.h"
#include "setup/program_files.h"
#include "setup/setup.h"
#include "shell/operations.h"
#include "text/message_file.h"

namespace kvx {

namespace {

void Print(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

StartupOutcome EndWith(int status) {
  StartupOutcome outcome;
  outcome.exit_status = status;
  return outcome;
}

// Usage errors end with status 2, as Linux commands do; other start-up
// failures with 1.
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// The first line of the help, and where the rest is.
std::string ShortUsageText() {
  const std::string help = CommandLineHelpText();
  return help.substr(0, help.find('\n')) + "   (kvx40dp --help shows more)\n";
}

}  // namespace

std::string MemoryCheckText() { return InsufficientMemoryText(ReadMemoryFigures().available_bytes); }

StartupOutcome RunStartup(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
  const CommandLine line = ParseCommandLine(args);
  if (line.verdict == CommandLineVerdict::kHelp) {
    Print(out, CommandLineHelpText());
    return EndWith(0);
  }
  if (line.verdict == CommandLineVerdict::kVersion || line.verdict == CommandLineVerdict::kPaths) {
    if (line.verdict == CommandLineVerdict::kVersion) Print(out, ProgramVersionText() + "\n");
    Print(out, ProgramFilesReport());
    return EndWith(0);
  }
  if (std::string shortage = MemoryCheckText(); !shortage.empty()) {
    Print(out, shortage);
    return EndWith(kFailureStatus);
  }
  UseProgramSetupFile();
  if (line.verdict == CommandLineVerdict::kUsage) {
    Print(out, kUsageText);
    return EndWith(kUsageStatus);
  }
  if (line.verdict == CommandLineVerdict::kTooLong) {
    Print(out, kCommandLineTooLongText);
    return EndWith(kUsageStatus);
  }
  if (line.verdict == CommandLineVerdict::kUnknownOption) {
    Print(err, "kvx40dp: unknown option " + line.refused + "\n" + ShortUsageText());
    return EndWith(kUsageStatus);
  }
  if (line.verdict == CommandLineVerdict::kUntypableName) {
    Print(err, "kvx40dp: \"" + line.refused +
                   "\" holds a character that cannot be typed on the programmer's screens\n"
                   "(a control character, or one that code page 437 lacks); rename the file\n" +
                   ShortUsageText());
    return EndWith(kUsageStatus);
  }

  // The message library comes first, so that the setup's own failure can be
  // told in words.
  const LibraryFileStatus library =
      OpenMessageLibrary(FindProgramFile(MessageLibraryFileName).path);
  if (!library.ok()) {
    Print(out, library.reason);
    Print(out, kInitializationFailureText);
    return EndWith(kFailureStatus);
  }
  // Without a help file the help display says so; the program still runs.
  OpenHelpFile(FindProgramFile(HelpFileName).path);

  if (!StartupReadSetup()) return EndWith(kFailureStatus);
  StartupClearCustomerData();
  StartupSelectPrinterDestination();
  StartupConfigureServiceLog(line.no_log);

  StartupOutcome outcome;
  outcome.run_shell = true;
  outcome.port_problem = OpenSetupSerialPort();
  outcome.key_sequence = line.key_sequence;
  return outcome;
}

}  // namespace kvx
