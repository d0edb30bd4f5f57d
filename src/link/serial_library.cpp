#include "link/serial_library.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "platform/serial_port.h"
#include "platform/stop_signals.h"

namespace kvx {
namespace {

struct Port {
  bool open = false;
  SerialDevice device;
  // Receive queue: circular storage of (character, line status) entries.
  std::vector<LineEntry> queue;
  std::size_t head = 0;  // oldest entry
  std::size_t count = 0;
  std::string failure;
  std::optional<std::string> device_override;
};

std::array<Port, kPortCount> g_ports;
std::optional<PortMap> g_map;

Port* Find(std::uint8_t port) { return port < kPortCount ? &g_ports[port] : nullptr; }

// Moves what the device holds into the queue, without blocking; this stands
// in for the receive interrupt.
void Fill(Port& p) {
  if (!p.open || p.queue.empty()) return;
  const std::size_t cap = p.queue.size();
  LineEntry chunk[256];
  while (p.count < cap) {
    const std::size_t room = std::min(cap - p.count, sizeof chunk / sizeof chunk[0]);
    const std::size_t got = p.device.ReadAvailable(chunk, room);
    for (std::size_t i = 0; i < got; ++i) p.queue[(p.head + p.count++) % cap] = chunk[i];
    if (got < room) break;
  }
}

std::string DeviceOf(std::uint8_t port, std::string& origin) {
  const Port& p = g_ports[port];
  if (p.device_override) {
    origin = "given on the command line";
    return *p.device_override;
  }
  const PortMap& map = SerialPortMap();
  origin = map.origin[port];
  return map.device[port];
}

}  // namespace

const PortMap& SerialPortMap() {
  if (!g_map) g_map = LoadPortMap(DefaultPortMapPath());
  return *g_map;
}

void SetSerialPortMap(const PortMap& map) { g_map = map; }

void SetSerialPortDevice(std::uint8_t port, const std::string& device) {
  if (Port* p = Find(port)) p->device_override = device;
}

std::int16_t SerialOpen(std::uint8_t port, int mode, std::uint16_t receive_entries,
                        std::uint16_t transmit_bytes) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  const std::string name = port == 0 ? "COM1" : "COM2";
  if (p->open) {
    p->failure = name + " is already open";
    return kSerialAlreadyOpen;
  }
  if (mode != kSerialModeLineStatus || receive_entries == 0 || transmit_bytes == 0)
    return kSerialBadParameter;
  if (!SerialPortMap().problem.empty()) {
    p->failure = name + ": " + SerialPortMap().problem;
    return kSerialOpenFailed;
  }
  std::string origin;
  const std::string path = DeviceOf(port, origin);
  if (p->device.Open(path) != SerialOpenError::kNone) {
    // A device given by name is told by that name, not as a COM port.
    if (p->device_override) {
      p->failure = p->device.Error() == SerialOpenError::kMissing
                       ? "the device " + path + " " + origin + " does not exist"
                       : p->device.ErrorText();
      return kSerialOpenFailed;
    }
    p->failure = name + ": " + p->device.ErrorText();
    if (p->device.Error() == SerialOpenError::kMissing) {
      if (origin == "default")
        p->failure += " (the default for " + name + "; set " + name + "=DEVICE in " +
                      PortMapEditPath() + ")";
      else
        p->failure += " (chosen by " + origin + ")";  // the port map's line
    }
    return kSerialOpenFailed;
  }
  p->failure.clear();
  p->queue.assign(receive_entries, LineEntry{});
  p->head = p->count = 0;
  p->open = true;
  return kSerialOk;
}

std::int16_t SerialSetLine(std::uint8_t port, SerialParity parity, int stop_bits, int data_bits,
                           std::int32_t baud) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  // The radio speaks 8N1 only; other frames are refused rather than faked.
  if (parity != SerialParity::kNone || stop_bits != 1 || data_bits != 8) return kSerialBadParameter;
  if (baud < 1 || baud > 115200) {
    p->failure = "baud rate " + std::to_string(baud) + " is out of range (1..32767 usable)";
    return kSerialBadParameter;
  }
  if (p->device.SetBaud(baud) != SerialOpenError::kNone) {
    p->failure = p->device.ErrorText();
    return kSerialBadParameter;
  }
  return kSerialOk;
}

