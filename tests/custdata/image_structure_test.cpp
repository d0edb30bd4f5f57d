// Sections and banks as blocks of bytes, sizes, installation and safety.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "image_fixture.h"

namespace kvx {
namespace {

using test::Copy;
using test::EmptyImage;
using test::Get;
using test::Hex;
using test::ImageWithBanks;
using test::Set;

constexpr std::uint32_t kEmptyMain = kDirectorySize + kGeneralAreaSize;

void PutWord(std::vector<std::uint8_t>& bytes, int word, std::uint16_t v) {
  bytes[2 * word] = static_cast<std::uint8_t>(v);
  bytes[2 * word + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(Sections, RemovingMovesLaterSectionsAndTheirWords) {
  CustomerDataImage image = EmptyImage();
  ASSERT_EQ(image.AddSection(17, 60), ResultOk);
  ASSERT_EQ(image.AddSection(7, 136), ResultOk);
  ASSERT_EQ(image.AddSection(14, 8), ResultOk);
  image.WriteParameterRawValue(299, 0, 0, 0, 0x42);
  ASSERT_EQ(image.RemoveSection(7, 136), ResultOk);
  EXPECT_EQ(image.DirectoryWord(7), 0u);
  EXPECT_EQ(image.DirectoryWord(17), kEmptyMain);
  EXPECT_EQ(image.DirectoryWord(14), kEmptyMain + 60);
  EXPECT_EQ(Get(image, 299), 0x42u);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 68);
  ASSERT_EQ(image.AddSection(17, 60), ResultOk);  // present: nothing happens
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 68);
  ASSERT_EQ(image.RemoveSection(7, 136), ResultOk);  // absent: nothing happens
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 68);
}

TEST(Sections, RemovingAShorterOldSectionTakesOnlyItsBytes) {
  CustomerDataImage image = EmptyImage();
  ASSERT_EQ(image.AddSection(19, 173), ResultOk);  // the size before a later version
  ASSERT_EQ(image.AddSection(11, 18), ResultOk);
  image.WriteParameterRawValue(284, 0, 0, 0, 0x42);
  ASSERT_EQ(image.RemoveSection(19, 183), ResultOk);
  EXPECT_EQ(image.DirectoryWord(11), kEmptyMain);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 18);
  EXPECT_EQ(Get(image, 284), 0x42u);
}

TEST(Sections, ResizingTheGeneralAreaMovesEverySection) {
  // An old image: a 592-byte general area followed by section 14 of 4 bytes.
  std::vector<std::uint8_t> main(kDirectorySize + 592 + 4, 0);
  PutWord(main, 0, kDirectorySize);
  PutWord(main, 14, kDirectorySize + 592);
  main[kDirectorySize + 592] = 0x33;
  CustomerDataImage image;
  ASSERT_EQ(image.InstallGroup(kGroupMain, main), ResultOk);
  // Parameters beyond the old general area read zero and are not written.
  EXPECT_EQ(Get(image, 339), 0u);
  image.WriteParameterRawValue(339, 0, 0, 0, 0x55);
  EXPECT_EQ(Get(image, 299), 0x33u);
  ASSERT_EQ(image.ResizeSection(0, 592, 601), ResultOk);
  EXPECT_EQ(image.DirectoryWord(14), kDirectorySize + 601);
  EXPECT_EQ(Get(image, 299), 0x33u);
  image.WriteParameterRawValue(339, 0, 0, 0, 0x55);
  EXPECT_EQ(Get(image, 339), 0x55u);
  ASSERT_EQ(image.ResizeSection(14, 4, 8), ResultOk);
  EXPECT_EQ(image.MainBlockSize(), kDirectorySize + 601 + 8u);
  EXPECT_EQ(Hex(image.MainBlock(), kDirectorySize + 601, 8), "3300000000000000");
}

