// The fleet command's plain logic, without radios or processes: the roster
// (one CSV row per radio, a `serial` column and parameter addresses as the
// other headers), which row each arriving radio takes, the record of every
// radio, the summary and the report.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/element_write.h"

namespace kvx::cli::fleet {

struct RosterColumn {
  std::size_t number = 0;  // 1-based column of the file
  std::string header;      // "1.0.0"
  ElementArgs element;
};

struct RosterRow {
  std::size_t line = 0;              // line of the file where the row begins (header = 1)
  std::string serial;                // "" without a serial column
  std::vector<std::string> cells;    // one per value column; "" keeps the template's value
};

struct Roster {
  bool has_serial = false;
  std::vector<RosterColumn> columns;  // the value columns
  std::vector<RosterRow> rows;
};

// Reads the roster's text (LF or CRLF, a UTF-8 byte order mark skipped).
// Every fault found is one line of `errors` ("row R, column C (NAME):
// reason"): bad quoting, no header, an unknown or repeated column, a row
// with another number of fields than the header, an empty serial, two rows
// with one serial, no rows at all.
Roster ParseRoster(std::string_view text, std::vector<std::string>& errors);

// Which row each arriving radio takes. With a serial column the radio's own
// row; without, the next row not taken, in roster order. A row is taken
// until its radio is finished: programmed, it is done; otherwise it may be
// taken again (the radio put back on a lead in watch mode).
class RowBook {
 public:
  explicit RowBook(const Roster& roster);
  struct Pick {
    std::optional<std::size_t> row;  // index into the roster's rows
    std::string why_not;             // when there is none
  };
  Pick Take(const std::string& serial);
  void Finish(std::size_t row, bool programmed);
  // Every row programmed, or taken by a radio being programmed now.
  bool UsedUp() const;
  // The roster lines of rows not programmed.
  std::vector<std::size_t> StillToDo() const;

 private:
  enum class State { kOpen, kTaken, kDone };
  const Roster& roster_;
  std::vector<State> state_;
};

enum class Outcome { kProgrammed, kFailed, kSkipped, kStopped };
std::string_view OutcomeName(Outcome r);  // "programmed", "failed", "skipped", "stopped"

// One radio on one lead, from its identity to its end.
struct RadioRecord {
  std::string serial;
  std::string lead;
  std::size_t row = 0;  // roster line, 0 = none
  std::string start, end;  // local time, ISO 8601
  Outcome result = Outcome::kFailed;
  std::string message;
  std::string sha256;   // of the data written
  std::string backup;   // the backup file
  std::string verify;   // "ok", "differs", "failed", "not done"
};

// "programmed 3, failed 1, skipped 0; still to do: rows 4, 7" and, for each
// radio that failed or was stopped, a line with what it holds.
std::string SummaryText(const std::vector<RadioRecord>& records, const std::vector<std::size_t>& still_to_do);

// The report by the file's extension: ".csv" or ".json" in any letter case;
// nullopt for another.
enum class ReportFormat { kCsv, kJson };
std::optional<ReportFormat> ReportFormatOf(std::string_view path);
std::string ReportText(const std::vector<RadioRecord>& records, ReportFormat format);

// 0 every radio attempted was programmed; 1 any failed; 128 + the signal
// when a stop ended the run.
int ExitStatus(const std::vector<RadioRecord>& records, int stop_signal);

// The current local time as "2027-01-04T11:52:03+0000".
std::string LocalTimeStamp();

}  // namespace kvx::cli::fleet
