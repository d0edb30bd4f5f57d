#include "cli/radio_commands.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "alignment/alignment.h"
#include "alignment/alignment_printout.h"
#include "cli/align_values.h"
#include "cli/cli_command.h"
#include "cli/data_diff.h"
#include "cli/headless_print.h"
#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "link/frame_trace.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/file_places.h"
#include "platform/stop_signals.h"
#include "platform/system_info.h"
#include "servicelog/service_log.h"
#include "setup/setup.h"
#include "text/cp437.h"
#include "text/message_file.h"
#include "text/message_format.h"
#include "text/text_table.h"
#include "transfer/customer_transfer.h"
#include "transfer/operation_log.h"
#include "transfer/progress.h"
#include "transfer/software_transfer.h"
#include "transfer/stream_compare.h"
#include "transfer/transfer_state.h"
#include "transfer/transfer_user.h"
#include "validate/validation.h"

namespace kvx {
namespace {

constexpr std::size_t kDifferencesShown = 8;

struct Options {
  std::string port;         // "" = the setup's port
  long baud = 0;            // 0 = the setup's rate
  std::string trace;
  std::string description;
  bool yes = false;
  bool no_backup = false;
  bool no_verify = false;
  bool force = false;  // write: download data that fail validation
  bool no_log = false;
  bool json = false;
  cli::PrintOutputOptions output;  // -o, and for a printout --plain and --date
  std::vector<std::string> operands;
};

// The options only some commands take, besides those of every command.
enum ExtraOptions : unsigned { kNoExtras = 0, kOutputFile = 1, kPaper = 2, kJson = 4 };

// Validation without questions: every failure stands (the write has listed
// them before the radio was touched), the reference option is kept, and a
// failed run passes only with --force.
class CliValidationUser final : public ValidationUser {
 public:
  explicit CliValidationUser(bool force) : force_(force) {}
  FailureAnswer ShowValidationFailure(const FailureReport&) override { return FailureAnswer::kAccept; }
  void ShowMessage(Result) override {}
  std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck&) override {
    return std::nullopt;
  }
  bool ForceToPass() override { return force_; }