TEST(Sections, ResizingAnAbsentSectionAddsIt) {
  CustomerDataImage image = EmptyImage();
  ASSERT_EQ(image.ResizeSection(13, 2, 3), ResultOk);
  EXPECT_EQ(image.DirectoryWord(13), kEmptyMain);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 12);
  ASSERT_EQ(image.ResizeSection(13, 3, 0), ResultOk);
  EXPECT_EQ(image.DirectoryWord(13), 0u);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain);
  EXPECT_EQ(Hex(image.MainBlock(), 0, 4), "2C000000");  // the directory itself untouched
}

TEST(Sections, StreamLimitIsOutOfMemory) {
  CustomerDataImage image = EmptyImage();
  EXPECT_EQ(image.AddSection(20, 0xFFFF), ErrNoMemory);
  EXPECT_EQ(image.DirectoryWord(20), 0u);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain);
}

TEST(EepromUsage, Percentages) {
  struct Case { std::uint32_t total; std::uint8_t percent; };
  const Case cases[] = {{kEmptyMain, 11}, {8014, 100}, {8015, 101}, {8016, 101},
                        {8192 - 178 + 82, 100 + 1}, {8192, 102}, {30000, 255}};
  for (const Case& c : cases) {
    CustomerDataImage image = EmptyImage();
    image.InstallGroup(kGroupChannel, std::vector<std::uint8_t>(c.total - kEmptyMain, 0));
    EXPECT_EQ(image.EepromUsagePercent(), c.percent) << c.total;
  }
  EXPECT_EQ(CustomerDataImage().EepromUsagePercent(), 2);  // 178 bytes of the radio's own
}

TEST(Clearing, ReleasesBlocksAndFlags) {
  CustomerDataImage image = ImageWithBanks({3});
  image.InstallRadioInformation(std::vector<std::uint8_t>(101, 7));
  ASSERT_TRUE(image.DataLoadedFlag());
  ASSERT_TRUE(image.DataModifiedFlag());
  image.ClearCustomerData(false);
  EXPECT_EQ(image.TransferSize(), 0u);
  EXPECT_FALSE(image.DataLoadedFlag() || image.DataModifiedFlag() || image.DataTouchedFlag());
  EXPECT_EQ(Get(image, 23), 7u);
  image.ClearCustomerData(true);
  EXPECT_EQ(image.RadioInformationBlock().size(), 0u);
  EXPECT_EQ(Get(image, 23), 0u);
  // Writes into no image are ignored and leave no blocks behind.
  EXPECT_EQ(Set(image, 131, 3), ResultOk);
  EXPECT_EQ(Set(image, 134, 3), ResultOk);
  EXPECT_EQ(Set(image, 295, 1, 200), ResultOk);  // no count to raise: returns at once
  EXPECT_EQ(Set(image, 0, 1, 200, 9, 2), ResultOk);
  EXPECT_EQ(image.TransferSize(), 0u);
}

