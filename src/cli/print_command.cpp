// kvx40-cli print: the customer data printouts of the File menu.
#include "cli/file_data.h"
#include "cli/headless_print.h"
#include "cli/tool_commands.h"
#include "print/customer_printout.h"

namespace kvx::cli {

int RunPrint(std::span<const std::string_view> args, CliContext& context) {
  std::optional<std::string_view> file;
  PrintOutputOptions options;
  PrintoutForm form = PrintoutForm::Full;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--short" && form == PrintoutForm::Full) {
      form = PrintoutForm::Short;
    } else if (!file && IsOperand(args[k])) {
      file = args[k];
    } else if (!TakePrintOutputOption(args, k, options)) {
      return Usage(context, kPrintCommand);
    }
  }
  if (!file) return Usage(context, kPrintCommand);
  const std::string path(*file);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  if (TheCustomerData().MainBlockSize() == 0) return FailText(context, "the file holds no customer data");
  ReadSetupBesideProgram();
  std::string bytes;
  const Result printed = PrintWithoutTerminal(context, options, [form] { return PrintScreens(form); }, bytes);
  return WritePrintout(context, options, bytes, printed);
}

}  // namespace kvx::cli
