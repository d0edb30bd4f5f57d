// Version conversion of customer data written by older programmers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/version_conversion.h"
#include "temp_dir.h"
#include "test_image.h"

namespace kvx {
namespace {

using test::TempDir;

std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

std::string DescriptorRange(ParameterNumber p, std::uint8_t i1 = 0) {
  ParameterDescriptor d;
  LookupDescriptor(p, i1, d);
  return std::string(d.RangeText());
}

class Conversion : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearCustomerData();
    CustomerDataNotes().clear();
  }

  // Writes the rich image as a file of programmer version 3.5 whose data
  // carry `data_version` (parameter 186), in the layout of that version
  // (general area 601 bytes, selcall sections 3 and 4 of 177 and 245 bytes),
  // and reads it back. current_size_ is the main block size of today.
  std::string OldFile(const char* version, const char* data_version) {
    test::LoadRichImage();
    current_size_ = TheCustomerData().MainBlockSize();
    EXPECT_EQ(ResizeSection(0, 740, 601), ResultOk);
    EXPECT_EQ(ResizeSection(3, 211, 177), ResultOk);
    EXPECT_EQ(ResizeSection(4, 253, 245), ResultOk);
    (void)TheCustomerData().WriteParameterText(186, 0, 0, 0, data_version, 5);
    const std::string path = dir_ / "OLD.DPC";
    EXPECT_EQ(WriteCustomerDataFile(path, "old"), ResultOk);
    auto bytes = test::ReadBytes(path);
    std::string header_version = version;
    header_version.resize(7, ' ');
    std::memcpy(bytes.data() + 51, header_version.data(), 7);
    test::WriteBytes(path, bytes);
    ClearCustomerData();
    EXPECT_EQ(ReadCustomerDataFile(path), ResultOk);
    return path;
  }

  void MarkDescriptor(ParameterNumber p, std::uint8_t i1 = 0) {
    ParameterDescriptor d;
    LookupDescriptor(p, i1, d);
    d.SetRangeText("9..9");
    d.attribute = 7;
    UpdateDescriptor(p, i1, d);
  }

  TempDir dir_;
  std::uint32_t current_size_ = 0;
};

TEST_F(Conversion, CurrentDataAndFileChangeNothing) {
  test::LoadRichImage();
  const std::string path = dir_ / "NEW.DPC";
  ASSERT_EQ(WriteCustomerDataFile(path, "new"), ResultOk);
  ClearCustomerData();
  ASSERT_EQ(ReadCustomerDataFile(path), ResultOk);
  const CustomerDataImage& image = TheCustomerData();
  const auto main_block = Copy(image.MainBlock());
  const auto channels = Copy(image.ChannelBlock());
  const auto groups = Copy(image.SearchGroupBlock());
  const auto table = Copy(image.GroupBytes(kGroupDescriptorTable));
  ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
  EXPECT_EQ(Copy(image.MainBlock()), main_block);
  EXPECT_EQ(Copy(image.ChannelBlock()), channels);
  EXPECT_EQ(Copy(image.SearchGroupBlock()), groups);
  EXPECT_EQ(Copy(image.GroupBytes(kGroupDescriptorTable)), table);
  EXPECT_FALSE(DataModifiedFlag());
}

TEST_F(Conversion, AVersion35FileRunsTheSteps354To404InBothPasses) {
  const std::string path = OldFile("V3.5", " 3.5 ");
  for (const ParameterNumber p : {358, 337, 347}) MarkDescriptor(p);
  MarkDescriptor(143, 3);
  ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
  const CustomerDataImage& image = TheCustomerData();
  // General area 601 -> 649 -> 650 -> 651 -> 727 -> 740 (3.63 to 4.04, not
  // 3.43), section 3 177 -> 211 (3.57), section 4 245 -> 253 (3.63).
  EXPECT_EQ(image.MainBlockSize(), current_size_);
  EXPECT_EQ(image.ReadParameterText(186, 0, 0, 0, 5), " 4.04");
  EXPECT_EQ(image.ReadParameterText(357, 0, 0, 0, 12), std::string("Identity") + std::string(4, '\0'));
  // Pass 1 from 3.54 on: ranges of the table; 337 belongs to 3.43.
  EXPECT_EQ(DescriptorRange(358), "0..1");
  EXPECT_EQ(DescriptorRange(347), "0..50");
  EXPECT_EQ(DescriptorRange(143, 3), "0/1");
  EXPECT_EQ(DescriptorRange(337), "9..9");
  // A second run applies no pass-0 step.
  const auto converted = Copy(image.MainBlock());
  ASSERT_EQ(ConvertCustomerDataVersionFrom(4.04f), ResultOk);
  EXPECT_EQ(Copy(image.MainBlock()), converted);
}

