#include "servicelog/service_log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/sha256.h"
#include "platform/system_info.h"

namespace kvx::servicelog {
namespace {

LogSettings g_settings;
Reporter* g_reporter = nullptr;
bool g_failure_reported = false;
Operation* g_current = nullptr;

void Report(const std::string& text) {
  if (g_failure_reported) return;
  g_failure_reported = true;
  if (g_reporter != nullptr) {
    g_reporter->ReportLogFailure(text);
  } else {
    std::fprintf(stderr, "%s: %s\n", g_settings.program.c_str(), text.c_str());
  }
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A file as the log names it: whole, so that it can be found from anywhere.
std::string WholePath(std::string_view path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? std::string(path) : whole.lexically_normal().string();
}

std::string JoinSerials(const std::string& radio_board, const std::string& control_board) {
  if (radio_board.empty()) return control_board;
  if (control_board.empty() || control_board == radio_board) return radio_board;
  return radio_board + "," + control_board;
}

}  // namespace

void SetReporter(Reporter* reporter) { g_reporter = reporter; }

void Configure(LogSettings settings) {
  g_settings = std::move(settings);
  g_failure_reported = false;
}
const LogSettings& Settings() { return g_settings; }
bool Enabled() { return g_settings.enabled && !g_settings.path.empty(); }

std::string LogPathFor(std::string_view program_directory, const char* xdg_data_home, const char* home) {
  const std::string beside = WithSlash(std::string(program_directory)) + kLogFileName;
  struct stat st{};
  if (::stat(beside.c_str(), &st) == 0) return beside;
  // The base directory specification ignores a relative XDG_DATA_HOME.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') return WithSlash(xdg_data_home) + "kvx40dp/" + kLogFileName;
  if (home != nullptr && home[0] == '/') return WithSlash(home) + ".local/share/kvx40dp/" + kLogFileName;
  return beside;
}

std::string DefaultLogPath() {
  return LogPathFor(ProgramDirectory(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool Append(Record record) {
  if (!Enabled()) return false;
  if (record.time.empty()) record.time = UtcNow();
  if (record.program.empty()) record.program = g_settings.program;
  const std::string failure = AppendTo(g_settings.path, record);
  if (failure.empty()) return true;
  Report("the service log " + g_settings.path + " cannot be written (" + failure +
         "); the operation goes on without its record");
  return false;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

bool ValidSinceText(std::string_view text) {
  if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
  if (!DigitsAt(text, 0, 4) || text.size() < 10 || text[4] != '-' || !DigitsAt(text, 5, 2) || text[7] != '-' ||
      !DigitsAt(text, 8, 2))
    return false;
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (text.size() == 10) return true;
  if (text[10] != 'T' || !DigitsAt(text, 11, 2) || text.size() < 16 || text[13] != ':' || !DigitsAt(text, 14, 2))
    return false;
  if ((text[11] - '0') * 10 + (text[12] - '0') > 23 || text[14] > '5') return false;
  if (text.size() == 16) return true;
  return text.size() == 19 && text[16] == ':' && DigitsAt(text, 17, 2) && text[17] <= '5';
}

std::string PrintableText(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\0' || raw.back() == ' ')) raw.remove_suffix(1);
  std::string text;
  for (const char c : raw) text += c >= 0x20 && c < 0x7F ? c : '?';
  return text;
}

// ---- The operation under way

Operation::Operation(std::string operation, std::string lead) : start_(std::chrono::steady_clock::now()) {
  if (!Enabled()) return;
  active_ = true;
  record_.operation = std::move(operation);
  record_.lead = std::move(lead);
  record_.time = UtcNow();
  outer_ = g_current;
  g_current = this;
}

Operation::~Operation() {
  if (!active_) return;
  g_current = outer_;
  if (cancelled_) return;
  if (record_.serials.empty()) record_.serials = JoinSerials(radio_board_serial_, control_board_serial_);
  if (!finished_ && record_.result_code == 0 && record_.result_text.empty()) record_.result_text = "done";
  record_.duration_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  Append(std::move(record_));
}

void Operation::SetRadioBoardSerial(std::string_view serial) {
  if (const std::string text = PrintableText(serial); !text.empty()) radio_board_serial_ = text;
}
void Operation::SetControlBoardSerial(std::string_view serial) {
  if (const std::string text = PrintableText(serial); !text.empty()) control_board_serial_ = text;
}
void Operation::SetSha256Written(std::span<const std::uint8_t> bytes) {
  record_.sha256 = Sha256Hex(bytes);
  sha_of_written_ = true;
}
void Operation::SetSha256Read(std::span<const std::uint8_t> bytes) {
  if (!sha_of_written_) record_.sha256 = Sha256Hex(bytes);
}
void Operation::NoteFailure(int code, std::string_view text) {
  if (finished_ || record_.result_code != 0) return;
  record_.result_code = code;
  record_.result_text = std::string(text);
}
void Operation::Finish(int code, std::string_view text) {
  record_.result_code = code;
  record_.result_text = std::string(text);
  finished_ = true;
}

Operation* CurrentOperation() { return g_current; }

void NoteRadioBoardSerial(std::string_view serial) {
  if (g_current) g_current->SetRadioBoardSerial(serial);
}
void NoteControlBoardSerial(std::string_view serial) {
  if (g_current) g_current->SetControlBoardSerial(serial);
}
void NoteHardwareCode(std::string_view code) {
  if (g_current) g_current->Fields().hardware_code = PrintableText(code.substr(0, code.find('\0')));
}
void NoteSoftwarePart(std::string_view part) {
  if (g_current) g_current->Fields().software_part = PrintableText(part);
}
void NoteBuildLabel(std::string_view label) {
  if (g_current) g_current->Fields().build_label = PrintableText(label);
}
void NoteDataWritten(std::span<const std::uint8_t> bytes) {
  if (g_current) g_current->SetSha256Written(bytes);
}
void NoteDataRead(std::span<const std::uint8_t> bytes) {
  if (g_current) g_current->SetSha256Read(bytes);
}
void NoteFile(std::string_view path) {
  if (g_current) g_current->Fields().file_name = WholePath(path);
}
void NoteBackup(std::string_view path) {
  if (g_current) g_current->Fields().backup_file = WholePath(path);
}
void NoteFailure(int code, std::string_view text) {
  if (g_current) g_current->NoteFailure(code, text);
}
void NoteChange(ParameterChange change) {
  if (g_current) g_current->Fields().changes.push_back(std::move(change));
}

}  // namespace kvx::servicelog
