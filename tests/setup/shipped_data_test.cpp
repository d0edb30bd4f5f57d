// The data files the programmer ships: what the generator builds, valid.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "files/customer_data_file.h"
#include "files/version_conversion.h"
#include "hwcode/hardware_code_layout.h"
#include "setup/setup.h"
#include "setup/tools/shipped_data.h"
#include "temp_dir.h"

namespace kvx {
namespace {

using test::TempDir;

TEST(ShippedData, TheFilesInDataAreWhatTheGeneratorBuilds) {
  TempDir dir;
  ASSERT_EQ(shipped::WriteShippedFiles(dir.path() + "/"), ResultOk);
  for (const std::string_view name :
       {shipped::kSetupFileName, shipped::kAlignmentFileName, shipped::kSampleFileName,
        shipped::kApplicationFileName, shipped::kFullFileName}) {
    EXPECT_EQ(test::ReadBytes(dir / std::string(name)),
              test::ReadBytes(std::string(KVX_DATA_DIR) + "/" + std::string(name)))
        << name << ": run make_data_files data/ and commit the result";
  }
}

TEST(ShippedData, TheSetupHasTheRatesAndNamesTheAlignmentFile) {
  SetupRecord record;
  const auto bytes = test::ReadBytes(std::string(KVX_DATA_DIR) + "/KVXSETUP.DAT");
  ASSERT_EQ(ParseSetupFile(bytes, record), ResultOk);
  EXPECT_EQ(record.BaudRate(), 9600);
  EXPECT_EQ(record.ReadoutRate(), 5);
  EXPECT_EQ(record.AlignmentFileName(), shipped::kAlignmentFileName);
  EXPECT_EQ(record.ToneWord('A', 0, 0), 85);   // CCIR 0 = 1981 Hz
  EXPECT_EQ(record.ToneWord('A', 4, 14), 65);  // ZVEI repeat = 2600 Hz
}

TEST(ShippedData, DecodeBandsOfOneSystemNeverOverlap) {
  const SetupRecord record = shipped::ShippedSetupRecord();
  for (std::size_t s = 0; s < kToneSystems; ++s) {
    for (std::size_t a = 0; a < kTonesPerSystem; ++a) {
      const std::uint16_t a_max = record.ToneWord('B', s, a), a_min = record.ToneWord('C', s, a);
      if (a_max == 0) continue;
      EXPECT_LT(a_max, a_min);  // counts fall as the frequency rises
      for (std::size_t b = a + 1; b < kTonesPerSystem; ++b) {
        const std::uint16_t b_max = record.ToneWord('B', s, b), b_min = record.ToneWord('C', s, b);
        if (b_max == 0) continue;
        EXPECT_TRUE(a_min < b_max || b_min < a_max) << "system " << s << " tones " << a << ", " << b;
      }
    }
  }
}

// Tones 0..9, A, B, C, D, E (repeat), F of the four standards, in Hz, as
// the published 16-tone tables give them.
struct PublishedTones {
  const char* standard;
  std::size_t systems[2];  // CML and ST-500 variant
  std::array<std::uint16_t, 16> hertz;
};
constexpr PublishedTones kPublished[] = {
    {"CCIR", {0, 1}, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 2400, 930, 2247, 991, 2110, 1055}},
    {"EEA", {2, 3}, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 1055, 930, 2400, 991, 2110, 2247}},
    {"ZVEI", {4, 5}, {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 2800, 810, 970, 885, 2600, 680}},
    {"DZVEI", {6, 7}, {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 825, 740, 2600, 885, 2400, 680}},
};

TEST(ShippedData, EveryToneOfTheStandardsHasItsFrequency) {
  const SetupRecord record = shipped::ShippedSetupRecord();
  for (const PublishedTones& p : kPublished) {
    for (const std::size_t s : p.systems) {
      for (std::size_t t = 0; t < kTonesPerSystem; ++t) {
        EXPECT_EQ(record.ToneWord('A', s, t), ToneCodeFromHertz(p.hertz[t])) << p.standard << " tone " << t;
        EXPECT_NE(record.ToneWord('B', s, t), 0) << p.standard << " tone " << t;
        EXPECT_NE(record.ToneThreshold(s, t), 0) << p.standard << " tone " << t;
      }
    }
  }
  for (std::size_t t = 0; t < kTonesPerSystem; ++t) EXPECT_NE(record.ToneWord('A', 8, t), 0) << "SZVEI " << t;
}