// Out-of-range accesses read zeros and change nothing.
TEST(Safety, AccessesToStorageThatDoesNotExist) {
  struct Case { ParameterNumber p; std::uint8_t i1; std::uint16_t i2; std::uint8_t i3; };
  const Case cases[] = {
      {1, 0, 3, 0},    // channel 3 of a bank of 3
      {2, 2, 0, 0},    // bank 2 of 2
      {15, 1, 2, 0},   {279, 2, 0, 0}, {280, 9, 0, 0},
      {232, 0, 0, 0},  // section 3 absent: its word 0 would point into the directory
      {299, 0, 0, 0},  {326, 0, 0, 0}, {220, 0, 0, 0}, {276, 0, 0, 0},
      {243, 4, 0, 0},  // entries beyond their arrays
      {304, 10, 0, 0}, {307, 18, 0, 0}, {317, 3, 0, 0}, {283, 0, 0, 12},
      {143, 8, 0, 0},  {337, 0, 56, 0}, {281, 0, 1, 0}, {295, 1, 0, 0},
      {23, 0, 0, 0},   // no radio information block
      {319, 0, 0, 0},  {320, 0, 0, 0}, {-1, 0, 0, 0}, {359, 0, 0, 0}, {9999, 0, 0, 0},
      {358, 10, 0, 0}, // past the end of the general area region
  };
  CustomerDataImage image = ImageWithBanks({3, 2});
  Set(image, 132, 1);
  Set(image, 277, 1, 0);
  Set(image, 130, 1);
  image.SetDataModifiedFlag(false);
  const auto main = Copy(image.MainBlock()), channels = Copy(image.ChannelBlock()),
             groups = Copy(image.SearchGroupBlock());
  for (const Case& c : cases) {
    std::uint8_t buffer[255];
    std::memset(buffer, 0xEE, sizeof buffer);
    image.ReadParameter(c.p, c.i1, c.i2, c.i3, buffer, 255);
    if (c.p != 358) {
      EXPECT_EQ(std::count(buffer, buffer + 255, 0), 255) << "parameter " << c.p;
    }
    std::uint8_t value[255];
    std::memset(value, 0xAB, sizeof value);
    image.WriteParameterRaw(c.p, c.i1, c.i2, c.i3, value, 255);
    if (c.p != 358) {
      EXPECT_FALSE(image.ParameterAddress(c.p, c.i1, c.i2, c.i3).Valid()) << c.p;
    }
  }
  // Parameter 358 index1 10 lands in the spare bytes of the general area only.
  auto changed = test::Differences(main, image.MainBlock());
  for (std::size_t at : changed) EXPECT_GE(at, kDirectorySize + 739u);
  EXPECT_EQ(image.MainBlockSize(), main.size());
  EXPECT_EQ(Copy(image.ChannelBlock()), channels);
  EXPECT_EQ(Copy(image.SearchGroupBlock()), groups);
}

// Every parameter, with indices in and far out of range, on a full and an
// empty image: the blocks keep their sizes and nothing outside them is
// touched (the sanitizer build checks the latter).
TEST(Safety, RawAccessSweepKeepsBlockSizes) {
  CustomerDataImage full = ImageWithBanks({3, 2, 1});
  for (ParameterNumber p : {132, 133, 134, 135, 137, 140}) Set(full, p, 1);
  Set(full, 110, 1);
  Set(full, 111, 3);
  Set(full, 112, 4);
  Set(full, 113, 5);
  Set(full, 62, 1);
  Set(full, 130, 3);
  Set(full, 134, 3);
  Set(full, 277, 2, 1);
  full.InstallRadioInformation(std::vector<std::uint8_t>(101, 0));
  for (CustomerDataImage* image : {&full}) {
    for (int pass = 0; pass < 2; ++pass) {
      CustomerDataImage empty;
      CustomerDataImage& target = pass == 0 ? *image : empty;
      const std::uint32_t sizes[] = {target.MainBlockSize(), target.ChannelBlockSize(),
                                     target.SearchGroupBlockSize()};
      const std::uint16_t words[] = {target.DirectoryWord(0), target.DirectoryWord(9)};
      std::uint8_t buffer[255];
      std::uint8_t value[255];
      std::memset(value, 0xFF, sizeof value);
      for (int p = -2; p <= 400; ++p) {
        if (p == 0 || p == 131) continue;  // raw writes to these would leave counts off; still safe
        for (std::uint8_t i1 : {0, 1, 2, 7, 12, 16, 255}) {
          for (std::uint16_t i2 : {0, 1, 9, 303, 65535}) {
            for (std::uint8_t i3 : {0, 11, 255}) {
              target.ReadParameterRaw(static_cast<ParameterNumber>(p), i1, i2, i3, buffer, 255);
              target.ReadParameter(static_cast<ParameterNumber>(p), i1, i2, i3, buffer, 255);
              if (p == 277 || p == 279) continue;
              target.WriteParameterRaw(static_cast<ParameterNumber>(p), i1, i2, i3, value, 255);
            }
          }
        }
      }
      EXPECT_EQ(target.MainBlockSize(), sizes[0]);
      EXPECT_EQ(target.ChannelBlockSize(), sizes[1]);
      EXPECT_EQ(target.SearchGroupBlockSize(), sizes[2]);
      EXPECT_EQ(target.DirectoryWord(0), words[0]);
      EXPECT_EQ(target.DirectoryWord(9), words[1]);
    }
  }
}

