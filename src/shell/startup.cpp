#include "shell/startup.h"

#include "platform/system_info.h"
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

}  // namespace

std::string MemoryCheckText() { return InsufficientMemoryText(ReadMemoryFigures().available_bytes); }

StartupOutcome RunStartup(std::span<const std::string_view> args, std::FILE* out) {
  const CommandLine line = ParseCommandLine(args);
  if (line.verdict == CommandLineVerdict::kHelp) {
    Print(out, CommandLineHelpText());
    return EndWith(0);
  }
  if (line.verdict == CommandLineVerdict::kVersion) {
    Print(out, ProgramVersionText());
    return EndWith(0);
  }
  if (std::string shortage = MemoryCheckText(); !shortage.empty()) {
    Print(out, shortage);
    return EndWith(kFailureStatus);
  }
  SetSetupFilePath(SetupFilePathIn(ProgramDirectory()));
  if (line.verdict == CommandLineVerdict::kUsage) {
    Print(out, kUsageText);
    return EndWith(kUsageStatus);
  }
  if (line.verdict == CommandLineVerdict::kTooLong) {
    Print(out, kCommandLineTooLongText);
    return EndWith(kUsageStatus);
  }

  // The message library comes first, so that the setup's own failure can be
  // told in words.
  const LibraryFileStatus library =
      OpenMessageLibrary(ProgramDirectory() + std::string(MessageLibraryFileName));
  if (!library.ok()) {
    Print(out, library.reason);
    Print(out, kInitializationFailureText);
    return EndWith(kFailureStatus);
  }
  // Without a help file the help display says so; the program still runs.
  OpenHelpFile(ProgramDirectory() + std::string(HelpFileName));

  if (!StartupReadSetup()) return EndWith(kFailureStatus);
  StartupClearCustomerData();
  StartupSelectPrinterDestination();

  StartupOutcome outcome;
  outcome.run_shell = true;
  outcome.port_problem = OpenSetupSerialPort();
  outcome.key_sequence = line.key_sequence;
  return outcome;
}

}  // namespace kvx
