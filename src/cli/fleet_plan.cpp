#include "cli/fleet_plan.h"

#include <ctime>
#include <set>

#include "cli/csv_text.h"

namespace kvx::cli::fleet {
namespace {

std::string Place(std::size_t line, std::size_t column, std::string_view name) {
  return "row " + std::to_string(line) + ", column " + std::to_string(column) + " (" + std::string(name) + ")";
}

// JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

Roster ParseRoster(std::string_view text, std::vector<std::string>& errors) {
  Roster roster;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<CsvRecord> records;
  CsvError bad;
  if (!ParseCsv(text, records, bad)) {
    errors.push_back("row " + std::to_string(bad.line) + ", column " + std::to_string(bad.column) + ": " + bad.reason);
    return roster;
  }
  if (records.empty()) {
    errors.push_back("no header row");
    return roster;
  }
  const CsvRecord& header = records[0];
  std::optional<std::size_t> serial_field;
  std::vector<std::size_t> value_fields;
  std::set<std::string> seen;
  for (std::size_t f = 0; f < header.fields.size(); ++f) {
    const std::string& name = header.fields[f];
    const std::size_t column = f + 1;
    if (!seen.insert(Lower(name)).second) {
      errors.push_back(Place(header.line, column, name) + ": the column is repeated");
      continue;
    }
    if (Lower(name) == "serial") {
      serial_field = f;
      continue;
    }
    RosterColumn c{column, name, {}};
    if (!ParseElementAddress(name, c.element)) {
      errors.push_back(Place(header.line, column, name) +
                       ": unknown column: the columns are \"serial\" and parameter addresses P.I1.I2.I3");
      continue;
    }
    roster.columns.push_back(c);
    value_fields.push_back(f);
  }
  roster.has_serial = serial_field.has_value();
  std::set<std::string> serials;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() != header.fields.size()) {
      errors.push_back("row " + std::to_string(record.line) + ": " + std::to_string(record.fields.size()) +
                       " fields, the header has " + std::to_string(header.fields.size()));
      continue;
    }
    RosterRow row{record.line, {}, {}};
    if (serial_field) {
      row.serial = record.fields[*serial_field];
      if (row.serial.empty()) {
        errors.push_back(Place(record.line, *serial_field + 1, "serial") + ": no serial number");
      } else if (!serials.insert(row.serial).second) {
        errors.push_back(Place(record.line, *serial_field + 1, "serial") + ": serial number " + row.serial +
                         " is in an earlier row too");
      }
    }
    for (const std::size_t f : value_fields) row.cells.push_back(record.fields[f]);
    roster.rows.push_back(std::move(row));
  }
  if (roster.rows.empty() && errors.empty()) errors.push_back("no radio rows below the header");
  return roster;
}

RowBook::RowBook(const Roster& roster) : roster_(roster), state_(roster.rows.size(), State::kOpen) {}

RowBook::Pick RowBook::Take(const std::string& serial) {
  for (std::size_t i = 0; i < state_.size(); ++i) {
    if (roster_.has_serial && roster_.rows[i].serial != serial) continue;
    switch (state_[i]) {
      case State::kOpen: state_[i] = State::kTaken; return {i, {}};
      case State::kTaken:
        if (roster_.has_serial) return {std::nullopt, "its row " + std::to_string(roster_.rows[i].line) + " is being programmed on another lead"};
        continue;
      case State::kDone:
        if (roster_.has_serial) return {std::nullopt, "its row " + std::to_string(roster_.rows[i].line) + " is programmed already"};
        continue;
    }
  }
  if (roster_.has_serial && serial.empty()) return {std::nullopt, "the radio gives no serial number"};
  if (roster_.has_serial) return {std::nullopt, "the roster has no row for serial number " + serial};
  return {std::nullopt, "every row of the roster is taken"};
}

void RowBook::Finish(std::size_t row, bool programmed) {
  if (row < state_.size()) state_[row] = programmed ? State::kDone : State::kOpen;
}

