#include "shell/status_screens.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "platform/system_info.h"
#include "shell/help_topics.h"
#include "shell/operations.h"
#include "text/text_table.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/window.h"

extern "C" char end[];  // first byte after the program's data: where the heap begins

namespace kvx {

namespace {


struct StatusLine {
  int row;
  int column;  // -1: centred
  std::string text;
};

template <typename... Args>
std::string Printed(const char* format, Args... args) {
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

// The frame all status screens share: its help topic, hot keys suspended,
// cursor kept, a centred box that is closed with Esc.
void ShowStatusBox(HelpTopic topic, int rows, int columns, const std::vector<StatusLine>& lines,
                   const std::function<void(ui::WindowHandle)>& draw = {}) {
  ui::PushHelpTopic(topic);
  SuspendHotKeys();
  ui::SaveCursor();
  ui::HideCursor();
  // The figures of a large machine are long: the box grows to fit them,
  // with the same margin on the right as on the left.
  for (const auto& line : lines) {
    if (line.column >= 0) {
      const int frame = 2;
      columns = std::max(columns, 2 * line.column + static_cast<int>(line.text.size()) + frame);
    }
  }
  ui::WindowShape shape;
  shape.rows = rows;
  shape.columns = std::min(columns, 80);
  ui::WindowHandle w = ui::OpenWindow(shape);
  for (const auto& line : lines) {
    if (line.column < 0) ui::WindowWriteCentred(w, line.row, line.text);
    else ui::WindowWrite(w, line.row, line.column, line.text);
  }
  if (draw) draw(w);
  ui::WaitEscape();
  ui::CloseWindow(w);
  ui::RestoreCursor();
  ui::RefreshScreen();
  ResumeHotKeys();
  ui::PopHelpTopic();
}

}  // namespace

void MemoryStatusScreen() {
  const MemoryFigures figures = ReadMemoryFigures();
  int stack_marker = 0;
  // The heap runs from the end of the program's data to the current break;
  // what the system can still give it counts as free, as the memory above
  // the heap did.
  const void* start = end;
  const void* last = sbrk(0);
  const std::uint64_t total_free = figures.heap_free_bytes + figures.available_bytes;
  const std::uint64_t continuous_free = std::max(figures.heap_free_bytes, figures.available_bytes);
  const char* heap_status = figures.heap_arena_bytes == 0 ? "Heap status: OK - empty heap"
                                                          : "Heap status: OK - heap is fine";
  ShowStatusBox(help::kMemoryStatus, 15, 42,
                {{0, -1, GetMessage(TextMemoryStatusTitle)},
                 {2, 2, Printed("Conventional RAM size = %" PRIu64 " Bytes", figures.total_bytes)},
                 {4, 2, heap_status},
                 {5, 2, Printed("Start heap address    = %p", start)},
                 {6, 2, Printed("Last heap address     = %p", last)},
                 {7, 2, Printed("Total free heap       = %" PRIu64 " Bytes", total_free)},
                 {8, 2, Printed("Continuous free heap  = %" PRIu64 " Bytes", continuous_free)},
                 {10, 2, Printed("Current stack address = %p", static_cast<void*>(&stack_marker))},
                 {12, -1, GetMessage(TextPressEsc)}});
}

void EepromGauge() {
  const int percent = EepromUsagePercent();
  ShowStatusBox(help::kEepromGauge, 11, 42,
                {{0, -1, GetMessage(TextMemoryStatusTitle)}, {8, -1, GetMessage(TextPressEsc)}},
                [percent](ui::WindowHandle w) { DrawPercentGauge(w, 2, 1, 0, 120, percent, 38, 100); });
}

void RadioStatusScreen() {
  HardwareCodeText code{};
  std::string part_number, build_label, package;
  // In this order; the first failure is shown and nothing more is asked.
  const std::function<Result()> reads[] = {
      [&] { return CmdReadHardwareCode(code); },
      [&] { return CmdReadSoftwarePartNumber(part_number); },
      [&] { return CmdReadBuildLabel(build_label); },
      [&] { return CmdReadApplicationPackage(package); },
  };
  {
    RadioWaitScope waiting;
    for (const auto& read : reads) {
      if (Result r = read(); r != ResultOk) {
        ShowMessage(MessageOf(r));
        return;
      }
    }
  }
  const std::string hardware_code(code.data(), strnlen(code.data(), kHardwareCodeLength));
  ShowStatusBox(help::kRadioStatus, 14, 46,
                {{0, -1, "RADIO STATUS"},
                 {2, 2, "Software part number = " + part_number},
                 {4, 2, "Software build label = " + build_label},
                 {6, 2, "Hardware code        = " + hardware_code},
                 {8, 2, "Application package  = " + package},
                 {11, -1, GetMessage(TextPressEsc)}});
}

}  // namespace kvx
