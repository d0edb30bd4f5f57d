// The search group and rotary menu operations on an image of their own: the
// number checks, adding and deleting groups with their "Protected" bits,
// the refusals that must leave the image as it was, the search list
// entries, where the Search Mode records live, and the channel list lines.
#include "editor/screens/search_group_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "custdata/customer_data_image.h"
#include "editor/screens/channel_list.h"

namespace kvx {
namespace {

constexpr std::uint8_t kModel8 = 8;

// The whole image as bytes and flags, to see that nothing moved.
struct Snapshot {
  explicit Snapshot(const CustomerDataImage& image)
      : main(image.MainBlock().begin(), image.MainBlock().end()),
        channels(image.ChannelBlock().begin(), image.ChannelBlock().end()),
        groups(image.SearchGroupBlock().begin(), image.SearchGroupBlock().end()),
        modified(image.DataModifiedFlag()),
        touched(image.DataTouchedFlag()) {}
  bool operator==(const Snapshot&) const = default;
  std::vector<std::uint8_t> main, channels, groups;
  bool modified, touched;
};

class SearchGroupRecords : public ::testing::Test {
 public:  // the case tables prepare through these
  // The default image (bank 0: channels 1..4) with searching on and `banks` banks.
  void SetUp() override { Make(3); }
  void Make(std::uint8_t banks) {
    image_ = MakeDefaultImage(kSampleHardwareCode);
    ASSERT_EQ(image_.WriteParameterValue(132, 0, 0, 0, 1), ResultOk);
    ASSERT_EQ(image_.WriteParameterValue(131, 0, 0, 0, banks), ResultOk);
    image_.SetDataModifiedFlag(false);
    image_.SetDataTouchedFlag(false);
  }
  // Groups numbered as given, appended to the bank.
  void Groups(std::uint8_t bank, std::initializer_list<std::uint16_t> numbers) {
    for (std::uint16_t n : numbers) ASSERT_EQ(AddSearchGroup(image_, bank, n), ResultOk) << n;
  }
  std::uint16_t Entry(std::uint8_t bank, std::uint16_t group, std::uint8_t entry) const {
    return static_cast<std::uint16_t>(image_.ReadParameterValue(kParamGroupEntry, bank, group, entry, 2));
  }
  void SetEntry(std::uint8_t bank, std::uint16_t group, std::uint8_t entry, std::uint16_t value) {
    image_.WriteParameterValue(kParamGroupEntry, bank, group, entry, value, 2);
  }
  std::uint32_t Protected(std::uint8_t bank, std::uint16_t group) const {
    return image_.ReadParameterValue(kParamGroupProtect, bank, group);
  }
  std::vector<std::uint16_t> Numbers(std::uint8_t bank) const {
    std::vector<std::uint16_t> numbers;
    for (std::uint16_t g = 0; g < image_.SearchGroupCount(bank); ++g) numbers.push_back(SearchGroupNumber(image_, bank, g));
    return numbers;
  }
  void SetModel(std::uint8_t model) {
    ASSERT_EQ(image_.WriteParameter(kParamHardwareCode, kFieldTransceiverModel, 0, 0, &model, 1), ResultOk);
  }
  // Adds channels to bank 1 until one more search group would make the
  // usage `percent` (the EEPROM figure: bytes + 178 in 8192).
  void FillUntilANewGroupNeeds(std::uint32_t percent) {
    for (std::uint16_t count = image_.ChannelCount(1);; ++count) {
      const std::uint32_t bytes = image_.TransferSize() + kEepromOverhead + kSearchGroupRecordSize;
      if (bytes * 100 / kEepromSize == percent) return;
      ASSERT_LT(bytes * 100 / kEepromSize, percent);
      ASSERT_EQ(image_.WriteParameterValue(279, 1, 0, 0, count + 1u, 2), ResultOk);
    }
  }

