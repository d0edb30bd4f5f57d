// How the simulated radio decodes the analogue inputs it reports.
#pragma once
#include <cstdint>

namespace kvx::sim {

struct DecodedInput {
  std::uint8_t value = 0;
  std::uint8_t recognised = 0;  // not 0 when the input decodes
};

// R.KEYS idles high; each of the eight fist microphone keys pulls the pin
// down to a level of its own.
DecodedInput DecodeMicKeys(std::uint8_t reading);
// The accessory the radio found on its facility socket; 0xFF = none.
DecodedInput DecodeAccessory(std::uint8_t accessory);

}  // namespace kvx::sim
