// The discriminator offset page against kvx40-radio for a while with no key:
// the readings sent per second, the programmer's CPU share and how often its
// wait for input returned (a backend that blocks in poll() like the
// terminal's and counts the returns).
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "alignment/page_set.h"
#include "alignment/procedures.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "text/message_file.h"
#include "ui/interface.h"
#include "ui/key_table.h"

namespace {

using namespace kvx;

class PollBackend : public ui::TerminalBackend {
 public:
  PollBackend() {
    if (::pipe(pipe_) != 0) std::abort();  // the bench cannot wait without it
  }
  ~PollBackend() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  void Present(const ui::CellGrid&, const ui::CursorState&) override {}
  ui::TerminalInput ReadInput(int timeout_ms) override {
    if (MonotonicMilliseconds() >= end_ms) {
      ui::TerminalInput escape;
      escape.kind = ui::TerminalInput::Kind::Key;
      escape.key = ui::TerminalKey::Named(ui::NamedKey::Escape);
      return escape;
    }
    pollfd fd{pipe_[0], POLLIN, 0};
    ::poll(&fd, 1, timeout_ms);
    ++returns;
    return {};
  }
  void Beep() override {}
  std::int64_t end_ms = 0;
  long returns = 0;

 private:
  int pipe_[2] = {-1, -1};
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT");
  test::SimRadio radio;
  const sim::RadioState state = sim::DefaultRadioState();
  if (!radio.Start(state, {})) {
    std::fprintf(stderr, "kvx40-radio: %s\n", radio.Error().c_str());
    return 1;
  }
  PortMap map;
  map.device[0] = radio.Device();
  SetSerialPortMap(map);
  ResetProtocolState();
  if (OpenRadioPort(0, 9600) != 0) return 1;
  TheCustomerData() = MakeDefaultImage(state.hardware_code);
  SetWorkingHardwareCode(state.hardware_code);

  std::printf("rate  seconds  readings/s  target      cpu%%   wakeups/reading\n");
  int status = 0;
  for (std::uint8_t rate : {std::uint8_t{5}, std::uint8_t{10}}) {
    PollBackend term;
    ui::StartInterface(term);
    TheSetupRecord().bytes[SetupRecord::kReadoutRate] = rate;
    const std::size_t before = radio.Commands().size();
    const double cpu0 = CpuSeconds();
    const std::int64_t start = MonotonicMilliseconds();
    term.end_ms = start + seconds * 1000;
    PageSetState s;
    s.page = kReceiverDiscriminator;
    // The page waits in AdjustValue; the Escape at the end leaves the set.
    RunPageSet(ReceiverPageSet(false), s);
    const double wall = static_cast<double>(MonotonicMilliseconds() - start) / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    ui::StopInterface();
    std::size_t readings = 0;
    const auto all = radio.Commands();
    for (std::size_t i = before; i < all.size(); ++i) readings += all[i].code == 0x04;
    const double per_second = static_cast<double>(readings) / wall;
    const bool ok = per_second >= rate * 0.95 && per_second <= rate * 1.05 && cpu / wall <= 0.01;
    std::printf("%4u  %7.1f  %10.2f  %4u+-5%%  %6.2f  %6.2f  %s\n", rate, wall, per_second, rate,
                100.0 * cpu / wall, readings ? static_cast<double>(term.returns) / static_cast<double>(readings) : 0.0,
                ok ? "ok" : "MISSED");
    if (!ok) status = 2;
  }
  CloseRadioPort();
  radio.Stop();
  return status;
}
