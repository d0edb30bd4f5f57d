// Checks of frequencies against the working hardware code: the band limits
// of a frequency entered, and whether the receive frequencies of the image
// fall on a harmonic of the reference oscillators. Nothing here asks or
// shows anything: the results are values, which the editor, the validation
// and the alignment show through their dialogs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hwcode/band_limits.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/result_codes.h"

namespace kvx {

class CustomerDataImage;

// CheckBandLimits of hwcode/band_limits.h on the working hardware code.
Result CheckBandLimits(double mhz, BandLimits& limits);
Result CheckBandLimits(double mhz);

// A channel interferes with a reference r when its receive frequency f lies
// within 50 kHz of the nearest multiple of r, the limit included:
// n = integer part of (f / r + 0.5), |n * r - f| <= 0.05 MHz.
inline constexpr std::uint32_t kInterferenceLimitHz = 50'000;
// The TCXO is tested only below 400 MHz.
inline constexpr std::uint32_t kTcxoTestBelowHz = 400'000'000;
inline constexpr std::size_t kInterferenceListSize = 10;

// What FindInterference found: the receive frequency codes of the
// interfering tests in bank and channel order, the LO test of a channel
// before its TCXO test (a channel interfering with both is listed twice).
struct InterferenceList {
  bool found = false;
  std::uint8_t count = 0;  // 0..10
  std::array<std::uint16_t, kInterferenceListSize> codes{};
  // An eleventh interfering test stopped the scan: the list holds the
  // first ten of more.
  bool more = false;

  std::span<const std::uint16_t> Codes() const { return {codes.data(), count}; }
};

// Tests the receive frequency (parameter 3) of every channel of every bank
// of `image`, converted with the band of `working`, against the reference
// pair of `option`. Nothing is found for an option beyond 3 or a code that
// names no band; channels without storage in the image are not tested.
InterferenceList FindInterference(const CustomerDataImage& image, std::string_view working,
                                  std::uint8_t option);
// The image of the run and the working hardware code.
InterferenceList FindInterference(std::uint8_t option);

// The first of the options option + 1, + 2, + 3 (mod 4) for which
// FindInterference finds nothing; no value when all three interfere.
std::optional<std::uint8_t> FindAlternativeReference(const CustomerDataImage& image,
                                                     std::string_view working,
                                                     std::uint8_t option);
std::optional<std::uint8_t> FindAlternativeReference(std::uint8_t option);

// The reference check that ends a validation run.
struct ReferenceInterferenceCheck {
  std::uint8_t option = 0;  // reference option in use (field 8 of the working code)
  InterferenceList interference;  // interference.found false: nothing to report
  std::optional<std::uint8_t> alternative;  // searched only when something was found
};
// Field 8 of `working` (which the caller has just refreshed from parameter
// 219) gives the option; a code whose field 8 has no value has nothing to
// check. When the user accepts the report, the alternative is written into
// field 8 of parameter 219 with WriteParameter.
ReferenceInterferenceCheck CheckReferenceInterference(const CustomerDataImage& image,
                                                      std::string_view working);
ReferenceInterferenceCheck CheckReferenceInterference();

// The content of the interference report, for the dialog that shows it.
struct ReferenceTexts {
  std::string_view tcxo;  // MHz, as "9.6"
  std::string_view lo;    // MHz, as "45.455"
};
struct InterferenceReport {
  Result result = ResultOk;  // ErrNoMemory: no room for the list; show it, skip the report
  bool first_ten = false;    // the list is the first ten of more
  ReferenceTexts in_use;
  // One line per listed code, "%3.5f <unit>\n" with the frequency in MHz:
  // the argument of the report text's %L.
  std::string frequency_list;
  std::optional<ReferenceTexts> alternative;
};
// `unit` is the word after each frequency ("MHz", text 652); `working`
// gives the band that converts the codes.
InterferenceReport ReportInterference(const ReferenceInterferenceCheck& check,
                                      std::string_view working, std::string_view unit);
InterferenceReport ReportInterference(const ReferenceInterferenceCheck& check,
                                      std::string_view unit);

}  // namespace kvx
