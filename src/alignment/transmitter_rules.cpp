#include "alignment/transmitter_rules.h"

#include <array>
#include <cstdio>

namespace kvx {
namespace {

// Target, lower and upper limit (mW) by power class, band group and level.
constexpr std::array<std::array<PowerTarget, 4>, 2> kHighPower = {{
    // band group 0: bands 1 and 2
    {{{500, 420, 530}, {1000, 840, 1050}, {2500, 2100, 2600}, {5000, 4200, 5200}}},
    // band group 1: band 0 and bands 3 to 6
    {{{500, 420, 530}, {1000, 840, 1050}, {2500, 2100, 2600}, {4000, 3360, 4200}}},
}};
constexpr std::array<PowerTarget, 4> kLowPower = {{{100, 84, 106}, {200, 168, 212}, {500, 420, 530}, {1000, 840, 1060}}};

constexpr std::array<DeviationLimits, 3> kAnalogueLimits = {{{"2.250", "2.375"}, {"3.600", "3.800"}, {"4.500", "4.750"}}};
constexpr std::array<DeviationLimits, 3> kDigitalLimits = {{{"2.150", "2.250"}, {"3.450", "3.600"}, {"4.300", "4.500"}}};

constexpr std::uint8_t kPowerClassHigh = 0, kPowerClassLow = 1;
constexpr std::uint8_t kBandCount = 7;

// A pass: the VCO above and below the band, twelve power steps (four levels
// at three frequencies), TCXO, then the modulation pages once for each test
// frequency (the 12.5 kHz page for narrowband radios); the digital modulation
// page is reached only by paging back from the first page of a digital model.
constexpr std::array<PageRun, 6> kTransmitterRuns = {{
    {.pages = {{{kTxVcoAboveBand}}}},
    {.pages = {{{kTxVcoBelowBand}}}},
    {.pages = {{{kTxPower}}},
     .outer = {kTxCounterPowerLevel, 4},
     .inner = {kTxCounterFrequency, 3},
     .also = {{{kTxCounterPass, 3}}}},
    {.pages = {{{kTxTcxo}}}},
    {.pages = {{{kTxModulationVco},
                {kTxModulationTcxo},
                {kTxModulationFinal},
                {kTxModulationNarrowband, PageNeeds::kNarrowband}}},
     .outer = {kTxCounterPass, 3},
     .follower = kTxCounterFrequency},
    {.pages = {{{kTxDigitalModulation, PageNeeds::kDigital}}},
     .also = {{{kTxCounterFrequency, 3}, {kTxCounterPass, 3}}},
     .backward_only = true},
}};

}  // namespace

std::optional<PowerTarget> PowerTargetOf(std::uint8_t power_class, std::uint8_t band, int level) {
  if (band >= kBandCount || level < 1 || level > 4) return std::nullopt;
  const auto i = static_cast<std::size_t>(level - 1);
  if (power_class == kPowerClassLow) return kLowPower[i];
  if (power_class != kPowerClassHigh) return std::nullopt;
  const std::size_t group = (band == 1 || band == 2) ? 0 : 1;
  return kHighPower[group][i];
}

std::string PowerTitleText(unsigned milliwatts) {
  char text[24];
  if (milliwatts > 999) std::snprintf(text, sizeof text, "%1.1fW ", milliwatts * 0.001);
  else std::snprintf(text, sizeof text, "%3umW", milliwatts);
  return text;
}

std::string PowerLimitText(unsigned milliwatts) {
  char text[24];
  std::snprintf(text, sizeof text, "%5.3f", milliwatts * 0.001);
  return text;
}

DeviationLimits AnalogueDeviationLimits(std::uint8_t spacing) {
  return kAnalogueLimits[spacing < kAnalogueLimits.size() ? spacing : kSpacing25k];
}

DeviationLimits DigitalDeviationLimits(std::uint8_t spacing) {
  return kDigitalLimits[spacing < kDigitalLimits.size() ? spacing : kSpacing25k];
}

TransmitterConditions TransmitterConditionsOf(std::optional<std::uint8_t> spacing, std::uint8_t narrowband_mark,
                                              std::optional<std::uint8_t> model) {
  TransmitterConditions c;
  c.narrowband = spacing == kSpacing25k && narrowband_mark == kNarrowbandMark;
  c.digital = model == kDigitalModel;
  return c;
}

int TransmitterPageTurn(ui::PageDirection direction, PageSetState& state, const TransmitterConditions& conditions) {
  return TurnThroughRuns(kTransmitterRuns, direction, state,
                         {.narrowband = conditions.narrowband, .digital = conditions.digital});
}

int TransmitterGotoHighlight(int page) {
  switch (page) {
    case kTxPower: return 1;
    case kTxTcxo: return 2;
    case kTxModulationVco:
    case kTxModulationTcxo:
    case kTxDigitalModulation: return 3;
    default: return 0;  // the VCO pages, and pages 6 and 7 as well
  }
}

}  // namespace kvx
