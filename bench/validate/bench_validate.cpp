// Validation runs per second over a maximal image: ten banks of thirty
// channels, search groups with full lists, the rotary menu, dual watch,
// alarm and selcall with every identity and decode record in use. Such an
// image is larger than the radio's EEPROM, which would end a run at once,
// so the run here is every rule and the reference frequency scan.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "custdata/customer_data_image.h"
#include "validate/validation.h"

int main(int argc, char** argv) {
  using namespace kvx;
  constexpr int kBanks = 10;
  constexpr int kChannelsPerBank = 30;
  constexpr int kGroupsPerBank = 4;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;

  CustomerDataImage image = MakeDefaultImage(kSampleHardwareCode);
  auto set = [&](ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3, std::uint32_t v,
                 std::uint8_t size = 1) { (void)image.WriteParameterValue(p, i1, i2, i3, v, size); };
  set(131, 0, 0, 0, kBanks);
  for (std::uint8_t m = 0; m < 13; ++m) set(static_cast<ParameterNumber>(111 + m), 0, 0, 0, m == 0 ? 1 : m == 1 ? 6 : 0);
  for (ParameterNumber p : {132, 133, 134, 139, 140}) set(p, 0, 0, 0, p == 134 ? 3 : 1);
  set(110, 0, 0, 0, 1);
  set(153, 0, 0, 0, 140);
  set(96, 0, 0, 0, 1);
  set(53, 0, 0, 0, 8);
  for (std::uint8_t b = 0; b < kBanks; ++b) {
    set(279, b, 0, 0, kChannelsPerBank, 2);
    for (std::uint16_t c = 0; c < kChannelsPerBank; ++c) {
      set(0, b, c, 0, c + 1u, 2);
      set(3, b, c, 0, 1000u + 10u * c, 2);
      set(13, b, c, 0, 1);
    }
    set(278, b, 0, 0, 1, 2);
    set(297, b, 0, 0, 2, 2);
    set(277, b, 0, 0, kGroupsPerBank);
    for (std::uint16_t g = 0; g < kGroupsPerBank; ++g) {
      set(281, b, g, 0, 100u + g, 2);
      for (std::uint8_t e = 0; e < 12; ++e) set(283, b, g, e, 1u + (g * 12u + e) % kChannelsPerBank, 2);
    }
    for (std::uint16_t pos = 0; pos < 10; ++pos) set(276, b, pos, 0, pos + 1u, 2);
  }
  if (image.TotalChannelCount() != kBanks * kChannelsPerBank) {
    std::fprintf(stderr, "setup failed: %u channels\n", image.TotalChannelCount());
    return 1;
  }
  const SetupRecord setup{};
  const std::string code = image.ReadHardwareCode();
  auto run = [&] {
    std::size_t n = 0;
    RunRules(image, setup, [&](const FailureReport&) {
      ++n;
      return true;
    });
    return n + (CheckReferenceInterference(image, code).interference.found ? 1 : 0);
  };
  const std::size_t failures = run();

  const auto start = std::chrono::steady_clock::now();
  std::size_t seen = 0;
  for (int k = 0; k < runs; ++k) seen += run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("validate: %d runs over %d channels (%zu findings each, %zu seen) in %.3f s: %.0f runs/s\n", runs,
              kBanks * kChannelsPerBank, failures, seen, seconds, runs / seconds);
  return 0;
}
