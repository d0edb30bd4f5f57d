// Where a printout goes: the print file, a parallel printer device (the lp
// driver, whose LPGETSTATUS gives the printer's status lines) or a spooler
// command the port map names ("LPT1=|lp -d office"), fed through a pipe.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_port_map.h"

namespace kvx {

enum class PrinterKind : std::uint8_t { File, Device, Spooler };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::File;
  std::string path;  // File and Device: the path; Spooler: the command for /bin/sh -c
  int port = -1;     // 0 LPT1, 1 LPT2; -1 the print file
};

// "LPT1" and "LPT2" (any case) are the port map's printer entries, anything
// else a file of that name in the current directory.
PrinterTarget ResolvePrinterTarget(std::string_view destination, const PortMap& map);

// Status bits as the printer BIOS gives them.
inline constexpr std::uint8_t kPrinterNotBusy = 0x80;
inline constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr std::uint8_t kPrinterSelected = 0x10;
inline constexpr std::uint8_t kPrinterIoError = 0x08;

// The lp driver's status register as the BIOS reports it: the register's
// error and acknowledge lines are active low, the BIOS shows them set when
// active.
constexpr std::uint8_t BiosPrinterStatus(int lp_status) {
  return static_cast<std::uint8_t>((lp_status & 0xF8) ^ 0x48);
}

class PrinterStream {
 public:
  // Opens the target for writing; nothing and `why` set when it cannot be.
  // The print file is created or emptied; it must be a regular file.
  static std::unique_ptr<PrinterStream> Open(const PrinterTarget& target, std::string& why);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // All of `bytes` or false (the reason in `why`). A spooler that stopped
  // reading is a failed write, not a signal.
  bool Write(std::string_view bytes, std::string& why);
  // The device's status in BIOS bits; none for a file or a spooler, or when
  // the driver cannot say.
  std::optional<std::uint8_t> Status() const;
  // Flushes and closes; a spooler is waited for and its exit status
  // checked. False with the reason when anything failed.
  bool Close(std::string& why);

  const PrinterTarget& target() const { return target_; }

 private:
  PrinterStream(PrinterTarget target, int fd, int child) : target_(std::move(target)), fd_(fd), child_(child) {}
  PrinterTarget target_;
  int fd_ = -1;
  int child_ = -1;  // the spooler's process
};

// How long a write may wait for the device or the spooler to take bytes.
inline constexpr int kPrinterWriteTimeoutMs = 30000;

}  // namespace kvx
