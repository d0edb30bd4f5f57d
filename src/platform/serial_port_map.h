// The port map "KVXPORTS.CFG": which device each COM port
// code and each printer port means, and where the frame trace goes.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr const char* kPortMapFileName = "KVXPORTS.CFG";
inline constexpr int kPortCount = 2;  // COM1 and COM2
inline constexpr int kPrinterPortCount = 2;  // LPT1 and LPT2

struct PortMap {
  std::array<std::string, kPortCount> device{"/dev/ttyS0", "/dev/ttyS1"};
  // Where each device came from, for messages: "KVXPORTS.CFG line 3" or
  // "default" when no line chose it.
  std::array<std::string, kPortCount> origin{"default", "default"};
  // LPT1 and LPT2: a printer device, or "|command" for a print spooler.
  std::array<std::string, kPrinterPortCount> printer{"/dev/lp0", "/dev/lp1"};
  std::string trace;  // TRACE=FILE: frame trace file, empty = none
  bool log = true;    // LOG=off: no service log records on this bench
  std::string file;   // the port map read, empty = none found
  // Why the port map there could not be read ("" = read, or none there);
  // then no port is opened, rather than guessing at the defaults.
  std::string problem;
};

// Far beyond any real port map; a larger one is not one.
inline constexpr std::size_t kMaxPortMapBytes = 65536;

// Lines "COM1=/dev/ttyUSB0", "COM2=...", "LPT1=/dev/usb/lp0",
// "LPT2=|lp -d office", "TRACE=file", "LOG=off" (or on); '#' starts a comment;
// blanks around names and values are ignored. Unknown lines are ignored.
PortMap ParsePortMap(std::string_view text, const std::string& file_name);

// Reads `path` (missing file = the defaults). A FIFO, device or directory,
// an unreadable or a too large file gives the defaults with `problem` set.
PortMap LoadPortMap(const std::string& path);

// The environment variable that names another port map for this run.
inline constexpr const char* kPortMapVariable = "KVX40DP_PORTS";

// The port map $KVX40DP_PORTS names, else the first of the file places
// holding one (platform/file_places.h): beside the program, the user's
// config directory, /etc/kvx40dp, the shared data.
std::string DefaultPortMapPath();
// The port map a user edits to choose a device: $KVX40DP_PORTS, else beside
// the program (portable layout) or in the user's config directory.
std::string PortMapEditPath();

}  // namespace kvx
