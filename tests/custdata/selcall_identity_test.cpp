// Selcall identities, DTMF and status digits in their text forms, and the
// values kept in step with the identities in the image.
#include "custdata/selcall_identity.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

namespace kvx::test {
namespace {

using Bytes = std::array<std::uint8_t, kIdentityDigits>;

Bytes Filled(std::initializer_list<std::uint8_t> digits, std::uint8_t rest = kIdentityEnd) {
  Bytes b;
  b.fill(rest);
  std::copy(digits.begin(), digits.end(), b.begin());
  return b;
}

struct EncodeCase {
  IdentityText text;
  unsigned max_message_tones;
  Result result;
};

TEST(EncodeIdentity, RefusalsInTheirOrder) {
  const EncodeCase cases[] = {
      {{"123", "00", "111"}, 2, 0x80A6},     // third digit has no duration
      {{"12", "00", "1"}, 2, 0x80A6},        // second digit has no system
      {{"1 3", "0 0", "111"}, 2, 0x80A6},    // a gap in two lines only
      {{"1 3", "0 0", "1 1"}, 2, 0x80A6},    // a digit after the end
      {{"1G", "00", "11"}, 2, 0x80A7},       // not a tone character
      {{"1.", "00", "11"}, 2, 0x80A7},
      {{"***", "000", "111"}, 2, 0x80A8},    // more status digits than allowed
      {{"#########", "000000000", "111111111"}, 9, 0x817C},
      {{"12", "04", "11"}, 2, 0x80A5},
      {{"12", "0x", "11"}, 2, 0x80A5},
      {{"12", "00", "13"}, 2, 0x80A9},
      {{"12", "00", "10"}, 2, 0x80A9},
      {{"########", "00000000", "11111111"}, 0, ResultOk},
      {{"12*", "000", "121"}, 1, ResultOk},
      {{"", "", ""}, 0, ResultOk},
  };
  for (const EncodeCase& c : cases) {
    Bytes out = Filled({1, 2, 3}, 0x55);
    const Bytes before = out;
    EXPECT_EQ(ParseEncodeIdentity(c.text, c.max_message_tones, out), c.result) << c.text.tones;
    if (c.result != ResultOk) {
      EXPECT_EQ(out, before) << "a refusal keeps the bytes: " << c.text.tones;
    }
  }
}

TEST(EncodeIdentity, BytesAndBackAgain) {
  Bytes out{};
  ASSERT_EQ(ParseEncodeIdentity({"12*", "000", "121"}, 2, out), ResultOk);
  EXPECT_EQ(out, Filled({0x08, 0x11, 0x88}));
  EXPECT_EQ(FormatEncodeIdentity(out), (IdentityText{"12*", "000", "121"}));

  // Every character of the tone string, every duration and both systems.
  const IdentityText all{"0123456789ABCDEF#", "01230123012301230", "12121212121212121"};
  ASSERT_EQ(ParseEncodeIdentity(all, 0, out), ResultOk);
  EXPECT_EQ(out[15], 15 * 8 + 3 * 2 + 1);
  EXPECT_EQ(out[16], 16 * 8 + 0 + 0);
  EXPECT_EQ(FormatEncodeIdentity(out), all);

  // Trailing blanks count as the end of the line.
  ASSERT_EQ(ParseEncodeIdentity({"1-  ", "01", "12 "}, 0, out), ResultOk);
  EXPECT_EQ(out, Filled({0x08, 18 * 8 + 2 + 1}));
  EXPECT_EQ(FormatEncodeIdentity(Filled({})), IdentityText{});
  EXPECT_EQ(FormatEncodeIdentity(Filled({0xF0})).tones, "?");  // tone 30 has no character
}

struct DecodeCase {
  const char* tones;
  const char* durations;
  bool e_is_repeat;
  Result result;
};

TEST(DecodeIdentity, Checks) {
  const DecodeCase cases[] = {
      {"12x", "000", false, 0x809E},
      {"1 2", "000", false, 0x809E},
      {"1--2", "0000", false, 0x805A},
      {"#########", "000000000", false, 0x80A1},
      {"1**", "000", false, 0x80A0},  // Max. message tones 1
      {"12", "04", false, 0x8082},
      {"12", "0", false, 0x8082},
      {"E12", "000", true, 0x809F},
      {"E12", "000", false, ResultOk},
      {"1E2", "000", true, ResultOk},
      {"12--", "00", false, ResultOk},  // trailing repeats are dropped with their durations
  };
  for (const DecodeCase& c : cases) {
    Bytes out{};
    EXPECT_EQ(ParseDecodeIdentity(c.tones, c.durations, 1, c.e_is_repeat, out), c.result) << c.tones;
  }
  Bytes out{};
  ASSERT_EQ(ParseDecodeIdentity("1-2--", "01200", 0, false, out), ResultOk);
  EXPECT_EQ(out, Filled({0x08, 18 * 8 + 2, 2 * 8 + 4}));
  EXPECT_EQ(FormatDecodeIdentity(out), (IdentityText{"1-2", "012", ""}));
}

TEST(DtmfDigits, TableAndEnd) {
  std::array<std::uint8_t, kDtmfDigits> out{};
  ASSERT_EQ(ParseDtmfDigits("09AD#*", out), ResultOk);
  EXPECT_EQ(Hex(out), "00090A0D1011" "1F1F1F1F1F1F1F1F1F1F");
  EXPECT_EQ(FormatDtmfDigits(out), "09AD#*");
  ASSERT_EQ(ParseDtmfDigits("0123456789ABCD#*", out), ResultOk);  // 16 digits: no end byte
  EXPECT_EQ(out[15], 17);
  EXPECT_EQ(FormatDtmfDigits(out), "0123456789ABCD#*");
  const std::array<std::uint8_t, kDtmfDigits> before = out;
  for (const char* bad : {"12E", "1 2", "+", "0123456789ABCD#*0"}) {
    EXPECT_EQ(ParseDtmfDigits(bad, out), 0x8166) << bad;
    EXPECT_EQ(out, before);
  }
  ASSERT_EQ(ParseDtmfDigits("", out), ResultOk);
  EXPECT_EQ(out[0], kDtmfEnd);
  EXPECT_EQ(FormatDtmfDigits(out), "");
}

TEST(StatusDigits, DigitsStarAndEmpty) {
  std::array<std::uint8_t, kStatusDigits> out{};
  ASSERT_EQ(ParseStatusDigits("12*", out), ResultOk);
  EXPECT_EQ(Hex(out), "081088F8F8F8F8F8");
  EXPECT_EQ(FormatStatusDigits(out), "12*");
  for (const char* bad : {"1A", "1#", "1.", "123456789"}) EXPECT_EQ(ParseStatusDigits(bad, out), 0x80A7) << bad;
  ASSERT_EQ(ParseStatusDigits("", out), ResultOk);
  EXPECT_EQ(out[0], kStatusEmpty);
  EXPECT_EQ(FormatStatusDigits(out), "");
}

TEST(IdentityFigures, HashesAndPauses) {
  const std::array<std::uint8_t, 4> durations{40, 70, 100, 0};
  // "1-2--3#--" with durations 0 1 0 2 0 0 0 2 1: runs 70, 140 and a trailing 170.
  const Bytes id = Filled({0x08, 18 * 8 + 2, 0x10, 18 * 8 + 4, 18 * 8 + 0, 0x18, 0x80, 18 * 8 + 4, 18 * 8 + 2});
  EXPECT_EQ(LongestPause(id, durations), 140u);
  EXPECT_EQ(HashDigits(id), 1);
  EXPECT_EQ(LongestPause(Filled({}), durations), 0u);
}

// The image of the run with selcall on, identities written through the
// parameter access.
class SelcallImage : public ::testing::Test {
 protected:
  void SetUp() override {
    TheCustomerData() = EmptyImage();
    Write(134, 3);
    for (std::uint8_t k = 0; k < 4; ++k) Write(243, 40 + 10 * k, k);
    Bytes empty = Filled({});
    for (ParameterNumber p = kParamFirstEncodeRecord; p <= kParamLastDecodeRecord; ++p) Identity(p, empty);
  }
  void TearDown() override { ClearCustomerData(); }
  static void Write(ParameterNumber p, std::uint32_t v, std::uint8_t i1 = 0, std::uint8_t size = 1) {
    ASSERT_EQ(TheCustomerData().WriteParameterValue(p, i1, 0, 0, v, size), ResultOk);
  }
  static std::uint32_t Read(ParameterNumber p, std::uint8_t i1 = 0, std::uint8_t size = 1) {
    return TheCustomerData().ReadParameterValue(p, i1, 0, 0, size);
  }
  static void Identity(ParameterNumber p, const Bytes& b, std::uint8_t i1 = 0) {
    ASSERT_EQ(TheCustomerData().WriteParameter(p, i1, 0, 0, b.data(), kIdentityDigits), ResultOk);
  }
  static Bytes IdentityOf(ParameterNumber p, std::uint8_t i1 = 0) {
    Bytes b{};
    TheCustomerData().ReadParameter(p, i1, 0, 0, b.data(), kIdentityDigits);
    return b;
  }
  static Bytes Hashes(int n) {
    Bytes b = Filled({});
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = 0x80;
    return b;
  }
};

TEST_F(SelcallImage, DerivedValuesFollowTheIdentities) {
  // Decode: "1-2" with duration code 3 (70 ms) on the repeat: 70 x 1.25 + 0.5 = 88 -> 96.
  Identity(255, Filled({0x08, 18 * 8 + 6, 0x10}));
  Identity(248, Hashes(3));
  Identity(256, Hashes(2));
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(236), 3u);
  EXPECT_EQ(Read(242, 0, 2), 96u);
  EXPECT_EQ(Read(241, 0, 2), 9u);

