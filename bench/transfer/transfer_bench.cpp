// Transfer times against the wire's own time: customer data upload and
// download of a maximal image and a radio software download, through the
// programmer's transfer code (in this process) and through kvx40-cli, with
// kvx40-radio pacing its line at 9600 and 19200 baud. Two deliveries: the
// radio's frames arriving whole when their last byte has crossed the line
// ("frames", a UART with FIFO), and every byte on its own at its time
// ("bytes", --byte-by-byte: a UART without FIFO; customer data only).
//   wall/wire: wall time over the time the frames' bytes need on the line
//              (10 bits a byte, both directions); target <= 1.02
//   cpu/wall:  the programmer's (or kvx40-cli's) CPU time over wall time;
//              target <= 0.01, reading byte by byte <= 0.005
//   wakes/s:   how often it slept and woke again (voluntary context switches)
// KVX_BENCH_SOFTWARE_KB sets the software image size (default 256);
// KVX_BENCH_DELIVERY=frames or bytes runs one delivery only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "link/frame_trace.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "sim/radio_process.h"
#include "sim/radio_state.h"
#include "transfer/customer_transfer.h"
#include "transfer/software_transfer.h"
#include "transfer/transfer_user.h"

namespace {

using namespace kvx;

constexpr const char* kCode = "01H1111SA91AZ001";

// Answers yes, shows nothing.
class QuietUser final : public TransferUser {
 public:
  bool Confirm(TransferQuestion, std::string_view) override { return true; }
  void ShowMessage(MessageNumber message, std::string_view) override { last = message; }
  void ShowProgress(TransferKind, int) override {}
  void ShowErasureNotice(bool) override {}
  void ShowSoftwareVersion(std::string_view) override {}
  void Beep() override {}
  MessageNumber last = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double CpuOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// Times the process blocked: each wait that slept is one wake.
long WakesOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_nvcsw;
}

// Bytes of one trace line ("HH:MM:SS.mmm TX 00 00 02 ...  (note)").
std::size_t TraceBytes(const std::string& line) {
  if (!IsTraceFrameLine(line)) return 0;  // headers and outcomes
  // "HH:MM:SS.mmm TX" then " XX" per byte, up to the note.
  constexpr std::size_t kBytesAt = 15;
  const std::size_t end = std::min(line.find("  ("), line.size());
  return end > kBytesAt ? (end - kBytesAt) / 3 : 0;
}

std::size_t g_wire_bytes = 0;

struct Figures {
  bool ok = false;
  double wall = 0, cpu = 0, wire = 0;
  long wakes = 0;
};

const char* g_delivery = "frames";

void Print(long baud, const char* path, const char* what, const Figures& f) {
  std::printf("transfer %5ld baud  %-6s %-10s %-26s %s  wire %8.3f s  wall %8.3f s  wall/wire %.4f  cpu/wall %.5f"
              "  wakes/s %4.0f\n",
              baud, g_delivery, path, what, f.ok ? "ok    " : "FAILED", f.wire, f.wall, f.wire > 0 ? f.wall / f.wire : 0.0,
              f.wall > 0 ? f.cpu / f.wall : 0.0, f.wall > 0 ? static_cast<double>(f.wakes) / f.wall : 0.0);
  std::fflush(stdout);
}

// The programmer's code path, in this process.
Figures InProcess(long baud, const std::function<Result()>& run) {
  g_wire_bytes = 0;
  double cpu0 = CpuOf(RUSAGE_SELF);
  long wakes0 = WakesOf(RUSAGE_SELF);
  std::int64_t wall0 = MonotonicMilliseconds();
  Figures f;
  f.ok = run() == ResultOk;
  f.wall = static_cast<double>(MonotonicMilliseconds() - wall0) / 1000.0;
  f.cpu = CpuOf(RUSAGE_SELF) - cpu0;
  f.wakes = WakesOf(RUSAGE_SELF) - wakes0;
  f.wire = static_cast<double>(g_wire_bytes) * 10.0 / static_cast<double>(baud);
  return f;
}

// kvx40-cli as a program; the wire bytes come from its --trace file.
Figures Cli(long baud, const std::string& bin, const std::string& dir, std::vector<std::string> args,
            const std::string& device) {
  std::string trace = dir + "/cli.trace";
  std::filesystem::remove(trace);
  args.insert(args.end(), {"--port", device, "--baud", std::to_string(baud), "--trace", trace, "--yes"});
  std::vector<std::string> argv = {bin + "/kvx40-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  double cpu0 = CpuOf(RUSAGE_CHILDREN);
  long wakes0 = WakesOf(RUSAGE_CHILDREN);
  std::int64_t wall0 = MonotonicMilliseconds();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Figures f;
  f.wall = static_cast<double>(MonotonicMilliseconds() - wall0) / 1000.0;
  f.cpu = CpuOf(RUSAGE_CHILDREN) - cpu0;
  f.wakes = WakesOf(RUSAGE_CHILDREN) - wakes0;
  f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream in(trace);
  std::string line;
  std::size_t bytes = 0;
  while (std::getline(in, line)) bytes += TraceBytes(line);
  f.wire = static_cast<double>(bytes) * 10.0 / static_cast<double>(baud);
  return f;
}

// One bank of 300 channels: 8001 bytes, as much as the radio's EEPROM takes.
CustomerDataImage MaximalImage() {
  CustomerDataImage image = MakeDefaultImage(kCode);
  image.WriteParameterValue(279, 0, 0, 0, 300, 2);
  for (std::uint16_t c = 0; c < 300; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.WriteParameterValue(111, 0, 0, 0, 1);  // the Channel menu: the data pass the download's validation
  image.RefreshImageHeader();
  return image;
}

bool Bench(const std::string& bin, long baud, std::size_t software_bytes, bool byte_by_byte) {
  g_delivery = byte_by_byte ? "bytes" : "frames";
  char pattern[] = "/tmp/kvx-transfer-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  std::string dir = pattern;
  CustomerDataImage image = MaximalImage();
  sim::RadioState state = sim::DefaultRadioState();
  state.customer_data = image.TransferStream();
  std::string error;
  if (!sim::SaveRadioState(dir + "/radio.state", state, error)) return false;
  sim::RadioProcess radio;
  std::vector<std::string> radio_args = {"--state", dir + "/radio.state", "--baud", std::to_string(baud),
                                         "--erase-ms", "1"};
  if (byte_by_byte) radio_args.push_back("--byte-by-byte");
  if (!radio.Start(bin + "/kvx40-radio", radio_args)) return false;
  std::vector<std::uint8_t> software(software_bytes);
  for (std::size_t i = 0; i < software.size(); ++i) software[i] = static_cast<std::uint8_t>(i * 13 + 5);
  std::string dps = dir + "/image.dps";
  std::ofstream(dps, std::ios::binary)
      .write(reinterpret_cast<const char*>(software.data()), static_cast<std::streamsize>(software.size()));
  std::string software_label = "software download " + std::to_string(software_bytes / 1024) + " KB";

  // The programmer.
  QuietUser user;
  SetTransferUser(&user);
  PortMap map;
  map.device[0] = radio.Device();
  SetSerialPortMap(map);
  ResetProtocolState();
  SetFrameTrace([](const std::string& line) { g_wire_bytes += TraceBytes(line); });
  bool ok = OpenRadioPort(0, static_cast<std::uint16_t>(baud)) == 0;
  Figures up = InProcess(baud, [] { return RunCustomerDataUpload(); });
  ok = ok && up.ok && TheCustomerData().TransferSize() == image.TransferSize();
  Print(baud, "programmer", "customer data upload 8001 B", up);
  Figures down = InProcess(baud, [] { return RunCustomerDataDownload(); });
  ok = ok && down.ok;
  Print(baud, "programmer", "customer data download", down);
  if (!byte_by_byte) {
    Figures flash = InProcess(baud, [&] { return DownloadSoftwareFromFile(dps); });
    ok = ok && flash.ok;
    Print(baud, "programmer", software_label.c_str(), flash);
  }
  CloseRadioPort();
  SetFrameTrace({});
  SetTransferUser(nullptr);

  // kvx40-cli.
  Figures cli_up = Cli(baud, bin, dir, {"read", "out.dpc"}, radio.Device());
  Print(baud, "kvx40-cli", "customer data upload 8001 B", cli_up);
  Figures cli_down = Cli(baud, bin, dir, {"write", "out.dpc", "--no-backup", "--no-verify"}, radio.Device());
  Print(baud, "kvx40-cli", "customer data download", cli_down);
  ok = ok && cli_up.ok && cli_down.ok;
  if (!byte_by_byte) {
    Figures cli_flash = Cli(baud, bin, dir, {"flash-write", "image.dps"}, radio.Device());
    Print(baud, "kvx40-cli", software_label.c_str(), cli_flash);
    ok = ok && cli_flash.ok;
  }

  radio.Stop();
  std::filesystem::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin = argc > 1 ? argv[1] : KVX_BIN_DIR;
  std::size_t kb = 256;
  if (const char* text = std::getenv("KVX_BENCH_SOFTWARE_KB")) kb = std::strtoul(text, nullptr, 10);
  if (kb == 0) kb = 256;
  bool ok = true;
  const char* delivery = std::getenv("KVX_BENCH_DELIVERY");  // "frames" or "bytes"; unset = both
  for (bool byte_by_byte : {false, true}) {
    if (delivery && std::string(delivery) != (byte_by_byte ? "bytes" : "frames")) continue;
    for (long baud : {9600L, 19200L}) ok = Bench(bin, baud, kb * 1024, byte_by_byte) && ok;
  }
  return ok ? 0 : 1;
}
