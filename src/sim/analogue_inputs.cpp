#include "sim/analogue_inputs.h"

namespace kvx::sim {
namespace {
constexpr std::uint8_t kMicKeyIdle = 224;  // at and above: no key pressed
constexpr std::uint8_t kMicKeyStep = 28;
constexpr std::uint8_t kNoAccessory = 0xFF;
}  // namespace

DecodedInput DecodeMicKeys(std::uint8_t reading) {
  if (reading >= kMicKeyIdle) return {0, 0};
  return {static_cast<std::uint8_t>(reading / kMicKeyStep), 1};
}

DecodedInput DecodeAccessory(std::uint8_t accessory) {
  if (accessory == kNoAccessory) return {0, 0};
  return {accessory, 1};
}

}  // namespace kvx::sim