// The sample as a technician would program a real radio: every hardware
// code field has a named value, the selcall figures agree with the
// identities, and empty identities are empty.
class Sample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC"), ResultOk);
  }
  void TearDown() override {
    ClearCustomerData();
    CustomerDataNotes().clear();
  }
  // The digit bytes of an identity, up to its end mark.
  static std::vector<std::uint8_t> Digits(ParameterNumber p, std::uint8_t i1 = 0, std::uint16_t i2 = 0) {
    std::uint8_t bytes[17] = {};
    TheCustomerData().ReadParameter(p, i1, i2, 0, bytes, sizeof bytes);
    std::vector<std::uint8_t> digits;
    for (const std::uint8_t b : bytes) {
      if (b >= 0xF8) break;
      digits.push_back(b);
    }
    return digits;
  }
  static std::uint32_t Value(ParameterNumber p, std::uint8_t i1 = 0, std::uint16_t i2 = 0, std::uint8_t i3 = 0,
                             std::uint8_t size = 1) {
    return TheCustomerData().ReadParameterValue(p, i1, i2, i3, size);
  }
};

TEST_F(Sample, EveryHardwareCodeFieldHasANamedValue) {
  const std::string code = TheCustomerData().ReadHardwareCode();
  // Indices without a name: field 4 8..10 and 17, field 12 from 2 on.
  const auto options = DecodeHardwareCodeField(code, kFieldMajorOptions);
  ASSERT_TRUE(options.has_value());
  EXPECT_TRUE(*options < 8 || (*options > 10 && *options != 17)) << int(*options);
  const auto lcd = DecodeHardwareCodeField(code, kFieldLcdType);
  ASSERT_TRUE(lcd.has_value());
  EXPECT_LT(*lcd, 2) << code;
  for (int field = 0; field < kHardwareCodeFieldCount; ++field) {
    EXPECT_TRUE(DecodeHardwareCodeField(code, field).has_value()) << field;
  }
}

TEST_F(Sample, SelcallIdentitiesAndLimitsAgree) {
  ASSERT_EQ(Value(134), 3u);  // encode and decode
  const std::uint32_t max_tones = Value(54), max_status = Value(55), max_decode = Value(53);
  EXPECT_GE(max_tones, 5u);
  EXPECT_LE(max_tones, 17u);
  EXPECT_LE(max_status, 8u);
  EXPECT_GE(max_decode, 1u);
  // No pause and no status digits in any identity: 236 = 0, 241 = 9, 242 = 17.
  EXPECT_EQ(Value(236), 0u);
  EXPECT_EQ(Value(241, 0, 0, 0, 2), 9u);
  EXPECT_EQ(Value(242, 0, 0, 0, 2), 17u);

  // Every defined identity: tone digits the systems have, within the limit.
  const std::uint32_t encode_system = Value(232), decode_system = Value(234);
  const SetupRecord& setup = shipped::ShippedSetupRecord();
  auto check = [&](ParameterNumber p, std::uint32_t system, char table) -> bool {
    const auto digits = Digits(p);
    EXPECT_LE(digits.size(), max_tones) << p;
    for (const std::uint8_t d : digits) {
      const std::size_t tone = d >> 3;
      EXPECT_LT(tone, kTonesPerSystem) << p;
      EXPECT_EQ(d & 1, 0) << p << ": system 2 is none";
      if (tone < kTonesPerSystem) {
        EXPECT_NE(setup.ToneWord(table, system, tone), 0) << p << " tone " << tone;
      }
    }
    return !digits.empty();
  };
  bool encode_defined[7] = {}, decode_transponds = false;
  for (ParameterNumber p = 247; p <= 253; ++p) encode_defined[p - 247] = check(p, encode_system, 'A');
  for (ParameterNumber p = 254; p <= 261; ++p) {
    if (!check(p, decode_system, 'B')) continue;
    EXPECT_LT(p - 254u, max_decode) << p;
    const std::uint32_t acknowledge = Value(p, 5);
    decode_transponds = decode_transponds || acknowledge == 1 || acknowledge == 3;
    if (acknowledge == 1 || acknowledge == 3) {
      EXPECT_NE(Value(250, 1), 0u) << p;
    }
    EXPECT_NE(acknowledge, 2u) << p;  // no AUTO-INTERROGATE identity
  }
  // TRANSPOND is defined and answered by a decode identity.
  EXPECT_TRUE(encode_defined[250 - 247]);
  EXPECT_TRUE(decode_transponds);
  EXPECT_FALSE(encode_defined[251 - 247]);
  // Group and remote reset tones: the group tone a tone of the decode
  // system, no remote reset tone.
  EXPECT_NE(setup.ToneWord('B', decode_system, Value(235) >> 3), 0);
  EXPECT_EQ(Value(238), 255u);
}

