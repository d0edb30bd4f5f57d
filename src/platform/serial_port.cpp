// All termios details of the serial port live here.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/stop_signals.h"

namespace kvx {

bool ParmrkDecoder::Feed(std::uint8_t raw, LineEntry& out) {
  switch (state_) {
    case 0:
      if (raw == 0xFF) {
        state_ = 1;
        return false;
      }
      out = {raw, 0};
      return true;
    case 1:
      if (raw == 0xFF) {  // a real 0xFF, doubled by the kernel
        state_ = 0;
        out = {0xFF, 0};
        return true;
      }
      if (raw == 0x00) {
        state_ = 2;
        return false;
      }
      // Not a mark the kernel makes; keep the byte, flag the entry.
      state_ = 0;
      out = {raw, kLineFraming};
      return true;
    default:
      state_ = 0;
      // The kernel does not say which error; a NUL marked is a break.
      out = {raw, raw == 0x00 ? static_cast<std::uint8_t>(kLineBreak | kLineFraming) : kLineFraming};
      return true;
  }
}

namespace {

struct BaudEntry {
  long rate;
  speed_t code;
};
constexpr BaudEntry kBauds[] = {
    {50, B50},     {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},   {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400}, {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

bool BaudCode(long baud, speed_t& code) {
  for (const auto& e : kBauds)
    if (e.rate == baud) {
      code = e.code;
      return true;
    }
  return false;
}

std::string ModeText(mode_t mode) {
  char s[11] = "----------";
  s[0] = S_ISCHR(mode) ? 'c' : S_ISDIR(mode) ? 'd' : '-';
  const char* rwx = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (1u << (8 - i))) s[i + 1] = rwx[i];
  return s;
}

std::string PermissionText(const std::string& path) {
  const DeviceAccessAdvice advice = AdviseDeviceAccess(path);
  return "permission denied: " + path + (advice.text.empty() ? "" : " " + advice.text);
}

// Sleeps up to `ms`, or until a stop request wakes waits for input.
void Pause(int ms, int wake) {
  if (ms <= 0) return;
  pollfd p{wake, POLLIN, 0};
  while (poll(&p, wake >= 0 ? 1 : 0, ms) < 0 && errno == EINTR && wake >= 0) {
  }
}

// Waits for `events`; a hung-up line is not ready and the wait takes its
// whole time, so callers never spin on it. A wait for input also ends, not
// ready, when a stop request arrives.
bool WaitFor(int fd, short events, int ms) {
  const int wake = (events & POLLIN) ? StopWakeDescriptor() : -1;
  if (fd < 0) {
    Pause(ms, wake);
    return false;
  }
  pollfd p[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  for (;;) {
    const int n = poll(p, wake >= 0 ? 2 : 1, ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // A hung-up line reports itself readable for ever; only bytes still
      // buffered count, otherwise it is as quiet as a dead line.
      int waiting = 0;
      if ((events & POLLIN) && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) return true;
      Pause(ms, wake);
      return false;
    }
    return (p[0].revents & events) != 0;
  }
}

}  // namespace

// Advice that works: joining the device's group helps only when that group
// may read and write it; otherwise only its owner (or a udev rule) can help.
DeviceAccessAdvice AdviseDeviceAccess(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return {};
  const std::string mode = ModeText(st.st_mode);
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
    std::string group = std::to_string(st.st_gid);
    if (const struct group* g = getgrgid(st.st_gid)) group = g->gr_name;
    return {group, "belongs to group " + group + " (mode " + mode + "); join it with \"sudo usermod -aG " +
                       group + " $USER\", then log out and in again"};
  }
  std::string owner = std::to_string(st.st_uid);
  if (const struct passwd* p = getpwuid(st.st_uid)) owner = p->pw_name;
  return {"", "(mode " + mode + ") may be opened only by its owner " + owner +
                  "; a udev rule can give it a group that may read and write it (GROUP=\"dialout\", " +
                  "MODE=\"0660\"), or ask the device's owner"};
}

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::BaudSupported(long baud) {
  speed_t code;
  return BaudCode(baud, code);
}

SerialOpenError SerialDevice::Open(const std::string& path) {
  Close();
  error_ = SerialOpenError::kNone;
  error_text_.clear();
  auto fail = [&](SerialOpenError e, std::string text) {
    Close();
    error_ = e;
    error_text_ = std::move(text);
    return e;
  };
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENODEV || err == ENXIO || err == ENOTDIR)
      return fail(SerialOpenError::kMissing, "no such device: " + path);
    if (err == EACCES || err == EPERM) return fail(SerialOpenError::kPermission, PermissionText(path));
    if (err == EBUSY) return fail(SerialOpenError::kInUse, path + " is in use by another program");
    return fail(SerialOpenError::kOther, "cannot open " + path + ": " + std::strerror(err));
  }
  fd_ = fd;
  if (!isatty(fd_)) return fail(SerialOpenError::kNotTerminal, path + " is not a serial device");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return fail(SerialOpenError::kInUse, path + " is in use by another program");
  // Exclusive mode belongs to the tty, not to this descriptor: it stays after
  // close while the far end holds the line (a pseudo-terminal), so Close
  // clears it again unless it was set before we came.
  int was_exclusive = 0;
  if (ioctl(fd_, TIOCGEXCL, &was_exclusive) != 0) was_exclusive = 1;
  if (ioctl(fd_, TIOCEXCL) != 0)
    return fail(SerialOpenError::kOther, "cannot get exclusive use of " + path + ": " + std::strerror(errno));
  clear_exclusive_ = was_exclusive == 0;
  if (clear_exclusive_) NoteExclusivePort(fd_);
  termios t{};
  if (tcgetattr(fd_, &t) != 0)
    return fail(SerialOpenError::kNotTerminal, path + " is not a serial device");
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | IGNBRK | BRKINT | ISTRIP);
  t.c_iflag |= INPCK | PARMRK;  // line errors come as 0xFF 0x00 c, a real 0xFF doubled
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  if (tcsetattr(fd_, TCSANOW, &t) != 0)
    return fail(SerialOpenError::kOther, "cannot set up " + path + ": " + std::strerror(errno));
  tcflush(fd_, TCIOFLUSH);
  decoder_.Reset();
  return SerialOpenError::kNone;
}

