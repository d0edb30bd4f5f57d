// The transmitter set's pure rules: power targets and limits, deviation
// limit texts, the conditions that skip pages, paging through the sub-steps
// and the Goto highlight.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "alignment/page_set.h"

namespace kvx {

// The pages in set order.
enum TransmitterPage : int {
  kTxVcoAboveBand = 0,
  kTxVcoBelowBand = 1,
  kTxPower = 2,
  kTxTcxo = 3,
  kTxModulationVco = 4,
  kTxModulationTcxo = 5,
  kTxModulationFinal = 6,
  kTxModulationNarrowband = 7,
  kTxDigitalModulation = 8,
  kTransmitterPageCount = 9,
};

// The sub-step counters of the set (PageSetState::counters).
inline constexpr int kTxCounterPowerLevel = 0;  // 1..4
inline constexpr int kTxCounterFrequency = 1;   // 1..3, transmit test frequency index + 1
inline constexpr int kTxCounterPass = 2;        // 1..3, the modulation pass

// Target, lower and upper limit of one power level, milliwatts.
struct PowerTarget {
  unsigned target = 0, low = 0, high = 0;
};
// Power class 0 (high) or 1 (low) from hardware code field 1, the band
// (field 7), level 1..4; no value outside those.
std::optional<PowerTarget> PowerTargetOf(std::uint8_t power_class, std::uint8_t band, int level);
// The five characters the power page writes into its title: "5.0W "
// above 999 mW, otherwise "100mW".
std::string PowerTitleText(unsigned milliwatts);
// A limit in watts as the power instruction shows it ("0.084").
std::string PowerLimitText(unsigned milliwatts);

// Deviation limit texts (kHz) by channel spacing 0..2 (hardware code field 6).
struct DeviationLimits {
  std::string_view low, high;
};
DeviationLimits AnalogueDeviationLimits(std::uint8_t spacing);
DeviationLimits DigitalDeviationLimits(std::uint8_t spacing);
inline constexpr std::uint8_t kSpacing12k5 = 0;
inline constexpr std::uint8_t kSpacing25k = 2;

// What the page rules read each time they run.
struct TransmitterConditions {
  bool narrowband = false;  // 25 kHz spacing and the 0xEA mark: the 12.5 kHz page applies
  bool digital = false;     // transceiver model 10: the digital modulation page applies
};
inline constexpr std::uint8_t kNarrowbandMark = 0xEA;
inline constexpr std::uint8_t kDigitalModel = 10;
TransmitterConditions TransmitterConditionsOf(std::optional<std::uint8_t> spacing, std::uint8_t narrowband_mark,
                                              std::optional<std::uint8_t> model);

// Where a page key takes the set from state.page; may change the counters.
int TransmitterPageTurn(ui::PageDirection direction, PageSetState& state, const TransmitterConditions& conditions);

// The Goto item highlighted on each page: VCO, power, TCXO, modulation.
int TransmitterGotoHighlight(int page);

}  // namespace kvx