TEST_F(Sample, MenusAndTheSearchGroupReferToWhatExists) {
  bool channel_menu = false, bank_menu = false;
  for (ParameterNumber p = 111; p <= 123; ++p) {
    channel_menu = channel_menu || Value(p) == 1;
    bank_menu = bank_menu || Value(p) == 6;
  }
  EXPECT_TRUE(channel_menu);
  EXPECT_TRUE(bank_menu);  // two banks
  std::vector<std::uint32_t> channels;
  for (std::uint16_t c = 0; c < Value(279, 0, 0, 0, 2); ++c) channels.push_back(Value(0, 0, c, 0, 2));
  const std::uint32_t group = Value(281, 0, 0, 0, 2);
  EXPECT_EQ(std::ranges::count(channels, group), 0);
  EXPECT_NE(Value(285), 0u);  // the pause timer ends a pause on its own
  for (std::uint8_t e = 0; e < 12; ++e) {
    const std::uint32_t entry = Value(283, 0, 0, e, 2);
    EXPECT_TRUE(entry == 65535 || std::ranges::count(channels, entry) == 1) << int(e) << ": " << entry;
  }
  EXPECT_EQ(std::ranges::count(channels, Value(278, 0, 0, 0, 2)), 1);  // the alarm channel
}

// The alignment data's channels transmit and receive on the alignment test
// frequencies of the band it is made for.
TEST(ShippedData, TheAlignmentChannelsAreTheTestFrequenciesOfItsBand) {
  ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/KVXALIGN.DPC"), ResultOk);
  const CustomerDataImage& image = TheCustomerData();
  const auto band = DecodeHardwareCodeField(image.ReadHardwareCode(), kFieldFrequencyBand);
  ASSERT_EQ(band, 2);  // 146 to 174 MHz
  const double base = *BandBaseMHz(*band);
  const double transmit[] = {146.0, 160.0, 174.0}, receive[] = {146.2, 160.2, 173.8};
  ASSERT_GE(image.ChannelCount(0), 3);
  for (std::uint16_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(FrequencyFromCode(static_cast<std::uint16_t>(image.ReadParameterValue(2, 0, c, 0, 2)), base),
                transmit[c], 1e-6)
        << c;
    EXPECT_NEAR(FrequencyFromCode(static_cast<std::uint16_t>(image.ReadParameterValue(3, 0, c, 0, 2)), base),
                receive[c], 1e-6)
        << c;
  }
  ClearCustomerData();
  CustomerDataNotes().clear();
}

TEST(ShippedData, TheCustomerDataFilesReadAndNeedNoConversion) {
  for (const char* name : {"KVXALIGN.DPC", "FULL.DPC", "SAMPLE.DPC"}) {
    const std::string path = std::string(KVX_DATA_DIR) + "/" + name;
    ASSERT_EQ(ReadCustomerDataFile(path), ResultOk) << name;
    const std::vector<std::uint8_t> main(TheCustomerData().MainBlock().begin(), TheCustomerData().MainBlock().end());
    ASSERT_EQ(ConvertCustomerDataVersion(path), ResultOk);
    EXPECT_TRUE(std::ranges::equal(TheCustomerData().MainBlock(), main)) << name;
    EXPECT_TRUE(DescriptorTablePresent()) << name;
  }
  EXPECT_EQ(TheCustomerData().ReadParameterValue(134), 3u);  // the sample has selcall
  EXPECT_NE(TheCustomerData().ReadParameterValue(245, 1, 0, 0, 2), 0u);
  ClearCustomerData();
  CustomerDataNotes().clear();
}

// The notes of FULL.DPC tell what its banks hold: three channels each, the
// first bank four.
TEST(ShippedData, TheFullSampleNotesTellItsChannelCounts) {
  ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/FULL.DPC"), ResultOk);
  const CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(image.BankCount(), 10);
  for (std::uint8_t b = 0; b < 10; ++b) EXPECT_EQ(image.ChannelCount(b), b == 0 ? 4 : 3) << "bank " << int{b};
  EXPECT_NE(CustomerDataNotes().find("ten banks of three channels (four in the first)"), std::string::npos)
      << CustomerDataNotes();
  ClearCustomerData();
  CustomerDataNotes().clear();
}

}  // namespace
}  // namespace kvx
