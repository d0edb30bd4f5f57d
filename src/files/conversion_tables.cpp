// The defaults, ranges and attributes of the version conversion by
// parameter and radio class; the steps sit with their routines.
#include "files/version_conversion.h"

namespace kvx {
namespace {

// parameter, index 1, radio class (0 = any), default, size, range, attribute
constexpr ConversionDefault kDefaults[] = {
    {141, 0, 1, "50", 1, "1..50", 0x33},
    {141, 0, 2, "50", 1, "1..50", 0x33},
    {141, 0, 3, "1", 1, "1..50", 0x33},
    {55, 0, 1, "8", 1, "0..8", 0xFF},
    {55, 0, 3, nullptr, 0, "0..8", 0xFF},
    {11, 0, 0, nullptr, 0, "0/1", 0x00},
    {15, 0, 0, nullptr, 0, "0..2", 0xFF},
    {151, 0, 1, "20", 1, "0..255", 0x00},
    {152, 0, 1, "0", 1, "0/1", 0x00},
    {232, 0, 1, nullptr, 0, "0..8", 0x01},
    {232, 0, 3, nullptr, 0, "0..8", 0x00},
    {233, 0, 1, nullptr, 0, "0..8/10", 0x01},
    {233, 0, 3, nullptr, 0, "0..8/10", 0x00},
    {234, 0, 1, nullptr, 0, "0..8", 0x01},
    {234, 0, 3, nullptr, 0, "0..8", 0x00},
    {247, 10, 0, "0", 1, "0..255", 0x00},
    {248, 10, 0, "0", 1, "0..255", 0x00},
    {249, 10, 0, "0", 1, "0..255", 0x00},
    {250, 10, 0, "0", 1, "0..255", 0x00},
    {251, 10, 0, "0", 1, "0..255", 0x00},
    {252, 10, 0, "0", 1, "0..255", 0x00},
    {253, 10, 0, "0", 1, "0..255", 0x00},
    {350, 0, 0, "0", 0, "0/1", 0x00},
    {145, 0, 1, "0", 1, "0/1", 0x11},
    {145, 0, 2, "0", 1, "0/1", 0x11},
    {145, 0, 3, "0", 1, "0/1", 0x33},
    {347, 0, 0, "20", 1, "0..50", 0x00},
    {348, 0, 0, "40", 1, "0..99", 0x00},
    {349, 0, 0, nullptr, 0, "0/660..3000", 0x00},
    {105, 0, 1, nullptr, 0, nullptr, 0x11},
    {105, 0, 2, nullptr, 0, nullptr, 0x11},
    {105, 0, 3, nullptr, 0, nullptr, 0x00},
    {288, 0, 0, nullptr, 0, "0..5", 0xFF},
    {337, 0, 0, nullptr, 0, "0/1", 0x00},
    {299, 0, 0, nullptr, 1, "5..255", 0xFF},
    {302, 0, 0, nullptr, 0, "0/1", 0x00},
    {339, 0, 0, "0", 1, "0/129..149/152..155/158..163/167..169/172/173", 0x00},
    {339, 1, 0, "0", 1, "0/129..149/152..155/158..163/167..169/172/173", 0x00},
    {339, 2, 0, "0", 1, "0/129..149/152..155/158..163/167..169/172/173", 0x00},
    {340, 0, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {340, 1, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {340, 2, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {341, 0, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {341, 1, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {341, 2, 0, "0", 1, "0/129..138/140..149/152..155/158..169/172/173", 0x00},
    {143, 0, 0, "0", 1, "0/1", 0x00},
    {143, 1, 0, "0", 1, "0/1", 0x00},
    {143, 2, 0, "0", 1, "0/1", 0x00},
    {143, 3, 0, "0", 1, "0/1", 0x00},
    {143, 4, 0, "0", 1, "0/1", 0x00},
    {310, 0, 0, "Password?   ", 12, nullptr, 0x11},
    {313, 0, 0, "Change      ", 12, nullptr, 0x11},
    {311, 0, 0, "Password?   ", 12, nullptr, 0x11},
    {312, 0, 0, "New password", 12, nullptr, 0x11},
    {322, 0, 0, "Password set", 12, nullptr, 0x11},
    {197, 0, 1, nullptr, 1, nullptr, 0x00},
    {197, 0, 2, nullptr, 1, nullptr, 0x00},
    {197, 0, 3, nullptr, 1, nullptr, 0x33},
    {338, 0, 0, nullptr, 0, nullptr, 0x11},
    {342, 0, 0, nullptr, 0, "0..2", 0x00},
    {343, 0, 0, nullptr, 0, "0..0.49998", 0x00},
    {344, 0, 0, nullptr, 0, "-0.5..0.49998", 0x00},
    {345, 0, 0, nullptr, 0, "0..0.49998", 0x00},
    {346, 0, 0, nullptr, 0, "-0.5..0.49998", 0x00},
    {146, 0, 0, "0", 1, "0/1", 0x11},
    {142, 0, 0, "0", 1, "0/1", 0x11},
    {150, 0, 0, "20", 1, "1..255", 0x11},
    {139, 0, 2, nullptr, 0, "0/1", 0x11},
    {241, 0, 0, nullptr, 0, "0..255", 0x00},
    {242, 0, 0, nullptr, 0, "0..255", 0x00},
    {219, 7, 0, nullptr, 0, "0..5", 0x00},
    {351, 0, 0, "0", 1, "0..255", 0x00},
    {352, 0, 0, "0", 1, "0..255", 0x01},
    {353, 0, 2, nullptr, 1, "0..2", 0x00},
    {125, 0, 0, nullptr, 0, "0..15", 0xFF},
    {126, 0, 0, nullptr, 0, "0..15", 0xFF},
    {127, 0, 0, nullptr, 0, "0..15", 0xFF},
    {128, 0, 0, nullptr, 0, "0..15", 0xFF},
    {129, 0, 0, nullptr, 0, "0..15", 0xFF},
    {354, 0, 1, "0", 1, "0..5", 0x11},
    {354, 0, 2, "0", 1, "0..5", 0x22},
    {354, 0, 3, "0", 1, "0..5", 0x33},
    {356, 0, 0, nullptr, 0, "0..1", 0x00},
    {357, 0, 0, "Identity", 12, nullptr, 0x00},
    {358, 0, 0, "0", 1, "0..1", 0x00},
};
static_assert(std::size(kDefaults) == 85);

}  // namespace

std::span<const ConversionDefault> ConversionDefaults() { return kDefaults; }

const ConversionDefault* FindConversionDefault(ParameterNumber p, std::uint8_t index1,
                                               std::uint8_t radio_class) {
  for (const ConversionDefault& d : kDefaults) {
    if (d.parameter == p && d.index1 == index1 &&
        (d.radio_class == 0 || d.radio_class == radio_class)) {
      return &d;
    }
  }
  return nullptr;
}

std::uint8_t RadioClassFromModel(std::uint8_t model) {
  switch (model) {
    case 0: return 1;
    case 1: return 2;
    case 2: case 3: case 4: return 3;
    case 5: case 6: case 7: return 4;
    case 8: return 5;
    default: return 3;
  }
}

}  // namespace kvx
