// kvx40-cli commands on customer data files.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/channel_csv.h"
#include "cli/channel_table.h"
#include "cli/cli_command.h"
#include "cli/element_write.h"
#include "cli/file_data.h"
#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"
#include "custdata/selcall_identity.h"
#include "custdata/value_conversions.h"
#include "editor/screen_table.h"
#include "files/customer_data_file.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/file_places.h"
#include "platform/system_info.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "validate/validation.h"

namespace kvx::cli {
namespace {

std::vector<std::uint8_t> ReadElement(const ElementName& e) {
  std::vector<std::uint8_t> bytes(e.shape.size, 0);
  TheCustomerData().ReadParameterRaw(e.p, e.i1, e.i2, e.i3, bytes.data(), e.shape.size);
  return bytes;
}

std::string HardwareCodeJson(const CustomerDataImage& image) {
  const std::string code = HardwareCodeText(image);
  std::string out = "{\"code\": " + JsonString(code) + ", \"fields\": [";
  for (int f = 0; f < kHardwareCodeFieldCount; ++f) {
    const HardwareCodeField& field = kHardwareCodeFields[static_cast<std::size_t>(f)];
    const auto index = DecodeHardwareCodeField(std::string_view(code), f);
    const std::string run = field.first < code.size() ? code.substr(field.first, field.length) : "";
    out += f == 0 ? "\n    " : ",\n    ";
    out += "{\"field\": " + std::to_string(f) + ", \"name\": \"" + std::string(kFieldNames[f]) +
           "\", \"characters\": " + JsonString(run) +
           ", \"index\": " + (index ? std::to_string(*index) : std::string("null")) + "}";
  }
  return out + "]}";
}

int RunDump(std::span<const std::string_view> args, CliContext& context);
int RunGet(std::span<const std::string_view> args, CliContext& context);
int RunSet(std::span<const std::string_view> args, CliContext& context);
int RunConvert(std::span<const std::string_view> args, CliContext& context);
int RunDescribe(std::span<const std::string_view> args, CliContext& context);
int RunChannels(std::span<const std::string_view> args, CliContext& context);
int RunValidate(std::span<const std::string_view> args, CliContext& context);

constexpr CliCommand kCommands[] = {
    {"dump", "dump FILE.DPC", "print every parameter of a customer data file as JSON",
     "Reads the file (converting data of older programmer versions as the programmer\n"
     "does) and prints one JSON object: header, notes, block sizes, the hardware code\n"
     "with its decoded fields, and every parameter element with its number, indices,\n"
     "kind and value. The schema is described in docs/cli.md.\n",
     RunDump},
    {"get", "get FILE.DPC P [I1 [I2 [I3]]]", "print one parameter value",
     "Prints the value of parameter P with the indices given (missing indices are 0):\n"
     "a decimal number, a \"quoted text\" or 0x hex bytes, in the form set accepts.\n"
     "For 219 without I1 the hardware code is printed; with I1 0..12 the index of\n"
     "that hardware code field.\n",
     RunGet},
    {"set", "set FILE.DPC P I1 I2 I3 VALUE", "write one parameter value and save the file",
     "Writes VALUE to parameter P (I1, I2, I3) through the programmer's parameter\n"
     "write, with all its consequential changes (sections, banks), and saves the file\n"
     "in place. VALUE is a decimal number, a text in double quotes (quote it for the\n"
     "shell: '\"NAME\"'), or 0x followed by hex bytes in storage order. For 219, I1\n"
     "0..12 names a hardware code field and VALUE is the candidate index. A selcall\n"
     "identity (247..261 and 268..275 with I1 0, 315) also takes the identity screen's\n"
     "lines joined by \"/\": TONES[/DURATIONS[/SYSTEMS]] (21013, 12*/000/121), checked\n"
     "as the screen checks them; left out, durations are 0 and systems 1.\n",
     RunSet},
    {"convert", "convert IN.DPC OUT.DPC", "bring a customer data file up to this programmer's version",
     "Reads IN.DPC, runs the version conversion and writes the result to OUT.DPC with\n"
     "the same description and notes. IN.DPC is not changed.\n",
     RunConvert},
    {"describe", "describe FILE", "print the header fields and the notes of a data file",
     "Prints the product code, type letter, description and programmer version of a\n"
     "data file; for customer data also the group sizes and the notes.\n",
     RunDescribe},
    {"channels", "channels FILE.DPC [--bank B] [--json]", "print the channel table of each bank",
     "Reads the file (converting older data as the programmer does) and prints, bank\n"
     "by bank, one line per channel in aligned columns: channel number, name, transmit\n"
     "and receive frequency in MHz (from the band of the file's hardware code; \"-\"\n"
     "when the code names no band), power, squelch, transmit and receive CTCSS tone\n"
     "number (\"-\" while that CTCSS is off) and whether the channel is locked.\n"
     "--bank B lists bank B only (0 .. banks - 1, as I1 of get); --json prints the\n"
     "same as one JSON object (schema in docs/cli.md).\n",
     RunChannels},
    {"validate", "validate FILE.DPC [--json]", "check customer data against the validation rules",
     "Runs the programmer's validation rules over the file's data, with the tone tables\n"
     "of KVXSETUP.DAT beside the program, and lists every failure (not only the\n"
     "first): its code, its text, the parameter with its three indices and the screen\n"
     "the programmer opens for it. Then the receive frequencies that interfere with\n"
     "the reference oscillators, if any, and the reference option that would avoid\n"
     "them. Exit status 0 when every rule passes, 1 when any fails (or the data do\n"
     "not fit the radio's EEPROM), 2 when the file cannot be read (or a bad command\n"
     "line).\n"
     "--json prints one JSON object instead (docs/cli.md), also with the error of a\n"
     "file that cannot be read.\n",
     RunValidate},
    kDiffCommand,
    kPortsCommand,
    kPrintCommand,
    kFleetCommand,
    kHistoryCommand,
    kExportCsvCommand,
    kImportCsvCommand,
};

const CliCommand& Command(std::string_view name) {
  for (const CliCommand& c : kCommands) {
    if (c.name == name) return c;
  }
  return kCommands[0];
}

int RunDump(std::span<const std::string_view> args, CliContext& context) {
  if (args.size() != 1) return Usage(context, Command("dump"));
  const std::string path(args[0]);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  const CustomerDataImage& image = TheCustomerData();
  std::string out = "{\n  \"schema\": \"kvx40-cli dump 1\",\n";
  out += "  \"file\": " + JsonPathString(path) + ",\n";
  out += "  \"description\": " + JsonString(description) + ",\n";
  out += "  \"data_version\": " + JsonString(image.ReadParameterText(186, 0, 0, 0, 5)) + ",\n";
  out += "  \"notes\": " + JsonString(CustomerDataNotes()) + ",\n";
  out += "  \"blocks\": {\"main\": " + std::to_string(image.MainBlockSize()) +
         ", \"channel\": " + std::to_string(image.ChannelBlockSize()) +
         ", \"search_group\": " + std::to_string(image.SearchGroupBlockSize()) +
         ", \"descriptor_table\": " + std::to_string(image.GroupBytes(kGroupDescriptorTable).size()) + "},\n";
  const std::vector<std::string> disagreements = CountDisagreements(image);
  out += "  \"disagreements\": [";
  for (std::size_t k = 0; k < disagreements.size(); ++k) {
    out += (k == 0 ? "" : ", ") + JsonString(disagreements[k]);
  }
  out += "],\n";
  out += "  \"hardware_code\": " + HardwareCodeJson(image) + ",\n";
  out += "  \"parameters\": [";
  bool first = true;
  ForEachElement(image, [&](const ElementName& e) {
    if (e.shape.kind == ValueKind::kHardwareCode) return;  // shown decoded above
    out += first ? "\n    " : ",\n    ";
    first = false;
    out += "{\"p\": " + std::to_string(e.p) + ", \"i1\": " + std::to_string(e.i1) +
           ", \"i2\": " + std::to_string(e.i2) + ", \"i3\": " + std::to_string(e.i3) +
           ", \"kind\": \"" + std::string(ValueKindName(e.shape.kind)) + "\", \"value\": ";
    const std::string value = FormatValue(ReadElement(e), e.shape);
    out += e.shape.kind == ValueKind::kBytes ? "\"" + value + "\"" : value;
    out += "}";
  });
  out += "\n  ]\n}\n";
  std::fputs(out.c_str(), context.out);
  // The data are listed as they are; that they are damaged is said too.
  for (const std::string& d : disagreements) {
    std::fprintf(context.err, "kvx40-cli: %s: %s\n", path.c_str(), d.c_str());
  }
  return kExitOk;
}

int RunGet(std::span<const std::string_view> args, CliContext& context) {
  ElementArgs e;
  if (args.size() < 2 || args.size() > 5 || !ParseElementArgs(args.subspan(1), e)) {
    return Usage(context, Command("get"));
  }
  const std::string path(args[0]);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  const CustomerDataImage& image = TheCustomerData();
  if (e.p == 219 && args.size() == 2) {
    if (image.MainBlockSize() == 0) return FailText(context, "the file holds no customer data");
    std::fprintf(context.out, "%s\n", JsonString(HardwareCodeText(image)).c_str());
    return kExitOk;
  }
  const auto shape = ShapeOf(image, e.p, e.i1, e.i2, e.i3);
  if (!shape) return FailText(context, ElementText(e) + " is not in this customer data");
  if (shape->kind == ValueKind::kHardwareCode) {
    std::uint8_t index = 0xFF;
    image.ReadParameter(219, e.i1, 0, 0, &index, 1);
    std::fprintf(context.out, "%s\n", index == 0xFF ? "null" : std::to_string(index).c_str());
    return kExitOk;
  }
  std::vector<std::uint8_t> bytes(shape->size, 0);
  image.ReadParameterRaw(e.p, e.i1, e.i2, e.i3, bytes.data(), shape->size);
  std::fprintf(context.out, "%s\n", FormatValue(bytes, *shape).c_str());
  return kExitOk;
}

int RunSet(std::span<const std::string_view> args, CliContext& context) {
  ElementArgs e;
  if (args.size() != 6 || !ParseElementArgs(args.subspan(1, 4), e)) return Usage(context, Command("set"));
  const std::string path(args[0]);
  // A file that is not there is told as the read tells it, not as a lock
  // that cannot be made in a missing directory.
  if (!IsStandardStream(path) && QueryFileState(path) == ErrFileNotFound) {
    return Fail(context, ErrFileCannotBeOpened, path);
  }
  // Held from the read to the rename, so that concurrent sets all count.
  FileLock lock;
  if (const Result r = LockForCommand(context.err, path, lock); r != ResultOk) return Fail(context, r, path);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  if (const std::string error = WriteElementValue(e, args[5], path); !error.empty()) return FailText(context, error);
  if (const Result r = SaveCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  return kExitOk;
}

int RunConvert(std::span<const std::string_view> args, CliContext& context) {
  if (args.size() != 2) return Usage(context, Command("convert"));
  const std::string in(args[0]);
  const std::string out(args[1]);
  // OUT may be IN, or the file of a concurrent set.
  FileLock lock;
  if (const Result r = LockForCommand(context.err, out, lock); r != ResultOk) return Fail(context, r, out);
  std::string description;
  if (const Result r = LoadCustomerData(in, description); r != ResultOk) return Fail(context, r, in);
  if (const Result r = SaveCustomerData(out, description); r != ResultOk) return Fail(context, r, out);
  return kExitOk;
}

int RunDescribe(std::span<const std::string_view> args, CliContext& context) {
  if (args.size() != 1) return Usage(context, Command("describe"));
  const std::string path = IsStandardStream(args[0]) ? std::string(args[0]) : FindExistingFileNoCase(std::string(args[0]));
  // Radio software files have no header and may be far larger than any
  // customer data file: only their size is told.
  if (path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".DPS") == 0) {
    Result failure = ResultOk;
    const int fd = OpenRegularFileForReading(path, failure);
    if (fd < 0) return Fail(context, failure, path);
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known) return Fail(context, ErrFileReadError, path);
    std::fprintf(context.out, "radio software file, %lld bytes (no header)\n",
                 static_cast<long long>(info.st_size));
    return kExitOk;
  }
  std::vector<std::uint8_t> bytes;
  if (const Result r = ReadInput(path, kMaxCustomerDataFileSize * 2, bytes); r != ResultOk) {
    return FailReading(context, r, path, kMaxCustomerDataFileSize * 2);
  }
  FileHeaderFields header;
  if (const Result r = ParseFileHeader(bytes, header); r != ResultOk) return Fail(context, r, path);
  std::string out = "product: " + std::string(reinterpret_cast<const char*>(bytes.data()), 5) + "\n";
  out += std::string("type: ") + header.type_letter +
         (header.type_letter == 'C' ? " (customer data)" : header.type_letter == 'S' ? " (programmer setup)" : "") + "\n";
  out += "description: " + TextToUtf8(header.description) + "\n";
  std::string version = header.version_text;
  while (!version.empty() && (version.back() == ' ' || version.back() == '\0')) version.pop_back();
  out += "version: " + TextToUtf8(version) + "\n";
  if (header.type_letter == 'C') {
    CustomerDataFileContents contents;
    if (const Result r = ParseCustomerDataFile(bytes, contents); r != ResultOk) return Fail(context, r, path);
    out += "groups: " + std::to_string(contents.group_count) + " (main " +
           std::to_string(contents.groups[0].size()) + ", channel " + std::to_string(contents.groups[1].size()) +
           ", search group " + std::to_string(contents.groups[2].size()) + ", descriptor table " +
           std::to_string(contents.groups[3].size()) + " bytes)\n";
    out += "notes:\n" + TextToUtf8(contents.notes);
    if (!contents.notes.empty() && contents.notes.back() != '\n') out += "\n";
  }
  std::fputs(out.c_str(), context.out);
  return kExitOk;
}

int RunChannels(std::span<const std::string_view> args, CliContext& context) {
  std::optional<std::string_view> file;
  std::optional<std::uint8_t> bank;
  bool json = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--json") {
      json = true;
    } else if (args[k] == "--bank") {
      std::uint8_t b = 0;
      if (bank || k + 1 == args.size() || !ParseNumber(args[k + 1], b, 255)) return Usage(context, Command("channels"));
      bank = b;
      ++k;
    } else if (!file && !args[k].starts_with("--")) {
      file = args[k];
    } else {
      return Usage(context, Command("channels"));
    }
  }
  if (!file) return Usage(context, Command("channels"));
  const std::string path(*file);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  const CustomerDataImage& image = TheCustomerData();
  if (image.MainBlockSize() == 0) return FailText(context, "the file holds no customer data");
  if (bank && *bank >= image.BankCount()) {
    return FailText(context, "bank " + std::to_string(*bank) + " is not in this customer data (it has " +
                                 std::to_string(image.BankCount()) + (image.BankCount() == 1 ? " bank" : " banks") +
                                 ": 0.." + std::to_string(image.BankCount() - 1) + ")");
  }
  const std::string out = json ? ChannelTableJson(image, bank, path) : ChannelTableText(image, bank);
  std::fputs(out.c_str(), context.out);
  return kExitOk;
}


