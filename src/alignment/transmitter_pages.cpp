// The transmitter procedures.
#include <array>
#include <string>

#include "alignment/adjust.h"
#include "alignment/alignment_tables.h"
#include "alignment/procedures.h"
#include "alignment/test_frequency.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/input.h"
#include "ui/interface.h"

namespace kvx {
namespace {

constexpr int kTransmitterHelp = 57;
constexpr int kValueRow = 17;
constexpr int kIndicatorRow = 10;
constexpr int kIndicatorColumn = 30;
constexpr int kIndicatorWidth = 14;
constexpr int kTestIndexBelowBand = 3;
constexpr int kTestIndexAboveBand = 4;

void FrequencyIntoTitle(PageContext& page, double mhz) {
  page.TitleAt(kPageTitleFrequencyColumn, FormatTestFrequency(mhz));
}

// Pages 0 and 1: the VCO must lock at a frequency just outside the band.
void VcoPage(PageContext& page, int index) {
  const auto mhz = TestFrequency(TestDirection::kTransmit, index);
  if (!mhz) return LeaveAfterRadioError(ErrAlignmentHardwareCode);
  std::string title(AlignmentInstruction(31));
  title.replace(title.find("%s"), 2, FormatTestFrequency(*mhz));
  page.TitleAt(0, title);
  page.Instruction(1, 28);
  page.Instruction(4, 29);
  const std::string locked = GetMessage(TextLocked), unlocked = GetMessage(TextUnlocked);
  ui::WindowHandle w = page.form().window();
  DrawIndicator(w, kIndicatorRow, kIndicatorColumn, kIndicatorWidth, unlocked, locked, 1);
  page.Refresh();
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  // The lock is read at every idle call: the technician keys the transmitter
  // and watches the indicator change at once.
  InstallReadout(
      [w, locked, unlocked] {
        ReplyBytes reply;
        if (Result r = CmdReadSynthesiserStatus(reply)) return r;
        const int state = (reply.bytes[1] & 0x80) ? 0 : 1;
        DrawIndicator(w, kIndicatorRow, kIndicatorColumn, kIndicatorWidth, unlocked, locked, state);
        ui::RefreshScreen();
        return ResultOk;
      },
      false);
  WaitForPageKey();
}

void VcoAboveBandPage(PageContext& page) { VcoPage(page, kTestIndexAboveBand); }
void VcoBelowBandPage(PageContext& page) { VcoPage(page, kTestIndexBelowBand); }

// The reference oscillator, at the Low transmit test frequency.
void TcxoPage(PageContext& page) {
  const auto mhz = TestFrequency(TestDirection::kTransmit, 0);
  if (!mhz) return LeaveAfterRadioError(ErrAlignmentHardwareCode);
  page.Title(TextTcxoPageTitle);
  FrequencyIntoTitle(page, *mhz);
  page.Instruction(1, 1);
  page.Instruction(4, 27);
  page.Instruction(6, 21);
  page.TextAt(7, 6, FormatTestFrequency(*mhz));
  page.Instruction(9, 20);
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  AdjustSpec spec;
  spec.parameter = 23;
  spec.maximum = 255;
  spec.send = [](std::uint8_t v) { return CmdSetTcxo(v); };
  spec.show = [&page](std::uint8_t v) { page.ShowValue(kValueRow, TextTcxoDacSetting, v); };
  if (Result r = AdjustValue(spec)) LeaveAfterRadioError(r);
}

constexpr std::array<ProcedurePage, 3> kTransmitterPages = {{
    {VcoAboveBandPage, kTransmitterHelp},
    {VcoBelowBandPage, kTransmitterHelp},
    {TcxoPage, kTransmitterHelp},
}};

constexpr std::array<GotoItem, 2> kTransmitterGoto = {{
    {TextTransmitterVcoAlignment, 0},
    {TextTcxoAlignment, 2},
}};

const PageSet kTransmitterSet{kTransmitterPages, kTransmitterGoto, kTransmitterHelp, nullptr};

}  // namespace

void WaitForPageKey() {
  for (;;) {
    const ui::LogicalKey key = ui::GetKey();
    if (key == ui::key::kEscape || ui::IsPageKey(key)) {
      ui::PushKey(key);
      return;
    }
    ui::Beep();
  }
}

const PageSet& TransmitterPageSet() { return kTransmitterSet; }

void RunTransmitterAlignment() {
  PageSetState state;
  if (Result r = RunPageSet(kTransmitterSet, state)) ShowMessage(r);
}

}  // namespace kvx
