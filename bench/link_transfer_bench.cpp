// Customer data down and up through the real serial layer against
// kvx40-radio pacing at a baud rate: wall time against the wire's own time,
// and the programmer's CPU time against wall time.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/block_transfer.h"
#include "link/frame_trace.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "sim/radio_process.h"

namespace {

using namespace kvx;

std::size_t g_wire_bytes = 0;

// Times this process blocked (each wait that slept is one).
long Wakes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the bytes of every traced frame ("HH:MM:SS.mmm TX 00 00 02 ...").
void CountTrace(const std::string& line) {
  if (!IsTraceFrameLine(line)) return;
  std::size_t end = line.find("  (");
  if (end == std::string::npos) end = line.size();
  const std::size_t start = 16;
  if (end > start) g_wire_bytes += (end - start + 1) / 3;
}

bool Run(const std::string& radio, long baud, bool byte_by_byte) {
  char tmpl[] = "/tmp/kvx-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const std::string state = std::string(tmpl) + "/radio.state";
  sim::RadioProcess process;
  std::vector<std::string> args = {"--state", state, "--baud", std::to_string(baud)};
  if (byte_by_byte) args.push_back("--byte-by-byte");
  if (!process.Start(radio, args)) return false;
  PortMap map;
  map.device[0] = process.Device();
  SetSerialPortMap(map);
  ResetProtocolState();
  SetFrameTrace(CountTrace);
  bool ok = OpenRadioPort(0, static_cast<std::uint16_t>(baud)) == 0;

  std::vector<std::uint8_t> stream(8192);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 31 + 7);
  g_wire_bytes = 0;
  const double cpu0 = CpuSeconds();
  const long wakes0 = Wakes();
  const std::int64_t wall0 = MonotonicMilliseconds();
  // Down: N = total / 256 + 1, the last block empty for a multiple of 256.
  const auto blocks = static_cast<std::uint16_t>(stream.size() / 256 + 1);
  DownloadRefusal refusal;
  ok = ok && StartDownload(kCmdDownloadCustomerData, blocks, refusal) == ResultOk;
  for (std::uint16_t k = 1; ok && k <= blocks; ++k) {
    const std::size_t at = (k - 1u) * 256u;
    const std::size_t n = k == blocks ? stream.size() % 256 : 256;
    ok = DownloadBlock(kCmdDownloadCustomerData, k, stream.data() + at, n, refusal) == ResultOk;
  }
  EndDownload(kCmdDownloadCustomerData);
  // Up again.
  UploadStart start;
  std::vector<std::uint8_t> back;
  ok = ok && CmdUploadCustomerData(start) == ResultOk;
  UploadBlock block;
  while (ok) {
    ok = ReceiveUploadBlock(block) == ResultOk;
    if (ok && block.number) back.insert(back.end(), block.data.begin(), block.data.begin() + block.count);
    if (UploadBlocksDone(block.number, start.block_count)) break;
  }
  ok = ok && FinishUpload(block.number) == ResultOk && back == stream;
  const double wall = static_cast<double>(MonotonicMilliseconds() - wall0) / 1000.0;
  const double cpu = CpuSeconds() - cpu0;
  const double wakes = static_cast<double>(Wakes() - wakes0) / wall;
  const double wire = static_cast<double>(g_wire_bytes) * 10.0 / static_cast<double>(baud);
  std::printf("%6ld baud, %s: %s, %zu bytes on the wire, wire %.3f s, wall %.3f s, wall/wire %.4f, "
              "cpu %.4f s, cpu/wall %.5f, wakes/s %.0f\n",
              baud, byte_by_byte ? "byte by byte" : "whole frames", ok ? "ok" : "FAILED", g_wire_bytes, wire, wall,
              wall / wire, cpu, cpu / wall, wakes);
  CloseRadioPort();
  SetFrameTrace({});
  process.Stop();
  std::filesystem::remove_all(tmpl);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string radio = argc > 1 ? argv[1] : KVX_RADIO_BIN;
  bool ok = true;
  // Whole frames as from a UART with FIFO, then each byte on its own.
  for (bool byte_by_byte : {false, true})
    for (long baud : {9600L, 19200L}) ok = Run(radio, baud, byte_by_byte) && ok;
  return ok ? 0 : 1;
}
