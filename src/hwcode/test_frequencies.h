// The alignment test frequencies of each frequency band (hardware code
// field 7), in MHz: receive Low, Mid, High; transmit Low, Mid, High, below
// and above the band. The alignment sets the radio to them; the shipped
// alignment data file has its channels on them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvx {

inline constexpr std::size_t kReceiveTestFrequencies = 3;
inline constexpr std::size_t kTransmitTestFrequencies = 5;

struct BandTestFrequencies {
  std::array<double, kReceiveTestFrequencies> receive;
  std::array<double, kTransmitTestFrequencies> transmit;
};

inline constexpr std::array<BandTestFrequencies, 7> kBandTestFrequencies = {{
    {{68.1, 78.1, 87.9}, {68.0, 78.0, 88.0, 65.0, 90.0}},
    {{138.1, 147.2, 155.8}, {138.0, 147.0, 156.0, 133.0, 161.0}},
    {{146.2, 160.2, 173.8}, {146.0, 160.0, 174.0, 141.0, 179.0}},
    {{400.2, 412.7, 424.8}, {400.0, 412.5, 425.0, 395.0, 430.0}},
    {{440.2, 455.2, 469.8}, {440.0, 455.0, 470.0, 435.0, 475.0}},
    {{425.2, 437.7, 449.8}, {425.0, 437.5, 450.0, 420.0, 455.0}},
    {{470.2, 485.2, 499.8}, {470.0, 485.0, 500.0, 465.0, 505.0}},
}};

// The frequencies of a band index; no value for a band without a row.
inline std::optional<BandTestFrequencies> TestFrequenciesOfBand(std::uint8_t band) {
  if (band >= kBandTestFrequencies.size()) return std::nullopt;
  return kBandTestFrequencies[band];
}

}  // namespace kvx