// Counts that disagree with the record blocks never move bytes outside them.
TEST(Safety, InconsistentCountsFromAFile) {
  CustomerDataImage image = ImageWithBanks({2, 2});
  image.InstallGroup(kGroupChannel, std::vector<std::uint8_t>(30, 0x11));  // 1.25 records
  EXPECT_EQ(Get(image, 1, 0, 1), 0u);  // record 1 would end beyond the block
  EXPECT_EQ(Set(image, 279, 1, 1, 0, 2), ResultOk);
  EXPECT_EQ(Set(image, 279, 5, 0, 0, 2), ResultOk);
  EXPECT_EQ(Set(image, 131, 0), ResultOk);
  EXPECT_EQ(image.DirectoryWord(9), 0u);
}

// ---- The transferred stream

TEST(TransferStream, HeaderWordsAndBlocks) {
  CustomerDataImage image = ImageWithBanks({2});
  Set(image, 132, 1);
  Set(image, 277, 1, 0);
  std::vector<std::uint8_t> stream = image.TransferStream();
  std::uint32_t main = kEmptyMain + 17 + 18;
  ASSERT_EQ(stream.size(), main + 48 + 38);
  EXPECT_EQ(image.DirectoryWord(2), main);
  EXPECT_EQ(image.DirectoryWord(10), main + 48);
  EXPECT_EQ(image.DirectoryWord(21), main + 48 + 38);
  EXPECT_EQ(image.TransferBlockCount(), stream.size() / 256 + 1);
  std::vector<std::uint8_t> joined;
  for (std::uint16_t k = 1; k <= image.TransferBlockCount(); ++k) {
    auto block = image.TransferBlock(k);
    EXPECT_EQ(block.size(), std::min<std::size_t>(256, stream.size() - (k - 1) * 256u));
    joined.insert(joined.end(), block.begin(), block.end());
  }
  EXPECT_EQ(joined, stream);
  EXPECT_TRUE(image.TransferBlock(0).empty());
  EXPECT_TRUE(image.TransferBlock(image.TransferBlockCount() + 1).empty());

  CustomerDataImage copy;
  ASSERT_EQ(copy.InstallTransferStream(stream), ResultOk);
  EXPECT_TRUE(copy.DataLoadedFlag());
  EXPECT_FALSE(copy.DataModifiedFlag());
  EXPECT_EQ(Copy(copy.MainBlock()), Copy(image.MainBlock()));
  EXPECT_EQ(Copy(copy.ChannelBlock()), Copy(image.ChannelBlock()));
  EXPECT_EQ(Copy(copy.SearchGroupBlock()), Copy(image.SearchGroupBlock()));
}

TEST(TransferStream, AMultipleOf256EndsWithAnEmptyBlock) {
  CustomerDataImage image = EmptyImage();
  image.InstallGroup(kGroupChannel, std::vector<std::uint8_t>(1024 - kEmptyMain, 0));
  ASSERT_EQ(image.TransferSize(), 1024u);
  EXPECT_EQ(image.TransferBlockCount(), 5);
  EXPECT_EQ(image.TransferBlock(4).size(), 256u);
  EXPECT_EQ(image.TransferBlock(5).size(), 0u);
  CustomerDataImage copy;
  std::vector<std::uint8_t> stream = image.TransferStream();
  copy.BeginStreamInstall();
  for (std::uint16_t k = 1; k <= 5; ++k) ASSERT_EQ(copy.InstallStreamBlock(k, image.TransferBlock(k)), ResultOk);
  ASSERT_EQ(copy.FinishStreamInstall(), ResultOk);
  EXPECT_EQ(copy.TransferStream(), stream);
}