 private:
  bool force_;
};

// Code page 437 text for the terminal; line ends stay line ends.
std::string Utf8(std::string_view cp437) {
  std::string out;
  std::size_t start = 0;
  while (start <= cp437.size()) {
    std::size_t end = cp437.find('\n', start);
    if (end == std::string_view::npos) end = cp437.size();
    out += ui::Cp437ToUtf8(cp437.substr(start, end - start));
    if (end < cp437.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// The message text with its arguments, as a message box would show it.
std::string MessageText(MessageNumber number, std::string_view argument) {
  std::optional<std::string> text = FindMessage(number);
  if (!text) {
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "error 0x%04X", static_cast<unsigned>(number) & 0xFFFF);
    return fallback;
  }
  std::array<MessageArg, 1> args{MessageArg(argument)};
  std::vector<std::string> lines = FormatMessageLines(*text, args, kMessageBoxLimits);
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return Utf8(joined);
}

// "message 87", "message 0x80F4" (a result code), for the trace.
std::string MessageLabel(MessageNumber number) {
  char label[32];
  if (number < 0)
    std::snprintf(label, sizeof label, "message 0x%04X", static_cast<unsigned>(number) & 0xFFFF);
  else
    std::snprintf(label, sizeof label, "message %d", number);
  return label;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// First line of a text table entry (the progress window's heading).
std::string FirstLine(MessageNumber number) {
  std::string_view text = TextTableEntry(number);
  return Utf8(text.substr(0, text.find('\n')));
}

// Questions are answered from --yes; every message goes to stderr; progress
// is a percentage line on a terminal and nothing otherwise.
class CliTransferUser final : public TransferUser {
 public:
  CliTransferUser(bool yes, bool progress) : yes_(yes), progress_(progress) {}

  // Goes on at every question without asking (the backup before a write).
  void AnswerEverythingQuietly() { quiet_yes_ = true; }

  bool Confirm(TransferQuestion question, std::string_view detail) override {
    if (quiet_yes_) return true;
    std::string what;
    switch (question) {
      case TransferQuestion::kDiscardUnsavedChanges: what = MessageText(34, {}); break;
      case TransferQuestion::kUploadWithoutApplication:
        what = MessageText(1073, detail) + "\n" + MessageText(902, {});
        break;
      case TransferQuestion::kDownloadDespiteMismatch:
        what = Utf8(detail) + "The download would go on anyway.";
        break;
      case TransferQuestion::kOverwriteFile:
        what = std::string(detail) + ": " + MessageText(53, {});
        break;
      case TransferQuestion::kCreateDirectory:
        what = std::string(detail) + ": " + MessageText(251, {});
        break;
    }
    EndProgressLine();
    std::cerr << what << "\n";
    if (yes_) {
      std::cerr << "kvx40-cli: --yes given, going on\n";
      return true;
    }
    std::cerr << "kvx40-cli: stopped here; give --yes to go on\n";
    refused_ = true;
    return false;
  }

  void ShowMessage(MessageNumber message, std::string_view argument) override {
    EndProgressLine();
    // A stop is told once, with what the radio and the files now hold.
    if (message == static_cast<MessageNumber>(ErrStoppedBySignal)) return;
    if (message < 0 && first_error_ == ResultOk) first_error_ = static_cast<Result>(message);
    const std::string text = MessageText(message, argument);
    std::cerr << "kvx40-cli: " << text << "\n";
    TraceNote(MessageLabel(message) + ": " + OneLine(text));
  }

  void ShowProgress(TransferKind kind, int percent) override {
    // 100 closes the line, as it closes the programmer's window: with no
    // line open (already finished, or no block ever came) nothing is printed.
    if (!progress_ || (percent >= 100 && !line_open_)) return;
    std::fprintf(stderr, "\r%s %3d%%", FirstLine(ProgressWindowText(kind)).c_str(), percent);
    line_open_ = percent < 100;
    if (!line_open_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

  void ShowErasureNotice(bool open) override {
    if (open && progress_) {
      EndProgressLine();
      std::cerr << Utf8(TextTableEntry(850)) << "\n";
    }
  }

  void ShowSoftwareVersion(std::string_view part_number) override {
    std::cout << part_number << "\n";
  }

  void Beep() override {}

  Result FirstError() const { return first_error_; }
  bool Refused() const { return refused_; }
  void NoteError(Result r) {
    if (first_error_ == ResultOk) first_error_ = r;
  }

 private:
  void EndProgressLine() {
    if (line_open_) std::fputc('\n', stderr);
    line_open_ = false;
  }

  bool yes_;
  bool quiet_yes_ = false;
  bool progress_;
  bool line_open_ = false;
  bool refused_ = false;
  Result first_error_ = ResultOk;
};

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value) {
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// Options and operands; false (with the reason printed) on bad usage.
bool ParseOptions(const std::vector<std::string>& args, std::size_t operands, unsigned extras, Options& options) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (((extras & kOutputFile) && a == "-o") || ((extras & kPaper) && (a == "--plain" || a == "--date"))) {
      if (!cli::TakePrintOutputOption(views, i, options.output)) {
        std::cerr << "kvx40-cli: " << a
                  << (a == "--date" ? " wants a text of 1 to 15 printable characters, once\n" : " given twice or without its value\n");
        return false;
      }
    } else if ((extras & kJson) && a == "--json") {
      options.json = true;
    } else if (a == "--yes") {
      options.yes = true;
    } else if (a == "--no-backup") {
      options.no_backup = true;
    } else if (a == "--no-verify") {
      options.no_verify = true;
    } else if (a == "--force") {
      options.force = true;
    } else if (a == "--no-log") {
      options.no_log = true;
    } else if (a == "--port" || a == "--trace" || a == "--baud" || a == "--description") {
      if (!TakeValue(args, i, value)) {
        std::cerr << "kvx40-cli: " << a << " needs a value\n";
        return false;
      }
      if (a == "--port") options.port = value;
      if (a == "--trace") options.trace = value;
      if (a == "--description") options.description = value;
      if (a == "--baud") {
        char* end = nullptr;
        options.baud = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || options.baud <= 0 || options.baud > 32767) {
          std::cerr << "kvx40-cli: --baud wants a rate from 1 to 32767, not \"" << value << "\"\n";
          return false;
        }
      }
    } else if (a.size() > 1 && a[0] == '-') {
      std::cerr << "kvx40-cli: unknown option " << a << "\n";
      return false;
    } else {
      options.operands.push_back(a);
    }
  }
  if (options.operands.size() != operands) {
    std::cerr << "kvx40-cli: expected " << operands << " file name" << (operands == 1 ? "" : "s")
              << ", got " << options.operands.size() << "\n";
    return false;
  }
  return true;
}

// Everything a radio command needs before its first frame: messages, setup,
// port map, the port itself, the trace, the user.
class RadioSession {
 public:
  explicit RadioSession(const Options& options)
      : user_(options.yes, isatty(STDERR_FILENO) == 1), validation_user_(options.force) {
    OpenMessageLibrary(FindProgramFile(MessageLibraryFileName).path);
    // The setup is optional here: without one COM1 at 9600 baud is used.
    UseProgramSetupFile();
    if (access(SetupReadPath().c_str(), R_OK) == 0) ReadSetupFile();
    SetTransferUser(&user_);
    SetValidationUser(&validation_user_);
    SetProgrammerIdentitySource([] {
      const SetupRecord& setup = TheSetupRecord();
      auto first = setup.bytes.begin() + SetupRecord::kProgrammerIdentity;
      return std::string(first, first + SetupRecord::kProgrammerIdentitySize);
    });
    options_ = options;
  }
  ~RadioSession() {
    if (const std::string failure = TraceWriteFailure(); !failure.empty()) {
      std::cerr << "kvx40-cli: " << failure << "\n";
    }
    CloseRadioPort();
    SetTransferUser(nullptr);
    SetValidationUser(nullptr);
    SetFrameTrace({});
  }
  RadioSession(const RadioSession&) = delete;
  RadioSession& operator=(const RadioSession&) = delete;

  // false with the reason printed when the port or trace cannot be opened.
  bool Open() {
    std::uint8_t port = TheSetupRecord().SerialPortCode() == 1 ? 1 : 0;
    if (options_.port == "COM1" || options_.port == "com1") {
      port = 0;
    } else if (options_.port == "COM2" || options_.port == "com2") {
      port = 1;
    } else if (!options_.port.empty()) {
      port = 0;
      SetSerialPortDevice(port, options_.port);
    }
    long baud = options_.baud != 0 ? options_.baud : TheSetupRecord().BaudRate();
    if (baud <= 0 || baud > 32767) baud = 9600;
    if (!options_.trace.empty()) {
      TraceSink sink;
      std::string error;
      if (!OpenTraceFile(options_.trace, sink, error)) {
        std::cerr << "kvx40-cli: cannot write the trace " << error << "\n";
        return false;
      }
      SetFrameTrace(sink);
    } else if (const std::string error = StartPortMapTrace(); !error.empty()) {
      std::cerr << "kvx40-cli: cannot write the trace named in " << DefaultPortMapPath() << ", "
                << error << "\n";
      return false;
    }
    ResetProtocolState();
    if (OpenRadioPort(port, static_cast<std::uint16_t>(baud)) != 0) {
      std::string why = RadioPortFailureText();
      std::cerr << "kvx40-cli: cannot open the radio port"
                << (why.empty() ? std::string() : ": " + why) << "\n";
      return false;
    }
    return true;
  }

  CliTransferUser& User() { return user_; }
  const Options& Opts() const { return options_; }

  // What the radio and the files hold if a stop request ends the command
  // from here on; told after the port is closed.
  void SetStopState(std::string state) { stop_state_ = std::move(state); }
  const std::string& StopState() const { return stop_state_; }

  // Exit status after an operation that returned `r`.
  int Exit(Result r) {
    if (r != ResultOk && r != ResultStoppedByUser) user_.NoteError(r);
    if (user_.FirstError() != ResultOk) return kCliFailed;
    if (r == ResultStoppedByUser || user_.Refused()) return kCliStopped;
    return kCliOk;
  }
  // Shows `r` (unless it is ok) and gives the exit status.
  int ShowAndExit(Result r, std::string_view argument = {}) {
    if (r != ResultOk && r != ResultStoppedByUser) {
      user_.ShowMessage(static_cast<MessageNumber>(r), argument);
    }
    return Exit(r);
  }

 private:
  CliTransferUser user_;
  CliValidationUser validation_user_;
  Options options_;
  std::string stop_state_ = "the radio is unchanged";
};

// A file the command would replace: only with --yes.
bool MayReplace(RadioSession& session, const std::string& path) {
  Result state = QueryFileState(path);
  if (state == ErrFileNotFound) return true;
  if (state == ErrFileAccessDenied || state == ErrNotARegularFile) {
    session.User().ShowMessage(static_cast<MessageNumber>(state), path);
    return false;
  }
  return session.User().Confirm(TransferQuestion::kOverwriteFile, path);
}

// Reads a customer data file as "Read file" does, conversion included.
Result LoadDataFile(const std::string& path) {
  const Result r = LoadCustomerDataFile(path);
  if (r == ResultOk) NoteCustomerDataFileLoaded();
  return r;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string RadioSerialNumber() {
  std::string serial = TheCustomerData().ReadParameterText(51, 0, 0, 0, 8);
  if (serial.find_first_not_of(std::string("\0 ", 2)) == std::string::npos) {
    serial = TheCustomerData().ReadParameterText(189, 0, 0, 0, 8);
  }
  while (!serial.empty() && (serial.back() == '\0' || serial.back() == ' ')) serial.pop_back();
  return serial;
}

// Uploads the radio's current data into a new file of the backup directory.
// Every failure is shown here, once.
Result WriteBackup(RadioSession& session, std::string& path) {
  std::string dir = CliBackupDirectory();
  if (dir.empty()) {
    std::cerr << "kvx40-cli: neither XDG_DATA_HOME nor HOME is set: no place for the backup\n";
    return ErrDirectoryNotCreated;
  }
  if (Result r = MakeDirectory(dir)) {
    session.User().ShowMessage(static_cast<MessageNumber>(r), dir);
    return r;
  }
  // The backup is of whatever the radio holds: a missing application file
  // does not stop it. Its failures are shown by the upload.
  CliTransferUser backup_user(true, isatty(STDERR_FILENO) == 1);
  backup_user.AnswerEverythingQuietly();
  SetTransferUser(&backup_user);
  Result r = RunCustomerDataUpload();
  SetTransferUser(&session.User());
  if (r != ResultOk) return r == ResultStoppedByUser ? backup_user.FirstError() : r;
  if (StopSignal() != 0) return ErrStoppedBySignal;
  std::string base = CliBackupFileName(RadioSerialNumber(), TimeStamp());
  path = dir + base;
  for (int n = 2; QueryFileState(path) != ErrFileNotFound; ++n) {
    path = dir + base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".DPC";
  }
  if (Result w = WriteCustomerDataFile(path, "Backup before download")) {
    session.User().ShowMessage(static_cast<MessageNumber>(w), path);
    return w;
  }
  return ResultOk;
}

// Prints the first differences; true when there were none.
bool ReportDifferences(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> actual,
                       const CustomerDataImage& layout) {
  std::vector<StreamDifference> found = CompareStreams(expected, actual, layout, kDifferencesShown);
  if (found.empty()) return true;
  std::cerr << "kvx40-cli: the radio's customer data differ from the file (" << expected.size()
            << " bytes expected, " << actual.size() << " read); first differences:\n";
  for (const StreamDifference& d : found) {
    char line[160];
    auto byte = [](int v) { return v < 0 ? std::string("--") : (std::to_string(v)); };
    std::snprintf(line, sizeof line, "  offset %5u  %s: expected %s, read %s\n", d.offset,
                  d.where.c_str(), byte(d.expected).c_str(), byte(d.actual).c_str());
    std::cerr << line;
  }
  return false;
}

// The radio's customer data as a block upload delivers them.
Result UploadStream(std::vector<std::uint8_t>& stream) {
  SetTransferKind(TransferKind::kCustomerDataUpload);
  if (Result r = TransferBlocksFromRadio()) return r;
  stream = TheCustomerData().TransferStream();
  return ResultOk;
}

using Body = int (*)(RadioSession& session);

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "signal " + std::to_string(signal_number);
}

// The service log's result of a command that ended with `status`: the
// first failure shown, else what the exit status says.
void FinishLogged(servicelog::Operation& logged, RadioSession& session, int status, const std::string& stop_note) {
  const Result first = session.User().FirstError();
  if (!stop_note.empty()) logged.Finish(status, stop_note);
  else if (first != ResultOk) logged.Finish(first, ResultText(first));
  else if (status == kCliDiffers) logged.Finish(status, "the radio's customer data differ from the file");
  else if (status == kCliStopped) logged.Finish(status, "stopped at a question (give --yes to go on)");
  else if (status != kCliOk) logged.Finish(status, "failed");
  else logged.Finish(0, "done");
}

// A stop request (SIGINT, SIGTERM, SIGHUP) ends the exchange under way; the
// command does no further step, the port is closed (its exclusive mode
// cleared), what the radio and the files now hold is told, and the exit
// status is 128 + the signal.
int RunRadioCommand(const std::vector<std::string>& args, std::size_t operands, Body body,
                    const char* operation, unsigned extras = kNoExtras) {
  Options options;
  if (!ParseOptions(args, operands, extras, options)) return kCliUsage;
  if (options.no_log) ConfigureServiceLog("kvx40-cli", true);
  InstallStopSignals(
      "kvx40-cli: ended at once by a second signal; the radio may hold incomplete data\n");
  int status = kCliFailed;
  std::string stop_note;
  {
    RadioSession session(options);
    const bool open = session.Open();
    std::optional<RadioOperation> logged;
    if (open) logged.emplace(operation);
    if (open) status = body(session);
    if (const int signal_number = StopSignal()) {
      stop_note = "stopped by " + SignalName(signal_number) + ": " + session.StopState();
      status = 128 + signal_number;
    }
    if (logged) FinishLogged(logged->Log(), session, status, stop_note);
    logged.reset();
    if (open) {
      if (!stop_note.empty()) TraceNote(stop_note);
      TraceNote("end of the run, exit status " + std::to_string(status));
    }
  }
  if (!stop_note.empty()) std::cerr << "kvx40-cli: " << stop_note << "\n";
  RemoveStopSignals();
  return status;
}

bool Stopping() { return StopSignal() != 0; }

int InfoBody(RadioSession& session) {
  HardwareCodeText code{};
  std::string part, label, package;
  Result r = CmdReadHardwareCode(code);
  if (r == ResultOk) r = CmdReadSoftwarePartNumber(part);
  if (r == ResultOk) r = CmdReadBuildLabel(label);
  if (r == ResultOk) r = CmdReadApplicationPackage(package);
  if (r != ResultOk) return session.ShowAndExit(r);
  code[kHardwareCodeLength] = '\0';
  servicelog::NoteHardwareCode(code.data());
  servicelog::NoteSoftwarePart(part);
  servicelog::NoteBuildLabel(label);
  std::cout << "Software part number = " << part << "\n"
            << "Software build label = " << label << "\n"
            << "Hardware code        = " << code.data() << "\n"
            << "Application package  = " << package << "\n";
  return kCliOk;
}

int ReadBody(RadioSession& session) {
  const std::string& out = session.Opts().operands[0];
  servicelog::NoteFile(out);
  // Held from the question to the rename: no other command writes the file between.
  FileLock lock;
  if (Result r = cli::LockForCommand(stderr, out, lock)) return session.ShowAndExit(r, out);
  if (!MayReplace(session, out)) return session.Exit(ResultStoppedByUser);
  session.SetStopState("the radio is unchanged; nothing was written to " + out);
  Result r = RunCustomerDataUpload();
  if (r != ResultOk || Stopping()) return session.Exit(r);  // already shown
  if (Result w = WriteCustomerDataFile(out, session.Opts().description)) return session.ShowAndExit(w, out);
  session.SetStopState("the radio is unchanged; its customer data were written to " + out);
  return kCliOk;
}

// Lists what fails validation; false when the data may not be written.
bool DataPassValidation(const std::string& in, bool force) {
  const ValidationFindings findings = FindValidationFailures(TheCustomerData(), TheSetupRecord());
  if (findings.Passed()) return true;
  if (findings.too_large) std::cerr << "kvx40-cli: " << in << ": " << Utf8(GetMessage(MessageOf(ErrEepromOverfull))) << "\n";
  for (const FailureReport& f : findings.failures) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(f.code));
    std::cerr << "kvx40-cli: " << in << " fails validation: " << code << " " << Utf8(GetMessage(MessageOf(f.code)))
              << ": parameter " << f.parameter << " (" << int(f.index1) << ", " << f.index2 << ", "
              << int(f.index3) << ")\n";
  }
  if (force) {
    std::cerr << "kvx40-cli: --force: writing the data although they fail validation\n";
    return true;
  }
  std::cerr << "kvx40-cli: nothing was written to the radio (kvx40-cli validate " << in
            << " lists the failures; --force writes the data anyway)\n";
  return false;
}

int WriteBody(RadioSession& session) {
  const std::string& in = session.Opts().operands[0];
  servicelog::NoteFile(in);
  // The file must be good before the radio is touched.
  if (Result r = LoadDataFile(in)) return session.ShowAndExit(r, in);
  if (!DataPassValidation(in, session.Opts().force)) return kCliFailed;
  std::string backup;
  if (!session.Opts().no_backup) {
    session.SetStopState("nothing was written to the radio; no backup of its data was made");
    if (Result r = WriteBackup(session, backup)) {
      if (!Stopping()) {
        std::cerr << "kvx40-cli: no backup of the radio's data could be made; nothing was written "
                     "(give --no-backup to go on without one)\n";
      }
      return session.Exit(r);
    }
    std::cerr << "kvx40-cli: backup of the radio's data: " << backup << "\n";
    servicelog::NoteBackup(backup);
    session.SetStopState("nothing was written to the radio; its data are backed up in " + backup);
    if (Stopping()) return kCliOk;
    if (Result r = LoadDataFile(in)) return session.ShowAndExit(r, in);
  }
  session.SetStopState("the download was stopped before its end: the radio's customer data may be "
                       "incomplete; write " + in + " again before using the radio" +
                       (backup.empty() ? "" : " (its previous data are in " + backup + ")"));
  Result r = RunCustomerDataDownload();
  if (r != ResultOk) return session.Exit(r);  // shown, with the aborted-download message
  session.SetStopState("the radio holds the data of " + in + "; they were not read back for the check");
  if (session.Opts().no_verify || Stopping()) return kCliOk;

  std::vector<std::uint8_t> sent = LastDownloadedStream();
  CustomerDataImage layout = TheCustomerData();
  std::vector<std::uint8_t> read;
  if (Result u = UploadStream(read)) {
    session.User().ShowMessage(static_cast<MessageNumber>(u), {});
    if (!Stopping()) {
      std::cerr << "kvx40-cli: the download of " << in << " was complete and the radio holds its data; "
                << "only reading them back for the check failed (kvx40-cli verify " << in
                << " checks them again)\n";
    }
    return session.Exit(u);
  }
  return ReportDifferences(sent, read, layout) ? kCliOk : kCliDiffers;
}

int VerifyBody(RadioSession& session) {
  const std::string& in = session.Opts().operands[0];
  servicelog::NoteFile(in);
  if (Result r = LoadDataFile(in)) return session.ShowAndExit(r, in);
  session.SetStopState("the radio and " + in + " are unchanged; the comparison was not finished");
  // A file read from this radio holds its data as they are; a file that was
  // downloaded is in the radio as a download leaves it: with the radio's own
  // hardware code and this programmer's identity. Either counts as the same.
  const std::vector<std::uint8_t> as_read = TheCustomerData().TransferStream();
  HardwareCodeText code{};
  if (Result r = CmdReadHardwareCode(code)) return session.ShowAndExit(r);
  WriteParameterRaw(219, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(code.data()), 17);
  std::string identity = ProgrammerIdentity();
  WriteParameterRaw(205, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(identity.data()), 12);
  std::vector<std::uint8_t> expected = TheCustomerData().TransferStream();
  CustomerDataImage layout = TheCustomerData();
  std::vector<std::uint8_t> read;
  if (Result r = UploadStream(read)) return session.ShowAndExit(r);
  if (read != as_read && read != expected) {
    // Told parameter by parameter, as kvx40-cli diff does; only a difference
    // no parameter holds (a directory word) is told by its stream offset.
    const std::vector<cli::DataDifference> found = cli::DiffCustomerData({&layout, {}, {}}, {&TheCustomerData(), {}, {}});
    if (found.empty()) return ReportDifferences(expected, read, layout) ? kCliOk : kCliDiffers;
    std::cerr << "kvx40-cli: the radio's customer data differ from " << in << " (" << in << " -> radio):\n";
    for (const cli::DataDifference& d : found) std::cerr << "  " << cli::DifferenceLine(d, in, "the radio") << "\n";
    return kCliDiffers;
  }
  std::cerr << "kvx40-cli: the radio holds the data of " << in << "\n";
  return kCliOk;
}

int FlashReadBody(RadioSession& session) {
  const std::string& out = session.Opts().operands[0];
  FileLock lock;
  if (Result r = cli::LockForCommand(stderr, out, lock)) return session.ShowAndExit(r, out);
  if (!MayReplace(session, out)) return session.Exit(ResultStoppedByUser);
  session.SetStopState("the radio is unchanged; nothing was written to " + out);
  SetTransferKind(TransferKind::kSoftwareUpload);
  SetTransferFileName(out);
  if (Result r = UploadSoftwareToFile(out)) return session.ShowAndExit(r, out);
  session.SetStopState("the radio is unchanged; its software was written to " + out);
  if (Stopping()) return kCliOk;
  if (Result r = ReadSoftwarePartNumber()) {
    session.User().ShowMessage(static_cast<MessageNumber>(r), {});
    if (!Stopping()) {
      std::cerr << "kvx40-cli: the radio software was written to " << out
                << "; only reading the radio's software version afterwards failed\n";
    }
    return session.Exit(r);
  }
  std::cerr << "kvx40-cli: radio software " << RadioSoftwarePartNumber().text << " written to "
            << out << "\n";
  return kCliOk;
}

int FlashWriteBody(RadioSession& session) {
  const std::string& in = session.Opts().operands[0];
  // Nothing has been sent for a file that is not there.
  if (QueryFileState(in) == ErrFileNotFound) return session.ShowAndExit(ErrFileNotFound, in);
  SetTransferKind(TransferKind::kSoftwareDownload);
  SetTransferFileName(in);
  session.SetStopState("the radio software may be erased or incomplete: program it again with "
                       "kvx40-cli flash-write before using the radio");
  if (Result r = DownloadSoftwareFromFile(in)) {
    // A stop during the erasure wait comes back as an erasure not confirmed.
    if (!Stopping()) session.User().ShowMessage(static_cast<MessageNumber>(r), in);
    session.User().ShowMessage(TextDownloadAborted, {});
    return session.Exit(r);
  }
  session.SetStopState("the radio holds the software of " + in + "; its version was not read back");
  if (Stopping()) return kCliOk;
  if (Result r = ReadSoftwarePartNumber()) {
    session.User().ShowMessage(static_cast<MessageNumber>(r), {});
    if (!Stopping()) {
      std::cerr << "kvx40-cli: the radio software of " << in
                << " was programmed into the radio; only reading its version afterwards failed\n";
    }
    return session.Exit(r);
  }
  std::cerr << "kvx40-cli: radio software is now " << RadioSoftwarePartNumber().text << "\n";
  return kCliOk;
}

int VersionBody(RadioSession& session) { return session.Exit(RunReadVersion()); }

// The alignment values are read as the Alignment Menu reads them, and
// nothing is sent that changes the radio: no customer data go in, so none
// need restoring.
int AlignPrintBody(RadioSession& session) {
  std::string argument;
  if (Result r = ReadAlignmentValues(argument)) return session.ShowAndExit(r, argument);
  cli::CliContext context;
  std::string bytes;
  const Result printed = cli::PrintWithoutTerminal(context, session.Opts().output, PrintAlignmentPages, bytes);
  return cli::WritePrintout(context, session.Opts().output, bytes, printed);
}

int AlignDumpBody(RadioSession& session) {
  std::string argument;
  if (Result r = ReadAlignmentValues(argument)) return session.ShowAndExit(r, argument);
  cli::CliContext context;
  return cli::WriteOutput(context, session.Opts().output.out,
                          session.Opts().json ? cli::AlignmentValuesJson() : cli::AlignmentValuesText());
}

constexpr std::array<CliRadioCommand, 9> kCommands{{
    {"info", "", "show the connected radio's identity", &CliRadioInfo},
    {"read", "OUT.DPC", "upload the radio's customer data into a file", &CliRadioRead},
    {"write", "IN.DPC", "download a customer data file into the radio", &CliRadioWrite},
    {"verify", "IN.DPC", "compare the radio's customer data with a file", &CliRadioVerify},
    {"flash-read", "OUT.DPS", "upload the radio software into a file", &CliFlashRead},
    {"flash-write", "IN.DPS", "program the radio software from a file", &CliFlashWrite},
    {"version", "", "show the radio software version", &CliRadioVersion},
    {"align-print", "", "print the radio's alignment parameters as the Alignment Menu does", &CliAlignPrint},
    {"align-dump", "", "list the radio's alignment parameters (--json: as JSON)", &CliAlignDump},
}};

}  // namespace

