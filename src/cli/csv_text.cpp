#include "cli/csv_text.h"

namespace kvx::cli {

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
  records.clear();
  std::size_t line = 1;
  std::size_t k = 0;
  const std::size_t n = text.size();
  // A UTF-8 byte order mark, as spreadsheet programs write one.
  if (text.starts_with("\xEF\xBB\xBF")) k = 3;
  while (k < n) {
    if (text[k] == '#') {
      // A comment line, as CHIRP writes them: skipped whole, quotes and all.
      k = text.find('\n', k);
      if (k == std::string_view::npos) break;
      ++k;
      ++line;
      continue;
    }
    CsvRecord record{line, {}};
    bool end_of_record = false;
    while (!end_of_record) {
      std::string field;
      const std::size_t column = record.fields.size() + 1;
      if (k < n && text[k] == '"') {
        const std::size_t opened = line;
        ++k;
        for (;;) {
          if (k >= n) {
            error = {opened, column, "a quoted field has no closing quote"};
            return false;
          }
          const char c = text[k++];
          if (c == '"') {
            if (k < n && text[k] == '"') {
              field += '"';
              ++k;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (k < n && text[k] != ',' && text[k] != '\n' && !(text[k] == '\r' && k + 1 < n && text[k + 1] == '\n') &&
            !(text[k] == '\r' && k + 1 == n)) {
          error = {line, column, "characters after the closing quote of a field"};
          return false;
        }
      } else {
        while (k < n && text[k] != ',' && text[k] != '\n') {
          if (text[k] == '\r' && (k + 1 == n || text[k + 1] == '\n')) {
            ++k;
            continue;
          }
          if (text[k] == '"') {
            error = {line, column, "a quote inside a field that does not begin with one"};
            return false;
          }
          field += text[k++];
        }
      }
      record.fields.push_back(std::move(field));
      if (k < n && text[k] == '\r') ++k;
      if (k >= n || text[k] == '\n') {
        end_of_record = true;
        if (k < n) {
          ++k;
          ++line;
        }
      } else {
        ++k;  // the comma
      }
    }
    const bool empty_line = record.fields.size() == 1 && record.fields[0].empty();
    if (!empty_line) records.push_back(std::move(record));
  }
  return true;
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += CsvField(fields[k]);
  }
  return out + "\n";
}

}  // namespace kvx::cli
