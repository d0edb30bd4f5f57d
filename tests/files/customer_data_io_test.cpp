// Customer data files on disk, through the image of the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "temp_dir.h"
#include "test_image.h"

namespace kvx {
namespace {

using test::TempDir;

class CustomerDataIo : public ::testing::Test {
 protected:
  void SetUp() override { test::LoadRichImage(); }
  void TearDown() override {
    ClearCustomerData();
    CustomerDataNotes().clear();
    ClearCurrentFileName();
  }
  TempDir dir_;
};

TEST_F(CustomerDataIo, WriteReadWriteGivesTheSameBytes) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "ONE.DPC", "Fire brigade"), ResultOk);
  const auto main_block = std::vector<std::uint8_t>(TheCustomerData().MainBlock().begin(),
                                                    TheCustomerData().MainBlock().end());
  const auto channels = std::vector<std::uint8_t>(TheCustomerData().ChannelBlock().begin(),
                                                  TheCustomerData().ChannelBlock().end());
  ClearCustomerData();
  CustomerDataNotes().clear();
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "ONE.DPC"), ResultOk);
  EXPECT_EQ(CurrentFileName(), dir_ / "ONE.DPC");
  EXPECT_TRUE(DataLoadedFlag());
  EXPECT_EQ(CustomerDataNotes(), "Fire brigade\nfleet of 12");
  EXPECT_TRUE(std::ranges::equal(TheCustomerData().MainBlock(), main_block));
  EXPECT_TRUE(std::ranges::equal(TheCustomerData().ChannelBlock(), channels));
  EXPECT_EQ(TheCustomerData().SearchGroupBlockSize(), 2 * 38u);
  EXPECT_EQ(TheCustomerData().GroupBytes(kGroupDescriptorTable).size(), 30264u);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "TWO.DPC", "Fire brigade"), ResultOk);
  EXPECT_EQ(test::ReadBytes(dir_ / "ONE.DPC"), test::ReadBytes(dir_ / "TWO.DPC"));
}

TEST_F(CustomerDataIo, SearchingOffStoresAnEmptySearchGroupBlock) {
  ASSERT_EQ(WriteParameter(132, 0, 0, 0, std::array<std::uint8_t, 1>{0}.data(), 1), ResultOk);
  ASSERT_EQ(WriteParameter(277, 0, 0, 0, std::array<std::uint8_t, 1>{0}.data(), 1), ResultOk);
  ASSERT_EQ(TheCustomerData().SearchGroupBlockSize(), 0u);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "NOSG.DPC", ""), ResultOk);
  const auto file = test::ReadBytes(dir_ / "NOSG.DPC");
  EXPECT_EQ(file[2049 + 4] | (file[2050 + 4] << 8), 0);
  test::LoadRichImage();  // a search group block that the read must replace
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "NOSG.DPC"), ResultOk);
  EXPECT_EQ(TheCustomerData().SearchGroupBlockSize(), 0u);
}

TEST_F(CustomerDataIo, NamesAreFoundWithoutRegardToCase) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "FLEET.DPC", "x"), ResultOk);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "fleet.dpc", "y"), ResultOk);  // replaces FLEET.DPC
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"FLEET.DPC"});
  EXPECT_EQ(ReadCustomerDataFile(dir_ / "Fleet.Dpc"), ResultOk);
}

TEST_F(CustomerDataIo, AFailedWriteLeavesTheOldFileIntact) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "KEEP.DPC", "old"), ResultOk);
  const auto old_bytes = test::ReadBytes(dir_ / "KEEP.DPC");
  const int status = test::RunWithFileSizeLimit(4096, [&] {
    return WriteCustomerDataFile(dir_ / "KEEP.DPC", "new") == ErrFileWriteError ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadBytes(dir_ / "KEEP.DPC"), old_bytes);
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>{"KEEP.DPC"});
}

TEST_F(CustomerDataIo, AReadOnlyDirectoryLeavesTheOldFileIntact) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "KEEP.DPC", "old"), ResultOk);
  const auto old_bytes = test::ReadBytes(dir_ / "KEEP.DPC");
  ::chmod(dir_.path().c_str(), 0555);
  const int status = test::RunUnprivileged([&] {
    return WriteCustomerDataFile(dir_ / "KEEP.DPC", "new") == ErrFileCannotBeCreated ? 0 : 1;
  });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadBytes(dir_ / "KEEP.DPC"), old_bytes);
}

TEST_F(CustomerDataIo, BadFilesAreRefusedWithTheirCodeAndTheImageKept) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "GOOD.DPC", "good"), ResultOk);
  const auto good = test::ReadBytes(dir_ / "GOOD.DPC");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Result result;
  };
  auto with = [&](std::size_t at, std::uint8_t b) {
    auto copy = good;
    copy[at] = b;
    return copy;
  };
  auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  const Case cases[] = {
      {"SETUP.DPC", with(5, 'S'), ErrWrongFileType},
      {"OTHER.DPC", with(0, 'X'), ErrNotADataFile},
      {"TYPE.DPC", with(5, 'Z'), ErrNotADataFile},
      {"EMPTY.DPC", {}, ErrFileReadError},
      {"HEADER.DPC", cut(40), ErrFileReadError},
      {"NOTES.DPC", cut(62), ErrFileReadError},
      {"TABLE.DPC", cut(2050), ErrFileReadError},
      {"GROUP.DPC", cut(good.size() - 1), ErrFileReadError},
      {"NOGROUP.DPC", with(2048, 0), ErrBadCustomerData},
      {"BADDIR.DPC", with(2069 + 3, 0x7F), ErrBadCustomerData},  // section 1 offset far outside
      {"NOCHANNELS.DPC", with(2051, 0), ErrBadCustomerData},  // the counts' channel block left out
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir_ / c.name, c.bytes);
    EXPECT_EQ(ReadCustomerDataFile(dir_ / c.name), c.result) << c.name;
  }
  EXPECT_EQ(ReadCustomerDataFile(dir_ / "MISSING.DPC"), ErrFileCannotBeOpened);
  // Anything but a regular file is refused at once and by name, instead of
  // blocking the open (a FIFO) or reading for ever (/dev/zero).
  std::filesystem::create_directory(dir_ / "ADIR.DPC");
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.DPC").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir_ / "ZERO.DPC");
  for (const char* name : {"ADIR.DPC", "PIPE.DPC", "ZERO.DPC"}) {
    EXPECT_EQ(ReadCustomerDataFile(dir_ / name), ErrNotARegularFile) << name;
    std::string description;
    EXPECT_EQ(ReadFileDescription(dir_ / name, description), ErrNotARegularFile) << name;
  }
  EXPECT_EQ(QueryFileState(dir_ / "PIPE.DPC"), ErrNotARegularFile);
}

}  // namespace
}  // namespace kvx
