// The data files the programmer ships: what the generator builds, valid.
#include <gtest/gtest.h>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/version_conversion.h"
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
        shipped::kApplicationFileName}) {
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

TEST(ShippedData, TheCustomerDataFilesReadAndNeedNoConversion) {
  for (const char* name : {"KVXALIGN.DPC", "SAMPLE.DPC"}) {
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

}  // namespace
}  // namespace kvx
