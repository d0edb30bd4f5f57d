// The customer data editor on a maximal image (ten banks, 300 channels,
// every feature on): the time to build and show each screen, a pass of
// next-page through every available screen, and, in the real kvx40dp under
// a pseudo-terminal, the bytes one cursor move and one channel scroll send
// to the terminal (few when only the changed cells are redrawn).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "custdata/channel_bank.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/screen_table.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"
#include "pty_session.h"
#include "setup/tools/shipped_data.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/form.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace {

using namespace kvx;
using Clock = std::chrono::steady_clock;

constexpr int kBanks = 10;
constexpr int kChannelsPerBank = 30;
constexpr int kGroupsPerBank = 4;

void Number(ParameterNumber p, std::uint32_t v, std::uint8_t i1 = 0, std::uint16_t i2 = 0, std::uint8_t size = 1,
            std::uint8_t i3 = 0) {
  (void)TheCustomerData().WriteParameterValue(p, i1, i2, i3, v, size);
}
void Text(ParameterNumber p, std::string_view text, std::uint8_t i1 = 0, std::uint16_t i2 = 0,
          std::uint8_t size = 12) {
  (void)TheCustomerData().WriteParameterText(p, i1, i2, 0, text, size);
}

// The shipped sample (descriptor table, selcall, tone tables) grown to ten
// banks of thirty channels with search groups and the rotary menu, a case
// with keypad and CTCSS, and every feature whose screen has a test.
bool BuildMaximalImage() {
  shipped::LoadSampleImage(shipped::ShippedSetupRecord());
  CustomerDataImage& image = TheCustomerData();
  std::string code = image.ReadHardwareCode();
  code.resize(kHardwareCodeSize, '\0');
  EncodeHardwareCodeField(std::span<char>(code), kFieldCaseType, 2);      // keypad
  EncodeHardwareCodeField(std::span<char>(code), kFieldMajorOptions, 1);  // CTCSS
  image.WriteHardwareCode(code);
  SetWorkingHardwareCode(code);

  for (ParameterNumber p : {132, 133, 135, 138, 139, 140, 110}) Number(p, 1);
  Number(134, 3);  // selcall encode and decode
  Number(137, 1);  // analogue encryption
  Number(62, 1);   // switch-on password
  Number(144, 255);
  Number(141, 255);
  Number(153, 129, 0);  // soft key 1: Send 1, Send 2, Toneburst
  Number(153, 130, 1);
  Number(153, 149, 2);
  Number(111, 1);  // menu: channel, bank, DTMF, SEND 1, CTCSS
  Number(112, 6);
  Number(121, 3);
  Number(122, 4);
  Number(123, 5);
  Number(233, 9);  // encode system 2: the user defined tone set
  Number(53, 8);   // every decode identity screen
  for (std::uint8_t t = 0; t < 16; ++t) Number(349, 1000 + 100 * t, t, 0, 2);

  Number(131, kBanks);
  const double base = WorkingBandBaseMHz().value_or(0.0);
  for (std::uint8_t b = 0; b < kBanks; ++b) {
    Text(280, "BANK " + std::to_string(b + 1), b);
    while (image.ChannelCount(b) < kChannelsPerBank) {
      if (AddChannel(image, b, static_cast<std::uint16_t>(image.ChannelCount(b) + 1)) != ResultOk) return false;
    }
    for (std::uint16_t c = 0; c < kChannelsPerBank; ++c) {
      const double mhz = 147.0 + b * 1.0 + c * 0.025;
      Number(0, c + 1u, b, c, 2);
      Text(1, "CH " + std::to_string(b + 1) + "-" + std::to_string(c + 1), b, c);
      Number(2, CodeFromFrequency(mhz, base), b, c, 2);
      Number(3, CodeFromFrequency(mhz, base), b, c, 2);
      Number(5, 1, b, c);
    }
    Number(278, 1, b, 0, 2);
    Number(297, 1, b, 0, 2);
    Number(298, 2, b, 0, 2);
    Number(277, kGroupsPerBank, b);
    for (std::uint16_t g = 0; g < kGroupsPerBank; ++g) {
      Number(281, 100u + g, b, g, 2);
      Text(282, "GROUP " + std::to_string(g + 1), b, g);
      for (std::uint8_t e = 0; e < 12; ++e) Number(283, 1u + (g * 12u + e) % kChannelsPerBank, b, g, 2, e);
    }
    for (std::uint16_t pos = 0; pos < 10; ++pos) Number(276, pos + 1u, b, pos, 2);
  }
  CustomerDataNotes() = "Benchmark data: ten banks of thirty channels,\nevery feature on.";
  image.RefreshImageHeader();
  image.SetDataModifiedFlag(false);
  return image.TotalChannelCount() == kBanks * kChannelsPerBank;
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Create, hook, draw and close each screen `runs` times.
void MeasureScreens(int runs) {
  double total = 0;
  int available = 0;
  for (int screen = 0; screen < kScreenCount; ++screen) {
    const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
    const std::string title(TextTableEntry(d.title));
    if (!ScreenAvailable(screen)) {
      std::printf("editor: screen %2d %-44s   not available\n", screen, title.c_str());
      continue;
    }
    const auto start = Clock::now();
    for (int k = 0; k < runs; ++k) {
      auto form = d.create(d, screen);
      if (!form) {
        std::printf("editor: screen %2d %-44s   create failed\n", screen, title.c_str());
        break;
      }
      if (d.hook) (void)d.hook(*form, screen, 9999, 0, 0, 0);
      ui::OpenForm(*form);
      ui::CloseForm(*form);
    }
    const double us = Microseconds(Clock::now() - start) / runs;
    total += us;
    ++available;
    std::printf("editor: screen %2d %-44s %8.1f us\n", screen, title.c_str(), us);
  }
  std::printf("editor: %d of %d screens available, all built and shown once in %.2f ms\n", available,
              kScreenCount, total / 1000.0);
}

std::string TitleRow(const ui::CellGrid& grid) {
  std::string row;
  for (int c = 0; c < ui::kScreenColumns; ++c) row.push_back(static_cast<char>(grid.at(1, c).ch));
  return row;
}

// The printable text of a title row, frame left out.
std::string TitleText(std::string_view row) {
  std::string text;
  for (char c : row) {
    if (c >= ' ' && c <= '~' && !(c == ' ' && (text.empty() || text.back() == ' '))) text.push_back(c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The editor itself, next page through every available screen `rounds`
// times round, then Esc. A screen whose first item is a two-way choice
// opens its pop-up as the cursor enters it, and the pop-up takes the next
// page key: such a page is left with Esc (the pop-up closes), then next page.
void MeasurePaging(ui::ScriptedBackend& term, int rounds) {
  int available = 0;
  for (int screen = 0; screen < kScreenCount; ++screen) available += ScreenAvailable(screen) ? 1 : 0;
  const int pages = available * rounds;
  int paged = 0, popups = 0;
  std::string title;
  std::vector<std::string> popup_titles;  // of the first round
  bool retried = false, stuck = false;
  term.OnEmpty([&](ui::ScriptedBackend& t) {
    const std::string now = TitleRow(t.screen());
    if (stuck) return;  // the dry script gives Esc
    if (paged > 0 && now == title && retried) {
      stuck = true;
      return;
    }
    if (paged > 0 && now == title) {
      if (paged <= available) popup_titles.push_back(TitleText(now));
      ++popups;
      retried = true;
      t.Keys({ui::key::kEscape, ui::key::kPageDown});
      return;
    }
    retried = false;
    title = now;
    if (paged++ < pages) t.Key(ui::key::kPageDown);
    else t.Key(ui::key::kEscape);
  });
  const int presents_before = term.presents();
  const auto start = Clock::now();
  RunScreenEditor(ScreenTable);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  term.OnEmpty(nullptr);
  const int shown = paged - 1;
  std::printf("editor: next page through %d screens x %d rounds: %d pages in %.3f s, %.0f screens/s\n", available,
              rounds, shown, seconds, shown / seconds);
  std::printf("editor:   %d presents; %d pages opened a pop-up on entry and were left with Esc first%s\n",
              term.presents() - presents_before, popups, stuck || shown != pages ? " [pass incomplete]" : "");
  for (const std::string& t : popup_titles) std::printf("editor:   pop-up on entry: %s\n", t.c_str());
}

// The bytes kvx40dp writes for one key on the channel data screen.
std::size_t BytesFor(test::PtySession& s, const std::function<void()>& press) {
  s.Settle(150);
  const std::size_t before = s.Output().size();
  press();
  s.Settle(250);
  return s.Output().size() - before;
}

int MeasureTerminal() {
  test::ProgramSandbox box(KVX_BIN_DIR);
  if (box.Install("kvx40dp").empty()) {
    std::fprintf(stderr, "editor bench: kvx40dp not found in %s\n", KVX_BIN_DIR);
    return 1;
  }
  if (WriteCustomerDataFile(box.work_dir() + "/MAXIMAL.DPC", "Ten banks of thirty channels") != ResultOk) {
    std::fprintf(stderr, "editor bench: cannot write MAXIMAL.DPC\n");
    return 1;
  }
  test::PtySession s(test::SessionOptions::In(box, "kvx40dp", {"MAXIMAL", "E"}));
  if (!s.WaitForText("F5-GOTO", 20000)) {
    std::fprintf(stderr, "editor bench: no editor\n%s\n", s.ScreenText().c_str());
    return 1;
  }
  // Page on to the first channel data screen (Esc first closes the
  // pop-up of a page that opened one).
  auto on_channel_screen = [&] { return s.RowText(1).find("Channel data") != std::string::npos; };
  for (int k = 0; k < kScreenCount && !on_channel_screen(); ++k) {
    const std::string title = s.RowText(1);
    s.Press(test::Key::kPageDown);
    s.Settle(100);
    if (s.RowText(1) == title) {
      s.Press(test::Key::kEscape);
      s.Press(test::Key::kPageDown);
      s.Settle(100);
    }
  }
  if (!on_channel_screen()) {
    std::fprintf(stderr, "editor bench: no channel data screen\n%s\n", s.ScreenText().c_str());
    return 1;
  }
  const std::size_t whole = BytesFor(s, [&] { s.Ctrl('l'); });
  const std::size_t tab = BytesFor(s, [&] { s.Press(test::Key::kTab); });
  const std::size_t tab2 = BytesFor(s, [&] { s.Press(test::Key::kTab); });
  const std::size_t scroll = BytesFor(s, [&] { s.SendRaw("\x1b[1;5B"); });  // Ctrl-Down
  const bool scrolled = !s.ScreenContains("CH 1-1 ") && s.ScreenContains("CH 1-3");
  std::printf("terminal: channel data screen repainted whole (Ctrl-L)   %6zu bytes\n", whole);
  std::printf("terminal: one cursor move (Tab)                          %6zu bytes (next: %zu)\n", tab, tab2);
  std::printf("terminal: one channel scroll (Ctrl-Down)                 %6zu bytes%s\n", scroll,
              scrolled ? "" : " [scroll not seen]");
  s.Press(test::Key::kEscape);
  s.Settle(100);
  s.Alt('x');
  if (s.WaitForAnyText({"Save changes to disk ?", "exit the programmer"}) == 0) s.Type("n");
  if (s.WaitForText("exit the programmer")) s.Type("y");
  s.WaitForExit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT");
  if (!BuildMaximalImage()) {
    std::fprintf(stderr, "editor bench: the image has %u channels\n", TheCustomerData().TotalChannelCount());
    return 1;
  }
  {
    ui::ScriptedBackend term;
    ui::StartInterface(term);
    InstallFieldTypeHandlers();
    MeasureScreens(runs);
    MeasurePaging(term, 10);
    ui::StopInterface();
  }
  return MeasureTerminal();
}
