// The radio's serial port: open with the settings the radio expects, single
// bytes in and out, a look at waiting bytes, the link's tick time base and
// the reset after a failed exchange. Knows nothing of frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"

namespace kvx {

inline constexpr std::uint16_t kRadioQueueSize = 600;

// 0 = COM1, 1 = COM2; remembered by OpenRadioPort.
std::uint8_t RadioPortNumber();
// The baud rate the port was last opened with (tried, if that failed).
std::uint16_t RadioPortBaud();

// Opens `port` at `baud` (the setup's 16-bit value, taken as signed: rates
// above 32767 are refused and the port stays closed). 0 = success, negative
// = serial library error; any failed step closes the port again.
std::int16_t OpenRadioPort(std::uint8_t port, std::uint16_t baud);
void CloseRadioPort();
bool RadioPortOpen();

// Close, then open with the port and baud the setup holds now.
void ResetRadioPort();
struct RadioPortSettings {
  std::uint8_t port = 0;
  std::uint16_t baud = 9600;
};
// The shell hands over the setup record's settings; without a source the
// last opened settings are used.
void SetRadioPortSettingsSource(std::function<RadioPortSettings()> source);

// The open port's line hung up (lead unplugged, radio's port gone) and
// nothing it sent is left to read: waiting for an answer is in vain.
bool RadioLineGone();

// Why the last open failed (device missing, in use, permission denied with
// the group to join), "" after a success. Shown once by the caller.
std::string RadioPortFailureText();

// false when nothing is waiting, or the oldest entry carried a line error
// (it is consumed all the same).
bool ReadLinkByte(std::uint8_t& byte);
// Queues the byte; waits while the transmit queue is full; a closed port
// drops it at once.
void WriteLinkByte(std::uint8_t byte);
int ReceiveQueueCount();
// Entry i (0 = oldest): character in the low byte, line status in the high byte.
std::uint16_t PeekReceived(int i);

// Blocks in poll() until input may be waiting or tick `deadline` is reached.
// The link's polling loops call this instead of spinning. While a frame is
// arriving (`expected` > 0 bytes of it still to come) it waits instead
// for the time those bytes take at the port's baud rate, never past
// `deadline` (the end of the inter-byte time-out), without watching the
// line: a line that brings one byte at a time (a UART without FIFO) then
// wakes the program a few times per frame, not once per byte. A watch's due
// time (WatchLinkWait) ends either wait early; so does a stop request.
void WaitLinkInput(std::uint32_t deadline, std::size_t expected = 0);

// A watch on a long wait for the radio: once a wait for input has gone on
// for `quiet_ms` since the radio's last byte, the start of the current
// command (StartLinkCommand) and the setting of the watch, whichever came
// last, `on_due` runs once from inside it (the programmer shows a notice
// there) and the wait goes on. A command's further tries count on, so a
// silent radio is caught; the time between two commands (a technician at a
// live reading) is no wait. Once `on_due` has run, `on_heard` (when given)
// runs once at the radio's next byte (the notice goes again). A new watch
// replaces the old one; an empty `on_due` clears it.
void WatchLinkWait(int quiet_ms, std::function<void()> on_due, std::function<void()> on_heard = {});
// The protocol starts a command (not a further try of it).
void StartLinkCommand();
// Tests may replace the watch's clock (milliseconds); nullptr restores the
// monotonic clock.
using LinkWatchClock = std::int64_t (*)();
void SetLinkWatchClock(LinkWatchClock clock);

// Tests that run the tick source faster set how long one tick lasts, so that
// WaitLinkInput waits for the same number of ticks. 0 = the real 54.925 ms.
void SetLinkTickMilliseconds(double ms);

}  // namespace kvx
