// kvx40-cli diff A.DPC B.DPC [--json].
#include <cstdio>
#include <string>

#include "cli/data_diff.h"
#include "cli/file_data.h"
#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "files/customer_data_file.h"

namespace kvx::cli {
namespace {

constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

// The file's image after the version conversion, with its header
// description and notes.
struct LoadedFile {
  CustomerDataImage image;
  std::string description;
  std::string notes;
};

bool Load(const std::string& path, LoadedFile& file, CliContext& context) {
  if (const Result r = LoadCustomerData(path, file.description); r != ResultOk) {
    Fail(context, r, path);
    return false;
  }
  file.image = TheCustomerData();
  file.notes = CustomerDataNotes();
  return true;
}

}  // namespace

int RunDiff(std::span<const std::string_view> args, CliContext& context) {
  std::vector<std::string> files;
  bool json = false;
  for (const std::string_view a : args) {
    if (a == "--json" && !json) {
      json = true;
    } else if (!a.starts_with("--") && files.size() < 2) {
      files.emplace_back(a);
    } else {
      return Usage(context, kDiffCommand);
    }
  }
  // Standard input stands for one of the two at most.
  if (files.size() != 2 || (IsStandardStream(files[0]) && IsStandardStream(files[1]))) {
    return Usage(context, kDiffCommand);
  }
  LoadedFile a, b;
  if (!Load(files[0], a, context) || !Load(files[1], b, context)) return kExitTrouble;
  const std::vector<DataDifference> found =
      DiffCustomerData({&a.image, a.description, a.notes}, {&b.image, b.description, b.notes});
  std::string out;
  if (json) {
    out = "{\n  \"schema\": \"kvx40-cli diff 1\",\n  \"a\": " + JsonPathString(files[0]) +
          ",\n  \"b\": " + JsonPathString(files[1]) + ",\n  \"equal\": " + (found.empty() ? "true" : "false") +
          ",\n  \"differences\": [";
    for (std::size_t k = 0; k < found.size(); ++k) out += (k == 0 ? "\n    " : ",\n    ") + DifferenceJson(found[k]);
    out += found.empty() ? "]\n}\n" : "\n  ]\n}\n";
  } else {
    for (const DataDifference& d : found) out += DifferenceLine(d, files[0], files[1]) + "\n";
  }
  std::fputs(out.c_str(), context.out);
  return found.empty() ? kExitOk : kExitDiffer;
}

}  // namespace kvx::cli
