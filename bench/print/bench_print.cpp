// Full customer data printouts per second of a maximal image, to the print
// file in a directory of its own: ten banks of thirty channels, search
// groups, the rotary menu, 100 status messages, selcall with every screen
// of identities, the three signalling menus, both encryptions. Prints the
// size of one printout and the screens it could not make available.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/screen_table.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace {

using namespace kvx;

constexpr int kBanks = 10;
constexpr int kChannelsPerBank = 30;
constexpr int kGroupsPerBank = 12;
constexpr int kStatusMessages = 100;

void Set(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3, std::uint32_t v, std::uint8_t size = 1) {
  (void)TheCustomerData().WriteParameterValue(p, i1, i2, i3, v, size);
}

void MakeMaximalImage() {
  CustomerDataImage& image = TheCustomerData();
  image = MakeDefaultImage(kSampleHardwareCode);
  Set(131, 0, 0, 0, kBanks);
  // Menu slots: DTMF, SEND 1 and CTCSS menus among them.
  const std::uint8_t menus[] = {1, 6, 3, 4, 5};
  for (std::uint8_t m = 0; m < 13; ++m) Set(static_cast<ParameterNumber>(111 + m), 0, 0, 0, m < 5 ? menus[m] : 0);
  for (ParameterNumber p : {132, 133, 134, 139, 140}) Set(p, 0, 0, 0, p == 134 ? 3 : 1);
  Set(110, 0, 0, 0, 1);   // rotary control: channel menu
  Set(153, 0, 0, 0, 140);
  Set(96, 0, 0, 0, 1);
  Set(53, 0, 0, 0, 8);
  Set(62, 0, 0, 0, 1);    // switch-on function with a password
  Set(135, 0, 0, 0, 1);   // digital encryption
  Set(137, 0, 0, 0, 1);   // analogue encryption
  Set(233, 0, 0, 0, 9);   // encode system 2: the user defined tone set
  Set(154, 0, 0, 0, 129); // a soft key sends SEND 1
  Set(219, 2, 0, 0, 2);   // hardware code: a case with a keypad
  Set(130, 0, 0, 0, kStatusMessages);
  for (int s = 0; s < kStatusMessages; ++s)
    (void)image.WriteParameterText(296, static_cast<std::uint8_t>(s), 0, 0, "STATUS " + std::to_string(s + 1), 12);
  for (std::uint8_t b = 0; b < kBanks; ++b) {
    Set(279, b, 0, 0, kChannelsPerBank, 2);
    for (std::uint16_t c = 0; c < kChannelsPerBank; ++c) {
      Set(0, b, c, 0, c + 1u, 2);
      Set(2, b, c, 0, 1000u + 10u * c, 2);
      Set(3, b, c, 0, 1000u + 10u * c, 2);
      (void)image.WriteParameterText(1, b, c, 0, "CHANNEL " + std::to_string(c + 1), 12);
    }
    Set(277, b, 0, 0, kGroupsPerBank);
    for (std::uint16_t g = 0; g < kGroupsPerBank; ++g) {
      Set(281, b, g, 0, 100u + g, 2);
      for (std::uint8_t e = 0; e < 12; ++e) Set(283, b, g, e, 1u + (g * 12u + e) % kChannelsPerBank, 2);
    }
    for (std::uint16_t pos = 0; pos < 10; ++pos) Set(276, b, pos, 0, pos + 1u, 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  if (!OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT").ok()) {
    std::fprintf(stderr, "bench_print: no message file\n");
    return 1;
  }
  ui::ScriptedBackend terminal;
  ui::StartInterface(terminal);
  InstallFieldTypeHandlers();
  MakeMaximalImage();
  if (TheCustomerData().TotalChannelCount() != kBanks * kChannelsPerBank) {
    std::fprintf(stderr, "bench_print: setup failed: %u channels\n", TheCustomerData().TotalChannelCount());
    return 1;
  }
  std::string missing;
  int available = 0;
  for (int s = 0; s < kScreenCount; ++s) {
    if (ScreenAvailable(s)) ++available;
    else {
      missing += ' ';
      missing += std::to_string(s);
    }
  }

  char pattern[] = "/tmp/bench_print.XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) {
    std::fprintf(stderr, "bench_print: no directory\n");
    return 1;
  }
  TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 2;  // the print file
  SelectPrinterDestination();
  SetPrintoutDate("01/02/2024");
  // Nobody presses Esc (a script that has run out would).
  PrinterEnvironment environment;
  environment.pending_escape = [] { return false; };
  SetPrinterEnvironment(std::move(environment));

  if (PrintCustomerData() != ResultOk) {
    std::fprintf(stderr, "bench_print: the printout failed\n");
    return 1;
  }
  const auto bytes = std::filesystem::file_size("CUSTDATA.LST");
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < runs; ++k) {
    if (PrintCustomerData() != ResultOk) return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("print: %d full printouts of %d screens (%d channels), %ju bytes each, in %.3f s: %.1f printouts/s\n",
              runs, available, kBanks * kChannelsPerBank, static_cast<std::uintmax_t>(bytes), seconds, runs / seconds);
  if (!missing.empty()) std::printf("print: screens not available:%s\n", missing.c_str());
  if (!std::getenv("KVX_BENCH_KEEP")) std::filesystem::remove_all(pattern);
  else std::printf("print: kept %s/CUSTDATA.LST\n", pattern);
  ui::StopInterface();
  return 0;
}
