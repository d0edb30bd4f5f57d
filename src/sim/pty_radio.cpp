#include "sim/pty_radio.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace kvx::sim {
namespace {

std::int64_t NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Timed {
  std::int64_t at_us;
  std::vector<std::uint8_t> bytes;
  bool opened = false;  // not bytes: the programmer opened the line here
};

// Reads the watch's events: how many opens of the slave are now held by
// others, and whether one of them started from none (a programmer run).
bool TakeOpens(int watch, int& opens) {
  bool started = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(watch, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return started;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->mask & IN_Q_OVERFLOW) {
        opens = 0;  // lost count: take it as a fresh start
        started = true;
      }
      if (e->mask & IN_OPEN) started |= opens++ == 0;
      if ((e->mask & IN_CLOSE) && opens > 0) --opens;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

constexpr std::int64_t kSaveQuietUs = 300000;

}  // namespace

PtyRadio::~PtyRadio() {
  if (!link_path_.empty()) {
    struct stat st{};
    if (lstat(link_path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(link_path_.c_str());
  }
  if (opens_watch_ >= 0) close(opens_watch_);
  if (slave_hold_ >= 0) close(slave_hold_);
  if (master_ >= 0) close(master_);
}

namespace {
sigset_t EndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  return signals;
}
}  // namespace

bool PtyRadio::Open(const LineOptions& options, std::string& error) {
  // Blocked before anyone learns the device, so that an early SIGTERM still
  // ends the radio through Run and saves its state.
  const sigset_t signals = EndSignals();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  baud_ = options.baud;
  byte_by_byte_ = options.byte_by_byte && options.baud > 0;
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  slave_path_ = name;
  slave_hold_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_hold_ < 0) {
    error = slave_path_ + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  if (tcgetattr(slave_hold_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave_hold_, TCSANOW, &t);
  }
  // Our own hold stays open, so the master never sees a hangup; the opens
  // of others come as events instead, each one, however quickly a close
  // and an open follow each other (a port reset).
  opens_watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (opens_watch_ < 0 || inotify_add_watch(opens_watch_, name, IN_OPEN | IN_CLOSE) < 0) {
    error = slave_path_ + ": cannot watch its opens: " + std::strerror(errno);
    return false;
  }
  if (!options.link_path.empty()) {
    struct stat st{};
    if (lstat(options.link_path.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        error = options.link_path + " exists and is not a link; not replacing it";
        return false;
      }
      unlink(options.link_path.c_str());
    }
    if (symlink(slave_path_.c_str(), options.link_path.c_str()) != 0) {
      error = options.link_path + ": " + std::strerror(errno);
      return false;
    }
    link_path_ = options.link_path;
  }
  return true;
}

int PtyRadio::Run(RadioEngine& engine, const std::function<void()>& save_state,
                  const std::function<bool()>& put_on) {
  const sigset_t signals = EndSignals();
  const int sfd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

  // One byte takes 10 bit times (start, 8 data, stop).
  const std::int64_t byte_us = baud_ > 0 ? 10000000 / baud_ : 0;
  std::deque<Timed> incoming;  // bytes read, released to the engine when the line has carried them
  std::deque<Timed> outgoing;  // bursts, written when the line has carried them
  std::vector<std::uint8_t> unwritten;  // what the pty did not take yet
  std::int64_t rx_free = 0, tx_free = 0;
  std::int64_t save_at = -1;
  int opens = 0;  // opens of the slave held by others
  bool on_lead = true;
  const std::int64_t origin = NowUs();
  auto ms = [&](std::int64_t us) { return (us - origin) / 1000; };

  for (;;) {
    const std::int64_t now = NowUs();
    // Release received bytes to the engine.
    while (!incoming.empty() && incoming.front().at_us <= now) {
      if (incoming.front().opened)
        engine.LineOpened();
      else
        engine.Receive(incoming.front().bytes.data(), incoming.front().bytes.size(), ms(incoming.front().at_us));
      incoming.pop_front();
    }
    engine.Advance(ms(now));
    for (auto& burst : engine.TakeOutput()) {
      if (byte_by_byte_) {
        // Each byte is written when it has crossed the line, on its own.
        for (std::uint8_t b : burst) {
          tx_free = std::max(tx_free, now) + byte_us;
          outgoing.push_back({tx_free, {b}});
        }
        continue;
      }
      tx_free = std::max(tx_free, now) + byte_us * static_cast<std::int64_t>(burst.size());
      outgoing.push_back({byte_us ? tx_free : now, std::move(burst)});
    }
    while (!outgoing.empty() && outgoing.front().at_us <= now) {
      unwritten.insert(unwritten.end(), outgoing.front().bytes.begin(), outgoing.front().bytes.end());
      outgoing.pop_front();
    }
    while (!unwritten.empty()) {
      const ssize_t n = write(master_, unwritten.data(), unwritten.size());
      if (n > 0) {
        unwritten.erase(unwritten.begin(), unwritten.begin() + n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    if (engine.TakeStateChanged()) save_at = now + kSaveQuietUs;
    if (save_at >= 0 && now >= save_at) {
      save_state();
      save_at = -1;
    }

    // Sleep until the next thing is due.
    std::int64_t due = -1;
    auto consider = [&](std::int64_t t) {
      if (due < 0 || t < due) due = t;
    };
    if (!incoming.empty()) consider(incoming.front().at_us);
    if (!outgoing.empty()) consider(outgoing.front().at_us);
    if (auto next = engine.NextDue()) consider(origin + *next * 1000);
    if (save_at >= 0) consider(save_at);
    // To the microsecond: paced bytes a byte time apart must not bunch up.
    timespec wait{};
    if (due >= 0) {
      const std::int64_t us = std::clamp<std::int64_t>(due - NowUs(), 0, 60000000);
      wait = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    }
    pollfd fds[3] = {{master_, static_cast<short>(POLLIN | (unwritten.empty() ? 0 : POLLOUT)), 0},
                     {opens_watch_, POLLIN, 0},
                     {sfd, POLLIN, 0}};
    const int r = ppoll(fds, sfd >= 0 ? 3 : 2, due >= 0 ? &wait : nullptr, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (fds[2].revents & POLLIN)) {
      signalfd_siginfo info{};
      if (read(sfd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      if (info.ssi_signo == SIGUSR1 && on_lead) {
        on_lead = false;
        engine.LeftLine();
        incoming.clear();
        outgoing.clear();
        unwritten.clear();
        save_state();
        save_at = -1;
      } else if (info.ssi_signo == SIGUSR2 && !on_lead) {
        on_lead = !put_on || put_on();
        engine.LeftLine();
      } else if (info.ssi_signo != SIGUSR1 && info.ssi_signo != SIGUSR2) {
        break;
      }
      continue;
    }
    // An open comes before the bytes of the run it starts: taken first, it
    // sorts in front of them and behind what an earlier run sent.
    if (r > 0 && (fds[1].revents & POLLIN) && TakeOpens(opens_watch_, opens)) {
      const std::int64_t t = NowUs();
      incoming.push_back({byte_us ? std::max(rx_free, t) : t, {}, true});
    }
    if (r > 0 && (fds[0].revents & POLLIN)) {
      std::uint8_t buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0 && on_lead) {
        const std::int64_t t = NowUs();
        rx_free = std::max(rx_free, t) + byte_us * n;
        incoming.push_back({byte_us ? rx_free : t, std::vector<std::uint8_t>(buffer, buffer + n)});
      }
    } else if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLOUT)) {
      // Cannot happen while the line is held open; never spin on it.
      poll(nullptr, 0, 50);
    }
  }
  save_state();
  if (sfd >= 0) close(sfd);
  return 0;
}

}  // namespace kvx::sim
