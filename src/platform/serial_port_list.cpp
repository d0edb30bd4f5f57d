// Serial device discovery over a /dev and a /sys tree.
#include "platform/serial_port_list.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/serial_port.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> kLeadPrefixes = {"ttyS", "ttyUSB", "ttyACM"};

// The first line of a small sysfs attribute, "" when it is not there.
std::string Attribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.size() > 256) line.resize(256);
  // A USB device names itself: no control character reaches the terminal.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return line;
}

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path c = fs::canonical(path, ec);
  return ec ? path : c;
}

bool Within(const fs::path& path, const fs::path& root) {
  const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

// The USB device a tty hangs under: the nearest parent of its sysfs device
// that has idVendor (a ttyUSB's is two levels up, a ttyACM's one).
void AddUsbFacts(const std::string& name, const DeviceRoots& roots, SerialPortEntry& entry) {
  const fs::path sys = Canonical(roots.sys);
  std::error_code ec;
  const fs::path device = fs::path(roots.sys) / "class" / "tty" / name / "device";
  if (!fs::exists(device, ec)) return;
  for (fs::path at = Canonical(device); Within(at, sys) && at != sys; at = at.parent_path()) {
    const std::string vendor = Attribute(at / "idVendor");
    if (vendor.empty()) continue;
    entry.usb_id = vendor + ":" + Attribute(at / "idProduct");
    entry.product = Attribute(at / "product");
    entry.manufacturer = Attribute(at / "manufacturer");
    return;
  }
}

void AddByIdLinks(const fs::path& target, const DeviceRoots& roots, SerialPortEntry& entry) {
  std::error_code ec;
  const fs::path dir = fs::path(roots.dev) / "serial" / "by-id";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec) && Canonical(it->path()) == target) entry.by_id.push_back(it->path().string());
  }
  std::sort(entry.by_id.begin(), entry.by_id.end());
}

bool IsLeadName(std::string_view name) {
  for (const std::string_view prefix : kLeadPrefixes) {
    if (name.size() > prefix.size() && name.starts_with(prefix) &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// "ttyUSB10" after "ttyUSB2": by prefix, then by number.
bool NameOrder(const std::string& a, const std::string& b) {
  const auto digits = [](const std::string& s) { return s.find_first_of("0123456789"); };
  const std::string pa = a.substr(0, digits(a)), pb = b.substr(0, digits(b));
  if (pa != pb) return pa < pb;
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

SerialPortEntry DescribeSerialPort(const std::string& path, const DeviceRoots& roots) {
  SerialPortEntry entry;
  entry.path = path;
  std::error_code ec;
  entry.exists = fs::exists(path, ec);
  if (!entry.exists) return entry;
  // A link (/dev/kvx40-lead, a pseudo-terminal's link) is described by the
  // device it leads to.
  const fs::path target = Canonical(path);
  AddUsbFacts(target.filename().string(), roots, entry);
  AddByIdLinks(target, roots, entry);
  entry.accessible = ::access(path.c_str(), R_OK | W_OK) == 0;
  if (!entry.accessible) {
    DeviceAccessAdvice advice = AdviseDeviceAccess(path);
    entry.join_group = std::move(advice.group);
    entry.advice = std::move(advice.text);
  }
  return entry;
}

std::vector<SerialPortEntry> ListSerialPorts(const DeviceRoots& roots) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(roots.dev, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsLeadName(name)) continue;
    if (name.starts_with("ttyUSB") || name.starts_with("ttyACM")) {
      names.push_back(name);
      continue;
    }
    const std::string type = Attribute(fs::path(roots.sys) / "class" / "tty" / name / "type");
    if (type != "0") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), NameOrder);
  std::vector<SerialPortEntry> entries;
  for (const std::string& name : names) {
    entries.push_back(DescribeSerialPort((fs::path(roots.dev) / name).string(), roots));
  }
  return entries;
}

}  // namespace kvx
