#include "custdata/frequency_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "image_fixture.h"

namespace kvx {
namespace {

// kSampleHardwareCode with another band, reference option and model.
std::string Code(std::uint8_t band, std::uint8_t option, std::uint8_t model = 0) {
  std::string code(kSampleHardwareCode);
  code.resize(kHardwareCodeSize, '\0');
  std::span<char> chars(code.data(), code.size());
  EXPECT_TRUE(EncodeHardwareCodeField(chars, kFieldFrequencyBand, band));
  EXPECT_TRUE(EncodeHardwareCodeField(chars, kFieldReferenceFrequency, option));
  EXPECT_TRUE(EncodeHardwareCodeField(chars, kFieldTransceiverModel, model));
  return code;
}

std::uint16_t CodeOf(std::uint8_t band, double mhz) { return CodeFromFrequency(mhz, *BandBaseMHz(band)); }

// Banks of channels with these receive frequencies, in the band of `code`.
CustomerDataImage ImageWith(const std::string& code, const std::vector<std::vector<double>>& banks) {
  CustomerDataImage image = test::EmptyImage();
  image.WriteHardwareCode(code);
  const std::uint8_t band = *DecodeHardwareCodeField(code, kFieldFrequencyBand);
  test::Set(image, 131, static_cast<std::uint32_t>(banks.size()));
  for (std::uint8_t b = 0; b < banks.size(); ++b) {
    test::Set(image, 279, static_cast<std::uint32_t>(banks[b].size()), b, 0, 2);
    for (std::uint16_t c = 0; c < banks[b].size(); ++c) {
      image.WriteParameterValue(kParamReceiveFrequency, b, c, 0, CodeOf(band, banks[b][c]), 2);
    }
  }
  return image;
}

std::vector<std::uint16_t> Listed(const InterferenceList& list) {
  return {list.Codes().begin(), list.Codes().end()};
}

TEST(FindInterference, OneChannel) {
  struct Case {
    const char* what;
    std::uint8_t band, option;
    double mhz;
    int listed;  // times the channel is listed
  };
  const Case cases[] = {
      {"3 x LO", 1, 0, 136.365, 1},
      {"15 x TCXO", 1, 0, 144.0, 1},
      {"45 x TCXO, above 400 MHz: not tested", 3, 0, 432.0, 0},
      {"40 x 9.9 MHz below 400 MHz", 3, 2, 396.0, 1},
      {"41 x 9.9 MHz above 400 MHz", 3, 2, 405.9, 0},
      {"LO - 50 kHz", 1, 0, 136.315, 1},
      {"LO + 50 kHz", 1, 0, 136.415, 1},
      {"LO - 51.25 kHz", 1, 0, 136.31375, 0},
      {"LO + 51.25 kHz", 1, 0, 136.41625, 0},
      {"TCXO - 50 kHz", 1, 0, 143.95, 1},
      {"TCXO + 50 kHz", 1, 0, 144.05, 1},
      {"TCXO - 51.25 kHz", 1, 0, 143.94875, 0},
      {"TCXO + 51.25 kHz", 1, 0, 144.05125, 0},
      {"the LO of option 0 is not option 1's", 1, 1, 136.365, 0},
      {"2 x LO and 9 x TCXO", 0, 3, 89.09, 2},
      {"far from both", 1, 0, 140.0, 0},
  };
  for (const Case& c : cases) {
    const std::string code = Code(c.band, c.option);
    const CustomerDataImage image = ImageWith(code, {{c.mhz}});
    const InterferenceList list = FindInterference(image, code, c.option);
    EXPECT_EQ(list.found, c.listed > 0) << c.what;
    EXPECT_EQ(int{list.count}, c.listed) << c.what;
    EXPECT_FALSE(list.more) << c.what;
    for (std::uint16_t listed : list.Codes()) EXPECT_EQ(listed, CodeOf(c.band, c.mhz)) << c.what;
  }
}

TEST(FindInterference, NothingWithoutAReferencePairOrABand) {
  std::string code = Code(1, 0);
  const CustomerDataImage image = ImageWith(code, {{136.365, 144.0}});
  EXPECT_TRUE(FindInterference(image, code, 0).found);
  EXPECT_FALSE(FindInterference(image, code, 4).found);
  code[8] = 'X';  // no band: the codes mean no frequency
  EXPECT_FALSE(FindInterference(image, code, 0).found);
  EXPECT_FALSE(FindInterference(test::EmptyImage(), Code(1, 0), 0).found);  // no banks
}

// Channels 143.95, 143.95625, ... MHz, each within 50 kHz of 15 x 9.6 MHz.
double Near144(int k) { return 143.95 + k * 0.00625; }

TEST(FindInterference, ListsTheFirstTenInBankAndChannelOrder) {
  const std::string code = Code(1, 0);
  struct Case {
    const char* what;
    std::vector<std::vector<double>> banks;
    std::vector<double> listed;
    bool more;
  };
  const Case cases[] = {
      {"eleven: the first ten",
       {{Near144(0), Near144(1), 140.0, Near144(2), Near144(3), Near144(4), Near144(5)},
        {Near144(6), Near144(7), Near144(8), Near144(9), Near144(10)}},
       {Near144(0), Near144(1), Near144(2), Near144(3), Near144(4), Near144(5), Near144(6),
        Near144(7), Near144(8), Near144(9)},
       true},
      {"exactly ten: all of them",
       {{Near144(0), Near144(1), Near144(2), Near144(3), Near144(4)},
        {Near144(5), Near144(6), 140.0, Near144(7), Near144(8), Near144(9)}},
       {Near144(0), Near144(1), Near144(2), Near144(3), Near144(4), Near144(5), Near144(6),
        Near144(7), Near144(8), Near144(9)},
       false},
      {"later banks first in the list only after earlier ones",
       {{140.0}, {Near144(3)}, {Near144(1), 136.365}},
       {Near144(3), Near144(1), 136.365},
       false},
  };
  for (const Case& c : cases) {
    const InterferenceList list = FindInterference(ImageWith(code, c.banks), code, 0);
    std::vector<std::uint16_t> want;
    for (double mhz : c.listed) want.push_back(CodeOf(1, mhz));
    EXPECT_EQ(Listed(list), want) << c.what;
    EXPECT_EQ(list.more, c.more) << c.what;
    EXPECT_TRUE(list.found) << c.what;
  }
}

TEST(FindInterference, TheEleventhTestStopsTheScanInsideAChannel) {
  // Band 0, option 3: nine channels near 8 x 9.9 MHz, then 89.09 MHz
  // (2 x 44.545 and within 10 kHz of 9 x 9.9): its LO test is the tenth, its
  // TCXO test the eleventh.
  const std::string code = Code(0, 3);
  std::vector<double> bank;
  for (int k = 0; k < 9; ++k) bank.push_back(79.2 + k * 0.00625);
  bank.push_back(89.09);
  bank.push_back(79.2);  // never reached
  const InterferenceList list = FindInterference(ImageWith(code, {bank}), code, 3);
  ASSERT_EQ(int{list.count}, 10);
  EXPECT_EQ(list.codes[9], CodeOf(0, 89.09));
  EXPECT_TRUE(list.more);
}

TEST(FindAlternativeReference, FirstOptionAfterTheOneInUseWithoutInterference) {
  struct Case {
    const char* what;
    std::uint8_t option;
    std::vector<double> channels;  // band 1
    std::optional<std::uint8_t> alternative;
  };
  const Case cases[] = {
      {"the next option", 0, {136.365}, 1},
      {"options 0 and 1 share the TCXO", 0, {144.0}, 2},
      {"from 3 round to 1 past 0", 3, {148.5, 136.365}, 1},
      {"every option interferes", 0, {136.365, 133.635}, std::nullopt},
      {"the option in use is not offered again", 1, {}, 2},
  };
  for (const Case& c : cases) {
    const std::string code = Code(1, c.option);
    const CustomerDataImage image = ImageWith(code, {c.channels});
    EXPECT_EQ(FindAlternativeReference(image, code, c.option), c.alternative) << c.what;
  }
}

TEST(CheckReferenceInterference, OptionFromTheCodeAndTheAlternative) {
  struct Case {
    const char* what;
    std::uint8_t option;
    std::vector<double> channels;  // band 1
    bool found;
    std::optional<std::uint8_t> alternative;
  };
  const Case cases[] = {
      {"nothing interferes: nothing searched", 2, {140.0}, false, std::nullopt},
      {"option 2 interferes, 3 does not", 2, {136.365}, true, 3},
      {"option 0 interferes, so do the others", 0, {136.365, 133.635}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string code = Code(1, c.option);
    const ReferenceInterferenceCheck check = CheckReferenceInterference(ImageWith(code, {c.channels}), code);
    EXPECT_EQ(check.option, c.option) << c.what;
    EXPECT_EQ(check.interference.found, c.found) << c.what;
    EXPECT_EQ(check.alternative, c.alternative) << c.what;
  }
}

TEST(CheckReferenceInterference, ReferenceFieldWithoutAValueChecksNothing) {
  std::string code = Code(1, 0);
  const CustomerDataImage image = ImageWith(code, {{136.365}});
  code[10] = '9';  // no reference option
  EXPECT_FALSE(CheckReferenceInterference(image, code).interference.found);
}

TEST(CheckReferenceInterference, OnTheImageOfTheRunAndTheWorkingCode) {
  const std::string code = Code(1, 0);
  TheCustomerData() = ImageWith(code, {{136.365, 144.0}});
  RefreshWorkingHardwareCode();
  const ReferenceInterferenceCheck check = CheckReferenceInterference();
  EXPECT_EQ(Listed(check.interference), (std::vector<std::uint16_t>{CodeOf(1, 136.365), CodeOf(1, 144.0)}));
  EXPECT_EQ(check.alternative, 3);
  EXPECT_EQ(FindAlternativeReference(0), 3);
  EXPECT_EQ(int{FindInterference(3).count}, 0);
  EXPECT_EQ(ReportInterference(check, "MHz").frequency_list, "136.36500 MHz\n144.00000 MHz\n");
  TheCustomerData().ClearCustomerData();
  SetWorkingHardwareCode("");
}

TEST(ReportInterference, TheListAndTheTextsOfBothOptions) {
  const std::string code = Code(1, 0);
  const ReferenceInterferenceCheck check =
      CheckReferenceInterference(ImageWith(code, {{136.365}, {140.0, 144.0}}), code);
  const InterferenceReport report = ReportInterference(check, code, "MHz");
  EXPECT_EQ(report.result, ResultOk);
  EXPECT_FALSE(report.first_ten);
  EXPECT_EQ(report.frequency_list, "136.36500 MHz\n144.00000 MHz\n");
  EXPECT_EQ(report.in_use.tcxo, "9.6");
  EXPECT_EQ(report.in_use.lo, "45.455");
  ASSERT_TRUE(report.alternative.has_value());
  EXPECT_EQ(report.alternative->tcxo, "9.9");
  EXPECT_EQ(report.alternative->lo, "44.545");
}

TEST(ReportInterference, MoreThanTenSaysFirstTenAndNoAlternativeIsNone) {
  const std::string code = Code(1, 0);
  std::vector<double> bank;
  for (int k = 0; k < 11; ++k) bank.push_back(Near144(k));
  bank.push_back(136.365);
  bank.push_back(133.635);  // every other option interferes too
  const ReferenceInterferenceCheck check = CheckReferenceInterference(ImageWith(code, {bank}), code);
  const InterferenceReport report = ReportInterference(check, code, "MHz");
  EXPECT_TRUE(report.first_ten);
  EXPECT_FALSE(report.alternative.has_value());
  std::string want;
  for (int k = 0; k < 10; ++k) {
    char line[32];
    std::snprintf(line, sizeof line, "%3.5f MHz\n", FrequencyFromCode(CodeOf(1, Near144(k)), 133.0));
    want += line;
  }
  EXPECT_EQ(report.frequency_list, want);
}

TEST(WorkingCodeBandLimits, FromTheWorkingHardwareCode) {
  SetWorkingHardwareCode(Code(0, 0, 9));
  BandLimits limits;
  EXPECT_EQ(CheckBandLimits(83.1, limits), ErrOutsideBandLimits);
  EXPECT_EQ(limits.lowest_mhz, 68.0);
  EXPECT_EQ(limits.highest_mhz, 83.0);
  EXPECT_EQ(CheckBandLimits(83.0), ResultOk);
  SetWorkingHardwareCode(Code(0, 0, 0));
  EXPECT_EQ(CheckBandLimits(90.0), ResultOk);
  SetWorkingHardwareCode("");
  EXPECT_EQ(CheckBandLimits(90.0), ErrOutsideBandLimits);  // no band at all
}

}  // namespace
}  // namespace kvx