SerialOpenError SerialDevice::SetBaud(long baud) {
  speed_t code;
  termios t{};
  if (fd_ < 0 || !BaudCode(baud, code) || tcgetattr(fd_, &t) != 0) {
    error_ = SerialOpenError::kBadBaud;
    error_text_ = "baud rate " + std::to_string(baud) + " cannot be set";
    return error_;
  }
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  if (tcsetattr(fd_, TCSANOW, &t) != 0) {
    error_ = SerialOpenError::kBadBaud;
    error_text_ = "baud rate " + std::to_string(baud) + " cannot be set";
    return error_;
  }
  return SerialOpenError::kNone;
}

void SerialDevice::SetDtr(bool on) {
  int bits = TIOCM_DTR;
  if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
}

void SerialDevice::SetRts(bool on) {
  int bits = TIOCM_RTS;
  if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
}

void SerialDevice::Close() {
  if (fd_ < 0) return;
  if (clear_exclusive_) {
    ioctl(fd_, TIOCNXCL);
    NoteExclusivePort(-1);
  }
  clear_exclusive_ = false;
  ::close(fd_);  // releases the lock
  fd_ = -1;
  decoder_.Reset();
}

std::size_t SerialDevice::ReadAvailable(LineEntry* out, std::size_t max) {
  std::size_t stored = 0;
  std::uint8_t raw[256];
  while (fd_ >= 0 && stored < max) {
    // Every raw byte gives at most one entry, so this never overfills `out`.
    const std::size_t want = std::min(sizeof raw, max - stored);
    const ssize_t n = ::read(fd_, raw, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (decoder_.Feed(raw[i], out[stored])) ++stored;
    if (static_cast<std::size_t>(n) < want) break;
  }
  return stored;
}

SerialDevice::WriteOutcome SerialDevice::TryWrite(std::uint8_t byte) {
  if (fd_ < 0) return WriteOutcome::kLineDown;
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return WriteOutcome::kQueued;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return WriteOutcome::kFull;
    return WriteOutcome::kLineDown;
  }
}

bool SerialDevice::HungUp() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  int waiting = 0;
  return !(ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0);
}

bool SerialDevice::WaitReadable(int ms) const { return WaitFor(fd_, POLLIN, ms); }
bool SerialDevice::WaitWritable(int ms) const { return WaitFor(fd_, POLLOUT, ms); }

void SerialDevice::Drain() const {
  if (fd_ >= 0) tcdrain(fd_);
}

}  // namespace kvx
