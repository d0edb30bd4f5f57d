#include "custdata/value_conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "custdata/customer_data_image.h"

namespace kvx {
namespace {

constexpr std::array<double, 7> kBandBaseMHz = {63.0, 133.0, 141.0, 395.0, 435.0, 420.0, 465.0};
constexpr double kStepKHz = 1.25;
constexpr double kToneConstant = 168000.0;

HardwareCode& Working() {
  static HardwareCode code{};
  return code;
}

}  // namespace

std::optional<double> BandBaseMHz(std::uint8_t band) {
  if (band >= kBandBaseMHz.size()) return std::nullopt;
  return kBandBaseMHz[band];
}

double FrequencyFromCode(std::uint16_t code, double base_mhz) {
  return code * kStepKHz * 0.001 + base_mhz;
}

std::uint16_t CodeFromFrequency(double mhz, double base_mhz) {
  double steps = (mhz - base_mhz) * 1000 * 0.8 + 0.5;
  if (!(steps >= 0)) return 0;  // also NaN
  if (steps >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(steps);
}

std::uint8_t FrequencyRaster(double mhz) {
  double tens_of_hz = mhz * 100000 + 0.5;
  if (!(tens_of_hz >= 0) || tens_of_hz > 9.0e15) return kRasterNone;
  auto n = static_cast<std::int64_t>(tens_of_hz);
  if (n % 625 == 0) return kRaster6k25;
  if (n % 500 == 0) return kRaster5k;
  return kRasterNone;
}

std::uint32_t ConvertTone(std::uint32_t value) {
  if (value == 0) return 0;
  return static_cast<std::uint32_t>(kToneConstant / value + 0.5);
}

const HardwareCode& WorkingHardwareCode() { return Working(); }

void SetWorkingHardwareCode(std::string_view code) {
  HardwareCode& w = Working();
  w.fill('\0');
  std::copy_n(code.data(), std::min(code.size(), w.size()), w.data());
}

void RefreshWorkingHardwareCode(const CustomerDataImage& image) {
  std::uint8_t code[kHardwareCodeSize];
  image.ReadParameterRaw(kParamHardwareCode, 0, 0, 0, code, sizeof code);
  SetWorkingHardwareCode(std::string_view(reinterpret_cast<const char*>(code), sizeof code));
}

void RefreshWorkingHardwareCode() { RefreshWorkingHardwareCode(TheCustomerData()); }

std::optional<double> WorkingBandBaseMHz() {
  const HardwareCode& w = Working();
  auto band = DecodeHardwareCodeField(std::string_view(w.data(), w.size()), kFieldFrequencyBand);
  if (!band) return std::nullopt;
  return BandBaseMHz(*band);
}

std::optional<double> ChannelFrequencyMHz(std::uint16_t code) {
  auto base = WorkingBandBaseMHz();
  if (!base) return std::nullopt;
  return FrequencyFromCode(code, *base);
}

std::optional<std::uint16_t> ChannelFrequencyCode(double mhz) {
  auto base = WorkingBandBaseMHz();
  if (!base) return std::nullopt;
  return CodeFromFrequency(mhz, *base);
}

}  // namespace kvx