bool RowBook::UsedUp() const {
  for (const State s : state_)
    if (s == State::kOpen) return false;
  return true;
}

std::vector<std::size_t> RowBook::StillToDo() const {
  std::vector<std::size_t> lines;
  for (std::size_t i = 0; i < state_.size(); ++i)
    if (state_[i] != State::kDone) lines.push_back(roster_.rows[i].line);
  return lines;
}

std::string_view OutcomeName(Outcome r) {
  switch (r) {
    case Outcome::kProgrammed: return "programmed";
    case Outcome::kFailed: return "failed";
    case Outcome::kSkipped: return "skipped";
    case Outcome::kStopped: return "stopped";
  }
  return "failed";
}

std::string SummaryText(const std::vector<RadioRecord>& records, const std::vector<std::size_t>& still_to_do) {
  std::size_t counts[4] = {};
  for (const RadioRecord& r : records) ++counts[static_cast<int>(r.result)];
  std::string text = "programmed " + std::to_string(counts[0]) + ", failed " + std::to_string(counts[1]) +
                     ", skipped " + std::to_string(counts[2]);
  if (counts[3] != 0) text += ", stopped " + std::to_string(counts[3]);
  text += "; ";
  if (still_to_do.empty()) {
    text += "every row of the roster is programmed\n";
  } else {
    text += "still to do: row";
    text += still_to_do.size() == 1 ? " " : "s ";
    for (std::size_t i = 0; i < still_to_do.size(); ++i) text += (i ? ", " : "") + std::to_string(still_to_do[i]);
    text += "\n";
  }
  for (const RadioRecord& r : records) {
    if (r.result == Outcome::kProgrammed) continue;
    text += "  " + r.lead + ": radio " + (r.serial.empty() ? "(serial unknown)" : r.serial) +
            (r.row ? ", row " + std::to_string(r.row) : "") + ": " + std::string(OutcomeName(r.result)) +
            (r.message.empty() ? "" : ": " + r.message) + "\n";
  }
  return text;
}

std::optional<ReportFormat> ReportFormatOf(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string ext = Lower(std::string(path.substr(dot + 1)));
  if (ext == "csv") return ReportFormat::kCsv;
  if (ext == "json") return ReportFormat::kJson;
  return std::nullopt;
}

std::string ReportText(const std::vector<RadioRecord>& records, ReportFormat format) {
  static constexpr const char* kColumns[] = {"serial", "lead",   "row",    "start",  "end",
                                             "result", "message", "sha256", "backup", "verify"};
  const auto fields = [](const RadioRecord& r) {
    return std::vector<std::string>{r.serial, r.lead, r.row ? std::to_string(r.row) : "", r.start, r.end,
                                    std::string(OutcomeName(r.result)), r.message, r.sha256, r.backup, r.verify};
  };
  if (format == ReportFormat::kCsv) {
    std::string text = CsvLine(std::vector<std::string>(std::begin(kColumns), std::end(kColumns)));
    for (const RadioRecord& r : records) text += CsvLine(fields(r));
    return text;
  }
  std::string text = "{\"schema\": \"kvx40-cli fleet 1\", \"radios\": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::vector<std::string> values = fields(records[i]);
    text += i ? ",\n  {" : "\n  {";
    for (std::size_t c = 0; c < values.size(); ++c) {
      text += (c ? ", " : "") + Json(kColumns[c]) + ": ";
      text += c == 2 ? (records[i].row ? values[c] : "null") : Json(values[c]);
    }
    text += "}";
  }
  return text + (records.empty() ? "]}\n" : "\n]}\n");
}

int ExitStatus(const std::vector<RadioRecord>& records, int stop_signal) {
  if (stop_signal != 0) return 128 + stop_signal;
  for (const RadioRecord& r : records)
    if (r.result == Outcome::kFailed || r.result == Outcome::kStopped) return 1;
  return 0;
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return text;
}

}  // namespace kvx::cli::fleet
