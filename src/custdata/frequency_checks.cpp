#include "custdata/frequency_checks.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"

namespace kvx {
namespace {

constexpr std::uint32_t kStepHz = 1250;  // one step of a channel frequency code

std::string_view Working() {
  const HardwareCode& code = WorkingHardwareCode();
  return {code.data(), code.size()};
}

std::optional<double> BaseMHz(std::string_view code) {
  const auto band = DecodeHardwareCodeField(code, kFieldFrequencyBand);
  return band ? BandBaseMHz(*band) : std::nullopt;
}

// Whole hertz: the codes are 1.25 kHz steps and the references whole kHz,
// so the 50 kHz limit is tested exactly, a difference equal to it included.
bool Interferes(std::uint64_t f_hz, std::uint32_t r_hz) {
  const std::uint64_t n = (2 * f_hz + r_hz) / (2 * std::uint64_t{r_hz});
  const std::uint64_t multiple = n * r_hz;
  const std::uint64_t difference = multiple > f_hz ? multiple - f_hz : f_hz - multiple;
  return difference <= kInterferenceLimitHz;
}

}  // namespace

Result CheckBandLimits(double mhz, BandLimits& limits) {
  return CheckBandLimits(mhz, Working(), limits);
}

Result CheckBandLimits(double mhz) {
  BandLimits limits;
  return CheckBandLimits(mhz, limits);
}

InterferenceList FindInterference(const CustomerDataImage& image, std::string_view working,
                                  std::uint8_t option) {
  InterferenceList list;
  const ReferencePair* pair = ReferencePairOf(option);
  const std::optional<double> base_mhz = BaseMHz(working);
  if (pair == nullptr || !base_mhz) return list;
  const auto base_hz = static_cast<std::uint64_t>(std::llround(*base_mhz * 1e6));

  const std::uint8_t banks = image.BankCount();
  for (std::uint32_t bank = 0; bank < banks; ++bank) {
    const auto b = static_cast<std::uint8_t>(bank);
    const std::uint32_t channels = image.ChannelCount(b);
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      const auto c = static_cast<std::uint16_t>(channel);
      // A count beyond the records the image holds names no channels.
      if (!image.ParameterAddress(kParamReceiveFrequency, b, c, 0).Valid()) break;
      const auto code =
          static_cast<std::uint16_t>(image.ReadParameterValue(kParamReceiveFrequency, b, c, 0, 2));
      const std::uint64_t f_hz = base_hz + std::uint64_t{code} * kStepHz;
      // The LO first, then the TCXO, which only matters below 400 MHz.
      const bool tests[] = {Interferes(f_hz, pair->lo_hz),
                            f_hz < kTcxoTestBelowHz && Interferes(f_hz, pair->tcxo_hz)};
      for (bool interferes : tests) {
        if (!interferes) continue;
        if (list.count == kInterferenceListSize) {
          list.more = true;
          return list;
        }
        list.codes[list.count++] = code;
        list.found = true;
      }
    }
  }
  return list;
}

InterferenceList FindInterference(std::uint8_t option) {
  return FindInterference(TheCustomerData(), Working(), option);
}

std::optional<std::uint8_t> FindAlternativeReference(const CustomerDataImage& image,
                                                     std::string_view working,
                                                     std::uint8_t option) {
  for (int step = 1; step < kReferenceOptionCount; ++step) {
    const auto other = static_cast<std::uint8_t>((option + step) % kReferenceOptionCount);
    if (!FindInterference(image, working, other).found) return other;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> FindAlternativeReference(std::uint8_t option) {
  return FindAlternativeReference(TheCustomerData(), Working(), option);
}

ReferenceInterferenceCheck CheckReferenceInterference(const CustomerDataImage& image,
                                                      std::string_view working) {
  ReferenceInterferenceCheck check;
  const auto option = DecodeHardwareCodeField(working, kFieldReferenceFrequency);
  if (!option) return check;
  check.option = *option;
  check.interference = FindInterference(image, working, *option);
  if (check.interference.found) {
    check.alternative = FindAlternativeReference(image, working, *option);
  }
  return check;
}

ReferenceInterferenceCheck CheckReferenceInterference() {
  return CheckReferenceInterference(TheCustomerData(), Working());
}

InterferenceReport ReportInterference(const ReferenceInterferenceCheck& check,
                                      std::string_view working, std::string_view unit) {
  InterferenceReport report;
  report.first_ten = check.interference.more;
  if (const ReferencePair* pair = ReferencePairOf(check.option)) {
    report.in_use = {pair->tcxo_text, pair->lo_text};
  }
  if (check.alternative) {
    if (const ReferencePair* pair = ReferencePairOf(*check.alternative)) {
      report.alternative = ReferenceTexts{pair->tcxo_text, pair->lo_text};
    }
  }
  const double base_mhz = BaseMHz(working).value_or(0.0);
  try {
    for (std::uint16_t code : check.interference.Codes()) {
      char number[32];
      std::snprintf(number, sizeof number, "%3.5f", FrequencyFromCode(code, base_mhz));
      report.frequency_list.append(number).append(" ").append(unit).append("\n");
    }
  } catch (const std::bad_alloc&) {
    report.frequency_list.clear();
    report.result = ErrNoMemory;
  }
  return report;
}

InterferenceReport ReportInterference(const ReferenceInterferenceCheck& check,
                                      std::string_view unit) {
  return ReportInterference(check, Working(), unit);
}

}  // namespace kvx
