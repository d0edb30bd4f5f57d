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

namespace {

enum class SignalTaken { kGoOn, kEnd };

// One run of the radio on the line: the bytes on their way in either
// direction, each released when the line has carried it, and the state save
// that waits for a quiet moment.
class RadioRun {
 public:
  RadioRun(RadioEngine& engine, const std::function<void()>& save_state, const std::function<bool()>& put_on,
           int master, long baud, bool byte_by_byte)
      : engine_(engine), save_state_(save_state), put_on_(put_on), master_(master),
        // One byte takes 10 bit times (start, 8 data, stop).
        byte_us_(baud > 0 ? 10000000 / baud : 0), byte_by_byte_(byte_by_byte) {}

  // Everything that is due by `now`: bytes to the engine, the engine's
  // answers onto the line, the state save.
  void Step(std::int64_t now) {
    Deliver(now);
    engine_.Advance(Ms(now));
    Queue(now);
    Write(now);
    if (engine_.TakeStateChanged()) save_at_ = now + kSaveQuietUs;
    if (save_at_ >= 0 && now >= save_at_) Save();
  }

  // Until the next thing is due, to the microsecond: paced bytes a byte
  // time apart must not bunch up. False when nothing is due.
  bool TimeToNext(timespec& wait) const {
    std::int64_t due = -1;
    auto consider = [&](std::int64_t t) {
      if (due < 0 || t < due) due = t;
    };
    if (!incoming_.empty()) consider(incoming_.front().at_us);
    if (!outgoing_.empty()) consider(outgoing_.front().at_us);
    if (auto next = engine_.NextDue()) consider(origin_ + *next * 1000);
    if (save_at_ >= 0) consider(save_at_);
    if (due < 0) return false;
    const std::int64_t us = std::clamp<std::int64_t>(due - NowUs(), 0, 60000000);
    wait = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    return true;
  }

  bool HasUnwritten() const { return !unwritten_.empty(); }

  // SIGUSR1 takes the radio off its lead, SIGUSR2 puts one back on; any
  // other signal ends the run.
  SignalTaken TakeSignal(int signal) {
    if (signal == SIGUSR1 && on_lead_) {
      on_lead_ = false;
      engine_.LeftLine();
      incoming_.clear();
      outgoing_.clear();
      unwritten_.clear();
      Save();
    } else if (signal == SIGUSR2 && !on_lead_) {
      on_lead_ = !put_on_ || put_on_();
      engine_.LeftLine();
    } else if (signal != SIGUSR1 && signal != SIGUSR2) {
      return SignalTaken::kEnd;
    }
    return SignalTaken::kGoOn;
  }

  // An open comes before the bytes of the run it starts: taken first, it
  // sorts in front of them and behind what an earlier run sent.
  void LineOpened() {
    const std::int64_t t = NowUs();
    incoming_.push_back({byte_us_ ? std::max(rx_free_, t) : t, {}, true});
  }

  void Received(const std::uint8_t* bytes, std::size_t n) {
    if (!on_lead_) return;
    const std::int64_t t = NowUs();
    rx_free_ = std::max(rx_free_, t) + byte_us_ * static_cast<std::int64_t>(n);
    incoming_.push_back({byte_us_ ? rx_free_ : t, std::vector<std::uint8_t>(bytes, bytes + n)});
  }

  void Save() {
    save_state_();
    save_at_ = -1;
  }

 private:
  std::int64_t Ms(std::int64_t us) const { return (us - origin_) / 1000; }

  void Deliver(std::int64_t now) {
    while (!incoming_.empty() && incoming_.front().at_us <= now) {
      const Timed& in = incoming_.front();
      if (in.opened)
        engine_.LineOpened();
      else
        engine_.Receive(in.bytes.data(), in.bytes.size(), Ms(in.at_us));
      incoming_.pop_front();
    }
  }

  void Queue(std::int64_t now) {
    for (auto& burst : engine_.TakeOutput()) {
      if (byte_by_byte_) {
        // Each byte is written when it has crossed the line, on its own.
        for (std::uint8_t b : burst) {
          tx_free_ = std::max(tx_free_, now) + byte_us_;
          outgoing_.push_back({tx_free_, {b}});
        }
        continue;
      }
      tx_free_ = std::max(tx_free_, now) + byte_us_ * static_cast<std::int64_t>(burst.size());
      outgoing_.push_back({byte_us_ ? tx_free_ : now, std::move(burst)});
    }
  }

  void Write(std::int64_t now) {
    while (!outgoing_.empty() && outgoing_.front().at_us <= now) {
      unwritten_.insert(unwritten_.end(), outgoing_.front().bytes.begin(), outgoing_.front().bytes.end());
      outgoing_.pop_front();
    }
    while (!unwritten_.empty()) {
      const ssize_t n = write(master_, unwritten_.data(), unwritten_.size());
      if (n > 0) {
        unwritten_.erase(unwritten_.begin(), unwritten_.begin() + n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
  }

  RadioEngine& engine_;
  const std::function<void()>& save_state_;
  const std::function<bool()>& put_on_;
  const int master_;
  const std::int64_t byte_us_;
  const bool byte_by_byte_;
  const std::int64_t origin_ = NowUs();
  std::deque<Timed> incoming_;  // bytes read, released to the engine when the line has carried them
  std::deque<Timed> outgoing_;  // bursts, written when the line has carried them
  std::vector<std::uint8_t> unwritten_;  // what the pty did not take yet
  std::int64_t rx_free_ = 0, tx_free_ = 0;
  std::int64_t save_at_ = -1;
  bool on_lead_ = true;
};

}  // namespace

int PtyRadio::Run(RadioEngine& engine, const std::function<void()>& save_state,
                  const std::function<bool()>& put_on) {
  const sigset_t signals = EndSignals();
  const int sfd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  RadioRun run(engine, save_state, put_on, master_, baud_, byte_by_byte_);
  int opens = 0;  // opens of the slave held by others

  for (;;) {
    run.Step(NowUs());
    timespec wait{};
    const bool timed = run.TimeToNext(wait);
    pollfd fds[3] = {{master_, static_cast<short>(POLLIN | (run.HasUnwritten() ? POLLOUT : 0)), 0},
                     {opens_watch_, POLLIN, 0},
                     {sfd, POLLIN, 0}};
    const int r = ppoll(fds, sfd >= 0 ? 3 : 2, timed ? &wait : nullptr, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    if (fds[2].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(sfd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      if (run.TakeSignal(static_cast<int>(info.ssi_signo)) == SignalTaken::kEnd) break;
      continue;
    }
    if ((fds[1].revents & POLLIN) && TakeOpens(opens_watch_, opens)) run.LineOpened();
    if (fds[0].revents & POLLIN) {
      std::uint8_t buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) run.Received(buffer, static_cast<std::size_t>(n));
    } else if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLOUT)) {
      // Cannot happen while the line is held open; never spin on it.
      poll(nullptr, 0, 50);
    }
  }
  run.Save();
  if (sfd >= 0) close(sfd);
  return 0;
}

}  // namespace kvx::sim