std::string CodeText(Result code) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(code));
  return hex;
}

// The title of the screen the editor opens for the failure, as the
// programmer's validation does; none when no available screen shows it.
std::optional<std::string> ScreenOfFailure(const FailureReport& f) {
  const auto place = FindScreenField(f.parameter, f.index1);
  if (!place) return std::nullopt;
  std::string title = GetMessage(ScreenTable[static_cast<std::size_t>(place->screen)].title);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

std::string FailureJson(const FailureReport& f) {
  const std::optional<std::string> screen = ScreenOfFailure(f);
  return "{\"code\": \"" + CodeText(f.code) + "\", \"text\": " + JsonString(GetMessage(MessageOf(f.code))) +
         ", \"p\": " + std::to_string(f.parameter) + ", \"i1\": " + std::to_string(f.index1) +
         ", \"i2\": " + std::to_string(f.index2) + ", \"i3\": " + std::to_string(f.index3) +
         ", \"screen\": " + (screen ? JsonString(*screen) : std::string("null")) + "}";
}

int RunValidate(std::span<const std::string_view> args, CliContext& context) {
  bool json = false;
  std::vector<std::string_view> operands;
  for (std::string_view a : args) {
    if (a == "--json") {
      json = true;
    } else {
      operands.push_back(a);
    }
  }
  if (operands.size() != 1) return Usage(context, Command("validate"));
  const std::string path(operands[0]);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) {
    // Data that could not be read were not validated: not status 1, which
    // says that they failed; a script reading the JSON gets it there too.
    if (json) {
      const std::string out = "{\n  \"schema\": \"kvx40-cli validate 1\",\n  \"file\": " + JsonPathString(path) +
                              ",\n  \"passed\": false,\n  \"error\": {\"code\": \"" + CodeText(r) +
                              "\", \"text\": " + JsonPathString(ResultText(r, path)) + "}\n}\n";
      std::fputs(out.c_str(), context.out);
    }
    Fail(context, r, path);
    return kExitUnreadable;
  }
  ReadSetupBesideProgram();
  const CustomerDataImage& image = TheCustomerData();
  RefreshWorkingHardwareCode(image);  // the screens' availability follows the file's code
  const ValidationFindings findings = FindValidationFailures(image, TheSetupRecord());
  const std::string code = image.ReadHardwareCode();
  const InterferenceList& interference = findings.reference.interference;
  std::vector<std::string> frequencies;
  for (std::uint16_t c : interference.Codes()) {
    const InterferenceReport one = ReportInterference(
        ReferenceInterferenceCheck{findings.reference.option, InterferenceList{true, 1, {c}, false}, {}}, code, "MHz");
    std::string line = one.frequency_list;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    frequencies.push_back(line);
  }
  std::string out;
  if (json) {
    out = "{\n  \"schema\": \"kvx40-cli validate 1\",\n  \"file\": " + JsonPathString(path) + ",\n";
    out += "  \"passed\": " + std::string(findings.Passed() ? "true" : "false") + ",\n";
    out += "  \"eeprom_percent\": " + std::to_string(image.EepromUsagePercent()) + ",\n";
    out += "  \"too_large\": " + std::string(findings.too_large ? "true" : "false") + ",\n";
    out += "  \"failures\": [";
    for (std::size_t k = 0; k < findings.failures.size(); ++k) {
      out += (k == 0 ? "\n    " : ",\n    ") + FailureJson(findings.failures[k]);
    }
    out += findings.failures.empty() ? "],\n" : "\n  ],\n";
    out += "  \"interference\": {\"found\": " + std::string(interference.found ? "true" : "false") +
           ", \"option\": " + std::to_string(findings.reference.option) + ", \"first_ten_of_more\": " +
           (interference.more ? "true" : "false") + ", \"frequencies\": [";
    for (std::size_t k = 0; k < frequencies.size(); ++k) out += (k == 0 ? "" : ", ") + JsonString(frequencies[k]);
    out += "], \"alternative\": " +
           (findings.reference.alternative ? std::to_string(*findings.reference.alternative) : std::string("null")) +
           "}\n}\n";
  } else {
    if (findings.too_large) {
      out += CodeText(ErrEepromOverfull) + " the data need " + std::to_string(image.EepromUsagePercent()) +
             " % of the radio's EEPROM; no rule was run\n";
    }
    for (const FailureReport& f : findings.failures) {
      out += CodeText(f.code) + " " + GetMessage(MessageOf(f.code)) + ": parameter " + std::to_string(f.parameter) +
             " (" + std::to_string(f.index1) + ", " + std::to_string(f.index2) + ", " + std::to_string(f.index3) + ")";
      if (const auto screen = ScreenOfFailure(f)) out += " on \"" + TextToUtf8(*screen) + "\"";
      out += "\n";
    }
    if (interference.found) {
      out += "receive frequencies interfering with reference option " + std::to_string(findings.reference.option) +
             (interference.more ? " (the first 10)" : "") + ":\n";
      for (const std::string& f : frequencies) out += "  " + f + "\n";
      out += findings.reference.alternative
                 ? "reference option " + std::to_string(*findings.reference.alternative) + " avoids them\n"
                 : std::string("no other reference option avoids them\n");
    }
    out += findings.Passed() ? "validation passed\n"
                             : "validation failed: " + std::to_string(findings.failures.size() + (findings.too_large ? 1 : 0)) +
                                   " failure(s)\n";
  }
  std::fputs(out.c_str(), context.out);
  return findings.Passed() ? kExitOk : kExitFailure;
}

}  // namespace

std::span<const CliCommand> FileCommands() { return kCommands; }

}  // namespace kvx::cli