TEST(TransferStream, InconsistentStreamsAreRefusedAndTheImageKept) {
  const std::vector<std::uint8_t> good = ImageWithBanks({1}).TransferStream();
  struct Case { const char* what; int word; std::uint16_t value; std::size_t length; };
  const std::size_t n = good.size();
  const Case cases[] = {
      {"total word above the length", 21, static_cast<std::uint16_t>(n + 1), n},
      {"total word below the length", 21, static_cast<std::uint16_t>(n - 1), n},
      {"main size inside the directory", 2, 40, n},
      {"channels end before the main block", 10, static_cast<std::uint16_t>(kEmptyMain), n},
      {"channels end after the total", 10, static_cast<std::uint16_t>(n + 24), n},
      {"general area at 0", 0, 0, n},
      {"general area inside the directory", 0, 20, n},
      {"general area beyond the main block", 0, 2000, n},
      {"section beyond the main block", 12, 2000, n},
      {"section inside the directory", 3, 10, n},
      {"shorter than a directory", -1, 0, 30},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.length));
    if (c.word >= 0) PutWord(bad, c.word, c.value);
    CustomerDataImage image = ImageWithBanks({2, 1});
    const auto before = Copy(image.MainBlock());
    EXPECT_EQ(image.InstallTransferStream(bad), ErrBadCustomerData) << c.what;
    EXPECT_EQ(Copy(image.MainBlock()), before) << c.what;
    EXPECT_EQ(image.ChannelBlockSize(), 72u) << c.what;
  }
}

// A stream whose bank counts claim records that its channel or search group
// block does not hold is refused as damaged, whole or block by block, and
// the image kept; records beyond the counts are no claim.
TEST(TransferStream, CountsBeyondTheRecordBlocksAreRefusedAndTheImageKept) {
  struct Case {
    const char* what;
    void (*damage)(CustomerDataImage&);
    Result result;
  };
  const Case cases[] = {
      {"279 at 60000 with 4 channel records",
       [](CustomerDataImage& image) { image.WriteParameterRawValue(279, 1, 0, 0, 60000, 2); }, ErrBadCustomerData},
      {"277 at 250 with one search group record",
       [](CustomerDataImage& image) { image.WriteParameterRawValue(277, 0, 0, 0, 250); }, ErrBadCustomerData},
      {"a search group block cut short",
       [](CustomerDataImage& image) {
         Set(image, 277, 2, 0);
         image.InstallGroup(kGroupSearchGroup, std::vector<std::uint8_t>(2 * kSearchGroupRecordSize - 1, 0));
       },
       ErrBadCustomerData},
      {"channel records beyond the counts",
       [](CustomerDataImage& image) { image.WriteParameterRawValue(279, 1, 0, 0, 1, 2); }, ResultOk},
  };
  for (const Case& c : cases) {
    CustomerDataImage source = ImageWithBanks({2, 4});
    Set(source, 132, 1);
    Set(source, 277, 1, 0);
    c.damage(source);
    const std::vector<std::uint8_t> stream = source.TransferStream();
    CustomerDataImage whole = ImageWithBanks({3});
    EXPECT_EQ(whole.InstallTransferStream(stream), c.result) << c.what;
    CustomerDataImage blocks = ImageWithBanks({3});
    blocks.BeginStreamInstall();
    for (std::uint16_t k = 1; k <= source.TransferBlockCount(); ++k)
      ASSERT_EQ(blocks.InstallStreamBlock(k, source.TransferBlock(k)), ResultOk) << c.what;
    EXPECT_EQ(blocks.FinishStreamInstall(), c.result) << c.what;
    for (const CustomerDataImage* image : {&whole, &blocks}) {
      if (c.result == ResultOk) {
        EXPECT_EQ(Copy(image->MainBlock()), Copy(source.MainBlock())) << c.what;
      } else {
        EXPECT_EQ(Copy(image->MainBlock()), Copy(ImageWithBanks({3}).MainBlock())) << c.what;
        EXPECT_EQ(image->ChannelBlockSize(), 3u * kChannelRecordSize) << c.what;
      }
    }
  }
}