std::span<const CliRadioCommand> CliRadioCommands() { return kCommands; }

const char* CliRadioOptionsHelp() {
  return "  --port COM1|COM2|DEVICE  radio port (default: the setup's port, through KVXPORTS.CFG)\n"
         "  --baud N                 baud rate (default: the setup's rate)\n"
         "  --trace FILE             append every frame, both ways, with a time stamp to FILE\n"
         "  --yes                    answer the programmer's questions with go on\n"
         "  --no-backup              write: do not save the radio's data first\n"
         "  --no-verify              write: do not read the data back afterwards\n"
         "  --force                  write: download data that fail validation\n"
         "  --no-log                 no record of this command in the service log\n"
         "  --description TEXT       read: description stored in the file\n"
         "  -o OUT                   align-print, align-dump: write OUT instead of standard output\n"
         "  --plain                  align-print: the pages as they stand on paper (overprints\n"
         "                           resolved, a rule line for each form feed, UTF-8)\n"
         "  --date TEXT              align-print: TEXT in the page headers instead of today's date\n"
         "  --json                   align-dump: one JSON object (docs/cli.md)\n"
         "exit status of the radio commands: 0 done, 1 failed, 2 bad command line,\n"
         "3 stopped at a question (give --yes to go on), 4 the radio's data differ\n"
         "from the file (verify, and the read-back after write), 130/143/129 stopped\n"
         "by SIGINT/SIGTERM/SIGHUP (the exchange is finished safely and the state told;\n"
         "a second signal ends at once)\n";
}

