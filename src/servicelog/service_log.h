// The service log: one record per radio operation of either program, kept
// in the SQLite database "service.db" of the user's data directory, so that
// a workshop can say afterwards what went into which radio, when, and what
// the radio held before. Several processes may log at once (WAL, a busy
// time-out, one transaction per record). A log that cannot be written never
// stops the operation: it is said once through the installed reporter.
#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::servicelog {

inline constexpr const char* kLogFileName = "service.db";

struct ParameterChange {
  std::string parameter;
  std::string old_value;
  std::string new_value;
};

struct Record {
  std::string time;     // ISO 8601 UTC; Append fills it when empty
  std::string program;  // "kvx40dp" or "kvx40-cli"; Append fills it when empty
  std::string operation;  // "upload", "download", "verify", "software-upload", ...
  std::string lead;       // device path
  std::string serials;    // the radio's serial numbers as read, radio board first, comma-separated
  std::string hardware_code, software_part, build_label;
  int result_code = 0;  // 0 done, else the programmer's result code
  std::string result_text;
  std::string file_name, sha256, backup_file;
  double duration_seconds = 0;
  std::vector<ParameterChange> changes;  // alignment: parameters changed, old and new
};

// Where failures of the log are said: stderr in kvx40-cli, a message box in
// kvx40dp. Without one, stderr after the program's name. The text is a
// sentence without its capital: "the service log PATH cannot be written ...".
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void ReportLogFailure(const std::string& text) = 0;
};
void SetReporter(Reporter* reporter);

struct LogSettings {
  std::string path;     // "" = not configured
  std::string program;  // filled into each record
  bool enabled = false;
};
// Set by each program at start; until then nothing is logged (in-process
// tests of the layers below never write a log).
void Configure(LogSettings settings);
const LogSettings& Settings();
bool Enabled();

// service.db in $XDG_DATA_HOME/kvx40dp (an absolute XDG_DATA_HOME, else
// $HOME/.local/share/kvx40dp); beside the program when one stands there
// already or no data directory can be named. Pure: the arguments are the
// program's directory (with its '/') and the two variables (nullptr = unset).
std::string LogPathFor(std::string_view program_directory, const char* xdg_data_home, const char* home);
// The same for this run.
std::string DefaultLogPath();

// Appends `record` to the configured log when it is on (time and program
// filled when empty). false when nothing was written; the first failure of
// the run is reported, later ones are not.
bool Append(Record record);

// The store itself: "" or why it failed.
std::string AppendTo(const std::string& path, const Record& record);
struct Filter {
  std::string serial;  // "" = every radio; else one of a record's serials
  std::string since;   // "" = all; else records at or after this ISO 8601 time or date
};
// Newest first. A log that is not there yet holds no records.
std::string ReadRecords(const std::string& path, const Filter& filter, std::vector<Record>& records);

// Now as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcNow();
// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "...:SS", each with an optional "Z".
bool ValidSinceText(std::string_view text);

// The radio operation under way. While one is open, the layers that talk
// to the radio note what they read and send into it (the functions below do
// nothing otherwise). It is appended when it ends, with the first failure
// noted as its result unless Finish gives one. An inner operation (an
// alignment step) takes the notes until it ends. Inert while the log is off.
class Operation {
 public:
  explicit Operation(std::string operation, std::string lead = {});
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  Record& Fields() { return record_; }
  void SetRadioBoardSerial(std::string_view serial);
  bool HasRadioBoardSerial() const { return !radio_board_serial_.empty(); }
  void SetControlBoardSerial(std::string_view serial);
  void SetSha256Written(std::span<const std::uint8_t> bytes);
  void SetSha256Read(std::span<const std::uint8_t> bytes);
  void NoteFailure(int code, std::string_view text);
  // The result, replacing any noted failure.
  void Finish(int code, std::string_view text);
  // Ends without a record (nothing was done).
  void Cancel() { cancelled_ = true; }

 private:
  Record record_;
  std::string radio_board_serial_, control_board_serial_;
  bool sha_of_written_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  bool active_ = false;
  std::chrono::steady_clock::time_point start_;
  Operation* outer_ = nullptr;
};

// The innermost open operation, nullptr when none.
Operation* CurrentOperation();

void NoteRadioBoardSerial(std::string_view serial);
void NoteControlBoardSerial(std::string_view serial);
void NoteHardwareCode(std::string_view code);
void NoteSoftwarePart(std::string_view part);
void NoteBuildLabel(std::string_view label);
void NoteDataWritten(std::span<const std::uint8_t> bytes);
void NoteDataRead(std::span<const std::uint8_t> bytes);  // kept unless data were written
void NoteFile(std::string_view path);
void NoteBackup(std::string_view path);
void NoteFailure(int code, std::string_view text);
void NoteChange(ParameterChange change);

// Text read from a radio as the log keeps it: trailing NULs and blanks
// dropped, anything but printable ASCII as '?'.
std::string PrintableText(std::string_view raw);

}  // namespace kvx::servicelog