TEST(TransferStream, BlocksOutOfOrderShortOrMissing) {
  CustomerDataImage source = ImageWithBanks({20});
  ASSERT_GT(source.TransferSize(), 512u);
  const std::uint16_t n = source.TransferBlockCount();
  {
    CustomerDataImage image;
    image.BeginStreamInstall();
    EXPECT_EQ(image.InstallStreamBlock(2, source.TransferBlock(2)), ErrBadCustomerData);
    EXPECT_EQ(image.InstallStreamBlock(0, source.TransferBlock(1)), ErrBadCustomerData);
  }
  {
    CustomerDataImage image;
    image.BeginStreamInstall();
    for (std::uint16_t k = 1; k <= n; ++k) {
      if (k != 2) {
        ASSERT_EQ(image.InstallStreamBlock(k, source.TransferBlock(k)), ResultOk);
      }
    }
    EXPECT_EQ(image.FinishStreamInstall(), ErrBadCustomerData);
    EXPECT_FALSE(image.DataLoadedFlag());
  }
  {
    CustomerDataImage image;
    image.BeginStreamInstall();
    for (std::uint16_t k = 1; k <= n; ++k) {
      auto block = source.TransferBlock(k);
      if (k == 2) block.pop_back();  // a short block leaves a gap
      ASSERT_EQ(image.InstallStreamBlock(k, block), ResultOk);
    }
    EXPECT_EQ(image.FinishStreamInstall(), ErrBadCustomerData);
    EXPECT_EQ(image.InstallStreamBlock(n + 1, {}), ErrBadCustomerData);  // not sized any more
  }
  {
    CustomerDataImage image;
    image.BeginStreamInstall();
    for (std::uint16_t k = 1; k <= n; ++k) {
      auto block = source.TransferBlock(k);
      if (k == n) block.resize(256, 0xEE);  // padding beyond the stream is ignored
      ASSERT_EQ(image.InstallStreamBlock(k, block), ResultOk);
    }
    EXPECT_EQ(image.InstallStreamBlock(n + 1, {}), ErrBadCustomerData);
    ASSERT_EQ(image.FinishStreamInstall(), ResultOk);
    EXPECT_EQ(image.TransferStream(), source.TransferStream());
  }
}

// Block 1 sent again after it sized the stream: the sizes it now carries
// are checked again, never trusted to cut the staged bytes.
TEST(TransferStream, ARepeatedFirstBlockWithOtherSizesIsRefused) {
  CustomerDataImage source = ImageWithBanks({20});
  const std::uint16_t n = source.TransferBlockCount();
  const std::uint32_t total = source.TransferSize();
  struct Case {
    const char* what;
    std::uint16_t main, with_channels, sum;
  } cases[] = {
      {"channels past the end", 800, 60000, 60000},
      {"main past the end", 60000, 60000, 60000},
      {"a shorter total", 800, 800, 800},
  };
  for (const Case& c : cases) {
    CustomerDataImage image;
    image.BeginStreamInstall();
    for (std::uint16_t k = 1; k <= n; ++k) ASSERT_EQ(image.InstallStreamBlock(k, source.TransferBlock(k)), ResultOk);
    std::vector<std::uint8_t> first = source.TransferBlock(1);
    PutWord(first, kWordMainSize, c.main);
    PutWord(first, kWordMainPlusChannels, c.with_channels);
    PutWord(first, kWordTotalSize, c.sum);
    ASSERT_NE(c.sum, total);
    image.InstallStreamBlock(1, first);
    EXPECT_EQ(image.FinishStreamInstall(), ErrBadCustomerData) << c.what;
    EXPECT_FALSE(image.DataLoadedFlag()) << c.what;
  }
}

