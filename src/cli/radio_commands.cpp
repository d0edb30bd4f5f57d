#include "cli/radio_commands.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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
#include "platform/sha256.h"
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
  bool watch = false;  // fleet worker: one radio after another
  cli::PrintOutputOptions output;  // -o, and for a printout --plain and --date
  std::vector<std::string> operands;
};

// The options only some commands take, besides those of every command.
enum ExtraOptions : unsigned { kNoExtras = 0, kOutputFile = 1, kPaper = 2, kJson = 4, kWatch = 8 };

// The fleet worker's pipe to its coordinator (-1: not a worker). Each event
// is one line: "step NAME", "progress N", "backup PATH", "radio SERIAL",
// "done RESULT<TAB>VERIFY<TAB>SHA256<TAB>BACKUP<TAB>MESSAGE".
int g_event_fd = -1;

void Event(const std::string& line) {
  if (g_event_fd < 0) return;
  const std::string text = line + "\n";
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = write(g_event_fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the coordinator is gone; the radio work goes on
    at += static_cast<std::size_t>(n);
  }
}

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

// The same on one line, for the trace.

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
    TraceNote(MessageLabel(message) + ": " + MessageOneLineUtf8(message, argument));
  }

  void ShowProgress(TransferKind kind, int percent) override {
    if (g_event_fd >= 0) {
      Event("progress " + std::to_string(percent));
      return;
    }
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
      std::cerr << Utf8(TextTableEntry(TextFlashErasure)) << "\n";
    }
  }

  void ShowSoftwareVersion(std::string_view part_number) override {
    std::cout << part_number << "\n";
  }

  void Beep() override {}

  Result FirstError() const { return first_error_; }
  bool Refused() const { return refused_; }
  // The next radio of a fleet worker starts with no error.
  void Forget() {
    first_error_ = ResultOk;
    refused_ = false;
  }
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
    } else if ((extras & kWatch) && a == "--watch") {
      options.watch = true;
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
    } else if (a == "-") {
      // The radio's files are kept, backed up and compared as files.
      std::cerr << "kvx40-cli: the radio commands read and write named files, not standard input or "
                   "output (-); name a file\n";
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
  std::string serial = TheCustomerData().ReadParameterText(kParamRadioBoardSerial, 0, 0, 0, 8);
  if (serial.find_first_not_of(std::string("\0 ", 2)) == std::string::npos) {
    serial = TheCustomerData().ReadParameterText(kParamControlBoardSerial, 0, 0, 0, 8);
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

// "stopped by SIGINT: <what the radio and the files hold>", or "" without a stop.
std::string StopNote(RadioSession& session) {
  const int signal_number = StopSignal();
  return signal_number == 0 ? std::string() : "stopped by " + SignalName(signal_number) + ": " + session.StopState();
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
    if (open && operation != nullptr) logged.emplace(operation);
    if (open) status = body(session);
    stop_note = StopNote(session);
    if (!stop_note.empty()) status = 128 + StopSignal();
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

struct RadioIdentity {
  HardwareCodeText code{};
  std::string part, label, package;
};

Result ReadIdentity(RadioIdentity& id) {
  Result r = CmdReadHardwareCode(id.code);
  if (r == ResultOk) r = CmdReadSoftwarePartNumber(id.part);
  if (r == ResultOk) r = CmdReadBuildLabel(id.label);
  if (r == ResultOk) r = CmdReadApplicationPackage(id.package);
  id.code[kHardwareCodeLength] = '\0';
  return r;
}

int InfoBody(RadioSession& session) {
  RadioIdentity id;
  if (Result r = ReadIdentity(id)) return session.ShowAndExit(r);
  servicelog::NoteHardwareCode(id.code.data());
  servicelog::NoteSoftwarePart(id.part);
  servicelog::NoteBuildLabel(id.label);
  std::cout << "Software part number = " << id.part << "\n"
            << "Software build label = " << id.label << "\n"
            << "Hardware code        = " << id.code.data() << "\n"
            << "Application package  = " << id.package << "\n";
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
  // The upload showed why the part number could not be read.
  if (!RadioSoftwarePartNumber().read && !Stopping()) {
    std::cerr << "kvx40-cli: the radio's customer data were written to " << out
              << "; only reading the radio's software part number afterwards failed\n";
    return kCliFailed;
  }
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

// What a write did, for the fleet's report.
struct WriteRecord {
  std::string backup;
  std::string sha256;              // of the data downloaded
  std::string verify = "not done";  // "ok", "differs", "failed"
};

// `in` is the file written; `name` how the stop states name it.
int WriteData(RadioSession& session, const std::string& in, const std::string& name, WriteRecord& record) {
  servicelog::NoteFile(in);
  // The file must be good before the radio is touched.
  if (Result r = LoadDataFile(in)) return session.ShowAndExit(r, in);
  if (!DataPassValidation(in, session.Opts().force)) return kCliFailed;
  std::string& backup = record.backup;
  if (!session.Opts().no_backup) {
    Event("step backup");
    session.SetStopState("nothing was written to the radio; no backup of its data was made");
    if (Result r = WriteBackup(session, backup)) {
      if (!Stopping()) {
        std::cerr << "kvx40-cli: no backup of the radio's data could be made; nothing was written "
                     "(give --no-backup to go on without one)\n";
      }
      return session.Exit(r);
    }
    std::cerr << "kvx40-cli: backup of the radio's data: " << backup << "\n";
    Event("backup " + backup);
    servicelog::NoteBackup(backup);
    session.SetStopState("nothing was written to the radio; its data are backed up in " + backup);
    if (Stopping()) return kCliOk;
    if (Result r = LoadDataFile(in)) return session.ShowAndExit(r, in);
  }
  session.SetStopState("the download was stopped before its end: the radio's customer data may be "
                       "incomplete; write " + name + " again before using the radio" +
                       (backup.empty() ? "" : " (its previous data are in " + backup + ")"));
  Event("step download");
  Result r = RunCustomerDataDownload();
  if (r != ResultOk) return session.Exit(r);  // shown, with the aborted-download message
  record.sha256 = Sha256Hex(LastDownloadedStream());
  session.SetStopState("the radio holds the data of " + name + "; they were not read back for the check");
  if (session.Opts().no_verify || Stopping()) return kCliOk;

  Event("step verify");
  std::vector<std::uint8_t> sent = LastDownloadedStream();
  CustomerDataImage layout = TheCustomerData();
  std::vector<std::uint8_t> read;
  if (Result u = UploadStream(read)) {
    record.verify = "failed";
    session.User().ShowMessage(static_cast<MessageNumber>(u), {});
    if (!Stopping()) {
      std::cerr << "kvx40-cli: the download of " << in << " was complete and the radio holds its data; "
                << "only reading them back for the check failed (kvx40-cli verify " << in
                << " checks them again)\n";
    }
    return session.Exit(u);
  }
  const bool same = ReportDifferences(sent, read, layout);
  record.verify = same ? "ok" : "differs";
  return same ? kCliOk : kCliDiffers;
}

int WriteBody(RadioSession& session) {
  WriteRecord record;
  return WriteData(session, session.Opts().operands[0], session.Opts().operands[0], record);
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
  WriteParameterRaw(kParamHardwareCode, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(code.data()), 17);
  std::string identity = ProgrammerIdentity();
  WriteParameterRaw(kParamProgrammerSerial, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(identity.data()), 12);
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


// ---- The fleet's worker: one lead, run by `kvx40-cli fleet` as a process of
// its own. It reads the identity of the radio on its lead, asks the
// coordinator (standard input, one line) for that radio's data file, and
// writes it as `write` does; with --watch it then waits for the radio to be
// taken off the lead and for the next one.

constexpr int kProbeGapMs = 500;

// Waits up to `ms` for a line of the coordinator or a stop. false when the
// coordinator has closed the pipe (nothing more to do) or a stop arrived.
bool PauseForCoordinator(int ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {StopWakeDescriptor(), POLLIN, 0}};
  const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, ms);
  if (Stopping()) return false;
  return !(n > 0 && (fds[0].revents & (POLLIN | POLLHUP)));
}

// One line from the coordinator; "" at its end or on a stop.
std::string CoordinatorLine() {
  std::string line;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {StopWakeDescriptor(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return {};
    if (Stopping()) return {};
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    if (c == '\n') return line;
    line += c;
  }
}

std::string TrimSerial(std::string serial) {
  while (!serial.empty() && (serial.back() == '\0' || serial.back() == ' ')) serial.pop_back();
  return serial;
}

// The radio's identity and its board serial number (parameter 51).
Result ReadFleetIdentity(std::string& serial) {
  RadioIdentity id;
  if (Result r = ReadIdentity(id)) return r;
  RadioInformationBytes info{};
  std::uint16_t count = 0;
  if (Result r = CmdReadRadioInformation(info, count)) return r;
  constexpr std::size_t kSerialAt = 64, kSerialSize = 8;
  serial = TrimSerial(std::string(info.begin() + kSerialAt, info.begin() + kSerialAt + kSerialSize));
  servicelog::NoteRadioBoardSerial(serial);
  servicelog::NoteHardwareCode(id.code.data());
  servicelog::NoteSoftwarePart(id.part);
  servicelog::NoteBuildLabel(id.label);
  return ResultOk;
}

// The event pipe carries one line per event.
std::string Flattened(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string FirstErrorText(RadioSession& session) {
  const Result r = session.User().FirstError();
  return r == ResultOk ? std::string() : MessageOneLineUtf8(static_cast<MessageNumber>(r));
}

void Done(std::string_view result, const WriteRecord& record, const std::string& message) {
  Event("done " + std::string(result) + "\t" + record.verify + "\t" + record.sha256 + "\t" + record.backup + "\t" +
        Flattened(message));
}

// One radio on the lead, from its identity to its result.
// One radio on the lead, from its identity to its result: one record of the
// service log, as a write of one radio is.
int ProgramFleetRadio(RadioSession& session) {
  RadioOperation logged("download");
  const auto finish = [&](int status) {
    FinishLogged(logged.Log(), session, status, StopNote(session));
    return status;
  };
  session.User().Forget();
  session.SetStopState("the radio is unchanged");
  Event("step identity");
  std::string serial;
  WriteRecord record;
  if (Result r = ReadFleetIdentity(serial)) {
    session.User().ShowMessage(static_cast<MessageNumber>(r), {});
    Done(Stopping() ? "stopped" : "failed", record, Stopping() ? session.StopState() : FirstErrorText(session));
    return finish(session.Exit(r));
  }
  Event("radio " + serial);
  // "row LINE FILE" or "skip WHY".
  const std::string answer = CoordinatorLine();
  if (answer.rfind("row ", 0) != 0) {
    // No row for it, or the coordinator has ended the run (every row done):
    // nothing was done to the radio.
    logged.Log().Cancel();
    if (Stopping()) {
      Done("stopped", record, session.StopState());
    } else {
      Done("skipped", record, answer.rfind("skip ", 0) == 0 ? answer.substr(5) : "the run has ended");
    }
    return kCliOk;
  }
  const std::size_t space = answer.find(' ', 4);
  const std::string row = answer.substr(4, space - 4);
  const std::string file = space == std::string::npos ? std::string() : answer.substr(space + 1);
  const int status = WriteData(session, file, "row " + row + " of the roster", record);
  std::string message;
  std::string_view result = "programmed";
  if (Stopping()) {
    result = "stopped";
    message = session.StopState();
  } else if (status == kCliDiffers) {
    result = "failed";
    message = "the read-back differs from the data written";
  } else if (status != kCliOk) {
    result = "failed";
    message = FirstErrorText(session);
    if (message.empty()) message = "the data of row " + row + " fail validation; nothing was written";
  }
  Done(result, record, message);
  return finish(status);
}

// Probes the lead until a radio answers (true) or the coordinator ends the
// run or a stop arrives (false).
bool WaitForRadio() {
  for (;;) {
    HardwareCodeText code{};
    if (CmdReadHardwareCode(code) == ResultOk) return true;
    if (Stopping() || !PauseForCoordinator(kProbeGapMs)) return false;
  }
}

// Probes the radio until it stops answering (true: taken off the lead).
bool WaitForRemoval() {
  for (;;) {
    if (!PauseForCoordinator(2 * kProbeGapMs)) return false;
    HardwareCodeText code{};
    if (CmdReadHardwareCode(code) != ResultOk) return !Stopping();
  }
}

int FleetWorkerBody(RadioSession& session) {
  if (!session.Opts().watch) return ProgramFleetRadio(session);
  int status = kCliOk;
  for (;;) {
    Event("step waiting");
    if (!WaitForRadio()) return status;
    const int one = ProgramFleetRadio(session);
    if (one != kCliOk) status = kCliFailed;
    if (Stopping()) return one;
    Event("step remove");
    if (!WaitForRemoval()) return status;
  }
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

// The second word is the operation's name in the service log, as kvx40dp
// names the same operation.
int CliRadioInfo(const std::vector<std::string>& args) { return RunRadioCommand(args, 0, InfoBody, "identity"); }
// The worker keeps one record for each radio it programs (ProgramFleetRadio).
int CliFleetWorker(const std::vector<std::string>& args, int event_fd) {
  g_event_fd = event_fd;
  return RunRadioCommand(args, 0, FleetWorkerBody, nullptr, kWatch);
}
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
