#include "sim/bench_readings.h"

#include <algorithm>
#include <cstdlib>

#include "link/radio_command_codes.h"

namespace kvx::sim {
namespace {

// Places in the radio information block.
constexpr std::size_t kDiscriminatorOffset = 1;
constexpr std::size_t kSquelchThresholds = 3;
constexpr std::size_t kSquelchHysteresis = 7;
constexpr std::size_t kFrontEndFilter1 = 26;
constexpr std::size_t kFrontEndFilter2 = 29;
constexpr std::size_t kNarrowbandValues = 90;

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void BenchReadings::OnSet(const Payload& p) {
  auto arg = [&](std::size_t i) -> int { return i < p.data.size() ? p.data[i] : 0; };
  switch (p.code) {
    case kCmdSetFrontEndFilter:
      if (arg(0) < 3) front_end_frequency_ = static_cast<std::uint8_t>(arg(0));
      break;
    case kCmdSetSquelchThreshold:
      if (arg(0) < 4) squelch_index_ = arg(0);
      break;
    case kCmdSetNarrowbandValue:
      if (arg(0) >= 1 && arg(0) <= 4) squelch_index_ = 3 + arg(0);
      break;
    default: break;
  }
}

std::uint8_t BenchReadings::Afc(const RadioState& state, std::uint8_t drift) const {
  const int offset = state.radio_information[kDiscriminatorOffset];
  return Byte(drift + (offset - kAfcCentreOffset) * kAfcPerOffsetStep);
}

BenchReadings::ReceiverStatus BenchReadings::Receiver(const RadioState& state, std::uint8_t drift) {
  const auto& ri = state.radio_information;
  const int f1 = ri[kFrontEndFilter1 + front_end_frequency_];
  const int f2 = ri[kFrontEndFilter2 + front_end_frequency_];
  const int tuning = kSignalFilterBonus - kSignalPerFilterStep * (std::abs(f1 - kBestFrontEndFilter1) +
                                                                  std::abs(f2 - kBestFrontEndFilter2));
  ReceiverStatus s;
  s.signal = Byte(drift + tuning);
  // Thresholds run 0..63 against a signal of 0..255.
  const int threshold = squelch_index_ < 4 ? ri[kSquelchThresholds + static_cast<std::size_t>(squelch_index_)]
                                           : ri[kNarrowbandValues + static_cast<std::size_t>(squelch_index_ - 3)];
  const int level = s.signal / 4;
  if (squelch_open_) squelch_open_ = level >= threshold - ri[kSquelchHysteresis];
  else squelch_open_ = level >= threshold;
  s.squelch_open = squelch_open_ ? 1 : 0;
  return s;
}

}  // namespace kvx::sim
