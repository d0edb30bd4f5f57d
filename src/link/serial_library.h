// The serial communications library of the program: numbered COM ports with
// a receive queue of (character, line status) entries, over termios devices
// chosen by the port map. Statuses: 0 or positive = success, negative = error.
#pragma once
#include <cstdint>
#include <string>

#include "platform/serial_port_map.h"

namespace kvx {

inline constexpr std::int16_t kSerialOk = 0;
inline constexpr std::int16_t kSerialBadPort = -1;       // port number out of range
inline constexpr std::int16_t kSerialAlreadyOpen = -2;
inline constexpr std::int16_t kSerialNotOpen = -3;
inline constexpr std::int16_t kSerialBadParameter = -4;  // parity, bits, baud, queue size
inline constexpr std::int16_t kSerialOpenFailed = -5;    // the device could not be opened
inline constexpr std::int16_t kSerialQueueFull = -6;
inline constexpr std::int16_t kSerialQueueEmpty = -7;
inline constexpr std::int16_t kSerialLineDown = -8;      // the device hung up or failed

inline constexpr int kSerialModeLineStatus = 1;  // receive entries keep their line status
inline constexpr int kSerialInterruptReceive = 1;
inline constexpr int kSerialInterruptTransmit = 2;
inline constexpr int kSerialQueryReceiveEmpty = 2;
inline constexpr int kSerialQueryTransmitFull = 6;

enum class SerialParity : int { kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };

// Opens the device the port map gives for `port`; the receive queue holds
// `receive_entries` entries. kSerialOpenFailed keeps a reason (SerialOpenFailure).
std::int16_t SerialOpen(std::uint8_t port, int mode, std::uint16_t receive_entries,
                        std::uint16_t transmit_bytes);
// baud 1..115200 and settable by termios; the program uses no parity, 1 stop, 8 data bits.
std::int16_t SerialSetLine(std::uint8_t port, SerialParity parity, int stop_bits, int data_bits,
                           std::int32_t baud);
std::int16_t SerialEnableInterrupts(std::uint8_t port, int bits);
std::int16_t SerialSetDtr(std::uint8_t port, int on);
std::int16_t SerialSetRts(std::uint8_t port, int on);
std::int16_t SerialClose(std::uint8_t port);

// kSerialQueueFull when the kernel's transmit queue takes no more;
// kSerialLineDown when the device hung up (the byte is lost, as on a cut line).
std::int16_t SerialPutChar(std::uint8_t port, std::uint8_t byte);
// The oldest entry's character (0..255) and its line status, or a negative status.
std::int16_t SerialGetChar(std::uint8_t port, std::uint8_t& line_status);
// Query 2: 1 = receive queue empty; query 6: 1 = transmit queue full.
std::int16_t SerialStatus(std::uint8_t port, int query);
// Entries waiting, and entry i (0 = oldest) as character | status << 8.
int SerialQueueCount(std::uint8_t port);
std::uint16_t SerialQueuePeek(std::uint8_t port, int i);

// Waits in poll() up to `ms` milliseconds for input (true = something may
// be waiting) or for room in the transmit queue. A closed port waits the
// whole time without work, so a caller's time-out still runs.
bool SerialWaitInput(std::uint8_t port, int ms);
// The open port's device hung up or failed and every byte it gave is taken.
bool SerialLineGone(std::uint8_t port);
bool SerialWaitOutput(std::uint8_t port, int ms);
// Waits `us` microseconds in poll() without looking at any line: bytes that
// arrive meanwhile wait in the kernel and are taken together. A stop request
// ends it early: then true.
bool SerialPause(long us);

// The device `port` opens (the override, else the port map's), for messages.
std::string SerialDeviceName(std::uint8_t port);

// Why the last SerialOpen of `port` failed, "" after a success.
const std::string& SerialOpenFailure(std::uint8_t port);

// The port map in use: loaded from beside the program on first use unless
// set. A device override (kvx40-cli --port /dev/...) wins over the map.
const PortMap& SerialPortMap();
void SetSerialPortMap(const PortMap& map);
void SetSerialPortDevice(std::uint8_t port, const std::string& device);

}  // namespace kvx