// The second word is the operation's name in the service log, as kvx40dp
// names the same operation.
int CliRadioInfo(const std::vector<std::string>& args) { return RunRadioCommand(args, 0, InfoBody, "identity"); }
int CliRadioRead(const std::vector<std::string>& args) { return RunRadioCommand(args, 1, ReadBody, "upload"); }
int CliRadioWrite(const std::vector<std::string>& args) { return RunRadioCommand(args, 1, WriteBody, "download"); }
int CliRadioVerify(const std::vector<std::string>& args) { return RunRadioCommand(args, 1, VerifyBody, "verify"); }
int CliFlashRead(const std::vector<std::string>& args) {
  return RunRadioCommand(args, 1, FlashReadBody, "software-upload");
}
int CliFlashWrite(const std::vector<std::string>& args) {
  return RunRadioCommand(args, 1, FlashWriteBody, "software-download");
}
int CliRadioVersion(const std::vector<std::string>& args) { return RunRadioCommand(args, 0, VersionBody, "version"); }
int CliAlignPrint(const std::vector<std::string>& args) {
  return RunRadioCommand(args, 0, AlignPrintBody, "alignment-read", kOutputFile | kPaper);
}
int CliAlignDump(const std::vector<std::string>& args) {
  return RunRadioCommand(args, 0, AlignDumpBody, "alignment-read", kOutputFile | kJson);
}

std::string CliBackupDirectory() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data_home != nullptr && data_home[0] == '/') {
    base = data_home;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  return base + "/kvx40dp/backups/";
}

std::string CliBackupFileName(const std::string& serial_number, const std::string& stamp) {
  std::string name;
  for (char c : serial_number) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    name += plain ? c : '_';
  }
  if (name.empty()) name = "UNKNOWN";
  return name + "-" + stamp + ".DPC";
}

}  // namespace kvx
