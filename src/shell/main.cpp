// kvx40dp: the KVX40 service programmer.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "shell/startup.h"
#include "terminal/terminal.h"
#include "text/cp437.h"
#include "text/message_file.h"
#include "text/message_format.h"
#include "ui/interface.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const kvx::StartupOutcome outcome = kvx::RunStartup(args, stdout, stderr);
  if (!outcome.run_shell) return outcome.exit_status;

  std::string why;
  std::unique_ptr<kvx::Terminal> terminal = kvx::Terminal::Open(&why);
  if (!terminal) {
    std::fprintf(stderr, "kvx40dp: %s\n", why.c_str());
    return 1;
  }
  const kvx::MessageArg size[] = {kvx::ui::kScreenColumns, kvx::ui::kScreenRows};
  const auto too_small = kvx::FormatMessageLines(
      kvx::GetMessage(kvx::MessageOf(kvx::MsgTerminalTooSmall)), size, kvx::kMessageBoxLimits);
  std::string too_small_text;
  for (const std::string& line : too_small) {
    if (!too_small_text.empty()) too_small_text += '\n';
    too_small_text += kvx::ui::Cp437ToUtf8(line);
  }
  if (!too_small_text.empty()) terminal->SetTooSmallText(too_small_text);
  // From here on the program ends through the interface's exit path, which
  // gives the terminal back first.
  kvx::ui::StartInterface(*terminal);
  kvx::ShellEntry(outcome.key_sequence, outcome.port_problem);
}