TEST_F(Conversion, AVersion29FileRunsEveryStep) {
  // Today's image of a model-Z radio with a switch-on password, as version
  // 2.9 stored it: general area 592 bytes, and older values.
  TheCustomerData() = MakeDefaultImage(test::HardwareCodeWithModel('Z'));
  CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(image.WriteParameterValue(62, 0, 0, 0, 1), ResultOk);  // adds section 17
  const std::uint32_t current = image.MainBlockSize();
  ASSERT_EQ(ResizeSection(0, 740, 592), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(152, 0, 0, 0, 9), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(141, 0, 0, 0, 7), ResultOk);
  (void)image.WriteParameterText(186, 0, 0, 0, " 2.9 ", 5);
  ASSERT_EQ(ConvertCustomerDataVersionFrom(2.9f), ResultOk);
  EXPECT_EQ(image.MainBlockSize(), current);  // 592 -> 601 -> 649 -> 650 -> 651 -> 727 -> 740
  EXPECT_EQ(image.ReadParameterText(310, 0, 0, 0, 12), "Password?   ");  // step 3.0
  EXPECT_EQ(image.ReadParameterText(312, 0, 0, 0, 12), "New password");
  EXPECT_EQ(image.ReadParameterValue(152), 0u);   // generic 152, class 1
  EXPECT_EQ(image.ReadParameterValue(141), 50u);  // generic 141, class 1
  EXPECT_EQ(image.ReadParameterValue(62), 1u);    // rewritten, then put back
  EXPECT_EQ(image.ReadParameterText(186, 0, 0, 0, 5), " 4.04");
}

// Step 4.02 gives the whole spacing array 25 kHz, not only the channels the
// data hold: a bank grown after the conversion has it on its new channels.
TEST_F(Conversion, Step402SetsTheSpacingOfAll304Channels) {
  const std::string path = OldFile("V3.5", " 3.5 ");
  CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(image.TotalChannelCount(), 4u);
  for (std::uint16_t g = 0; g < 304; ++g) (void)image.WriteParameterValue(356, 0, g, 0, 0);
  ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
  for (std::uint16_t g = 0; g < 304; ++g) ASSERT_EQ(image.ReadParameterValue(356, 0, g), 1u) << g;
  ASSERT_EQ(image.WriteParameterValue(279, 0, 0, 0, 6), ResultOk);  // grows bank 0 to six
  EXPECT_EQ(image.ReadParameterValue(356, 0, 4), 1u);
  EXPECT_EQ(image.ReadParameterValue(356, 0, 5), 1u);
}

// Data from before 3.15 get the derived selcall values from their
// identities: the most "#" digits (236) and the decoder timing (241, 242).
TEST_F(Conversion, AVersion31FileGetsTheDerivedSelcallValues) {
  const std::string path = OldFile("V3.1", " 3.1 ");
  CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(image.WriteParameterValue(243, 1, 0, 0, 70), ResultOk);  // duration code 1: 70 ms
  // Decode identity "1#-2" (the repeat on duration code 1), encode "###".
  std::uint8_t decode[17], encode[17];
  std::memset(decode, 0xF8, sizeof decode);
  std::memset(encode, 0xF8, sizeof encode);
  const std::uint8_t decode_digits[] = {0x08, 0x80, 18 * 8 + 2, 0x10};
  std::memcpy(decode, decode_digits, sizeof decode_digits);
  std::memset(encode, 0x80, 3);
  ASSERT_EQ(image.WriteParameter(256, 0, 0, 0, decode, 17), ResultOk);
  ASSERT_EQ(image.WriteParameter(250, 0, 0, 0, encode, 17), ResultOk);
  for (const ParameterNumber p : {236, 241, 242}) ASSERT_EQ(image.WriteParameterValue(p, 0, 0, 0, 1), ResultOk);
  ASSERT_EQ(ConvertCustomerDataVersionFrom(3.1f), ResultOk);
  EXPECT_EQ(image.ReadParameterValue(236), 3u);
  EXPECT_EQ(image.ReadParameterValue(241, 0, 0, 0, 2), 9u);
  EXPECT_EQ(image.ReadParameterValue(242, 0, 0, 0, 2), 96u);  // 70 x 1.25 + 0.5 = 88, + 8

  // Not from 3.15 on.
  for (const ParameterNumber p : {236, 241, 242}) ASSERT_EQ(image.WriteParameterValue(p, 0, 0, 0, 1), ResultOk);
  ASSERT_EQ(ConvertCustomerDataVersionFrom(3.15f), ResultOk);
  EXPECT_EQ(image.ReadParameterValue(242, 0, 0, 0, 2), 1u);
}

