// The transmitter procedures: VCO lock, power, TCXO, modulation with each
// attenuator, the final and 12.5 kHz adjustments and digital modulation.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "alignment/adjust.h"
#include "alignment/alignment_tables.h"
#include "alignment/procedures.h"
#include "alignment/test_frequency.h"
#include "alignment/transmitter_rules.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_commands.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/attributes.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/window.h"

namespace kvx {
namespace {

constexpr int kTransmitterHelp = 57;
constexpr int kValueRow = 17;
constexpr int kDualValueRow = 18;
constexpr int kVcoLabelColumn = 4, kVcoValueColumn = 29;
constexpr int kTcxoLabelColumn = 41, kTcxoValueColumn = 67;
constexpr int kPowerTitleColumn = 45;
constexpr int kIndicatorRow = 10;
constexpr int kIndicatorColumn = 30;
constexpr int kIndicatorWidth = 14;
constexpr int kTestIndexBelowBand = 3;
constexpr int kTestIndexAboveBand = 4;
constexpr int kMidFrequency = 1;
constexpr std::uint8_t kModulationMaximum = 127;
constexpr std::uint8_t kDigitalModulationMode = 0xB0;
constexpr std::uint8_t kNarrowbandVcoElement = 5, kNarrowbandTcxoElement = 8;

std::optional<std::uint8_t> WorkingField(int field) {
  const HardwareCode& code = WorkingHardwareCode();
  return DecodeHardwareCodeField(std::string_view(code.data(), code.size()), field);
}

std::uint8_t Spacing() { return WorkingField(kFieldChannelSpacing).value_or(kSpacing25k); }

TransmitterConditions CurrentConditions() {
  return TransmitterConditionsOf(WorkingField(kFieldChannelSpacing), ReadAdjustedValue(kParamPaTimers, 0),
                                 WorkingField(kFieldTransceiverModel));
}

// The frequency counter as an index 0..2, whatever the counter holds.
int FrequencyIndex(PageContext& page) {
  const int f = page.counter(kTxCounterFrequency);
  return f < 1 ? 0 : f > 3 ? 2 : f - 1;
}

// Title (a text table entry) with the transmit test frequency of `index`
// at its frequency column; the frequency, or none after the error is shown.
std::optional<double> TitleWithFrequency(PageContext& page, MessageNumber title, int index) {
  const auto mhz = TestFrequency(TestDirection::kTransmit, index);
  if (!mhz) {
    LeaveAfterRadioError(ErrAlignmentHardwareCode);
    return std::nullopt;
  }
  page.Title(title);
  page.TitleAt(kPageTitleFrequencyColumn, FormatTestFrequency(*mhz));
  return mhz;
}

void Instructions(PageContext& page, std::initializer_list<std::pair<int, int>> rows_and_numbers) {
  for (const auto& [row, number] : rows_and_numbers) page.Instruction(row, number);
}

void Limits(PageContext& page, int row, int low_column, int high_column, const DeviationLimits& limits) {
  page.TextAt(row, low_column, limits.low);
  page.TextAt(row, high_column, limits.high);
}

// One adjusted byte on `row`: `send` first, the image after the radio took it.
void RunAdjust(PageContext& page, ParameterNumber parameter, std::uint8_t element, std::uint8_t maximum,
               MessageNumber label, std::function<Result(std::uint8_t)> send) {
  AdjustOnPage(page, kValueRow, parameter, element, maximum, label, std::move(send));
}

// ---- Pages 0 and 1: the VCO must lock at a frequency just outside the band.

void VcoPage(PageContext& page, int index) {
  const auto mhz = TestFrequency(TestDirection::kTransmit, index);
  if (!mhz) return LeaveAfterRadioError(ErrAlignmentHardwareCode);
  std::string title(AlignmentInstruction(31));
  title.replace(title.find("%s"), 2, FormatTestFrequency(*mhz));
  page.TitleAt(0, title);
  Instructions(page, {{1, 28}, {4, 29}});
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

// ---- Page 2: the power DAC of each power level at each test frequency.

void PowerPage(PageContext& page) {
  const int level = std::clamp<int>(page.counter(kTxCounterPowerLevel), 1, 4);
  const int f = FrequencyIndex(page);
  const auto power_class = WorkingField(kFieldTransmitterPower);
  const auto band = WorkingField(kFieldFrequencyBand);
  const auto target = power_class && band ? PowerTargetOf(*power_class, *band, level) : std::nullopt;
  if (!target) {
    ShowMessage(ErrAlignmentHardwareCode, "transmitter power");
    ui::PushKey(ui::key::kEscape);
    return;
  }
  const auto mhz = TitleWithFrequency(page, TextTransmitterPowerPageTitle, f);
  if (!mhz) return;
  page.TitleAt(kPowerTitleColumn, PowerTitleText(target->target));
  Instructions(page, {{1, 0}, {4, 27}, {6, 19}, {9, 20}});
  page.TextAt(6, 53, PowerLimitText(target->low));
  page.TextAt(6, 62, PowerLimitText(target->high));
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  const auto element = static_cast<std::uint8_t>(f), index = static_cast<std::uint8_t>(level - 1);
  RunAdjust(page, static_cast<ParameterNumber>(kParamTransmitPower1 + level - 1), element, 255,
            TextTransmitPowerDacSetting,
            [element, index](std::uint8_t v) { return CmdSetTransmitPower(element, index, v); });
}

// ---- Page 3: the reference oscillator, at the Low transmit test frequency.

void TcxoPage(PageContext& page) {
  const auto mhz = TitleWithFrequency(page, TextTcxoPageTitle, 0);
  if (!mhz) return;
  Instructions(page, {{1, 1}, {4, 27}, {6, 21}, {9, 20}});
  page.TextAt(7, 6, FormatTestFrequency(*mhz));
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  RunAdjust(page, kParamTcxo, 0, 255, TextTcxoDacSetting, [](std::uint8_t v) { return CmdSetTcxo(v); });
}

// ---- Page 4: deviation on the VCO path alone; the TCXO path is silenced
// while the page runs and given its stored value back when it is left.

void ModulationVcoPage(PageContext& page) {
  const int f = FrequencyIndex(page);
  const auto element = static_cast<std::uint8_t>(f);
  const auto mhz = TitleWithFrequency(page, TextModulationVcoPageTitle, f);
  if (!mhz) return;
  Instructions(page, {{1, 2}, {4, 22}, {7, 27}, {9, 23}, {12, 20}});
  Limits(page, 10, 3, 12, AnalogueDeviationLimits(Spacing()));
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  if (Result r = CmdSetTcxoModulation(element, 0)) return LeaveAfterRadioError(r);
  AdjustRequest request;
  request.parameter = kParamVcoModulation;
  request.element = element;
  request.maximum = kModulationMaximum;
  request.send = [element](std::uint8_t v) { return CmdSetVcoModulation(element, v); };
  request.show = [&page](std::uint8_t v) { page.ShowValue(kValueRow, TextVcoAttenuatorSetting, v); };
  if (Result r = AdjustValue(request)) return LeaveAfterRadioError(r);
  // The key that ends the page waits until the radio has its TCXO value again.
  const ui::LogicalKey key = ui::GetKey();
  if (Result r = CmdSetTcxoModulation(element, ReadAdjustedValue(kParamTcxoModulation, element))) {
    page.state().goto_requested = false;
    return LeaveAfterRadioError(r);
  }
  ui::PushKey(key);
}

// ---- Page 5: the TCXO attenuator, seen on the oscilloscope.

void ModulationTcxoPage(PageContext& page) {
  const int f = FrequencyIndex(page);
  const auto element = static_cast<std::uint8_t>(f);
  const auto mhz = TitleWithFrequency(page, TextModulationTcxoPageTitle, f);
  if (!mhz) return;
  Instructions(page, {{1, 2}, {4, 3}, {6, 25}, {9, 27}, {11, 24}, {14, 20}});
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  RunAdjust(page, kParamTcxoModulation, element, kModulationMaximum, TextTcxoAttenuatorSetting,
            [element](std::uint8_t v) { return CmdSetTcxoModulation(element, v); });
}

// ---- Pages 6 and 7: both attenuators stepped together.

struct DualAdjust {
  ParameterNumber vco_parameter, tcxo_parameter;
  std::uint8_t vco_element, tcxo_element;
  std::function<Result(std::uint8_t)> send_vco, send_tcxo;
};

void ShowDual(PageContext& page, std::uint8_t vco, std::uint8_t tcxo) {
  ui::WindowHandle w = page.form().window();
  char number[8];
  ui::WindowWrite(w, kDualValueRow, kVcoLabelColumn, GetMessage(TextVcoAttenuatorSetting));
  std::snprintf(number, sizeof number, "%3u", vco);
  ui::WindowWrite(w, kDualValueRow, kVcoValueColumn, number, ui::attr::kField);
  ui::WindowWrite(w, kDualValueRow, kTcxoLabelColumn, GetMessage(TextTcxoAttenuatorSetting));
  std::snprintf(number, sizeof number, "%3u", tcxo);
  ui::WindowWrite(w, kDualValueRow, kTcxoValueColumn, number, ui::attr::kField);
  page.Refresh();
}

// Sends both values and writes each the radio took: ResultOk or the failure.
Result SendDual(const DualAdjust& d, std::uint8_t vco, std::uint8_t tcxo) {
  if (Result r = d.send_vco(vco)) return r;
  StoreAdjustedValue(d.vco_parameter, d.vco_element, vco);
  if (Result r = d.send_tcxo(tcxo)) return r;
  StoreAdjustedValue(d.tcxo_parameter, d.tcxo_element, tcxo);
  return ResultOk;
}

Result RunDualAdjust(PageContext& page, const DualAdjust& d) {
  auto vco = [&] { return ReadAdjustedValue(d.vco_parameter, d.vco_element); };
  auto tcxo = [&] { return ReadAdjustedValue(d.tcxo_parameter, d.tcxo_element); };
  if (Result r = d.send_vco(vco())) return r;
  if (Result r = d.send_tcxo(tcxo())) return r;
  for (;;) {
    const std::uint8_t v = vco(), t = tcxo();
    ShowDual(page, v, t);
    const ui::LogicalKey key = ui::GetKey();
    if (key == ui::key::kEscape || ui::IsPageKey(key)) {
      ui::PushKey(key);
      return ResultOk;
    }
    int step = 0;
    if (key == ui::key::kUp && v < kModulationMaximum && t < kModulationMaximum) step = 1;
    if (key == ui::key::kDown && v > 0 && t > 0) step = -1;
    if (step == 0) {
      ui::Beep();
      continue;
    }
    if (Result r = SendDual(d, static_cast<std::uint8_t>(v + step), static_cast<std::uint8_t>(t + step))) return r;
  }
}

void DualPage(PageContext& page, MessageNumber title, const DeviationLimits& limits, const DualAdjust& d) {
  const auto mhz = TitleWithFrequency(page, title, FrequencyIndex(page));
  if (!mhz) return;
  Instructions(page, {{1, 2}, {4, 25}, {7, 27}, {9, 30}, {13, 20}});
  Limits(page, 10, 26, 35, limits);
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return LeaveAfterRadioError(r);
  if (Result r = RunDualAdjust(page, d)) LeaveAfterRadioError(r);
}

void ModulationFinalPage(PageContext& page) {
  const auto f = static_cast<std::uint8_t>(FrequencyIndex(page));
  DualPage(page, TextModulationFinalPageTitle, AnalogueDeviationLimits(Spacing()),
           {kParamVcoModulation, kParamTcxoModulation, f, f,
            [f](std::uint8_t v) { return CmdSetVcoModulation(f, v); },
            [f](std::uint8_t v) { return CmdSetTcxoModulation(f, v); }});
}

void ModulationNarrowbandPage(PageContext& page) {
  const auto f = static_cast<std::uint8_t>(FrequencyIndex(page));
  const auto vco = static_cast<std::uint8_t>(kNarrowbandVcoElement + f);
  const auto tcxo = static_cast<std::uint8_t>(kNarrowbandTcxoElement + f);
  DualPage(page, TextModulationNarrowbandPageTitle, AnalogueDeviationLimits(kSpacing12k5),
           {kParamNarrowbandValues, kParamNarrowbandValues, vco, tcxo,
            [vco](std::uint8_t v) { return CmdSetNarrowbandValue(vco, v); },
            [tcxo](std::uint8_t v) { return CmdSetNarrowbandValue(tcxo, v); }});
}

// ---- Page 8: the digital modulation offset, kept in the radio only.

// The radio's modulation test starts with the next second of the time of day.
void WaitForNextSecond() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  std::this_thread::sleep_until(ceil<seconds>(now + milliseconds(1)));
}

Result DigitalLoop(PageContext& page, std::uint8_t vco, std::uint8_t tcxo, std::uint8_t offset) {
  for (;;) {
    page.ShowValue(kValueRow, TextDigitalModulationOffset, offset);
    if (Result r = CmdSetDigitalOffset(offset)) return r;
    const ui::LogicalKey key = ui::GetKey();
    if (key == ui::key::kEscape || ui::IsPageKey(key)) {
      ui::PushKey(key);
      return ResultOk;
    }
    if (key == ui::key::kUp && vco + offset < 255 && tcxo + offset < 255) ++offset;
    else if (key == ui::key::kDown && offset > 0) --offset;
    else ui::Beep();
  }
}

Result DigitalModulation(PageContext& page) {
  const auto mhz = TitleWithFrequency(page, TextDigitalModulationPageTitle, kMidFrequency);
  if (!mhz) return ResultOk;
  Instructions(page, {{1, 2}, {4, 32}});
  Limits(page, 5, 14, 23, DigitalDeviationLimits(Spacing()));
  const std::uint8_t vco = ReadAdjustedValue(kParamVcoModulation, kMidFrequency);
  const std::uint8_t tcxo = ReadAdjustedValue(kParamTcxoModulation, kMidFrequency);
  if (Result r = SetTestFrequency(TestDirection::kTransmit, *mhz)) return r;
  ReplyBytes reply;
  if (Result r = CmdReadDigitalOffset(reply)) return r;
  if (Result r = CmdStartDigitalModulation(kDigitalModulationMode)) return r;
  WaitForNextSecond();
  return DigitalLoop(page, vco, tcxo, reply.bytes[0]);
}

void DigitalModulationPage(PageContext& page) {
  if (Result r = DigitalModulation(page)) LeaveAfterRadioError(r);
  // Leaving the page ends the radio's test mode, whatever brought it here.
  CmdEndDigitalModulation();
}

constexpr std::array<ProcedurePage, kTransmitterPageCount> kTransmitterPages = {{
    {VcoAboveBandPage, kTransmitterHelp},
    {VcoBelowBandPage, kTransmitterHelp},
    {PowerPage, kTransmitterHelp},
    {TcxoPage, kTransmitterHelp},
    {ModulationVcoPage, kTransmitterHelp},
    {ModulationTcxoPage, kTransmitterHelp},
    {ModulationFinalPage, kTransmitterHelp},
    {ModulationNarrowbandPage, kTransmitterHelp},
    {DigitalModulationPage, kTransmitterHelp},
}};

constexpr std::array<GotoItem, 4> kTransmitterGoto = {{
    {TextTransmitterVcoAlignment, kTxVcoAboveBand},
    {TextTransmitterPowerAlignment, kTxPower},
    {TextTcxoAlignment, kTxTcxo},
    {TextModulationAlignment, kTxModulationVco},
}};

int TurnWithCurrentConditions(ui::PageDirection direction, PageSetState& state, int) {
  return TransmitterPageTurn(direction, state, CurrentConditions());
}

const PageSet kTransmitterSet{kTransmitterPages, kTransmitterGoto, kTransmitterHelp, TurnWithCurrentConditions,
                              TransmitterGotoHighlight};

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