  // Decode only: the encode records no longer count; no pause gives 17.
  Write(134, 2);
  Identity(255, Filled({0x08}));
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(236), 2u);
  EXPECT_EQ(Read(242, 0, 2), 17u);

  // A pause that gives exactly 17 stays 17 + 8: 13 ms x 1.25 + 0.5 = 16.75 -> 16 -> 17;
  // 14 ms: 18 -> 26.
  Write(243, 13, 0);
  Identity(254, Filled({0x08, 18 * 8, 0x10}));
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(242, 0, 2), 17u);
  Write(243, 14, 0);
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(242, 0, 2), 26u);
}

TEST_F(SelcallImage, SendOneMenuAndChannelIdentitiesCountWhenOn) {
  Write(140, 1);
  Identity(270, Hashes(5));
  Write(115, 4);  // a menu slot for the SEND 1 menu
  Identity(315, Hashes(6), 9);
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(236), 6u);
  Write(115, 0);
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(236), 5u);
  Write(140, 0);
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  EXPECT_EQ(Read(236), 0u);
}

TEST_F(SelcallImage, SystemTwoRewrittenToOneEverywhere) {
  Write(140, 1);
  Write(111, 4);
  Identity(247, Filled({0x09, 0x11, 0x88}));
  Identity(253, Filled({0x01}));
  Identity(268, Filled({0x19, 0x21}));
  Identity(315, Filled({0x29}), 3);
  Identity(254, Filled({0x08}));
  ASSERT_EQ(RewriteEncodeIdentitiesToSystem1(), ResultOk);
  EXPECT_EQ(FormatEncodeIdentity(IdentityOf(247)).systems, "111");
  EXPECT_EQ(IdentityOf(247), Filled({0x08, 0x10, 0x88}));
  EXPECT_EQ(IdentityOf(253), Filled({0x00}));
  EXPECT_EQ(IdentityOf(268), Filled({0x18, 0x20}));
  EXPECT_EQ(IdentityOf(315, 3), Filled({0x28}));
}

TEST_F(SelcallImage, LoweredLimitsClearTheirIdentities) {
  Identity(247, Filled({0x08}));
  Identity(254, Hashes(4));
  ASSERT_EQ(UpdateSelcallDerivedValues(), ResultOk);
  ASSERT_EQ(Read(236), 4u);
  ASSERT_EQ(ClearIdentitiesOfLimit(53), ResultOk);
  EXPECT_EQ(IdentityOf(247), Filled({0x08})) << "53 governs only the decode identities";
  EXPECT_EQ(IdentityOf(254)[0], kIdentityEnd);
  EXPECT_EQ(Read(236), 0u) << "the derived values follow";
  Identity(254, Filled({0x08}));
  ASSERT_EQ(ClearIdentitiesOfLimit(54), ResultOk);
  EXPECT_EQ(IdentityOf(247)[0], kIdentityEnd);
  EXPECT_EQ(IdentityOf(254)[0], kIdentityEnd);
}

}  // namespace
}  // namespace kvx::test
