// Comma-separated values as RFC 4180 has them: fields quoted with double
// quotes when they hold a comma, a quote or a line end, a quote inside one
// doubled. Written with LF line ends; read with LF or CRLF.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::cli {

struct CsvRecord {
  std::size_t line = 0;  // line of the file where the record starts (1 = first)
  std::vector<std::string> fields;
};

struct CsvError {
  std::size_t line = 0;
  std::size_t column = 0;  // 1-based field of the record
  std::string reason;
};

// Splits the whole text into records; an empty line and a line beginning
// with # (a comment) are no record. A quote inside an unquoted field,
// characters after a closing quote or a quoted field without its end give
// the place of the first such fault.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error);

// One field, quoted only when it has to be.
std::string CsvField(std::string_view value);
// The fields joined with commas and ended with LF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace kvx::cli
