// The programmer's printouts without a terminal: the printer layer prints
// into memory, the interface layer runs with nothing behind it, and the
// bytes are what the printer would have got.
//   std::string bytes;
//   const Result r = PrintWithoutTerminal(context, options, [] { return PrintScreens(PrintoutForm::Full); }, bytes);
//   return WritePrintout(context, options, bytes, r);
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_command.h"

namespace kvx::cli {

// The options of every printing command: -o OUT, --plain, --date TEXT.
struct PrintOutputOptions {
  std::optional<std::string> out;
  bool plain = false;
  std::string date;  // the page headers' date; empty: today's
};
// Takes the option at args[k] (and its value); false when args[k] is none
// of them or its value is missing or bad.
bool TakePrintOutputOption(std::span<const std::string_view> args, std::size_t& k, PrintOutputOptions& options);
// Runs `print` on a printer whose bytes collect in `bytes`. Printer
// failures are told on context.err. The result of `print`.
Result PrintWithoutTerminal(CliContext& context, const PrintOutputOptions& options,
                            const std::function<Result()>& print, std::string& bytes);

// Writes the printed bytes (rendered when --plain) where the options say;
// a printout that failed part way is still written, then its failure told.
int WritePrintout(CliContext& context, const PrintOutputOptions& options, const std::string& bytes, Result printed);

}  // namespace kvx::cli
