// The channel operations of a bank on the image: records, counts and the
// per-channel bits of TX inhibit and spacing moving together, the checks
// before a channel is added, channel numbers, clock pulling and the
// frequency conversion.
#include "custdata/channel_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custdata/value_conversions.h"
#include "image_fixture.h"

namespace kvx::test {
namespace {

using namespace channel;

// The name byte ImageWithBanks wrote, which says where a record came from.
std::uint32_t Id(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t c) {
  return Get(image, kName, bank, c);
}
// Every channel of every bank: its record id, TX inhibit (2 bits) and spacing.
struct ChannelView {
  std::uint32_t id, inhibit, spacing;
  friend bool operator==(const ChannelView&, const ChannelView&) = default;
};
std::vector<ChannelView> View(const CustomerDataImage& image) {
  std::vector<ChannelView> all;
  for (std::uint8_t b = 0; b < image.BankCount(); ++b)
    for (std::uint16_t c = 0; c < image.ChannelCount(b); ++c)
      all.push_back({Id(image, b, c), Get(image, kTxInhibit, b, c), Get(image, kSpacing, b, c)});
  return all;
}
// Each channel's TX inhibit and spacing from its id, so that a wrong move shows.
void MarkBits(CustomerDataImage& image) {
  for (std::uint8_t b = 0; b < image.BankCount(); ++b)
    for (std::uint16_t c = 0; c < image.ChannelCount(b); ++c) {
      const std::uint32_t id = Id(image, b, c);
      image.WriteParameterValue(kTxInhibit, b, c, 0, id % 3);
      image.WriteParameterValue(kSpacing, b, c, 0, (id / 3) % 4);
    }
}
std::vector<ChannelView> Expected(std::initializer_list<std::uint32_t> ids) {
  std::vector<ChannelView> all;
  for (std::uint32_t id : ids) all.push_back({id, id % 3, (id / 3) % 4});
  return all;
}

TEST(ChannelBank, OneChannelBank) {
  CustomerDataImage image = ImageWithBanks({1, 2});
  MarkBits(image);
  const auto before = View(image);
  EXPECT_EQ(DeleteAllButFirstChannel(image, 0), ErrTooFewChannels);
  EXPECT_EQ(OrderChannels(image, 0), ResultOk);
  EXPECT_EQ(View(image), before);
  EXPECT_EQ(CopyToFollowingChannels(image, kPower, 0, 0), ResultOk);  // nothing follows
  EXPECT_EQ(CopyToFollowingChannels(image, kPower, 0, 1), ErrCopyFromLastChannel);
  EXPECT_EQ(View(image), before);
}

TEST(ChannelBank, DeletingChannel0OfBank1MovesTheBitsOfLaterBanks) {
  CustomerDataImage image = ImageWithBanks({2, 3, 2});
  MarkBits(image);
  ASSERT_EQ(DeleteChannel(image, 1, 0), ResultOk);
  EXPECT_EQ(image.ChannelCount(1), 2);
  EXPECT_EQ(View(image), Expected({0x01, 0x02, 0x12, 0x13, 0x21, 0x22}));
}

struct BankCase {
  const char* what;
  std::initializer_list<std::uint16_t> counts;
  Result (*run)(CustomerDataImage&);
  Result result;
  std::initializer_list<std::uint32_t> after;  // ids of every channel, bank by bank
};

TEST(ChannelBank, OperationsMoveRecordsAndBitsTogether) {
  const BankCase cases[] = {
      {"delete the last channel of bank 0", {3, 2}, [](CustomerDataImage& i) { return DeleteChannel(i, 0, 2); },
       ResultOk, {0x01, 0x02, 0x11, 0x12}},
      {"delete a middle channel", {3, 2}, [](CustomerDataImage& i) { return DeleteChannel(i, 0, 1); },
       ResultOk, {0x01, 0x03, 0x11, 0x12}},
      {"delete beyond the count", {3}, [](CustomerDataImage& i) { return DeleteChannel(i, 0, 3); },
       ErrNotOnChannel, {0x01, 0x02, 0x03}},
      {"delete all but the first", {3, 2}, [](CustomerDataImage& i) { return DeleteAllButFirstChannel(i, 0); },
       ResultOk, {0x01, 0x11, 0x12}},
      {"insert at the first channel", {2, 2}, [](CustomerDataImage& i) { return InsertChannel(i, 0, 0); },
       ResultOk, {0x01, 0x01, 0x02, 0x11, 0x12}},
      {"insert at the last channel", {2, 2}, [](CustomerDataImage& i) { return InsertChannel(i, 1, 0); },
       ResultOk, {0x01, 0x02, 0x02, 0x11, 0x12}},
      {"insert in the last bank", {2, 2}, [](CustomerDataImage& i) { return InsertChannel(i, 0, 1); },
       ResultOk, {0x01, 0x02, 0x11, 0x11, 0x12}},
      {"append to bank 0: a blank channel", {2, 2}, [](CustomerDataImage& i) { return AppendChannel(i, 0); },
       ResultOk, {0x01, 0x02, 0x00, 0x11, 0x12}},
      // The parameter write alone, as kvx40-cli set gives it.
      {"a channel number beyond the count", {2, 2}, [](CustomerDataImage& i) { return Set(i, kNumber, 9, 0, 3, 2); },
       ResultOk, {0x01, 0x02, 0x00, 0x00, 0x11, 0x12}},
      {"the channel count raised", {2, 2, 1}, [](CustomerDataImage& i) { return Set(i, kChannelCount, 3, 1, 0, 2); },
       ResultOk, {0x01, 0x02, 0x11, 0x12, 0x00, 0x21}},
      {"the channel count lowered", {3, 2}, [](CustomerDataImage& i) { return Set(i, kChannelCount, 1, 0, 0, 2); },
       ResultOk, {0x01, 0x11, 0x12}},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.what);
    CustomerDataImage image = ImageWithBanks(c.counts);
    MarkBits(image);
    EXPECT_EQ(c.run(image), c.result);
    EXPECT_EQ(View(image), Expected(c.after));
  }
}

TEST(ChannelBank, OrderIsStableAndMovesTxInhibitAndSpacing) {
  CustomerDataImage image = ImageWithBanks({4, 1});
  const std::uint32_t numbers[] = {5, 3, 3, 1};
  for (std::uint16_t c = 0; c < 4; ++c) Set(image, kNumber, numbers[c], 0, c, 2);
  MarkBits(image);  // ids 1..4: every channel's bits differ from its neighbours'
  ASSERT_EQ(OrderChannels(image, 0), ResultOk);
  std::vector<std::uint32_t> ordered;
  for (std::uint16_t c = 0; c < 4; ++c) ordered.push_back(Get(image, kNumber, 0, c, 0, 2));
  EXPECT_EQ(ordered, (std::vector<std::uint32_t>{1, 3, 3, 5}));
  // The two channels numbered 3 (ids 2 and 3) keep their order.
  EXPECT_EQ(View(image), Expected({4, 2, 3, 1, 0x11}));
}

TEST(ChannelBank, DuplicateCopiesTheSettingsButNotNumberOrFrequencies) {
  CustomerDataImage image = ImageWithBanks({2, 1});
  image.WriteParameterText(kName, 0, 1, 0, "FIRE", 12);
  for (auto [p, v] : {std::pair{kNumber, 7u}, {kTxFrequency, 100u}, {kRxFrequency, 200u}, {kClockPulling, 1u},
                      {kSelcallId, 9u}, {kMode, 1u}, {kPower, 1u}, {kTxInhibit, 2u}, {kSecurity, 1u},
                      {kLet, 33u}, {kRxTone, 44u}, {kSpacing, 2u}})
    Set(image, p, v, 0, 1, p == kNumber || p == kTxFrequency || p == kRxFrequency ? 2 : 1);
  Set(image, kSpacing, 3, 1, 0);  // bank 1's channel keeps its spacing
  ASSERT_EQ(DuplicateChannel(image, 1, 0), ResultOk);
  ASSERT_EQ(image.ChannelCount(0), 3);
  EXPECT_EQ(image.ReadParameterText(kName, 0, 2, 0, 4), "FIRE");
  for (auto [p, v] : {std::pair{kNumber, 0u}, {kTxFrequency, 0u}, {kRxFrequency, 0u}, {kClockPulling, 0u},
                      {kSelcallId, 9u}, {kMode, 1u}, {kPower, 1u}, {kTxInhibit, 2u}, {kSecurity, 1u},
                      {kLet, 33u}, {kRxTone, 44u}, {kSpacing, 2u}})
    EXPECT_EQ(Get(image, p, 0, 2, 0, p == kNumber || p == kTxFrequency || p == kRxFrequency ? 2 : 1), v) << p;
  EXPECT_EQ(Get(image, kSpacing, 1, 0), 3u);
}

TEST(ChannelBank, NewChannelDefaults) {
  CustomerDataImage image = ImageWithBanks({1});
  ASSERT_EQ(AddChannel(image, 0, 12), ResultOk);
  ASSERT_EQ(image.ChannelCount(0), 2);
  for (auto [p, v] : {std::pair{kNumber, 12u}, {kLet, 15u}, {kTxFrequency, 4000u}, {kRxFrequency, 4000u},
                      {kTxRaster, 1u}, {kRxRaster, 1u}, {kMode, 1u}, {kSecurity, 1u}, {kPower, 0u},
                      {kTxInhibit, 0u}, {kSpacing, 0u}, {kClockPulling, 0u}})
    EXPECT_EQ(Get(image, p, 0, 1, 0, p <= kRxFrequency ? 2 : 1), v) << p;
}

// Pads the main block so that the stream is `total` bytes long.
void PadStreamTo(CustomerDataImage& image, std::uint32_t total) {
  ASSERT_EQ(image.AddSection(20, total - image.TransferSize()), ResultOk);
  ASSERT_EQ(image.TransferSize(), total);
}

TEST(ChannelBank, AFailedGrowthLeavesCountsRecordsAndBits) {
  struct Case {
    const char* what;
    Result (*run)(CustomerDataImage&);
  };
  const Case cases[] = {
      {"append", [](CustomerDataImage& i) { return AppendChannel(i, 0); }},
      {"add", [](CustomerDataImage& i) { return AddChannel(i, 0, 9); }},
      {"duplicate", [](CustomerDataImage& i) { return DuplicateChannel(i, 0, 0); }},
      {"insert", [](CustomerDataImage& i) { return InsertChannel(i, 0, 0); }},
      {"number of a new channel", [](CustomerDataImage& i) { return Set(i, kNumber, 9, 0, 2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomerDataImage image = ImageWithBanks({2, 2});
    MarkBits(image);
    PadStreamTo(image, 0xFFFF - kChannelRecordSize + 1);  // one record too many
    const auto main = Copy(image.MainBlock()), channels = Copy(image.ChannelBlock());
    EXPECT_EQ(c.run(image), ErrNoMemory);
    EXPECT_EQ(image.ChannelCount(0), 2);
    EXPECT_EQ(Copy(image.MainBlock()), main);
    EXPECT_EQ(Copy(image.ChannelBlock()), channels);
  }
}

TEST(ChannelBank, RoomForANewChannel) {
  struct Case {
    const char* what;
    std::uint32_t stream;     // bytes before the new record; 0 = as the channels make it
    std::uint32_t max_channels;
    Result result;
    std::uint16_t first_bank = 2;  // channels of bank 1 (bank 2 holds 2)
  };
  // (stream + 24 + 178) * 100 / 8192: 119 % up to 9830 bytes with the record.
  const Case cases[] = {
      {"119 % with the channel", 9830 - 24 - 178, 100, ResultOk},
      {"120 % with the channel", 9831 - 24 - 178, 100, ErrChannelUsageLimit},
      {"at the maximum of channels", 2000, 4, ErrMaxChannelsReached},
      {"one below the maximum", 2000, 5, ResultOk},
      // Raising "Max. channels" cannot help once the radio's 304 are used.
      {"at a maximum of 303", 0, 303, ErrMaxChannelsReached, 301},
      {"at a maximum of 304", 0, 304, ErrChannelCeiling, 302},
      {"all 304 used under a maximum of 400", 0, 400, ErrChannelCeiling, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomerDataImage image = ImageWithBanks({c.first_bank, 2});
    Set(image, kMaxChannels, c.max_channels, 0, 0, 2);
    if (c.stream) PadStreamTo(image, c.stream);
    EXPECT_EQ(CheckRoomForChannel(image), c.result);
  }
}

TEST(ChannelBank, ChannelNumbersAreUniqueInTheBank) {
  CustomerDataImage image = ImageWithBanks({2, 1});
  Set(image, kNumber, 4, 0, 0, 2);
  Set(image, kNumber, 5, 0, 1, 2);
  Set(image, kNumber, 6, 1, 0, 2);
  Set(image, 132, 1);  // searching: section 11
  Set(image, kSearchGroupNumber, 8, 0, 0, 2);
  EXPECT_EQ(CheckChannelNumber(image, 0, std::nullopt, 4), ErrChannelNumberUsed);
  EXPECT_EQ(CheckChannelNumber(image, 0, 0, 4), ResultOk);  // its own number
  EXPECT_EQ(CheckChannelNumber(image, 0, 0, 5), ErrChannelNumberUsed);
  EXPECT_EQ(CheckChannelNumber(image, 0, std::nullopt, 6), ResultOk);  // another bank's
  EXPECT_EQ(CheckChannelNumber(image, 0, std::nullopt, 8), ErrNumberUsedByGroup);
}

TEST(ChannelBank, ParseChannelNumber) {
  struct Case {
    const char* text;
    int result;
    const char* after;
  };
  const Case cases[] = {{"7", 7, "007"}, {" 12 ", 12, "012"}, {"", -1, ""}, {"   ", -1, "   "},
                        {"1a", -2, "1a"}, {"-1", -2, "-1"}, {"1000", 1000, "1000"},
                        {"000", 0, "000"},  {"65534", 65534, "65534"}, {"65535", -2, "65535"}};
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ParseChannelNumber(text), c.result) << c.text;
    EXPECT_EQ(text, c.after) << c.text;
  }
}

TEST(ChannelBank, ClockPulling) {
  struct Case {
    double mhz;
    std::optional<std::uint8_t> band;
    std::uint8_t result;
  };
  // 881 * 0.504 = 444.024; 882 * 0.504 = 444.528.
  const Case cases[] = {
      {444.024, 4, 1},  {444.0745, 4, 1},  {444.076, 4, 0},   // A 50 kHz + 1 kHz above
      {444.4775, 4, 1},  {444.476, 4, 0},                      // B below the next
      {444.300, 4, 0},  {444.0745, 5, 1},  {444.076, 6, 0},
      {70.560, 0, 1},   {70.5755, 0, 1},   {70.577, 0, 0},     // band 0: A 15 kHz
      {444.024, std::nullopt, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClockPullingTest(c.mhz, c.band), c.result) << c.mhz;
}

TEST(ChannelBank, FrequencyEntries) {
  SetWorkingHardwareCode(kSampleHardwareCode);  // band 4: 435..475 MHz, base 435
  struct Case {
    double mhz;
    Result result;
    std::uint16_t code;
    std::uint8_t raster;
  };
  const Case cases[] = {{435.0, ResultOk, 0, 1},          {475.0, ResultOk, 32000, 1},
                        {434.99375, ErrOutsideBandLimits, 0, 0}, {475.00625, ErrOutsideBandLimits, 0, 0},
                        {440.0, ResultOk, 4000, 1},
                        {445.005, ResultOk, 8004, 0},     {445.001, ErrOffChannelRaster, 0, 0}};
  for (const Case& c : cases) {
    ChannelFrequency f;
    BandLimits limits;
    EXPECT_EQ(ConvertChannelFrequency(c.mhz, f, limits), c.result) << c.mhz;
    if (c.result != ResultOk) continue;
    EXPECT_EQ(f.code, c.code) << c.mhz;
    EXPECT_EQ(f.raster, c.raster) << c.mhz;
  }
  BandLimits limits;
  ChannelFrequency f;
  ConvertChannelFrequency(400.0, f, limits);
  EXPECT_DOUBLE_EQ(limits.lowest_mhz, 435.0);
  EXPECT_DOUBLE_EQ(limits.highest_mhz, 475.0);
}

}  // namespace
}  // namespace kvx::test
