// The serial devices a programming lead can be, found under a /dev and a
// /sys tree given by the caller (a test passes a fixture of its own): what
// kvx40-cli ports shows. Nothing is opened: opening a serial device raises
// its DTR and RTS.
#pragma once
#include <string>
#include <vector>

namespace kvx {

struct DeviceRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
  std::string proc = "/proc";
};

// A process that has the device open.
struct DeviceHolder {
  int pid = 0;
  std::string program;  // its command name (/proc/PID/comm), "" when unknown
};

struct SerialPortEntry {
  std::string path;                // under roots.dev, or as given
  bool exists = false;
  std::vector<std::string> by_id;  // links in serial/by-id that lead to it
  std::string usb_id;              // "0403:6001" (vendor:product), "" when not on USB
  std::string product;             // the USB product string
  std::string manufacturer;        // the USB manufacturer string
  bool accessible = false;         // this user may read and write it
  std::string join_group;          // when not: the group whose members may
  std::string advice;              // when not: what to do about it
  // Other processes that have it open, found through /proc/*/fd: only
  // those whose descriptors this user may read (all of them for root). The
  // program holding a pseudo-terminal's master side is its other end, not
  // a holder (the simulated radio keeps its own slave side open).
  std::vector<DeviceHolder> holders;
};

// The processes other than this one under roots.proc that have `path` (the
// device it leads to) open, in pid order.
std::vector<DeviceHolder> FindDeviceHolders(const std::string& path, const std::string& proc_root);

// ttyS*, ttyUSB* and ttyACM* under roots.dev, in name order (ttyUSB2 before
// ttyUSB10). A ttyS is left out when sysfs says no UART sits behind it
// (class/tty/ttySN/type is 0): a PC has 32 of those names whatever it holds.
std::vector<SerialPortEntry> ListSerialPorts(const DeviceRoots& roots);

// The same facts of one device path (a pseudo-terminal, a udev link).
SerialPortEntry DescribeSerialPort(const std::string& path, const DeviceRoots& roots);

}  // namespace kvx