TEST_F(Conversion, EmptyDataVersionTakesTheFileVersion) {
  const std::string path = OldFile("V3.5", std::string(5, '\0').c_str());
  ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
  EXPECT_EQ(TheCustomerData().MainBlockSize(), current_size_);
  EXPECT_EQ(TheCustomerData().ReadParameterText(186, 0, 0, 0, 5), " 4.04");
}

TEST_F(Conversion, PackageNumberAndModifiedFlagComeOutAsTheyWentIn) {
  for (const bool modified : {false, true}) {
    const std::string path = OldFile("V3.5", " 3.5 ");
    (void)TheCustomerData().WriteParameterText(190, 0, 0, 0, "PKG00042", 8);
    SetDataModifiedFlag(modified);
    ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
    EXPECT_EQ(TheCustomerData().ReadParameterText(190, 0, 0, 0, 8), "PKG00042");
    EXPECT_EQ(DataModifiedFlag(), modified);
  }
}

TEST_F(Conversion, TheFileVersionMustBeReadable) {
  EXPECT_EQ(ConvertCustomerDataVersion(dir_ / "NONE.DPC"), 0x80CA);
  test::WriteBytes(dir_ / "SHORT.DPC", {'K', 'V', 'X'});
  EXPECT_EQ(ConvertCustomerDataVersion(dir_ / "SHORT.DPC"), 0x80CB);
}

TEST(RadioClass, FromTheTransceiverModel) {
  const std::uint8_t expected[] = {1, 2, 3, 3, 3, 4, 4, 4, 5, 3, 3, 3, 3, 3, 3};
  for (std::uint8_t model = 0; model < 15; ++model) {
    EXPECT_EQ(RadioClassFromModel(model), expected[model]) << int(model);
  }
  EXPECT_EQ(RadioClassFromModel(0xFF), 3);
}

TEST(ConversionDefaults, TheRadioClassSelectsTheRecordFor141) {
  struct Case {
    char model;  // hardware code candidate of field 10
    std::uint32_t after;
  };
  const Case cases[] = {{'Z', 50}, {'L', 50}, {'1', 1}, {'6', 33}, {'F', 33}};
  for (const Case& c : cases) {
    TheCustomerData() = MakeDefaultImage(test::HardwareCodeWithModel(c.model));
    (void)TheCustomerData().WriteParameterValue(141, 0, 0, 0, 33);
    GenericConversion(141, 0, 0);
    EXPECT_EQ(TheCustomerData().ReadParameterValue(141), c.after) << c.model;
  }
  ClearCustomerData();
  EXPECT_EQ(FindConversionDefault(141, 0, 4), nullptr);
  EXPECT_EQ(FindConversionDefault(141, 0, 5), nullptr);
  EXPECT_STREQ(FindConversionDefault(141, 0, 3)->default_value, "1");
}

TEST(ConversionDefaults, TheTablesAreAsListed) {
  EXPECT_EQ(ConversionDefaults().size(), 85u);
  EXPECT_EQ(ConversionSteps().size(), 29u);
  EXPECT_TRUE(std::is_sorted(ConversionSteps().begin(), ConversionSteps().end(),
                             [](const auto& a, const auto& b) { return a.version < b.version; }));
}

}  // namespace
}  // namespace kvx