  CustomerDataImage image_;
};

TEST_F(SearchGroupRecords, ANewGroupHasItsNumberAndTwelveEmptyEntries) {
  Groups(0, {10});
  ASSERT_EQ(image_.SearchGroupCount(0), 1);
  EXPECT_EQ(SearchGroupNumber(image_, 0, 0), 10);
  for (std::uint8_t e = 0; e < kSearchListEntries; ++e) EXPECT_EQ(Entry(0, 0, e), kNoEntry) << int{e};
  EXPECT_EQ(image_.ReadParameterText(kParamGroupName, 0, 0, 0, 12), std::string(12, '\0'));
  EXPECT_EQ(Protected(0, 0), 0u);
  EXPECT_TRUE(image_.DataModifiedFlag());
}

TEST_F(SearchGroupRecords, NumberChecksOfANewAndOfAnExistingGroup) {
  Groups(0, {10, 11});
  SetEntry(0, 1, kPriorityEntry1, 3);   // Pr1 of group 11 is channel 3 ...
  SetEntry(0, 0, kPriorityEntry2, 20);  // ... and Pr2 of group 10 the number 20
  struct Case {
    const char* what;
    std::uint16_t group;  // 2: a new group
    std::uint16_t number;
    Result result;
  } cases[] = {
      {"a free number for a new group", 2, 12, ResultOk},
      {"another group's number", 2, 11, ErrSearchGroupNumberUsed},
      {"a number used as Pr1", 2, 3, ErrNumberIsPriorityEntry},
      {"a number used as Pr2", 2, 20, ErrNumberIsPriorityEntry},
      {"a channel's number", 2, 4, ErrNumberUsedByChannel},
      {"an existing group keeps its own number", 0, 10, ResultOk},
      {"an existing group takes another's", 0, 11, ErrSearchGroupNumberUsed},
      {"an existing group takes a channel's", 1, 1, ErrNumberUsedByChannel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSearchGroupNumber(image_, 0, c.group, c.number), c.result) << c.what;
  }
  // The same numbers in another bank are free: the number space is per bank.
  EXPECT_EQ(CheckSearchGroupNumber(image_, 1, 0, 11), ResultOk);
  EXPECT_EQ(CheckSearchGroupNumber(image_, 1, 0, 4), ResultOk);
}

TEST_F(SearchGroupRecords, RefusedNumbersChangeNothing) {
  Groups(0, {10, 11});
  const Snapshot before(image_);
  EXPECT_EQ(AddSearchGroup(image_, 0, 11), ErrSearchGroupNumberUsed);
  EXPECT_EQ(AddSearchGroup(image_, 0, 2), ErrNumberUsedByChannel);
  EXPECT_EQ(SetSearchGroupNumber(image_, 0, 0, 11), ErrSearchGroupNumberUsed);
  EXPECT_TRUE(Snapshot(image_) == before);
  EXPECT_EQ(SetSearchGroupNumber(image_, 0, 0, 15), ResultOk);
  EXPECT_EQ(Numbers(0), (std::vector<std::uint16_t>{15, 11}));
}

TEST_F(SearchGroupRecords, GrowthRefusalsLeaveTheImageAsItWas) {
  struct Case {
    const char* what;
    std::function<void(SearchGroupRecords&)> prepare;
    Result result;
  } cases[] = {
      {"the groups of all banks reach the maximum",
       [](SearchGroupRecords& t) {
         t.Groups(0, {10, 11});
         t.Groups(2, {20});
         t.image_.WriteParameterValue(kParamMaxSearchGroups, 0, 0, 0, 3);
       },
       ErrSearchGroupLimit},
      {"no maximum at all", [](SearchGroupRecords& t) { t.image_.WriteParameterValue(kParamMaxSearchGroups, 0, 0, 0, 0); },
       ErrSearchGroupLimit},
      {"the data with the group need 120 %", [](SearchGroupRecords& t) { t.FillUntilANewGroupNeeds(120); },
       ErrSearchGroupEeprom},
      {"the stream would pass 65535 bytes",
       [](SearchGroupRecords& t) {
         const std::uint32_t room = 65535 - t.image_.TransferSize();
         const std::uint32_t channels = t.image_.ChannelCount(1) + room / kChannelRecordSize;
         ASSERT_EQ(t.image_.WriteParameterValue(279, 1, 0, 0, channels, 2), ResultOk);
       },
       ErrNoMemory},
  };
  for (const Case& c : cases) {
    Make(3);
    c.prepare(*this);
    image_.SetDataModifiedFlag(false);
    image_.SetDataTouchedFlag(false);
    const Snapshot before(image_);
    const std::uint8_t count = image_.SearchGroupCount(1);
    EXPECT_EQ(AddSearchGroup(image_, 1, 30), c.result) << c.what;
    EXPECT_EQ(image_.SearchGroupCount(1), count) << c.what;
    EXPECT_TRUE(Snapshot(image_) == before) << c.what;
  }
}

TEST_F(SearchGroupRecords, ANewGroupNeedingUpTo119PercentIsAdded) {
  FillUntilANewGroupNeeds(119);
  EXPECT_EQ(AddSearchGroup(image_, 1, 30), ResultOk);
  EXPECT_EQ(image_.EepromUsagePercent(), 119);
  EXPECT_EQ(image_.SearchGroupCount(1), 1);
}

TEST_F(SearchGroupRecords, AddingAndDeletingMoveTheLaterBanksProtectedBitsWithTheirGroups) {
  Groups(0, {10, 11});
  Groups(1, {20, 21});
  Groups(2, {30, 31});
  image_.WriteParameterValue(kParamGroupProtect, 0, 1, 0, 1);
  image_.WriteParameterValue(kParamGroupProtect, 1, 0, 0, 1);
  image_.WriteParameterValue(kParamGroupProtect, 2, 1, 0, 1);
  const auto expect_protected = [&](const char* when, std::vector<std::uint16_t> bank0) {
    std::vector<std::uint16_t> protected0;
    for (std::uint16_t g = 0; g < image_.SearchGroupCount(0); ++g)
      if (Protected(0, g)) protected0.push_back(SearchGroupNumber(image_, 0, g));
    EXPECT_EQ(protected0, bank0) << when;
    EXPECT_EQ(Protected(1, 0), 1u) << when;
    EXPECT_EQ(Protected(1, 1), 0u) << when;
    EXPECT_EQ(Protected(2, 0), 0u) << when;
    EXPECT_EQ(Protected(2, 1), 1u) << when;
  };
  expect_protected("as set", {11});
  Groups(0, {12});
  expect_protected("after adding to bank 1", {11});
  EXPECT_EQ(Protected(0, 2), 0u);

  EXPECT_EQ(DeleteSearchGroup(image_, 0, 0), ResultOk);
  EXPECT_EQ(Numbers(0), (std::vector<std::uint16_t>{11, 12}));
  expect_protected("after deleting the first group", {11});
  EXPECT_EQ(DeleteSearchGroup(image_, 0, 0), ResultOk);
  expect_protected("after deleting the protected group", {});
  EXPECT_EQ(Numbers(1), (std::vector<std::uint16_t>{20, 21}));
  EXPECT_EQ(Numbers(2), (std::vector<std::uint16_t>{30, 31}));
  // The bit the last group had is free again.
  EXPECT_EQ(image_.ReadParameterValue(kParamGroupProtect, 0, 5), 0u);
}

// The parameter write alone, as kvx40-cli set gives it: a group made by its
// number beyond the count, or a count written, keeps the later banks' bits
// with their groups; a group made by its number lists nothing, as one the
// screen adds.
TEST_F(SearchGroupRecords, CountsWrittenMoveTheLaterBanksProtectedBitsToo) {
  Groups(0, {10});
  Groups(1, {20, 21});
  image_.WriteParameterValue(kParamGroupProtect, 0, 0, 0, 1);
  image_.WriteParameterValue(kParamGroupProtect, 1, 1, 0, 1);
  const auto expect_bank1 = [&](const char* when) {
    EXPECT_EQ(Numbers(1), (std::vector<std::uint16_t>{20, 21})) << when;
    EXPECT_EQ(Protected(1, 0), 0u) << when;
    EXPECT_EQ(Protected(1, 1), 1u) << when;
  };
  ASSERT_EQ(image_.WriteParameterValue(kParamGroupNumber, 0, 2, 0, 12, 2), ResultOk);  // groups 1 and 2 made
  EXPECT_EQ(Numbers(0), (std::vector<std::uint16_t>{10, 0, 12}));
  expect_bank1("after the number of group 2 of bank 0");
  EXPECT_EQ(Protected(0, 0), 1u);
  for (std::uint16_t g : {1, 2}) {
    EXPECT_EQ(Protected(0, g), 0u) << g;
    for (std::uint8_t e = 0; e < kSearchListEntries; ++e) EXPECT_EQ(Entry(0, g, e), kNoEntry) << g << " " << int{e};
  }
  ASSERT_EQ(image_.WriteParameterValue(kParamSearchGroupCount, 0, 0, 0, 1), ResultOk);
  expect_bank1("after bank 0's count lowered to 1");
  EXPECT_EQ(Protected(0, 0), 1u);
  EXPECT_EQ(image_.ReadParameterValue(kParamGroupProtect, 0, 3), 0u) << "the freed bit";
}

TEST_F(SearchGroupRecords, DeletingMovesTheWholeRecordsDown) {
  Groups(1, {20, 21, 22});
  image_.WriteParameterText(kParamGroupName, 1, 2, 0, "LAST", 12);
  SetEntry(1, 2, 0, 21);
  SetEntry(1, 2, kPriorityEntry2, 3);
  EXPECT_EQ(DeleteSearchGroup(image_, 1, 1), ResultOk);
  EXPECT_EQ(Numbers(1), (std::vector<std::uint16_t>{20, 22}));
  EXPECT_EQ(image_.ReadParameterText(kParamGroupName, 1, 1, 0, 4), "LAST");
  EXPECT_EQ(Entry(1, 1, 0), 21);
  EXPECT_EQ(Entry(1, 1, kPriorityEntry2), 3);
  // A group the bank does not have: nothing.
  const Snapshot before(image_);
  EXPECT_EQ(DeleteSearchGroup(image_, 1, 2), ResultOk);
  EXPECT_TRUE(Snapshot(image_) == before);
}

TEST_F(SearchGroupRecords, PriorityEntriesRefuseSearchGroupsThePlainOnesTakeThem) {
  Groups(0, {10, 11});
  struct Case {
    int entry;
    std::uint16_t value;
    Result result;
  } cases[] = {
      {0, 11, ResultOk},  {9, 3, ResultOk},  {0, kNoEntry, ResultOk},
      {kPriorityEntry1, 11, ErrNumberIsPriorityEntry}, {kPriorityEntry2, 10, ErrNumberIsPriorityEntry},
      {kPriorityEntry1, 3, ResultOk}, {kPriorityEntry2, kNoEntry, ResultOk},
  };
  for (const Case& c : cases) {
    SetEntry(0, 0, static_cast<std::uint8_t>(c.entry), 999);
    EXPECT_EQ(SetSearchListEntry(image_, 0, 0, c.entry, c.value), c.result) << c.entry << " " << c.value;
    EXPECT_EQ(Entry(0, 0, static_cast<std::uint8_t>(c.entry)), c.result == ResultOk ? c.value : 999)
        << c.entry << " " << c.value;
  }
}

TEST_F(SearchGroupRecords, AGroupWithEntriesOnlyAtTenAndElevenKeepsThem) {
  Groups(0, {10});
  EXPECT_EQ(SetSearchListEntry(image_, 0, 0, kPriorityEntry1, 1), ResultOk);
  EXPECT_EQ(SetSearchListEntry(image_, 0, 0, kPriorityEntry2, 2), ResultOk);
  for (std::uint8_t e = 0; e < 10; ++e) EXPECT_EQ(Entry(0, 0, e), kNoEntry);
  EXPECT_EQ(Entry(0, 0, kPriorityEntry1), 1);
  EXPECT_EQ(Entry(0, 0, kPriorityEntry2), 2);
}

TEST_F(SearchGroupRecords, SearchModeRecordsByModelAndBankCount) {
  struct Case {
    const char* what;
    std::uint8_t model;
    std::uint8_t banks;
    std::vector<int> records;  // bank 0, 1 ...: the record, -1 none
  } cases[] = {
      {"another model", 0, 3, {-1, -1, -1}},
      {"one bank", kModel8, 1, {5}},
      {"five banks", kModel8, 5, {5, 6, 7, 8, 9}},
      {"seven banks: 5 and 6 are Channel Mode records", kModel8, 7, {-1, -1, 7, 8, 9, 10, 11}},
      {"ten banks", kModel8, 10, {-1, -1, -1, -1, -1, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    Make(c.banks);
    SetModel(c.model);
    ASSERT_EQ(image_.WriteParameterValue(110, 0, 0, 0, 1), ResultOk) << c.what;  // the menu's section
    for (std::size_t b = 0; b < c.records.size(); ++b) {
      const auto record = SearchModeRecord(image_, static_cast<std::uint8_t>(b));
      EXPECT_EQ(record ? *record : -1, c.records[b]) << c.what << ", bank " << b;
    }
    EXPECT_FALSE(SearchModeRecord(image_, c.banks)) << c.what << ": a bank the data lack";
  }
  // Without the rotary menu there is no record to hold them.
  Make(2);
  SetModel(kModel8);
  EXPECT_FALSE(SearchModeRecord(image_, 0));
}

TEST_F(SearchGroupRecords, ChannelListLinesByMode) {
  Groups(0, {10});
  image_.WriteParameterText(kParamGroupName, 0, 0, 0, "ALL", 12);
  image_.WriteParameterValue(2, 0, 1, 0, kNoEntry, 2);  // channel 2 receives only
  const auto channels = ChannelListLines(image_, 0, ChannelListMode::Channels);
  ASSERT_EQ(channels.size(), 4u);
  EXPECT_EQ(channels[0].number, 1);
  // The default channels lie 1 MHz above the band base, 12.5 kHz apart.
  EXPECT_EQ(channels[0].text, "001  CHANNEL 1     441.00000  441.00000");
  EXPECT_EQ(channels[1].text, "002  CHANNEL 2                441.01250");
  EXPECT_EQ(channels[3].text, "004  CHANNEL 4     441.03750  441.03750");
  const auto both = ChannelListLines(image_, 0, ChannelListMode::ChannelsAndGroups);
  ASSERT_EQ(both.size(), 5u);
  EXPECT_EQ(both[4].number, 10);
  EXPECT_EQ(both[4].text, "010  ALL");
  const auto groups = ChannelListLines(image_, 0, ChannelListMode::Groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].text, "010  ALL");
  EXPECT_TRUE(ChannelListLines(image_, 1, ChannelListMode::ChannelsAndGroups).empty());
}

}  // namespace
}  // namespace kvx
