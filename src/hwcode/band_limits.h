// The frequencies a hardware code implies: the limits of its frequency band
// (field 7, with the transceiver model of field 10) and the pair of
// reference oscillators of its reference option (field 8).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/result_codes.h"

namespace kvx {

// Lowest and highest frequency of a band in MHz; both belong to the band.
struct BandLimits {
  double lowest_mhz = 0.0;
  double highest_mhz = 0.0;
};

// The limits for band index 0..6 and model index: the band's own row, or the
// narrower row of the band 0 radios of models 5, 6, 7 and 9 (68 to 83 MHz).
// A model with no value counts as none of those. No value without a band.
std::optional<BandLimits> BandLimitsFor(std::optional<std::uint8_t> band,
                                        std::optional<std::uint8_t> model);
// The same, decoded from the band and model fields of a 17-character code.
std::optional<BandLimits> BandLimitsOf(std::string_view code);

// ResultOk when `mhz` lies inside the band of `code`, limits included, else
// ErrOutsideBandLimits. A code that names no band refuses every frequency
// (its limits are given as 0 and 0), and so does a frequency that is not a
// number. `limits` receives the band's limits, which the message shows.
Result CheckBandLimits(double mhz, std::string_view code, BandLimits& limits);

// ---- Reference oscillators by reference option 0..3 (field 8).
struct ReferencePair {
  std::uint32_t tcxo_hz;        // the TCXO
  std::uint32_t lo_hz;          // the first local oscillator
  std::string_view tcxo_text;   // both in MHz as the interference report shows them
  std::string_view lo_text;
};

inline constexpr int kReferenceOptionCount = 4;
inline constexpr std::array<ReferencePair, kReferenceOptionCount> kReferencePairs = {{
    {9'600'000, 45'455'000, "9.6", "45.455"},
    {9'600'000, 44'545'000, "9.6", "44.545"},
    {9'900'000, 45'455'000, "9.9", "45.455"},
    {9'900'000, 44'545'000, "9.9", "44.545"},
}};

// The pair of option 0..3; nullptr for any other option.
const ReferencePair* ReferencePairOf(std::uint8_t option);

}  // namespace kvx