std::int16_t SerialEnableInterrupts(std::uint8_t port, int bits) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  return (bits & ~3) ? kSerialBadParameter : kSerialOk;
}

std::int16_t SerialSetDtr(std::uint8_t port, int on) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  p->device.SetDtr(on != 0);
  return kSerialOk;
}

std::int16_t SerialSetRts(std::uint8_t port, int on) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  p->device.SetRts(on != 0);
  return kSerialOk;
}

std::int16_t SerialClose(std::uint8_t port) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  p->device.Close();
  p->queue.clear();
  p->head = p->count = 0;
  p->open = false;
  return kSerialOk;
}

std::int16_t SerialPutChar(std::uint8_t port, std::uint8_t byte) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  switch (p->device.TryWrite(byte)) {
    case SerialDevice::WriteOutcome::kQueued: return kSerialOk;
    case SerialDevice::WriteOutcome::kFull: return kSerialQueueFull;
    case SerialDevice::WriteOutcome::kLineDown: break;
  }
  return kSerialLineDown;
}

std::int16_t SerialGetChar(std::uint8_t port, std::uint8_t& line_status) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  // Entries already queued come first anyway; the device is read when they
  // are used up, not once per byte taken.
  if (p->count == 0) Fill(*p);
  if (p->count == 0) return kSerialQueueEmpty;
  const LineEntry e = p->queue[p->head];
  p->head = (p->head + 1) % p->queue.size();
  --p->count;
  line_status = e.status;
  return e.ch;
}

std::int16_t SerialStatus(std::uint8_t port, int query) {
  Port* p = Find(port);
  if (!p) return kSerialBadPort;
  if (!p->open) return kSerialNotOpen;
  if (query == kSerialQueryReceiveEmpty) {
    Fill(*p);
    return p->count == 0 ? 1 : 0;
  }
  if (query == kSerialQueryTransmitFull) return p->device.WaitWritable(0) ? 0 : 1;
  return kSerialBadParameter;
}

int SerialQueueCount(std::uint8_t port) {
  Port* p = Find(port);
  if (!p || !p->open) return 0;
  Fill(*p);
  return static_cast<int>(p->count);
}

std::uint16_t SerialQueuePeek(std::uint8_t port, int i) {
  Port* p = Find(port);
  if (!p || !p->open || i < 0) return 0;
  Fill(*p);
  if (static_cast<std::size_t>(i) >= p->count) return 0;
  const LineEntry e = p->queue[(p->head + static_cast<std::size_t>(i)) % p->queue.size()];
  return static_cast<std::uint16_t>(e.ch | e.status << 8);
}

bool SerialWaitInput(std::uint8_t port, int ms) {
  Port* p = Find(port);
  if (p && p->open && p->count > 0) return true;
  if (!p || !p->open) {
    SerialDevice none;
    return none.WaitReadable(ms);  // sleeps `ms` without work
  }
  return p->device.WaitReadable(ms);
}

bool SerialLineGone(std::uint8_t port) {
  Port* p = Find(port);
  if (!p || !p->open) return false;
  Fill(*p);
  return p->count == 0 && p->device.HungUp();
}

bool SerialPause(long us) {
  if (us <= 0) return false;
  const timespec left{us / 1000000, (us % 1000000) * 1000};
  for (;;) {
    const int wake = StopWakeDescriptor();
    pollfd p{wake, POLLIN, 0};
    const int n = ppoll(&p, wake >= 0 ? 1 : 0, &left, nullptr);
    if (n < 0 && errno == EINTR) continue;  // a stop's signal: its pipe is readable now
    return n > 0;
  }
}

bool SerialWaitOutput(std::uint8_t port, int ms) {
  Port* p = Find(port);
  if (!p || !p->open) return false;
  return p->device.WaitWritable(ms);
}

std::string SerialDeviceName(std::uint8_t port) {
  if (!Find(port)) return {};
  std::string origin;
  return DeviceOf(port, origin);
}

const std::string& SerialOpenFailure(std::uint8_t port) {
  static const std::string kBadPort = "no such port";
  Port* p = Find(port);
  return p ? p->failure : kBadPort;
}

}  // namespace kvx
