#include "cli/headless_print.h"

#include <algorithm>

#include "dialogs/dialogs.h"
#include "print/customer_printout.h"
#include "print/paper_text.h"
#include "print/printer.h"
#include "ui/backend.h"
#include "ui/interface.h"

namespace kvx::cli {

namespace {

constexpr std::size_t kMaxDateCharacters = 15;

// Nothing is shown; anything that asks for a key gets Esc at once, so no
// question can wait for a technician who is not there.
class NoTerminal final : public ui::TerminalBackend {
 public:
  void Present(const ui::CellGrid&, const ui::CursorState&) override {}
  ui::TerminalInput ReadInput(int) override {
    ui::TerminalInput esc;
    esc.kind = ui::TerminalInput::Kind::Key;
    esc.key = ui::TerminalKey::Named(ui::NamedKey::Escape);
    return esc;
  }
  void Beep() override {}
};

class StringSink final : public PrintSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }

 private:
  std::string& bytes_;
};

bool GoodDate(std::string_view date) {
  return !date.empty() && date.size() <= kMaxDateCharacters &&
         std::all_of(date.begin(), date.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

bool TakePrintOutputOption(std::span<const std::string_view> args, std::size_t& k, PrintOutputOptions& options) {
  const std::string_view a = args[k];
  const bool has_value = k + 1 < args.size();
  if (a == "--plain" && !options.plain) {
    options.plain = true;
  } else if (a == "-o" && has_value && !options.out) {
    options.out = std::string(args[++k]);
  } else if (a == "--date" && has_value && options.date.empty() && GoodDate(args[k + 1])) {
    options.date = std::string(args[++k]);
  } else {
    return false;
  }
  return true;
}

Result PrintWithoutTerminal(CliContext& context, const PrintOutputOptions& options,
                            const std::function<Result()>& print, std::string& bytes) {
  NoTerminal terminal;
  ui::StartInterface(terminal);
  InstallFieldTypeHandlers();
  SetKeyBarsFrozen(true);
  SetPrintoutDate(options.date);
  PrinterEnvironment environment;
  environment.pending_escape = [] { return false; };
  environment.show = [&context](Result code, const std::string& name) { (void)Fail(context, code, name); };
  SetPrinterEnvironment(std::move(environment));
  StringSink sink(bytes);
  OpenPrinterSink(sink, "CUSTDATA.LST", -1);
  const Result printed = print();
  const Result closed = ClosePrinter();
  SetPrinterEnvironment({});
  SetPrintoutDate("");
  SetKeyBarsFrozen(false);
  ui::StopInterface();
  return printed != ResultOk ? printed : closed;
}

int WritePrintout(CliContext& context, const PrintOutputOptions& options, const std::string& bytes, Result printed) {
  const int written = WriteOutput(context, options.out, options.plain ? PaperText(bytes) : bytes);
  if (written != kExitOk) return written;
  return printed == ResultOk ? kExitOk : Fail(context, printed);
}

}  // namespace kvx::cli