TEST(FileGroups, RoundTripAndRefusal) {
  CustomerDataImage source = ImageWithBanks({2, 1});
  Set(source, 132, 1);
  Set(source, 277, 2, 1);
  // A table as installed (per-index bases set) travels unchanged.
  source.Descriptors().InstallDefault();
  source.Descriptors().Install(Copy(source.Descriptors().Bytes()));
  CustomerDataImage copy;
  for (int g = kGroupMain; g <= kGroupDescriptorTable; ++g) {
    ASSERT_EQ(copy.InstallGroup(g, source.GroupBytes(g)), ResultOk) << g;
  }
  for (int g = kGroupMain; g <= kGroupDescriptorTable; ++g) {
    EXPECT_EQ(Copy(copy.GroupBytes(g)), Copy(source.GroupBytes(g))) << g;
  }
  EXPECT_TRUE(copy.DataLoadedFlag());
  EXPECT_EQ(Get(copy, 277, 1), 2u);

  // Group 0 drops the descriptor table; an inconsistent one leaves no image.
  std::vector<std::uint8_t> bad = Copy(source.GroupBytes(kGroupMain));
  PutWord(bad, 9, static_cast<std::uint16_t>(bad.size() + 1));
  EXPECT_EQ(copy.InstallGroup(kGroupMain, bad), ErrBadCustomerData);
  EXPECT_FALSE(copy.DataLoadedFlag());
  EXPECT_FALSE(copy.Descriptors().Present());
  EXPECT_EQ(copy.TransferSize(), 0u);
  EXPECT_EQ(copy.InstallGroup(kGroupMain, {}), ErrBadCustomerData);
  EXPECT_EQ(copy.InstallGroup(7, bad), ResultOk);  // no such group: ignored
}

// The stream's sizes travel in 16-bit words: record blocks from a file that
// take it past 65535 bytes would be sent with wrapped sizes, so they are
// refused and leave no image.
TEST(FileGroups, RecordBlocksPastTheStreamLimitAreRefused) {
  const CustomerDataImage source = ImageWithBanks({1});
  const std::uint32_t room = 0xFFFF - source.MainBlockSize();
  for (int g : {kGroupChannel, kGroupSearchGroup}) {
    CustomerDataImage image;
    ASSERT_EQ(image.InstallGroup(kGroupMain, source.GroupBytes(kGroupMain)), ResultOk);
    ASSERT_EQ(image.InstallGroup(g, std::vector<std::uint8_t>(room / 2, 0)), ResultOk) << g;
    const int other = g == kGroupChannel ? kGroupSearchGroup : kGroupChannel;
    EXPECT_EQ(image.InstallGroup(other, std::vector<std::uint8_t>(room - room / 2, 0)), ResultOk) << g;
    EXPECT_EQ(image.TransferSize(), 0xFFFFu);
    EXPECT_EQ(image.InstallGroup(other, std::vector<std::uint8_t>(room - room / 2 + 1, 0)),
              ErrBadCustomerData) << g;
    EXPECT_FALSE(image.DataLoadedFlag()) << g;
    EXPECT_EQ(image.TransferSize(), 0u) << g;
  }
}

TEST(DefaultImage, IsValidAndPlausible) {
  std::vector<std::uint8_t> stream = DefaultCustomerDataStream(kSampleHardwareCode);
  CustomerDataImage image;
  ASSERT_EQ(image.InstallTransferStream(stream), ResultOk);
  EXPECT_EQ(image.ReadHardwareCode(), std::string(kSampleHardwareCode) + '\0');
  EXPECT_EQ(Get(image, 131), 1u);
  EXPECT_EQ(image.ChannelCount(0), 4u);
  EXPECT_EQ(Get(image, 0, 0, 3, 0, 2), 4u);
  EXPECT_EQ(image.ReadParameterText(1, 0, 1, 0, 12), std::string("CHANNEL 2") + std::string(3, '\0'));
  std::uint16_t code = static_cast<std::uint16_t>(Get(image, 2, 0, 0, 0, 2));
  EXPECT_NEAR(FrequencyFromCode(code, 435.0), 441.0, 1e-9);
  EXPECT_EQ(Get(image, 278, 0, 0, 0, 2), 0xFFFFu);
  EXPECT_EQ(image.ReadParameterText(186, 0, 0, 0, 5), " 4.04");
  EXPECT_NE(Get(image, 190), 0u);
  EXPECT_LE(image.EepromUsagePercent(), 100);
  EXPECT_EQ(image.MainBlockSize(), kEmptyMain + 17);
}

}  // namespace
}  // namespace kvx
