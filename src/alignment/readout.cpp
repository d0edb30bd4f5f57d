#include "alignment/readout.h"

#include "platform/clock.h"
#include "setup/setup.h"

namespace kvx {
namespace {
ReadoutClock g_clock;
SignalRing g_ring;
ReadoutTimeSource g_source = nullptr;

std::uint32_t NowMs() {
  return g_source ? g_source() : static_cast<std::uint32_t>(MonotonicMilliseconds());
}
}  // namespace

std::uint32_t ReadoutIntervalMs(std::uint8_t rate) { return 1000u / (rate == 0 ? 1u : rate); }

bool ReadoutDueAt(ReadoutClock& clock, std::uint32_t now_ms, std::uint8_t rate) {
  if (!clock.started) {
    clock.started = true;
    clock.last_ms = now_ms;
  }
  // Unsigned difference: right across the 32-bit wrap.
  if (now_ms - clock.last_ms > ReadoutIntervalMs(rate)) {
    clock.last_ms = now_ms;
    return true;
  }
  return false;
}

std::uint32_t ReadoutWaitAt(const ReadoutClock& clock, std::uint32_t now_ms, std::uint8_t rate) {
  if (!clock.started) return 1;
  // Due once more than the interval has passed.
  const std::uint32_t elapsed = now_ms - clock.last_ms;
  const std::uint32_t due = ReadoutIntervalMs(rate) + 1;
  return elapsed >= due ? 1 : due - elapsed;
}

std::uint32_t ReadoutWaitMs() {
  return ReadoutWaitAt(g_clock, NowMs(), TheSetupRecord().ReadoutRate());
}

bool ReadoutDue() {
  return ReadoutDueAt(g_clock, NowMs(), TheSetupRecord().ReadoutRate());
}

void ResetReadoutClock() { g_clock = {}; }

void SetReadoutTimeSource(ReadoutTimeSource source) { g_source = source; }

void SignalRing::Add(std::uint8_t reading) {
  readings[position] = reading;
  position = static_cast<std::uint8_t>((position + 1) % readings.size());
}

SignalRing& TheSignalRing() { return g_ring; }

}  // namespace kvx
