// The setup file, the printer destination and the tone defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <numeric>

#include "custdata/customer_data_image.h"
#include "files/file_results.h"
#include "setup/setup.h"
#include "temp_dir.h"
#include "test_image.h"
#include "text/message_file.h"

namespace kvx {
namespace {

using test::TempDir;

class Setup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    (void)OpenMessageLibrary(std::string(KVX_DATA_DIR) + "/SYS$MSG.DAT");
  }
  void SetUp() override {
    SetSetupFilePath(dir_ / "KVXSETUP.DAT");
    for (std::size_t k = 0; k < kSetupRecordSize; ++k) {
      record_.bytes[k] = static_cast<std::uint8_t>(k * 7 + 3);
    }
  }
  void TearDown() override {
    TheSetupRecord() = SetupRecord{};
    ClearCustomerData();
  }
  TempDir dir_;
  SetupRecord record_;
};

TEST_F(Setup, WriteAndReadKeepEveryByte) {
  TheSetupRecord() = record_;
  ASSERT_EQ(WriteSetupFile(), ResultOk);
  const auto file = test::ReadBytes(dir_ / "KVXSETUP.DAT");
  ASSERT_EQ(file.size(), 128u + 1084u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 27), "KVX43SProgrammer setup file");
  EXPECT_EQ(file[58], 0x1A);
  TheSetupRecord() = SetupRecord{};
  ASSERT_EQ(ReadSetupFile(), ResultOk);
  EXPECT_EQ(TheSetupRecord().bytes, record_.bytes);  // the uninterpreted bytes too
  ASSERT_EQ(WriteSetupFile(), ResultOk);
  EXPECT_EQ(test::ReadBytes(dir_ / "KVXSETUP.DAT"), file);
}

TEST_F(Setup, BadFilesAreRefusedWithTheirCodeAndTheText) {
  TheSetupRecord() = record_;
  ASSERT_EQ(WriteSetupFile(), ResultOk);
  const auto good = test::ReadBytes(dir_ / "KVXSETUP.DAT");
  struct Case {
    std::size_t at;
    std::uint8_t value;
    std::size_t keep;
    Result result;
  };
  const Case cases[] = {
      {5, 'D', good.size(), ErrWrongFileType},
      {5, 'T', good.size(), ErrWrongFileType},
      {5, 'C', good.size(), ErrWrongFileType},
      {1, 'Q', good.size(), ErrNotADataFile},
      {5, 'S', 1211, ErrFileReadError},
      {5, 'S', 3, ErrFileReadError},
      {1, 'Q', 5, ErrNotADataFile},   // the product code alone already tells
      {5, 'S', 5, ErrFileReadError},  // ours, but no type letter
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    bytes.resize(c.keep);
    test::WriteBytes(dir_ / "KVXSETUP.DAT", bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadSetupFile(), c.result) << c.value << " " << c.keep;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(dir_ / "KVXSETUP.DAT"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("%s"), std::string::npos) << printed;
  }
  SetSetupFilePath(dir_ / "MISSING.DAT");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadSetupFile(), ErrFileCannotBeOpened);
  (void)testing::internal::GetCapturedStdout();
}

TEST_F(Setup, ASetupFileThatIsAFifoIsNeitherReadNorReplaced) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir_ / "fifo", dir_ / "KVXSETUP.DAT");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadSetupFile(), ErrNotARegularFile);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("This is not a regular file:"), std::string::npos) << printed;
  TheSetupRecord() = record_;
  EXPECT_EQ(WriteSetupFile(), ErrNotARegularFile);
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(test::DirectoryNames(dir_.path()), (std::vector<std::string>{"KVXSETUP.DAT", "fifo"}));
}

TEST_F(Setup, PrinterDestinationFromTheCode) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0, "LPT1"}, {1, "LPT2"}, {2, "CUSTDATA.LST"}, {7, "LPT1"}, {255, "LPT1"}};
  for (const auto& [code, name] : cases) {
    TheSetupRecord().bytes[SetupRecord::kPrinterPort] = code;
    SelectPrinterDestination();
    EXPECT_EQ(PrinterDestination(), name) << int(code);
  }
}

TEST(ToneCode, FromHertz) {
  EXPECT_EQ(ToneCodeFromHertz(1000), 168);
  EXPECT_EQ(ToneCodeFromHertz(0), 0);
  EXPECT_EQ(ToneCodeFromHertz(1125), 149);
  // A user tone of 1 or 2 Hz from a damaged file: the code cut to 16 bits.
  EXPECT_EQ(ToneCodeFromHertz(1), 168000 & 0xFFFF);
  EXPECT_EQ(ToneCodeFromHertz(2), 84000 & 0xFFFF);
  EXPECT_EQ(DecodeCountFromHertz(2000.0), 1008);
}

