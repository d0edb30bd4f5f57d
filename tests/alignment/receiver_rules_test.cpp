// The receiver set's pure rules: which radios have the 12.5 kHz pages,
// paging with the sub-steps in both directions, the Goto items, the level
// texts, the search threshold from the ring and the readout's sleep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignment/procedures.h"
#include "alignment/readout.h"
#include "hwcode/hardware_code_layout.h"
#include "text/text_table.h"

namespace kvx {
namespace {

using ui::PageDirection;

std::string WithSpacing(std::uint8_t spacing) {
  std::string code = "01H1111SA91AZ001";
  EXPECT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), kFieldChannelSpacing, spacing));
  return code;
}

TEST(ReceiverNarrowband, NeedsTwentyFiveKilohertzAndTheMark) {
  struct Case {
    std::uint8_t spacing, mark;
    bool narrowband;
  } cases[] = {{2, 0xEA, true}, {2, 0xE9, false}, {2, 0x00, false}, {0, 0xEA, false}, {1, 0xEA, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.spacing});
    EXPECT_EQ(IsNarrowbandRadio(WithSpacing(c.spacing), c.mark), c.narrowband);
  }
  EXPECT_FALSE(IsNarrowbandRadio("01H1111#A91AZ001", 0xEA)) << "no spacing at all";
}

// One stop of a pass: the page and the counter that page uses.
struct Stop {
  int page;
  int level;  // filter*10 + frequency on page 5, the page's level elsewhere, 0 without one
};
int LevelOn(const PageSetState& s) {
  switch (s.page) {
    case kReceiverFrontEnd: return s.counters[kCounterFilter] * 10 + s.counters[kCounterFrequency];
    case kReceiverSquelch: return s.counters[kCounterSquelch];
    case kReceiverNarrowSquelch: return s.counters[kCounterNarrowSquelch];
    case kReceiverSearch: return s.counters[kCounterSearch];
    default: return 0;
  }
}
std::vector<Stop> Pass(PageDirection direction, bool narrowband, std::size_t stops) {
  PageSetState s;
  std::vector<Stop> out;
  for (std::size_t i = 0; i < stops; ++i) {
    s.page = ReceiverPageTurnFor(direction, s, narrowband);
    out.push_back({s.page, LevelOn(s)});
  }
  return out;
}
bool operator==(const Stop& a, const Stop& b) { return a.page == b.page && a.level == b.level; }
void PrintTo(const Stop& s, std::ostream* os) { *os << "{" << s.page << "," << s.level << "}"; }

TEST(ReceiverPaging, AFullForwardPassAndTheWrap) {
  const std::vector<Stop> front_end = {{5, 11}, {5, 21}, {5, 12}, {5, 22}, {5, 13}, {5, 23}};
  std::vector<Stop> wide = {{1, 0}, {2, 0}, {4, 0}};
  wide.insert(wide.end(), front_end.begin(), front_end.end());
  wide.insert(wide.end(), {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {8, 1}, {8, 2}, {8, 3}, {0, 0}, {1, 0}});
  EXPECT_EQ(Pass(PageDirection::Forward, false, wide.size()), wide);

  std::vector<Stop> narrow = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  narrow.insert(narrow.end(), front_end.begin(), front_end.end());
  narrow.insert(narrow.end(), {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {8, 1}, {8, 2},
                               {8, 3}, {0, 0}});
  EXPECT_EQ(Pass(PageDirection::Forward, true, narrow.size()), narrow);
}

