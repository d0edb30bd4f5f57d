#include "link/serial_link.h"

#include <algorithm>
#include <cmath>

#include "link/serial_library.h"

namespace kvx {
namespace {

std::uint8_t g_port = 0;
RadioPortSettings g_last;
std::function<RadioPortSettings()> g_settings;
std::string g_failure;
double g_tick_ms = 0;  // 0 = the real tick
LinkWatchClock g_watch_clock = nullptr;
std::int64_t g_watch_set = 0;   // WatchNow
std::int64_t g_last_heard = 0;  // the radio's last byte, or the start of a command
int g_watch_quiet_ms = 0;
std::function<void()> g_watch;
std::function<void()> g_heard;  // once after the watch was due, at the radio's next byte
bool g_watch_fired = false;

// How long to wait for the next byte when the queue is full and the kernel
// takes no more: long enough for a slow line, short enough to never hang.
constexpr int kTransmitFullWaitMs = 1000;

std::int64_t WatchNow() { return g_watch_clock ? g_watch_clock() : MonotonicMilliseconds(); }

int TickWaitMilliseconds(std::uint32_t deadline) {
  if (g_tick_ms <= 0) return MillisecondsUntilTick(deadline);
  const std::int32_t left = static_cast<std::int32_t>(deadline - TickNow());
  if (left <= 0) return 0;
  return static_cast<int>(std::ceil(left * g_tick_ms));
}

// Waits up to `us`: while a frame's bytes are on the way (`pausing`) without
// looking at the line, else until input may be waiting. True when the wait
// ended early (input waiting, or a stop request during a pause).
bool Rest(long us, bool pausing) {
  if (pausing) return SerialPause(us);
  return SerialWaitInput(g_port, static_cast<int>((us + 999) / 1000));
}

}  // namespace

std::uint8_t RadioPortNumber() { return g_port; }
std::uint16_t RadioPortBaud() { return g_last.baud; }
bool RadioPortOpen() { return SerialStatus(g_port, kSerialQueryReceiveEmpty) >= 0; }
std::string RadioPortFailureText() { return g_failure; }
bool RadioLineGone() { return SerialLineGone(g_port); }

void SetRadioPortSettingsSource(std::function<RadioPortSettings()> source) {
  g_settings = std::move(source);
}

std::int16_t OpenRadioPort(std::uint8_t port, std::uint16_t baud) {
  g_port = port;
  g_last = {port, baud};
  g_failure.clear();
  std::int16_t status = SerialOpen(port, kSerialModeLineStatus, kRadioQueueSize, kRadioQueueSize);
  if (status != kSerialOk) {
    g_failure = SerialOpenFailure(port);
    return status;
  }
  // The setup's rate travels as a signed 16-bit value: above 32767 it is
  // negative and the library refuses it.
  const std::int32_t rate = static_cast<std::int16_t>(baud);
  if ((status = SerialSetLine(port, SerialParity::kNone, 1, 8, rate)) == kSerialOk &&
      (status = SerialEnableInterrupts(port, kSerialInterruptReceive | kSerialInterruptTransmit)) == kSerialOk &&
      (status = SerialSetDtr(port, 0)) == kSerialOk && (status = SerialSetRts(port, 0)) == kSerialOk) {
    return kSerialOk;
  }
  g_failure = (port == 0 ? "COM1: " : "COM2: ") + SerialOpenFailure(port);
  if (SerialOpenFailure(port).empty()) g_failure += "cannot set up the line";
  SerialClose(port);
  return status;
}

void CloseRadioPort() {
  SerialClose(g_port);
}

void ResetRadioPort() {
  CloseRadioPort();
  const RadioPortSettings s = g_settings ? g_settings() : g_last;
  OpenRadioPort(s.port, s.baud);
}

bool ReadLinkByte(std::uint8_t& byte) {
  std::uint8_t status = 0;
  const std::int16_t c = SerialGetChar(g_port, status);
  if (c < 0) return false;
  g_last_heard = WatchNow();
  if (g_watch_fired && g_heard) {
    g_watch_fired = false;
    const std::function<void()> heard = std::move(g_heard);
    g_heard = nullptr;
    heard();
  }
  byte = static_cast<std::uint8_t>(c);
  return status == 0;
}

void WriteLinkByte(std::uint8_t byte) {
  // A closed port refuses at once (not "full"), so the byte is dropped.
  if (SerialPutChar(g_port, byte) != kSerialQueueFull) return;
  SerialWaitOutput(g_port, kTransmitFullWaitMs);
  SerialPutChar(g_port, byte);
}

int ReceiveQueueCount() { return SerialQueueCount(g_port); }

std::uint16_t PeekReceived(int i) { return SerialQueuePeek(g_port, i); }

void WaitLinkInput(std::uint32_t deadline, std::size_t expected) {
  int ms = TickWaitMilliseconds(deadline);
  if (ms <= 0) return;
  const bool pausing = expected > 0 && g_last.baud > 0;
  long us = ms * 1000L;
  if (pausing) {
    // 10 bits a byte (start, 8 data, stop), and half a byte more, so that
    // the last of them has surely come.
    const long bytes = static_cast<long>(std::min<std::size_t>(expected, 0xFFFF));
    us = std::min(us, (bytes * 10 + 5) * 1000000L / g_last.baud);
  }
  if (g_watch) {
    const std::int64_t due_at = std::max(g_watch_set, g_last_heard) + g_watch_quiet_ms;
    const std::int64_t until_due = due_at - WatchNow();
    if (until_due * 1000 < us) {
      if (until_due > 0 && Rest(static_cast<long>(until_due) * 1000, pausing)) return;
      const std::function<void()> due = std::move(g_watch);
      g_watch = nullptr;
      g_watch_fired = true;
      due();
      // A pause's bytes are looked at first; the caller waits again if need be.
      if (pausing) return;
      ms = TickWaitMilliseconds(deadline);
      if (ms <= 0) return;
      us = ms * 1000L;
    }
  }
  Rest(us, pausing);
}

void WatchLinkWait(int quiet_ms, std::function<void()> on_due, std::function<void()> on_heard) {
  g_watch_set = WatchNow();
  g_watch_quiet_ms = quiet_ms;
  g_watch = std::move(on_due);
  g_heard = std::move(on_heard);
  g_watch_fired = false;
}

void StartLinkCommand() { g_last_heard = WatchNow(); }

void SetLinkWatchClock(LinkWatchClock clock) { g_watch_clock = clock; }

void SetLinkTickMilliseconds(double ms) { g_tick_ms = ms; }

}  // namespace kvx
