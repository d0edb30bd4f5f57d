// Live readouts: the limiter that keeps them at the setup's readout rate
// and the ring of the last received signal strength readings.
#pragma once
#include <array>
#include <cstdint>

namespace kvx {

// Time of the last reading (milliseconds of the run-time clock, 32-bit,
// wrapping) and whether one was taken.
struct ReadoutClock {
  bool started = false;
  std::uint32_t last_ms = 0;
};

// Milliseconds between readings at `rate` readings per second. A rate of
// 0 (a damaged setup) is read as 1 and never divides.
std::uint32_t ReadoutIntervalMs(std::uint8_t rate);

// True when more than the interval has passed since the last reading (the
// time of the first call counts as a reading taken); then `now_ms` becomes
// the last reading's time.
bool ReadoutDueAt(ReadoutClock& clock, std::uint32_t now_ms, std::uint8_t rate);

// Milliseconds from `now_ms` until a reading is due (at least 1).
std::uint32_t ReadoutWaitAt(const ReadoutClock& clock, std::uint32_t now_ms, std::uint8_t rate);

// The module's limiter on the monotonic clock and the setup's rate.
bool ReadoutDue();
std::uint32_t ReadoutWaitMs();
void ResetReadoutClock();
// Tests may replace the limiter's clock (milliseconds); nullptr restores
// the monotonic clock.
using ReadoutTimeSource = std::uint32_t (*)();
void SetReadoutTimeSource(ReadoutTimeSource source);

// The last 10 received signal strength readings, written cyclically.
struct SignalRing {
  std::array<std::uint8_t, 10> readings{};
  std::uint8_t position = 0;  // next place written
  void Add(std::uint8_t reading);
};
SignalRing& TheSignalRing();

}  // namespace kvx
