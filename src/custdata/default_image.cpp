// A small valid image, for a radio that has never been programmed.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"

namespace kvx {
namespace {

constexpr std::uint8_t kDefaultChannels = 4;
constexpr double kFirstChannelOffsetMHz = 6.0;   // above the band base
constexpr double kChannelSpacingMHz = 0.0125;
constexpr std::uint8_t kDefaultLet = 15;
constexpr const char* kDataVersion = " 4.04";

}  // namespace

CustomerDataImage MakeDefaultImage(std::string_view hardware_code) {
  CustomerDataImage image;
  std::vector<std::uint8_t> main(kDirectorySize + kGeneralAreaSize, 0);
  main[0] = static_cast<std::uint8_t>(kDirectorySize);  // the general area follows the directory
  image.InstallGroup(kGroupMain, main);

  std::uint8_t code[kHardwareCodeSize] = {};
  std::copy_n(hardware_code.data(), std::min(hardware_code.size(), kHardwareCodeCharacters), code);
  image.WriteParameterRaw(kParamHardwareCode, 0, 0, 0, code, sizeof code);

  image.WriteParameterValue(52, 0, 0, 0, 10);        // max. channel banks
  image.WriteParameterValue(53, 0, 0, 0, 8);         // max. decode idents
  image.WriteParameterValue(141, 0, 0, 0, 50);       // max. search groups
  image.WriteParameterValue(144, 0, 0, 0, 300, 2);   // max. channels
  image.WriteParameterValue(97, 0, 0, 0, 1);         // alarm operation type: its list starts at 1
  image.WriteParameterText(186, 0, 0, 0, kDataVersion, 5);
  image.WriteParameterText(190, 0, 0, 0, "DEFAULT", 8);
  image.WriteParameterValue(131, 0, 0, 0, 1);        // one bank
  image.WriteParameterText(280, 0, 0, 0, "BANK 1", 12);

  std::uint8_t band = 0xFF, spacing = 0;
  image.ReadParameter(kParamHardwareCode, kFieldFrequencyBand, 0, 0, &band, 1);
  image.ReadParameter(kParamHardwareCode, kFieldChannelSpacing, 0, 0, &spacing, 1);
  double base = BandBaseMHz(band).value_or(0.0);
  for (std::uint16_t c = 0; c < kDefaultChannels; ++c) {
    image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);  // grows the bank
    char name[13];
    std::snprintf(name, sizeof name, "CHANNEL %u", static_cast<unsigned>(c + 1));
    image.WriteParameterText(1, 0, c, 0, name, 12);
    double mhz = base + kFirstChannelOffsetMHz + c * kChannelSpacingMHz;
    std::uint16_t freq = BandBaseMHz(band) ? CodeFromFrequency(mhz, base) : 0;
    image.WriteParameterValue(2, 0, c, 0, freq, 2);
    image.WriteParameterValue(3, 0, c, 0, freq, 2);
    image.WriteParameterValue(7, 0, c, 0, FrequencyRaster(mhz) == kRaster6k25);
    image.WriteParameterValue(8, 0, c, 0, FrequencyRaster(mhz) == kRaster6k25);
    // The default data have always come without clock pulling marks, which
    // the receive frequency's write would set (441.000 MHz of band 4 is a
    // multiple of 504 kHz): radios and files made from them stay as they were.
    image.WriteParameterValue(6, 0, c, 0, 0);
    image.WriteParameterValue(5, 0, c, 0, 1);
    image.WriteParameterValue(19, 0, c, 0, 1);
    image.WriteParameterValue(20, 0, c, 0, kDefaultLet);
    image.WriteParameterValue(356, 0, c, 0, spacing == 2 ? 1 : 0);
  }
  image.RefreshImageHeader();
  image.SetDataModifiedFlag(false);
  image.SetDataTouchedFlag(false);
  return image;
}

std::vector<std::uint8_t> DefaultCustomerDataStream(std::string_view hardware_code) {
  return MakeDefaultImage(hardware_code).TransferStream();
}

}  // namespace kvx
