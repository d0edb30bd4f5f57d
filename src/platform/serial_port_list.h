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
};

// ttyS*, ttyUSB* and ttyACM* under roots.dev, in name order (ttyUSB2 before
// ttyUSB10). A ttyS is left out when sysfs says no UART sits behind it
// (class/tty/ttySN/type is 0): a PC has 32 of those names whatever it holds.
std::vector<SerialPortEntry> ListSerialPorts(const DeviceRoots& roots);

// The same facts of one device path (a pseudo-terminal, a udev link).
SerialPortEntry DescribeSerialPort(const std::string& path, const DeviceRoots& roots);

}  // namespace kvx