TEST_F(Setup, WithoutSelcallOnlyTheFourDefaultsAreCopied) {
  TheSetupRecord() = record_;
  TheCustomerData() = MakeDefaultImage(test::HardwareCodeWithModel('Z'));
  ASSERT_EQ(TheCustomerData().ReadParameterValue(134), 0u);
  LoadToneDefaults();
  const CustomerDataImage& image = TheCustomerData();
  EXPECT_EQ(image.ReadParameterValue(187, 5), record_.bytes[12 + 5]);
  EXPECT_EQ(image.ReadParameterValue(195, 10), record_.bytes[18 + 10]);
  EXPECT_EQ(image.ReadParameterValue(191, 0), record_.bytes[29]);
  EXPECT_EQ(image.ReadParameterValue(194, 9), record_.bytes[37 + 9]);
  EXPECT_EQ(image.DirectoryWord(3), 0);  // no selcall section appeared
}

TEST_F(Setup, SelcallTonesComeFromTheTablesAndTheUserSetSorted) {
  SetupRecord setup;
  for (std::size_t t = 0; t < 16; ++t) {
    setup.SetToneWord('A', 1, t, static_cast<std::uint16_t>(100 + t));
    // Decode system 2: counts in falling order, tone 3 unassigned.
    setup.SetToneWord('B', 2, t, t == 3 ? 0 : static_cast<std::uint16_t>(900 - 10 * t));
    setup.SetToneWord('C', 2, t, t == 3 ? 0 : static_cast<std::uint16_t>(950 - 10 * t));
    setup.bytes[SetupRecord::kToneTableD + 2 * 16 + t] = static_cast<std::uint8_t>(40 + t);
  }
  TheSetupRecord() = setup;
  TheCustomerData() = MakeDefaultImage(test::HardwareCodeWithModel('Z'));
  CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(image.WriteParameterValue(134, 0, 0, 0, 3), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(232, 0, 0, 0, 9), ResultOk);  // user defined
  ASSERT_EQ(image.WriteParameterValue(233, 0, 0, 0, 1), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(234, 0, 0, 0, 2), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(349, 0, 0, 0, 1000, 2), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(349, 1, 0, 0, 0, 2), ResultOk);
  LoadToneDefaults();
  EXPECT_EQ(image.ReadParameterValue(245, 0, 0, 0, 2), 168u);  // 168000 / 1000 + 0.5
  EXPECT_EQ(image.ReadParameterValue(245, 1, 0, 0, 2), 0u);
  EXPECT_EQ(image.ReadParameterValue(246, 5, 0, 0, 2), 105u);
  // Ascending by element 0, tone 3's empty entry last; the tone number
  // (element 2) and threshold (element 3) move with their entry.
  for (std::uint8_t i = 0; i < 15; ++i) {
    const auto t = static_cast<std::uint32_t>(i < 12 ? 15 - i : 14 - i);  // tones 15..4, 2..0
    EXPECT_EQ(image.ReadParameterValue(244, i, 0, 0, 2), 900 - 10 * t) << int(i);
    EXPECT_EQ(image.ReadParameterValue(244, i, 1, 0, 2), 950 - 10 * t) << int(i);
    EXPECT_EQ(image.ReadParameterValue(244, i, 2, 0, 1), t) << int(i);
    EXPECT_EQ(image.ReadParameterValue(244, i, 3, 0, 1), 40 + t) << int(i);
  }
  EXPECT_EQ(image.ReadParameterValue(244, 15, 0, 0, 2), 0u);
  EXPECT_EQ(image.ReadParameterValue(244, 15, 2, 0, 1), 3u);
  EXPECT_EQ(image.ReadParameterValue(244, 15, 3, 0, 1), 43u);
}

TEST_F(Setup, StoreToneDefaultsCopiesTheFourParametersBackAndWrites) {
  TheSetupRecord() = record_;
  TheCustomerData() = MakeDefaultImage(test::HardwareCodeWithModel('Z'));
  ASSERT_EQ(TheCustomerData().WriteParameterValue(195, 3, 0, 0, 77), ResultOk);
  ASSERT_EQ(StoreToneDefaults(), ResultOk);
  EXPECT_EQ(TheSetupRecord().bytes[18 + 3], 77);
  EXPECT_EQ(TheSetupRecord().bytes[SetupRecord::kToneTableA], record_.bytes[SetupRecord::kToneTableA]);
  const auto file = test::ReadBytes(dir_ / "KVXSETUP.DAT");
  EXPECT_EQ(file[128 + 18 + 3], 77);
}

}  // namespace
}  // namespace kvx
