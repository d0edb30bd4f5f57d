#include "hwcode/band_limits.h"

#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

// Rows 0..6 by band; row 7 is band 0 as the models below build it.
constexpr std::array<BandLimits, 8> kBandLimits = {{
    {63.0, 93.0},
    {133.0, 161.0},
    {141.0, 179.0},
    {395.0, 430.0},
    {435.0, 475.0},
    {420.0, 455.0},
    {465.0, 505.0},
    {68.0, 83.0},
}};
constexpr std::size_t kNarrowLowBandRow = 7;
// Models (field 10) whose band 0 radios cover only 68 to 83 MHz:
// KVX4333, KVX4334, KVX4335 and KVX43-E7.
constexpr std::array<std::uint8_t, 4> kNarrowLowBandModels = {5, 6, 7, 9};

constexpr std::uint32_t TextHz(std::string_view mhz) {
  std::uint32_t hz = 0, scale = 0;
  for (char c : mhz) {
    if (c == '.') {
      scale = 1'000'000;
      continue;
    }
    hz = hz * 10 + static_cast<std::uint32_t>(c - '0');
    scale /= 10;
  }
  while (scale > 1) {  // fewer decimals than six
    hz *= 10;
    scale /= 10;
  }
  return hz;
}

constexpr bool ReferenceTextsAgree() {
  for (const ReferencePair& pair : kReferencePairs) {
    if (TextHz(pair.tcxo_text) != pair.tcxo_hz || TextHz(pair.lo_text) != pair.lo_hz) return false;
  }
  return true;
}
static_assert(ReferenceTextsAgree(), "the report's texts show the frequencies the check uses");

}  // namespace

std::optional<BandLimits> BandLimitsFor(std::optional<std::uint8_t> band,
                                        std::optional<std::uint8_t> model) {
  if (!band || *band >= kNarrowLowBandRow) return std::nullopt;
  std::size_t row = *band;
  if (row == 0 && model) {
    for (std::uint8_t narrow : kNarrowLowBandModels) {
      if (*model == narrow) row = kNarrowLowBandRow;
    }
  }
  return kBandLimits[row];
}

std::optional<BandLimits> BandLimitsOf(std::string_view code) {
  return BandLimitsFor(DecodeHardwareCodeField(code, kFieldFrequencyBand),
                       DecodeHardwareCodeField(code, kFieldTransceiverModel));
}

Result CheckBandLimits(double mhz, std::string_view code, BandLimits& limits) {
  const std::optional<BandLimits> band = BandLimitsOf(code);
  limits = band.value_or(BandLimits{});
  if (!band) return ErrOutsideBandLimits;
  // Written so that a NaN is refused too.
  if (!(mhz >= limits.lowest_mhz && mhz <= limits.highest_mhz)) return ErrOutsideBandLimits;
  return ResultOk;
}

const ReferencePair* ReferencePairOf(std::uint8_t option) {
  return option < kReferencePairs.size() ? &kReferencePairs[option] : nullptr;
}

}  // namespace kvx
