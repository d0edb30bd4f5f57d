// The receiver procedures: nine pages, the 12.5 kHz ones only for a
// narrowband radio, with the sub-steps of filters, squelch and search levels.
#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "alignment/adjust.h"
#include "alignment/alignment_tables.h"
#include "alignment/procedures.h"
#include "alignment/readout.h"
#include "alignment/test_frequency.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_commands.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/input.h"
#include "ui/interface.h"

namespace kvx {
namespace {

constexpr int kReceiverHelp = 58;
constexpr int kReceiverGotoHelp = 28;
constexpr int kValueRow = 18;
constexpr int kBarRow = 14;
constexpr int kBarColumn = 5;
// The verdict of a ranged bar graph stands in the gap of the title.
constexpr int kVerdictRow = 0;
constexpr int kVerdictColumn = 36;
constexpr int kSquelchIndicatorRow = 10;
constexpr int kSquelchIndicatorColumn = 63;
constexpr int kSquelchIndicatorWidth = 8;
constexpr int kGeneratorFrequencyColumn = 64;
constexpr int kGeneratorDeviationColumn = 64;
constexpr int kGeneratorUnitColumn = 67;
constexpr int kGeneratorModulationColumn = 19;
constexpr int kGeneratorLevelColumn = 19;
constexpr std::string_view kAfcRange = "119..135";
constexpr std::uint8_t kChannelSpacing12k5 = 0;
constexpr std::uint8_t kChannelSpacing25k = 2;
constexpr std::uint8_t kNarrowbandMark = 0xEA;

constexpr std::array<std::string_view, 3> kDeviation = {"1.5", "2.4", "3.0"};
constexpr std::array<std::string_view, 4> kSquelchLevels = {"10", "15", "20", "30"};
constexpr std::array<std::string_view, 4> kNarrowSinad = {"10", "15", "18", "30"};
constexpr std::array<std::string_view, 3> kSearchLevels = {" 1", "10", "40"};

template <std::size_t N>
std::string_view Entry(const std::array<std::string_view, N>& table, int one_based) {
  if (one_based < 1 || static_cast<std::size_t>(one_based) > N) return {};
  return table[static_cast<std::size_t>(one_based - 1)];
}

std::uint8_t ChannelSpacing() {
  const HardwareCode& code = WorkingHardwareCode();
  return DecodeHardwareCodeField(std::string_view(code.data(), code.size()), kFieldChannelSpacing).value_or(0xFF);
}

// A counter kept inside its range, whatever it holds.
int Level(PageContext& page, int counter, int highest) {
  std::uint8_t& c = page.counter(counter);
  if (c < 1 || c > highest) c = 1;
  return c;
}

// ---- Common parts of the pages

// The title with the Low receive test frequency (or another) at column 63.
bool TitleWithFrequency(PageContext& page, MessageNumber title, int index, double* mhz) {
  const auto f = TestFrequency(TestDirection::kReceive, index);
  if (!f) {
    LeaveAfterRadioError(ErrAlignmentHardwareCode);
    return false;
  }
  page.Title(title);
  page.TitleAt(kPageTitleFrequencyColumn, FormatTestFrequency(*f));
  *mhz = *f;
  return true;
}

enum class Carrier : std::uint8_t { kUnmodulated, kModulated };

// Instruction 4 on `row`, instruction 5 on `settings_row` with the carrier
// frequency and either the deviation or "none " over the modulation.
void GeneratorBlock(PageContext& page, int row, int settings_row, double mhz, Carrier carrier,
                    std::string_view deviation) {
  page.Instruction(row, 4);
  page.Instruction(settings_row, 5);
  page.TextAt(settings_row, kGeneratorFrequencyColumn, FormatTestFrequency(mhz));
  if (carrier == Carrier::kUnmodulated) {
    page.TextAt(settings_row + 1, kGeneratorModulationColumn, GetMessage(TextGeneratorUnmodulated));
    return;
  }
  page.TextAt(settings_row + 1, kGeneratorDeviationColumn, deviation);
  page.TextAt(settings_row + 1, kGeneratorUnitColumn, GetMessage(TextKilohertzUnit));
}

std::string_view WidebandDeviation() { return GeneratorDeviationText(ChannelSpacing()); }

bool Tune(double mhz) {
  if (Result r = SetTestFrequency(TestDirection::kReceive, mhz)) {
    LeaveAfterRadioError(r);
    return false;
  }
  return true;
}

void RunAdjust(ParameterNumber parameter, std::uint8_t element, std::uint8_t maximum,
               std::function<Result(std::uint8_t)> send, PageContext& page, MessageNumber label) {
  AdjustOnPage(page, kValueRow, parameter, element, maximum, label, std::move(send));
}

// The bar graph of the received signal strength, every reading into the ring.
void InstallSignalReadout(PageContext& page) {
  ui::WindowHandle w = page.form().window();
  DrawBarGraph(w, kBarRow, kBarColumn, 0, {}, kVerdictRow, kVerdictColumn);
  InstallReadout([w] {
    std::uint8_t signal = 0, squelch = 0;
    if (Result r = CmdReadReceiverStatus(signal, squelch)) return r;
    TheSignalRing().Add(signal);
    DrawBarGraph(w, kBarRow, kBarColumn, signal, {}, kVerdictRow, kVerdictColumn);
    ui::RefreshScreen();
    return ResultOk;
  });
}

// ---- The pages

void SecondLoPage(PageContext& page) {
  double mhz = 0;
  if (!TitleWithFrequency(page, TextSecondLoTitle, 0, &mhz)) return;
  page.Instruction(1, 9);
  GeneratorBlock(page, 4, 7, mhz, Carrier::kUnmodulated, {});
  page.Instruction(10, 8);
  page.Instruction(17, 10);
  page.Refresh();
  if (!Tune(mhz)) return;
  WaitForPageKey();
}

void QuadCoilPage(PageContext& page) {
  double mhz = 0;
  if (!TitleWithFrequency(page, TextQuadCoilTitle, 0, &mhz)) return;
  page.Instruction(1, 11);
  GeneratorBlock(page, 4, 7, mhz, Carrier::kModulated, WidebandDeviation());
  page.Instruction(12, 12);
  page.Refresh();
  if (!Tune(mhz)) return;
  WaitForPageKey();
}

void AudioPageCommon(PageContext& page, MessageNumber title, std::string_view deviation) {
  double mhz = 0;
  if (!TitleWithFrequency(page, title, 0, &mhz)) return;
  page.Instruction(1, 13);
  GeneratorBlock(page, 6, 9, mhz, Carrier::kModulated, deviation);
  page.Instruction(13, 14);
  page.Refresh();
  if (!Tune(mhz)) return;
  if (title == TextAudioAttenuatorTitle) {
    RunAdjust(25, 0, 7, [](std::uint8_t v) { return CmdSetAudioAttenuator(v); }, page, TextAttenuatorSetting);
  } else {
    RunAdjust(kParamNarrowbandValues, 0, 7, [](std::uint8_t v) { return CmdSetNarrowbandValue(0, v); }, page,
              TextAttenuatorSetting);
  }
}

void AudioPage(PageContext& page) { AudioPageCommon(page, TextAudioAttenuatorTitle, WidebandDeviation()); }
void NarrowAudioPage(PageContext& page) {
  AudioPageCommon(page, TextNarrowAudioAttenuatorTitle, GeneratorDeviationText(kChannelSpacing12k5));
}

void DiscriminatorPage(PageContext& page) {
  double mhz = 0;
  if (!TitleWithFrequency(page, TextDiscriminatorTitle, 0, &mhz)) return;
  GeneratorBlock(page, 1, 4, mhz, Carrier::kUnmodulated, {});
  page.Instruction(8, 15);
  ui::WindowHandle w = page.form().window();
  const BarRange range = ParseBarRange(kAfcRange);
  DrawBarGraph(w, kBarRow, kBarColumn, 0, range, kVerdictRow, kVerdictColumn);
  page.Refresh();
  if (!Tune(mhz)) return;
  InstallReadout([w, range] {
    ReplyBytes reply;
    if (Result r = CmdReadAfcVoltage(reply)) return r;
    DrawBarGraph(w, kBarRow, kBarColumn, reply.bytes[0], range, kVerdictRow, kVerdictColumn);
    ui::RefreshScreen();
    return ResultOk;
  });
  // The range only guides the technician; the DAC goes the whole way.
  RunAdjust(24, 0, 63, [](std::uint8_t v) { return CmdSetDiscriminatorOffset(v); }, page, TextDiscriminatorDac);
}

void FrontEndPage(PageContext& page) {
  const int filter = Level(page, kCounterFilter, 2);
  const int frequency = Level(page, kCounterFrequency, 3);
  double mhz = 0;
  if (!TitleWithFrequency(page, TextFrontEndFilterTitle, frequency - 1, &mhz)) return;
  page.TitleAt(27, std::string(1, static_cast<char>('0' + filter)));
  GeneratorBlock(page, 1, 4, mhz, Carrier::kModulated, WidebandDeviation());
  page.Instruction(7, 6);
  if (filter == 2) page.Instruction(12, 7);
  page.Refresh();
  if (!Tune(mhz)) return;
  InstallSignalReadout(page);
  const auto f = static_cast<std::uint8_t>(frequency - 1), k = static_cast<std::uint8_t>(filter - 1);
  RunAdjust(static_cast<ParameterNumber>(43 + filter), f, 31,
            [f, k](std::uint8_t v) { return CmdSetFrontEndFilter(f, k, v); }, page, TextFrontEndDacSetting);
}

// Pages 6 and 7: the threshold of one squelch level, with the radio's
// squelch state in the indicator.
void SquelchPageCommon(PageContext& page, bool narrow) {
  const int level = Level(page, narrow ? kCounterNarrowSquelch : kCounterSquelch, 4);
  double mhz = 0;
  if (!TitleWithFrequency(page, narrow ? TextNarrowSquelchTitle : TextSquelchThresholdTitle, 0, &mhz)) return;
  page.TitleAt(40, SquelchLevelText(level));
  GeneratorBlock(page, 1, 4, mhz, Carrier::kModulated,
                 narrow ? GeneratorDeviationText(kChannelSpacing12k5) : WidebandDeviation());
  page.Instruction(7, 16);
  // A 12.5 kHz channel asks for other SINAD readings than the levels' own.
  const bool narrow_sinad = narrow || ChannelSpacing() == kChannelSpacing12k5;
  page.TextAt(9, 50, narrow_sinad ? NarrowSquelchSinadText(level) : SquelchLevelText(level));
  if (level == 4) page.TextAt(9, 55, AlignmentInstruction(26));
  ui::WindowHandle w = page.form().window();
  const std::string low = GetMessage(TextSquelchLow), high = GetMessage(TextSquelchHigh);
  DrawIndicator(w, kSquelchIndicatorRow, kSquelchIndicatorColumn, kSquelchIndicatorWidth, low, high, 0);
  page.Refresh();
  if (!Tune(mhz)) return;
  InstallReadout([w, low, high] {
    std::uint8_t signal = 0, squelch = 0;
    if (Result r = CmdReadReceiverStatus(signal, squelch)) return r;
    DrawIndicator(w, kSquelchIndicatorRow, kSquelchIndicatorColumn, kSquelchIndicatorWidth, low, high,
                  squelch != 0 ? 1 : 0);
    ui::RefreshScreen();
    return ResultOk;
  });
  const auto l = static_cast<std::uint8_t>(level);
  if (narrow) {
    RunAdjust(kParamNarrowbandValues, l, 63, [l](std::uint8_t v) { return CmdSetNarrowbandValue(l, v); }, page,
              TextSquelchSetting);
  } else {
    RunAdjust(static_cast<ParameterNumber>(25 + level), 0, 63,
              [l](std::uint8_t v) { return CmdSetSquelchThreshold(static_cast<std::uint8_t>(l - 1), v); }, page,
              TextSquelchSetting);
  }
}

void SquelchPage(PageContext& page) { SquelchPageCommon(page, false); }
void NarrowSquelchPage(PageContext& page) { SquelchPageCommon(page, true); }

// Page 8: the technician sets the generator to the level; the space bar
// stores the mean of the last ten signal strength readings.
void SearchPage(PageContext& page) {
  const int level = Level(page, kCounterSearch, 3);
  double mhz = 0;
  if (!TitleWithFrequency(page, TextSearchThresholdTitle, 0, &mhz)) return;
  page.TitleAt(43, SearchLevelText(level));
  GeneratorBlock(page, 1, 4, mhz, Carrier::kModulated, WidebandDeviation());
  page.TextAt(4, kGeneratorLevelColumn, AlignmentInstruction(17));
  page.TextAt(4, kGeneratorLevelColumn, SearchLevelText(level));
  page.Instruction(7, 18);
  page.Refresh();
  if (!Tune(mhz)) return;
  const auto parameter = static_cast<ParameterNumber>(30 + level);
  const auto selector = static_cast<std::uint8_t>(level - 1);
  if (Result r = CmdSetSearchThreshold(selector, ReadAdjustedValue(parameter, 0))) return LeaveAfterRadioError(r);
  InstallSignalReadout(page);
  for (;;) {
    page.ShowValue(kValueRow, TextSearchThresholdSetting, ReadAdjustedValue(parameter, 0));
    const ui::Event e = ui::GetEvent();
    if (e.type == ui::EventType::Character && e.value == ' ') {
      const std::uint8_t value = SearchThresholdFromRing(TheSignalRing());
      if (Result r = CmdSetSearchThreshold(selector, value)) return LeaveAfterRadioError(r);
      StoreAdjustedValue(parameter, 0, value);
      continue;
    }
    if (e.type == ui::EventType::Key && (e.value == ui::key::kEscape || ui::IsPageKey(e.value))) {
      ui::PushKey(e.value);
      return;
    }
    if (e.type != ui::EventType::Mouse) ui::Beep();
  }
}

constexpr std::array<ProcedurePage, kReceiverPageCount> kReceiverPages = {{
    {SecondLoPage, kReceiverHelp},
    {QuadCoilPage, kReceiverHelp},
    {AudioPage, kReceiverHelp},
    {NarrowAudioPage, kReceiverHelp},
    {DiscriminatorPage, kReceiverHelp},
    {FrontEndPage, kReceiverHelp},
    {SquelchPage, kReceiverHelp},
    {NarrowSquelchPage, kReceiverHelp},
    {SearchPage, kReceiverHelp},
}};

// The quad coil and discriminator pages are reached by paging only.
constexpr std::array<GotoItem, 7> kNarrowbandGoto = {{
    {TextSecondLoAlignment, kReceiverSecondLo},
    {TextReceiverAudioAlignment, kReceiverAudio},
    {TextNarrowAudioAlignment, kReceiverNarrowAudio},
    {TextFrontEndFilterAlignment, kReceiverFrontEnd},
    {TextSquelchThresholdAlignment, kReceiverSquelch},
    {TextNarrowSquelchAlignment, kReceiverNarrowSquelch},
    {TextSearchThresholdAlignment, kReceiverSearch},
}};

// The radio is read again at every page change.
int ReceiverPageTurn(ui::PageDirection direction, PageSetState& state, int) {
  return ReceiverPageTurnFor(direction, state, IsNarrowbandRadio());
}

// A pass: second LO, quad coil, audio (and 12.5 kHz), discriminator, the
// front-end filters at three frequencies, four squelch levels (and four at
// 12.5 kHz), three search levels.
constexpr std::array<PageRun, 9> kReceiverRuns = {{
    {.pages = {{{kReceiverSecondLo}}}},
    {.pages = {{{kReceiverQuadCoil}}}},
    {.pages = {{{kReceiverAudio}}}},
    {.pages = {{{kReceiverNarrowAudio, PageNeeds::kNarrowband}}}},
    {.pages = {{{kReceiverDiscriminator}}}},
    {.pages = {{{kReceiverFrontEnd}}}, .outer = {kCounterFrequency, 3}, .inner = {kCounterFilter, 2}},
    {.pages = {{{kReceiverSquelch}}}, .outer = {kCounterSquelch, 4}},
    {.pages = {{{kReceiverNarrowSquelch, PageNeeds::kNarrowband}}}, .outer = {kCounterNarrowSquelch, 4}},
    {.pages = {{{kReceiverSearch}}}, .outer = {kCounterSearch, 3}},
}};

// A wideband radio's Goto menu: the narrowband menu without the pages only a
// narrowband radio has.
constexpr bool NarrowbandOnly(int page) {
  for (const PageRun& run : kReceiverRuns)
    for (const RunPage& p : run.pages)
      if (p.page == page) return p.needs == PageNeeds::kNarrowband;
  return false;
}
constexpr std::size_t kWidebandGotoCount = static_cast<std::size_t>(
    std::count_if(kNarrowbandGoto.begin(), kNarrowbandGoto.end(), [](const GotoItem& g) { return !NarrowbandOnly(g.page); }));
constexpr auto kWidebandGoto = [] {
  std::array<GotoItem, kWidebandGotoCount> items{};
  std::size_t n = 0;
  for (const GotoItem& g : kNarrowbandGoto)
    if (!NarrowbandOnly(g.page)) items[n++] = g;
  return items;
}();

const PageSet kNarrowbandSet{kReceiverPages, kNarrowbandGoto, kReceiverGotoHelp, ReceiverPageTurn};
const PageSet kWidebandSet{kReceiverPages, kWidebandGoto, kReceiverGotoHelp, ReceiverPageTurn};

}  // namespace

std::string_view GeneratorDeviationText(std::uint8_t channel_spacing) {
  return channel_spacing < kDeviation.size() ? kDeviation[channel_spacing] : std::string_view{};
}
std::string_view SquelchLevelText(int level) { return Entry(kSquelchLevels, level); }
std::string_view NarrowSquelchSinadText(int level) { return Entry(kNarrowSinad, level); }
std::string_view SearchLevelText(int level) { return Entry(kSearchLevels, level); }

bool IsNarrowbandRadio(std::string_view hardware_code, std::uint8_t pa_timer_0) {
  return DecodeHardwareCodeField(hardware_code, kFieldChannelSpacing) == kChannelSpacing25k &&
         pa_timer_0 == kNarrowbandMark;
}

bool IsNarrowbandRadio() {
  const HardwareCode& code = WorkingHardwareCode();
  return IsNarrowbandRadio(std::string_view(code.data(), code.size()), ReadAdjustedValue(kParamPaTimers, 0));
}

int ReceiverPageTurnFor(ui::PageDirection direction, PageSetState& state, bool narrowband) {
  return TurnThroughRuns(kReceiverRuns, direction, state, {.narrowband = narrowband});
}

std::span<const GotoItem> ReceiverGotoItems(bool narrowband) {
  if (narrowband) return kNarrowbandGoto;
  return kWidebandGoto;
}

std::uint8_t SearchThresholdFromRing(const SignalRing& ring) {
  const unsigned sum = std::accumulate(ring.readings.begin(), ring.readings.end(), 0u);
  return static_cast<std::uint8_t>(sum / ring.readings.size());
}

const PageSet& ReceiverPageSet(bool narrowband) { return narrowband ? kNarrowbandSet : kWidebandSet; }

void RunReceiverAlignment() {
  PageSetState state;
  if (Result r = RunPageSet(ReceiverPageSet(IsNarrowbandRadio()), state)) ShowMessage(r);
}

}  // namespace kvx
