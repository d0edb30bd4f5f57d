// A serial device on termios: raw 8N1 at a fixed baud rate, no flow control,
// DTR and RTS off, exclusive, with the kernel's per-character line status
// (INPCK + PARMRK) turned back into (character, status) entries. Only moves
// bytes; it never waits unless asked to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// Line status bits of a received entry (0 = received without error).
inline constexpr std::uint8_t kLineOverrun = 0x02;
inline constexpr std::uint8_t kLineParity = 0x04;
inline constexpr std::uint8_t kLineFraming = 0x08;
inline constexpr std::uint8_t kLineBreak = 0x10;

struct LineEntry {
  std::uint8_t ch = 0;
  std::uint8_t status = 0;
};

// Undoes PARMRK marking: 0xFF 0xFF = a real 0xFF; 0xFF 0x00 c = c received
// with a line error (0xFF 0x00 0x00 = break). Keeps a partial mark between
// calls, so the byte stream may be cut anywhere.
class ParmrkDecoder {
 public:
  // Feeds one raw byte; true when an entry is complete.
  bool Feed(std::uint8_t raw, LineEntry& out);
  bool Pending() const { return state_ != 0; }
  void Reset() { state_ = 0; }

 private:
  int state_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
};

enum class SerialOpenError : std::uint8_t {
  kNone = 0,
  kMissing,           // no such device
  kPermission,        // not allowed to open it
  kInUse,             // another program holds it (TIOCEXCL or a lock)
  kNotTerminal,       // the path is no serial device
  kBadBaud,           // termios cannot set that rate
  kOther,
};

// What a user who may not open `path` can do about it. `group` is the
// device's group when that group may read and write it (joining it helps),
// else empty; `text` the advice: "belongs to group dialout (mode
// crw-rw----); join it with ..." or "(mode crw-------) may be opened only by
// its owner root; a udev rule ...". Both empty when the path cannot be seen.
struct DeviceAccessAdvice {
  std::string group;
  std::string text;
};
DeviceAccessAdvice AdviseDeviceAccess(const std::string& path);

class SerialDevice {
 public:
  SerialDevice() = default;
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens `path` non-blocking and exclusive, raw 8N1 without flow control
  // at 9600 baud until SetBaud. On failure the device stays closed and
  // Error()/ErrorText() say why.
  SerialOpenError Open(const std::string& path);
  // kBadBaud when termios cannot set the rate (the device stays open).
  SerialOpenError SetBaud(long baud);
  // DTR and RTS through TIOCMBIS/TIOCMBIC; a device without modem lines
  // (a pseudo-terminal) accepts this silently.
  void SetDtr(bool on);
  void SetRts(bool on);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  SerialOpenError Error() const { return error_; }
  // One clear sentence for the user, e.g. naming the device's group and mode
  // and how to join that group.
  const std::string& ErrorText() const { return error_text_; }

  // Reads what has arrived, without blocking, decoding line status marks;
  // stores at most `max` entries. Returns the number stored.
  std::size_t ReadAvailable(LineEntry* out, std::size_t max);

  // Queues one byte in the kernel without blocking.
  enum class WriteOutcome : std::uint8_t { kQueued, kFull, kLineDown };
  // kFull: the kernel's queue takes no more now; kLineDown: closed, hung up
  // or failed (waiting would not help).
  WriteOutcome TryWrite(std::uint8_t byte);

  // The line hung up or failed (a USB lead unplugged, the far end of a
  // pseudo-terminal closed) and holds no byte more: nothing will come.
  bool HungUp() const;

  // Waits in poll() up to `ms` milliseconds (-1 = no limit). true = ready.
  bool WaitReadable(int ms) const;
  bool WaitWritable(int ms) const;

  // Waits until everything queued has left (tcdrain).
  void Drain() const;

  // Baud rates termios accepts.
  static bool BaudSupported(long baud);

 private:
  int fd_ = -1;
  bool clear_exclusive_ = false;  // this open set TIOCEXCL: Close clears it
  ParmrkDecoder decoder_;
  SerialOpenError error_ = SerialOpenError::kNone;
  std::string error_text_;
};

}  // namespace kvx
