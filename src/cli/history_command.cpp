// kvx40-cli history: the service log's records, newest first.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/csv_text.h"
#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "servicelog/service_log.h"

namespace kvx::cli {
namespace {

using servicelog::Record;

enum class Format { kText, kJson, kCsv };

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

std::string ChangesText(const Record& r) {
  std::string text;
  for (const servicelog::ParameterChange& c : r.changes) {
    if (!text.empty()) text += "; ";
    text += c.parameter + ": " + c.old_value + " -> " + c.new_value;
  }
  return text;
}

// The columns of --csv, in order, each with how a record gives it.
struct Column {
  const char* name;
  std::string (*value)(const Record&);
};
constexpr Column kColumns[] = {
    {"time", [](const Record& r) { return r.time; }},
    {"program", [](const Record& r) { return r.program; }},
    {"operation", [](const Record& r) { return r.operation; }},
    {"lead", [](const Record& r) { return r.lead; }},
    {"serials", [](const Record& r) { return r.serials; }},
    {"hardware_code", [](const Record& r) { return r.hardware_code; }},
    {"software_part", [](const Record& r) { return r.software_part; }},
    {"build_label", [](const Record& r) { return r.build_label; }},
    {"result_code", [](const Record& r) { return std::to_string(r.result_code); }},
    {"result", [](const Record& r) { return r.result_text; }},
    {"file", [](const Record& r) { return r.file_name; }},
    {"sha256", [](const Record& r) { return r.sha256; }},
    {"backup", [](const Record& r) { return r.backup_file; }},
    {"duration_seconds", [](const Record& r) { return Seconds(r.duration_seconds); }},
    {"changes", ChangesText},
};

std::string CsvText(const std::vector<Record>& records) {
  std::vector<std::string> fields;
  for (const Column& c : kColumns) fields.emplace_back(c.name);
  std::string out = CsvLine(fields);
  for (const Record& r : records) {
    fields.clear();
    for (const Column& c : kColumns) fields.push_back(c.value(r));
    out += CsvLine(fields);
  }
  return out;
}

std::string JsonText(const std::vector<Record>& records) {
  std::string out = "[";
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Record& r = records[k];
    out += k == 0 ? "\n  {" : ",\n  {";
    for (const Column& c : kColumns) {
      const std::string name = c.name;
      if (name == "changes") continue;
      out += "\"" + name + "\": ";
      if (name == "result_code" || name == "duration_seconds") out += c.value(r);
      else out += JsonPathString(c.value(r));
      out += ", ";
    }
    out += "\"changes\": [";
    for (std::size_t i = 0; i < r.changes.size(); ++i) {
      const servicelog::ParameterChange& ch = r.changes[i];
      out += i == 0 ? "{\"parameter\": " : ", {\"parameter\": ";
      out += JsonPathString(ch.parameter);
      out += ", \"old\": ";
      out += JsonPathString(ch.old_value);
      out += ", \"new\": ";
      out += JsonPathString(ch.new_value);
      out += '}';
    }
    out += "]}";
  }
  return out + (records.empty() ? "]\n" : "\n]\n");
}

// One line a record, what it has after the time, program and operation;
// the parameters changed below it.
std::string PlainText(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    out += r.time + "  " + r.program + "  " + r.operation + "  " + (r.result_code == 0 ? "ok" : "FAILED");
    const std::pair<const char*, const std::string*> parts[] = {
        {"serial", &r.serials},     {"lead", &r.lead},          {"hardware", &r.hardware_code},
        {"software", &r.software_part}, {"build", &r.build_label}, {"file", &r.file_name},
        {"sha256", &r.sha256},      {"backup", &r.backup_file}};
    for (const auto& [label, value] : parts) {
      if (!value->empty()) out += std::string("  ") + label + " " + *value;
    }
    out += "  ";
    out += Seconds(r.duration_seconds) + " s";
    if (r.result_code != 0 || r.result_text != "done") out += "  (" + r.result_text + ")";
    out += "\n";
    for (const servicelog::ParameterChange& c : r.changes) {
      out += "    " + c.parameter + ": " + c.old_value + " -> " + c.new_value + "\n";
    }
  }
  return out;
}

}  // namespace

int RunHistory(std::span<const std::string_view> args, CliContext& context) {
  servicelog::Filter filter;
  Format format = Format::kText;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view a = args[k];
    if (a == "--json" || a == "--csv") {
      format = a == "--json" ? Format::kJson : Format::kCsv;
    } else if ((a == "--serial" || a == "--since") && k + 1 < args.size() && !args[k + 1].empty()) {
      const std::string value(args[++k]);
      if (a == "--since" && !servicelog::ValidSinceText(value)) {
        std::fprintf(context.err, "kvx40-cli: --since wants a UTC date YYYY-MM-DD or time YYYY-MM-DDTHH:MM[:SS], not \"%s\"\n",
                     value.c_str());
        return kExitUsage;
      }
      (a == "--serial" ? filter.serial : filter.since) = value;
    } else {
      return Usage(context, kHistoryCommand);
    }
  }
  const std::string path = servicelog::DefaultLogPath();
  std::vector<Record> records;
  if (const std::string failure = servicelog::ReadRecords(path, filter, records); !failure.empty()) {
    return FailText(context, "the service log " + path + " cannot be read: " + failure);
  }
  const std::string text =
      format == Format::kJson ? JsonText(records) : format == Format::kCsv ? CsvText(records) : PlainText(records);
  std::fwrite(text.data(), 1, text.size(), context.out);
  return kExitOk;
}

}  // namespace kvx::cli
