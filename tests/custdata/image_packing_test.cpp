// Where every class of parameter lives and how its bits are packed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "custdata/customer_data_image.h"
#include "image_fixture.h"

namespace kvx {
namespace {

using test::EmptyImage;
using test::Get;
using test::Hex;
using test::Set;
using test::ImageWithBanks;

constexpr std::uint32_t kGa = kDirectorySize;  // general area offset of EmptyImage


TEST(ChannelPacking, EveryFieldSitsInItsBits) {
  struct Case {
    ParameterNumber p;
    std::uint32_t written;
    std::uint32_t read_back;
    const char* record;  // bytes 18..23 of the record after the write
  };
  const Case cases[] = {
      {4, 0x1F, 0x0F, "0F0000000000"},  // bits 0..3 only
      {5, 1, 1, "100000000000"},        {6, 1, 1, "200000000000"},
      {7, 1, 1, "400000000000"},        {8, 3, 1, "800000000000"},
      {9, 1, 1, "000100000000"},        {10, 1, 1, "000200000000"},
      {11, 1, 1, "000400000000"},       {12, 1, 1, "000800000000"},
      {13, 1, 1, "001000000000"},       {14, 1, 1, "002000000000"},
      {16, 1, 1, "008000000000"},       {17, 7, 3, "000003000000"},
      {18, 3, 3, "00000C000000"},       {19, 0xF, 0xF, "0000F0000000"},
      {20, 0xAB, 0xAB, "000000AB0000"}, {21, 0x12, 0x12, "000000001200"},
      {22, 0x34, 0x34, "000000000034"},
  };
  for (const Case& c : cases) {
    CustomerDataImage image = ImageWithBanks({2}, 0);
    std::uint8_t zero = 0;
    image.WriteParameterRaw(1, 0, 1, 0, &zero, 1);
    image.WriteParameterRawValue(c.p, 0, 1, 0, c.written);
    EXPECT_EQ(Hex(image.ChannelBlock(), 24 + 18, 6), c.record) << "parameter " << c.p;
    EXPECT_EQ(image.ReadParameterRawValue(c.p, 0, 1), c.read_back) << "parameter " << c.p;
    EXPECT_EQ(Hex(image.ChannelBlock(), 0, 24), std::string(48, '0')) << "channel 0 untouched";
  }
}

TEST(ChannelPacking, WordsNameAndTenBitNumber) {
  CustomerDataImage image = ImageWithBanks({1}, 0);
  image.WriteParameterRawValue(0, 0, 0, 0, 0xFC05, 2);
  image.WriteParameterText(1, 0, 0, 0, "ABCDEFGHIJKL", 12);
  image.WriteParameterRawValue(2, 0, 0, 0, 0x1234, 2);
  image.WriteParameterRawValue(3, 0, 0, 0, 0xBEEF, 2);
  EXPECT_EQ(Hex(image.ChannelBlock(), 0, 18), "05FC4142434445464748494A4B4C3412EFBE");
  EXPECT_EQ(image.ReadParameterRawValue(0, 0, 0, 0, 2), 0x005u);  // low 10 bits only
  EXPECT_EQ(image.ReadParameterText(1, 0, 0, 0, 12), "ABCDEFGHIJKL");
  EXPECT_EQ(image.ReadParameterRawValue(3, 0, 0, 0, 2), 0xBEEFu);
  // A one-byte write of a word stores it zero-extended.
  image.WriteParameterRawValue(2, 0, 0, 0, 0x77, 1);
  EXPECT_EQ(image.ReadParameterRawValue(2, 0, 0, 0, 2), 0x77u);
}

TEST(ChannelPacking, TxInhibitSplitsAcrossRecordAndArrayByGlobalIndex) {
  CustomerDataImage image = ImageWithBanks({3, 2}, 0);
  image.WriteParameterRawValue(15, 1, 1, 0, 3);  // global channel 4
  EXPECT_EQ(image.ChannelBlock()[4 * 24 + 19], 0x40);
  EXPECT_EQ(image.MainBlock()[kGa + 601], 0x10);
  image.WriteParameterRawValue(15, 0, 0, 0, 2);  // global channel 0: array bit only
  EXPECT_EQ(image.ChannelBlock()[19], 0x00);
  EXPECT_EQ(image.MainBlock()[kGa + 601], 0x11);
  EXPECT_EQ(Get(image, 15, 1, 1), 3u);
  EXPECT_EQ(Get(image, 15, 0, 0), 2u);
  EXPECT_EQ(Get(image, 15, 0, 1), 0u);
  auto bits = image.ReadChannelArrayBits(4);
  EXPECT_EQ(bits.tx_inhibit_high, 1);
}

TEST(ChannelPacking, SpacingIsTwoBitsPerGlobalChannel) {
  CustomerDataImage image = ImageWithBanks({3, 2}, 0);
  image.WriteParameterRawValue(356, 0, 2, 0, 3);  // global 2: byte 0 bits 4..5
  image.WriteParameterRawValue(356, 1, 0, 0, 2);  // global 3: byte 0 bits 6..7
  image.WriteParameterRawValue(356, 1, 1, 0, 1);  // global 4: byte 1 bits 0..1
  EXPECT_EQ(Hex(image.MainBlock(), kGa + 641, 2), "B001");
  EXPECT_EQ(Get(image, 356, 1, 0), 2u);
  EXPECT_EQ(Get(image, 356, 0, 2), 3u);
  // The array is addressed by global index: bank 0 index 3 is bank 1 channel 0.
  EXPECT_EQ(Get(image, 356, 0, 3), 2u);
  image.WriteParameterRawValue(356, 0, 303, 0, 3);
  EXPECT_EQ(image.MainBlock()[kGa + 641 + 75], 0xC0);
  std::vector<std::uint8_t> before(image.MainBlock().begin(), image.MainBlock().end());
  image.WriteParameterRawValue(356, 0, 304, 0, 3);  // beyond the 304 channels
  EXPECT_EQ(std::vector<std::uint8_t>(image.MainBlock().begin(), image.MainBlock().end()), before);
  EXPECT_EQ(Get(image, 356, 0, 304), 0u);
}

TEST(GeneralAreaPacking, FlagBitsOfParameter143) {
  CustomerDataImage image = EmptyImage();
  image.WriteParameterRawValue(143, 4, 0, 0, 0xFF, 2);
  image.WriteParameterRawValue(143, 0, 7, 3, 1);  // index2 and index3 are ignored
  EXPECT_EQ(image.MainBlock()[kGa + 91], 0x11);
  EXPECT_EQ(Get(image, 143, 4), 1u);
  EXPECT_EQ(Get(image, 143, 1), 0u);
  image.WriteParameterRawValue(143, 8, 0, 0, 1);  // no bit 8
  EXPECT_EQ(image.MainBlock()[kGa + 91], 0x11);
  EXPECT_EQ(Get(image, 143, 8), 0u);
}

TEST(GeneralAreaPacking, GroupAddresses) {
  struct Case { ParameterNumber p; std::uint8_t i1; std::uint32_t offset; };
  const Case cases[] = {{52, 0, 0},    {131, 0, 79},   {142, 0, 90},  {144, 0, 92},
                        {150, 1, 105}, {151, 1, 107},  {181, 2, 198}, {182, 0, 199},
                        {185, 3, 214}, {186, 4, 219},  {187, 0, 220}, {188, 0, 226},
                        {191, 0, 250}, {192, 0, 258},  {194, 0, 278}, {195, 0, 288},
                        {196, 0, 299}, {218, 11, 574}, {219, 16, 591}, {339, 0, 592},
                        {341, 2, 600}, {351, 0, 639},  {354, 0, 640}, {357, 0, 717},
                        {358, 0, 729}};
  for (const Case& c : cases) {
    CustomerDataImage image = EmptyImage();
    auto before = test::Copy(image.MainBlock());
    image.WriteParameterRawValue(c.p, c.i1, 0, 0, 0xA5);
    EXPECT_EQ(test::Differences(before, image.MainBlock()), std::vector<std::size_t>{kGa + c.offset})
        << "parameter " << c.p;
  }
}

TEST(RadioInformationPacking, Addresses) {
  struct Case { ParameterNumber p; std::uint8_t i1; std::uint32_t offset; };
  const Case cases[] = {{23, 0, 0},  {40, 0, 17}, {41, 1, 19}, {42, 0, 20}, {45, 2, 31},
                        {46, 4, 36}, {49, 5, 55}, {50, 0, 56}, {51, 7, 71}, {352, 0, 72},
                        {355, 10, 100}};
  for (const Case& c : cases) {
    CustomerDataImage image = EmptyImage();
    image.InstallRadioInformation(std::vector<std::uint8_t>(kRadioInformationSize, 0));
    image.WriteParameterRawValue(c.p, c.i1, 0, 0, 0x5A);
    EXPECT_EQ(image.RadioInformationBlock()[c.offset], 0x5A) << "parameter " << c.p;
  }
  CustomerDataImage image = EmptyImage();
  image.InstallRadioInformation(std::vector<std::uint8_t>(kRadioInformationSize, 0));
  Set(image, 46, 0x77, 4);
  for (std::uint32_t at : {36u, 42u, 48u, 54u}) EXPECT_EQ(image.RadioInformationBlock()[at], 0x77);
  Set(image, 46, 0x66, 3);
  EXPECT_EQ(image.RadioInformationBlock()[41], 0);
}

TEST(SectionPacking, ElementOffsets) {
  struct Case {
    ParameterNumber p;
    std::uint8_t i1;
    std::uint16_t i2;
    int section;
    std::uint32_t length;  // bytes of the section in the test
    std::uint32_t offset;  // expected offset inside it
  };
  const Case cases[] = {
      {220, 0, 0, 1, 23, 0},    {224, 0, 0, 1, 23, 4},    {225, 0, 0, 1, 23, 6},
      {231, 0, 0, 1, 23, 12},   {232, 0, 0, 3, 211, 0},   {240, 0, 0, 3, 211, 8},
      {241, 0, 0, 3, 211, 9},   {242, 0, 0, 3, 211, 11},  {243, 3, 0, 3, 211, 16},
      {244, 1, 0, 3, 211, 23},  {244, 1, 1, 3, 211, 25},  {244, 1, 2, 3, 211, 27},
      {244, 15, 3, 3, 211, 112}, {245, 15, 0, 3, 211, 143}, {246, 0, 0, 3, 211, 145},
      {347, 0, 0, 3, 211, 177}, {348, 0, 0, 3, 211, 178}, {349, 15, 0, 3, 211, 209},
      {247, 1, 0, 4, 253, 0},   {247, 10, 0, 4, 253, 245}, {253, 10, 0, 4, 253, 251},
      {250, 0, 0, 4, 253, 123}, {250, 9, 0, 4, 253, 123}, {250, 5, 0, 4, 253, 111},
      {250, 6, 0, 4, 253, 109}, {250, 7, 0, 4, 253, 110}, {350, 0, 0, 4, 253, 252},
      {254, 1, 0, 5, 344, 0},   {255, 9, 0, 5, 344, 57},  {255, 10, 0, 5, 344, 51},
      {261, 16, 0, 5, 344, 327}, {261, 0, 0, 5, 344, 327}, {262, 0, 0, 6, 6, 0},
      {267, 0, 0, 6, 6, 5},     {268, 0, 0, 7, 136, 0},   {275, 16, 0, 7, 136, 135},
      {276, 1, 3, 8, 60, 26},   {277, 2, 0, 9, 51, 34},   {278, 2, 0, 9, 51, 35},
      {279, 2, 0, 9, 51, 37},   {280, 2, 0, 9, 51, 39},   {284, 0, 0, 11, 18, 0},
      {294, 0, 0, 11, 18, 10},  {295, 2, 0, 12, 60, 40},  {296, 2, 0, 12, 60, 48},
      {297, 1, 0, 13, 8, 4},    {298, 1, 0, 13, 8, 6},    {299, 0, 0, 14, 8, 0},
      {302, 0, 0, 14, 8, 3},    {338, 0, 0, 14, 8, 4},    {303, 0, 0, 15, 291, 0},
      {304, 9, 0, 15, 291, 262}, {305, 9, 0, 15, 291, 274}, {306, 0, 0, 16, 253, 0},
      {307, 17, 0, 16, 253, 239}, {309, 17, 0, 16, 253, 241}, {310, 0, 0, 17, 60, 0},
      {313, 0, 0, 17, 60, 12},  {311, 0, 0, 17, 60, 24},  {312, 0, 0, 17, 60, 36},
      {322, 0, 0, 17, 60, 48},  {314, 9, 0, 18, 290, 261}, {315, 9, 0, 18, 290, 273},
      {316, 0, 0, 19, 183, 0},  {317, 2, 0, 19, 183, 25}, {318, 0, 0, 19, 183, 37},
      {323, 0, 0, 19, 183, 38}, {324, 0, 0, 19, 183, 39}, {325, 0, 0, 19, 183, 40},
      {326, 0, 0, 19, 183, 41}, {336, 0, 0, 19, 183, 161}, {342, 0, 0, 19, 183, 173},
      {343, 0, 0, 19, 183, 174}, {344, 0, 0, 19, 183, 176}, {345, 0, 0, 19, 183, 178},
      {346, 0, 0, 19, 183, 180}, {353, 0, 0, 19, 183, 182},
  };
  for (const Case& c : cases) {
    CustomerDataImage image = EmptyImage();
    ASSERT_EQ(image.AddSection(c.section, c.length), ResultOk);
    std::uint32_t base = image.DirectoryWord(c.section);
    ASSERT_EQ(base, kDirectorySize + kGeneralAreaSize);
    auto before = test::Copy(image.MainBlock());
    image.WriteParameterRawValue(c.p, c.i1, c.i2, 0, 0xA5);
    EXPECT_EQ(test::Differences(before, image.MainBlock()), std::vector<std::size_t>{base + c.offset})
        << "parameter " << c.p << " index1 " << int(c.i1);
    EXPECT_EQ(Get(image, c.p, c.i1, c.i2), 0xA5u);
  }
}

TEST(SectionPacking, SearchGroupProtectionBitsByGlobalIndex) {
  CustomerDataImage image = EmptyImage();
  Set(image, 131, 2);
  Set(image, 132, 1);
  Set(image, 277, 3, 0);
  Set(image, 277, 2, 1);
  std::uint32_t s11 = image.DirectoryWord(11);
  image.WriteParameterRawValue(337, 1, 1, 0, 1);  // global group 4
  image.WriteParameterRawValue(337, 0, 9, 0, 1);  // global group 9
  EXPECT_EQ(Hex(image.MainBlock(), s11 + 11, 2), "1002");
  EXPECT_EQ(Get(image, 337, 1, 1), 1u);
  EXPECT_EQ(Get(image, 337, 0, 4), 1u);
  image.WriteParameterRawValue(337, 0, 55, 0, 1);  // last bit of the 18-byte section
  EXPECT_EQ(image.MainBlock()[s11 + 17], 0x80);
  std::vector<std::uint8_t> before(image.MainBlock().begin(), image.MainBlock().end());
  image.WriteParameterRawValue(337, 0, 56, 0, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(image.MainBlock().begin(), image.MainBlock().end()), before);
}

TEST(SectionPacking, SearchGroupProtectionIndexWrapsAtAByte) {
  // The radio keeps the global group index in a byte: group 256 (bank 1's
  // group 56 behind bank 0's 200) shares the bit of group 0.
  CustomerDataImage image = EmptyImage();
  Set(image, 131, 2);
  Set(image, 132, 1);
  Set(image, 277, 200, 0);
  Set(image, 277, 60, 1);
  std::uint32_t s11 = image.DirectoryWord(11);
  image.WriteParameterRawValue(337, 1, 56, 0, 1);
  EXPECT_EQ(Hex(image.MainBlock(), s11 + 11, 2), "0100");
  EXPECT_EQ(Get(image, 337, 0, 0), 1u);
  image.WriteParameterRawValue(337, 1, 57, 0, 1);  // group 257: the bit of group 1
  EXPECT_EQ(Get(image, 337, 0, 1), 1u);
  EXPECT_EQ(Get(image, 337, 1, 56), 1u);
}

TEST(SearchGroupPacking, RecordFields) {
  CustomerDataImage image = EmptyImage();
  Set(image, 131, 2);
  Set(image, 132, 1);
  Set(image, 277, 1, 0);
  Set(image, 277, 2, 1);
  image.WriteParameterRawValue(281, 1, 1, 0, 0x0201, 2);
  image.WriteParameterText(282, 1, 1, 0, "GROUP", 12);
  image.WriteParameterRawValue(283, 1, 1, 11, 0xFFEE, 2);
  ASSERT_EQ(image.SearchGroupBlockSize(), 3 * 38u);
  EXPECT_EQ(Hex(image.SearchGroupBlock(), 2 * 38, 38),
            "010247524F55500000000000000000000000000000000000000000000000000000000000EEFF");
  EXPECT_EQ(Get(image, 283, 1, 1, 11, 2), 0xFFEEu);
  image.WriteParameterRawValue(283, 1, 1, 12, 0x1111, 2);  // no entry 12
  EXPECT_EQ(Hex(image.SearchGroupBlock(), 2 * 38 + 36, 2), "EEFF");
}

TEST(Records, WholeRecordsOfExistingChannelsAndGroups) {
  CustomerDataImage image = ImageWithBanks({2, 2}, 0);
  std::array<std::uint8_t, kChannelRecordSize> a{}, b{};
  ASSERT_TRUE(image.ReadChannelRecord(0, 1, a));
  ASSERT_TRUE(image.ReadChannelRecord(1, 0, b));
  EXPECT_EQ(a[2], 0x01);
  EXPECT_EQ(b[2], 0x10);
  ASSERT_TRUE(image.WriteChannelRecord(1, 0, a));
  ASSERT_TRUE(image.WriteChannelRecord(0, 1, b));
  EXPECT_EQ(Get(image, 1, 0, 1), 0x10u);
  EXPECT_EQ(Get(image, 1, 1, 0), 0x01u);
  EXPECT_FALSE(image.ReadChannelRecord(1, 2, a));
  EXPECT_FALSE(image.WriteChannelRecord(2, 0, a));
  std::array<std::uint8_t, kSearchGroupRecordSize> g{};
  EXPECT_FALSE(image.ReadSearchGroupRecord(0, 0, g));
  Set(image, 132, 1);
  Set(image, 277, 1, 1);
  g[0] = 0x42;
  ASSERT_TRUE(image.WriteSearchGroupRecord(1, 0, g));
  EXPECT_EQ(Get(image, 281, 1, 0), 0x42u);
}

}  // namespace
}  // namespace kvx
