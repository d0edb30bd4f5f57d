#include "hwcode/band_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

// Market 01, high power, ..., band "U0", reference 1, model Z.
constexpr std::string_view kBase = "01H1111SU01AZ000";

std::string Code(std::uint8_t band, std::uint8_t model) {
  std::string code(kBase);
  code.resize(kHardwareCodeSize, '\0');
  std::span<char> chars(code.data(), code.size());
  EXPECT_TRUE(EncodeHardwareCodeField(chars, kFieldFrequencyBand, band));
  EXPECT_TRUE(EncodeHardwareCodeField(chars, kFieldTransceiverModel, model));
  return code;
}

struct Limits {
  double lowest;
  double highest;
};
// By band; band 0 of KVX4333, KVX4334, KVX4335 and KVX43-E7 is narrower.
constexpr Limits kExpected[] = {{63.0, 93.0},   {133.0, 161.0}, {141.0, 179.0}, {395.0, 430.0},
                                {435.0, 475.0}, {420.0, 455.0}, {465.0, 505.0}};
constexpr Limits kNarrowLowBand = {68.0, 83.0};
bool NarrowModel(std::uint8_t model) { return model == 5 || model == 6 || model == 7 || model == 9; }

// One code step (1.25 kHz) beyond each edge is refused, the edge itself passes.
TEST(BandLimits, BothSidesOfEveryEdgeForEveryBandAndModel) {
  constexpr double kStep = 0.00125;
  ASSERT_EQ(HardwareCodeCandidateCount(kFieldFrequencyBand), std::size(kExpected));
  for (std::uint8_t band = 0; band < std::size(kExpected); ++band) {
    for (std::uint8_t model = 0; model < HardwareCodeCandidateCount(kFieldTransceiverModel); ++model) {
      const Limits want = band == 0 && NarrowModel(model) ? kNarrowLowBand : kExpected[band];
      const std::string code = Code(band, model);
      struct Probe { double mhz; Result result; };
      const Probe probes[] = {{want.lowest - kStep, ErrOutsideBandLimits},
                              {want.lowest, ResultOk},
                              {want.lowest + kStep, ResultOk},
                              {want.highest - kStep, ResultOk},
                              {want.highest, ResultOk},
                              {want.highest + kStep, ErrOutsideBandLimits}};
      for (const Probe& p : probes) {
        BandLimits limits;
        EXPECT_EQ(CheckBandLimits(p.mhz, code, limits), p.result)
            << "band " << int(band) << " model " << int(model) << " at " << p.mhz;
        EXPECT_EQ(limits.lowest_mhz, want.lowest) << "band " << int(band) << " model " << int(model);
        EXPECT_EQ(limits.highest_mhz, want.highest) << "band " << int(band) << " model " << int(model);
      }
    }
  }
}

TEST(BandLimits, LowBandByModel) {
  struct Case { std::uint8_t model; double mhz; Result result; };
  const Case cases[] = {
      {9, 68.0, ResultOk}, {9, 83.0, ResultOk}, {9, 83.1, ErrOutsideBandLimits},
      {9, 67.9, ErrOutsideBandLimits}, {0, 90.0, ResultOk}, {8, 90.0, ResultOk},
      {5, 90.0, ErrOutsideBandLimits}, {0, 93.1, ErrOutsideBandLimits}};
  for (const Case& c : cases) {
    BandLimits limits;
    EXPECT_EQ(CheckBandLimits(c.mhz, Code(0, c.model), limits), c.result)
        << "model " << int(c.model) << " at " << c.mhz;
  }
}

TEST(BandLimits, CodeWithoutABandRefusesEveryFrequency) {
  std::string code = Code(4, 0);
  code[8] = 'X';  // "X0" is no band
  for (double mhz : {0.0, 63.0, 446.0, 505.0}) {
    BandLimits limits{1.0, 2.0};
    EXPECT_EQ(CheckBandLimits(mhz, code, limits), ErrOutsideBandLimits) << mhz;
    EXPECT_EQ(limits.lowest_mhz, 0.0);
    EXPECT_EQ(limits.highest_mhz, 0.0);
  }
  EXPECT_FALSE(BandLimitsOf(code).has_value());
  EXPECT_FALSE(BandLimitsOf("").has_value());
}

TEST(BandLimits, ModelWithoutAValueKeepsTheBandsOwnRow) {
  std::string code = Code(0, 9);
  code[12] = 'X';  // no model
  BandLimits limits;
  EXPECT_EQ(CheckBandLimits(90.0, code, limits), ResultOk);
  EXPECT_EQ(limits.lowest_mhz, 63.0);
  EXPECT_EQ(limits.highest_mhz, 93.0);
}

TEST(BandLimits, NotANumberIsRefused) {
  BandLimits limits;
  EXPECT_EQ(CheckBandLimits(std::nan(""), Code(4, 0), limits), ErrOutsideBandLimits);
  EXPECT_EQ(CheckBandLimits(INFINITY, Code(4, 0), limits), ErrOutsideBandLimits);
}

TEST(ReferencePairs, ByOption) {
  struct Case { std::uint8_t option; std::uint32_t tcxo; std::uint32_t lo; std::string_view tcxo_text, lo_text; };
  const Case cases[] = {{0, 9'600'000, 45'455'000, "9.6", "45.455"},
                        {1, 9'600'000, 44'545'000, "9.6", "44.545"},
                        {2, 9'900'000, 45'455'000, "9.9", "45.455"},
                        {3, 9'900'000, 44'545'000, "9.9", "44.545"}};
  for (const Case& c : cases) {
    const ReferencePair* pair = ReferencePairOf(c.option);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->tcxo_hz, c.tcxo);
    EXPECT_EQ(pair->lo_hz, c.lo);
    EXPECT_EQ(pair->tcxo_text, c.tcxo_text);
    EXPECT_EQ(pair->lo_text, c.lo_text);
  }
  EXPECT_EQ(ReferencePairOf(4), nullptr);
  EXPECT_EQ(HardwareCodeCandidateCount(kFieldReferenceFrequency), kReferenceOptionCount);
}

}  // namespace
}  // namespace kvx
