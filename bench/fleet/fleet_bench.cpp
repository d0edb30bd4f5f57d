// kvx40-cli fleet against 1, 2, 4 and 8 simulated radios paced at 9600 baud,
// each holding and receiving a maximal customer data image (8001 bytes):
// identity, backup, download and read-back per radio, all leads at once.
//   wall/wire:   the run's wall time over one radio's wire time (the bytes
//                of radio 1's frame log, both directions, 10 bits a byte);
//                target <= 1.05 with 8 radios
//   coord cpu:   the coordinating process's own CPU time over wall time;
//                target < 0.005
//   worker cpu:  the workers' CPU time over wall time, per worker (as the
//                single-radio commands: bench_transfer)
// KVX_BENCH_FLEET="1 2 4 8" chooses the fleet sizes.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "link/frame_trace.h"
#include "sim/radio_process.h"
#include "sim/radio_state.h"

namespace {

using namespace kvx;

constexpr const char* kCode = "01H1111SA91AZ001";
constexpr long kBaud = 9600;

// One bank of 300 channels: 8001 bytes, as much as the radio's EEPROM takes.
CustomerDataImage MaximalImage() {
  CustomerDataImage image = MakeDefaultImage(kCode);
  image.WriteParameterValue(279, 0, 0, 0, 300, 2);
  for (std::uint16_t c = 0; c < 300; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.WriteParameterValue(111, 0, 0, 0, 1);  // the Channel menu: the data pass validation
  image.RefreshImageHeader();
  return image;
}

// Bytes of the frames in a frame log ("HH:MM:SS.mmm TX 00 00 02 ...  (note)").
std::size_t LogBytes(const std::string& path) {
  std::ifstream in(path);
  std::size_t bytes = 0;
  constexpr std::size_t kBytesAt = 15;
  for (std::string line; std::getline(in, line);) {
    if (!IsTraceFrameLine(line)) continue;
    const std::size_t end = std::min(line.find("  ("), line.size());
    if (end > kBytesAt) bytes += (end - kBytesAt) / 3;
  }
  return bytes;
}

struct Times {
  double self = 0, children = 0;  // seconds of CPU
};

// The CPU time of an ended child, read from /proc while it is a zombie:
// its own (utime + stime) and its waited-for children's (cutime + cstime).
Times ZombieTimes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<double> f;
  for (std::string word; fields >> word;) f.push_back(std::atof(word.c_str()));
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  // After the name: state is field 3, utime 14, stime 15, cutime 16, cstime 17.
  if (f.size() < 15) return {};
  return {(f[11] + f[12]) / tick, (f[13] + f[14]) / tick};
}

bool Run(const std::string& bin, int radios) {
  char pattern[] = "/tmp/kvx-fleet-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string dir = pattern;
  std::filesystem::create_directories(dir + "/data");
  TheCustomerData() = MaximalImage();
  if (WriteCustomerDataFile(dir + "/TEMPLATE.DPC", "fleet bench") != ResultOk) return false;
  std::ofstream roster(dir + "/roster.csv");
  roster << "serial,1.0.0\n";
  std::vector<std::unique_ptr<sim::RadioProcess>> processes;
  std::vector<std::string> args = {bin + "/kvx40-cli", "fleet", "TEMPLATE.DPC", "roster.csv", "--yes",
                                   "--baud", std::to_string(kBaud)};
  for (int k = 0; k < radios; ++k) {
    sim::RadioState state = sim::DefaultRadioState();
    state.customer_data = MaximalImage().TransferStream();
    const std::string serial = "BENCH" + std::to_string(100 + k);
    sim::SetRadioSerialNumber(state, serial);
    const std::string state_file = dir + "/radio" + std::to_string(k) + ".state";
    std::string error;
    if (!sim::SaveRadioState(state_file, state, error)) return false;
    processes.push_back(std::make_unique<sim::RadioProcess>());
    if (!processes.back()->Start(bin + "/kvx40-radio", {"--state", state_file, "--baud", std::to_string(kBaud),
                                                         "--log", dir + "/radio" + std::to_string(k) + ".log"}))
      return false;
    roster << serial << ",UNIT " << k << "\n";
    args.insert(args.end(), {"--port", processes.back()->Device()});
  }
  roster.close();

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    std::vector<char*> c;
    for (auto& a : args) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Times cpu = ZombieTimes(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (auto& p : processes) p->Stop();
  const double wire = static_cast<double>(LogBytes(dir + "/radio0.log")) * 10.0 / kBaud;
  std::printf("fleet %d radio%s  %ld baud  %s  one radio's wire %7.3f s  wall %7.3f s  wall/wire %.4f  "
              "coord cpu/wall %.5f  worker cpu/wall %.5f\n",
              radios, radios == 1 ? " " : "s", kBaud, ok ? "ok    " : "FAILED", wire, wall, wall / wire,
              cpu.self / wall, cpu.children / wall / radios);
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : KVX_BIN_DIR;
  std::string sizes = "1 2 4 8";
  if (const char* text = std::getenv("KVX_BENCH_FLEET")) sizes = text;
  std::istringstream in(sizes);
  bool ok = true;
  for (int n; in >> n;) ok = Run(bin, n) && ok;
  return ok ? 0 : 1;
}