TEST(ReceiverPaging, AFullBackwardPassEntersEveryPageAtItsLastStep) {
  std::vector<Stop> wide = {{8, 3}, {8, 2}, {8, 1}, {6, 4}, {6, 3}, {6, 2}, {6, 1}, {5, 23}, {5, 13},
                            {5, 22}, {5, 12}, {5, 21}, {5, 11}, {4, 0}, {2, 0}, {1, 0}, {0, 0}, {8, 3}};
  EXPECT_EQ(Pass(PageDirection::Backward, false, wide.size()), wide);
  std::vector<Stop> narrow = {{8, 3}, {8, 2}, {8, 1}, {7, 4}, {7, 3}, {7, 2}, {7, 1}, {6, 4}, {6, 3},
                              {6, 2}, {6, 1}, {5, 23}, {5, 13}, {5, 22}, {5, 12}, {5, 21}, {5, 11},
                              {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(Pass(PageDirection::Backward, true, narrow.size()), narrow);
}

TEST(ReceiverPaging, AWidebandRadioNeverSeesTheNarrowbandPages) {
  for (PageDirection d : {PageDirection::Forward, PageDirection::Backward}) {
    for (const Stop& s : Pass(d, false, 60)) {
      EXPECT_NE(s.page, kReceiverNarrowAudio);
      EXPECT_NE(s.page, kReceiverNarrowSquelch);
    }
  }
  std::vector<std::pair<MessageNumber, int>> wide, narrow;
  for (const GotoItem& g : ReceiverGotoItems(false)) wide.push_back({g.text, g.page});
  for (const GotoItem& g : ReceiverGotoItems(true)) narrow.push_back({g.text, g.page});
  const std::vector<std::pair<MessageNumber, int>> expect_wide = {
      {TextSecondLoAlignment, 0}, {TextReceiverAudioAlignment, 2}, {TextFrontEndFilterAlignment, 5},
      {TextSquelchThresholdAlignment, 6}, {TextSearchThresholdAlignment, 8}};
  const std::vector<std::pair<MessageNumber, int>> expect_narrow = {
      {TextSecondLoAlignment, 0},         {TextReceiverAudioAlignment, 2}, {TextNarrowAudioAlignment, 3},
      {TextFrontEndFilterAlignment, 5},   {TextSquelchThresholdAlignment, 6},
      {TextNarrowSquelchAlignment, 7},    {TextSearchThresholdAlignment, 8}};
  EXPECT_EQ(wide, expect_wide);
  EXPECT_EQ(narrow, expect_narrow);
  EXPECT_EQ(&ReceiverPageSet(false).goto_items.front(), &ReceiverGotoItems(false).front());
}

TEST(ReceiverTexts, LevelTables) {
  EXPECT_EQ(GeneratorDeviationText(0), "1.5");
  EXPECT_EQ(GeneratorDeviationText(2), "3.0");
  EXPECT_EQ(GeneratorDeviationText(3), "");
  // Level 3 asks for 18 dB on a 12.5 kHz channel while the title shows 20.
  EXPECT_EQ(SquelchLevelText(3), "20");
  EXPECT_EQ(NarrowSquelchSinadText(3), "18");
  EXPECT_EQ(SquelchLevelText(5), "");
  EXPECT_EQ(SearchLevelText(1), " 1");
  EXPECT_EQ(SearchLevelText(0), "");
}

// The space bar on page 8 averages all ten places, zeros still unwritten.
TEST(SearchThreshold, MeanOfTheRingWithItsZeros) {
  struct Case {
    std::vector<std::uint8_t> readings;
    std::uint8_t threshold;
  } cases[] = {
      {{}, 0},
      {{100}, 10},
      {{99, 99, 99}, 29},                       // 297 / 10, integer division
      {std::vector<std::uint8_t>(9, 255), 229},
      {std::vector<std::uint8_t>(10, 255), 255},
      {std::vector<std::uint8_t>(13, 7), 7},    // written round: the last ten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readings.size());
    SignalRing ring;
    for (std::uint8_t r : c.readings) ring.Add(r);
    EXPECT_EQ(SearchThresholdFromRing(ring), c.threshold);
  }
}

TEST(ReadoutSleep, UntilTheNextReadingIsDue) {
  struct Case {
    std::uint8_t rate;
    std::uint32_t last, now, wait;
  } cases[] = {
      {10, 1000, 1000, 101}, {10, 1000, 1050, 51}, {10, 1000, 1100, 1}, {10, 1000, 1300, 1},
      {5, 1000, 1000, 201},  {0, 1000, 1000, 1001}, {10, 0xFFFFFFF0u, 0x10u, 69},  // across the wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    ReadoutClock clock{true, c.last};
    EXPECT_EQ(ReadoutWaitAt(clock, c.now, c.rate), c.wait);
  }
  EXPECT_EQ(ReadoutWaitAt(ReadoutClock{}, 5, 10), 1u) << "the first call starts the clock";
}

}  // namespace
}  // namespace kvx
