// Serial device discovery over a /dev and a /sys tree.
#include "platform/serial_port_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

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

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The same file: a device by its device number, anything else by inode.
bool SameFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode)) return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The pseudo-terminal number of "/dev/pts/N", -1 for any other path.
long PtsNumber(const fs::path& target) {
  const std::string text = target.string();
  constexpr std::string_view kPts = "/dev/pts/";
  if (!text.starts_with(kPts) || !AllDigits(std::string_view(text).substr(kPts.size())) ||
      text.size() - kPts.size() > 9)
    return -1;
  return std::stol(text.substr(kPts.size()));
}

// Whether descriptor `fd` of a process is the master of pseudo-terminal
// `pts` (its fdinfo names the terminal's index).
bool IsPtyMaster(const fs::path& process, const std::string& fd, long pts) {
  std::error_code ec;
  const fs::path link = fs::read_symlink(process / "fd" / fd, ec);
  if (ec || (link != "/dev/ptmx" && link != "/dev/pts/ptmx")) return false;
  std::ifstream info(process / "fdinfo" / fd);
  for (std::string line; std::getline(info, line);) {
    if (!line.starts_with("tty-index:")) continue;
    const std::size_t digits = line.find_first_of("0123456789");
    return digits != std::string::npos && AllDigits(std::string_view(line).substr(digits)) &&
           line.size() - digits <= 9 && std::stol(line.substr(digits)) == pts;
  }
  return false;
}

}  // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& path, const std::string& proc_root) {
  std::vector<DeviceHolder> holders;
  struct stat device{};
  if (::stat(path.c_str(), &device) != 0) return holders;
  const long pts = PtsNumber(Canonical(path));
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (fs::directory_iterator it(proc_root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (!AllDigits(pid) || pid.size() > 9 || pid == self) continue;
    bool holds = false, master = false;
    std::error_code fd_ec;  // another user's process: its descriptors stay unseen
    for (fs::directory_iterator fd(it->path() / "fd", fd_ec), fd_end; !fd_ec && fd != fd_end; fd.increment(fd_ec)) {
      struct stat open_file{};
      if (::stat(fd->path().c_str(), &open_file) == 0 && SameFile(device, open_file)) holds = true;
      if (pts >= 0 && IsPtyMaster(it->path(), fd->path().filename().string(), pts)) master = true;
    }
    if (holds && !master) holders.push_back({std::stoi(pid), Attribute(it->path() / "comm")});
  }
  std::sort(holders.begin(), holders.end(), [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
  return holders;
}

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
  entry.holders = FindDeviceHolders(path, roots.proc);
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
