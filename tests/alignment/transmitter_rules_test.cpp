// The transmitter set's pure rules: power targets and their texts,
// deviation limits, page skipping, sub-steps and the Goto highlight.
#include <gtest/gtest.h>

#include <vector>

#include "alignment/transmitter_rules.h"

namespace kvx {
namespace {

using Dir = ui::PageDirection;
constexpr std::uint8_t kHigh = 0, kLow = 1;

TEST(PowerTargets, ByClassBandGroupAndLevel) {
  struct Case {
    std::uint8_t power_class, band;
    int level;
    const char* title;
    const char* low;
    const char* high;
  } cases[] = {
      {kLow, 2, 1, "100mW", "0.084", "0.106"},  {kLow, 4, 4, "1.0W ", "0.840", "1.060"},
      {kHigh, 1, 4, "5.0W ", "4.200", "5.200"}, {kHigh, 2, 4, "5.0W ", "4.200", "5.200"},
      {kHigh, 0, 4, "4.0W ", "3.360", "4.200"}, {kHigh, 3, 4, "4.0W ", "3.360", "4.200"},
      {kHigh, 6, 4, "4.0W ", "3.360", "4.200"}, {kHigh, 2, 1, "500mW", "0.420", "0.530"},
      {kHigh, 5, 3, "2.5W ", "2.100", "2.600"}, {kLow, 1, 2, "200mW", "0.168", "0.212"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.power_class) << " band " << int(c.band) << " level " << c.level);
    const auto t = PowerTargetOf(c.power_class, c.band, c.level);
    ASSERT_TRUE(t);
    EXPECT_EQ(PowerTitleText(t->target), c.title);
    EXPECT_EQ(PowerLimitText(t->low), c.low);
    EXPECT_EQ(PowerLimitText(t->high), c.high);
  }
  EXPECT_FALSE(PowerTargetOf(kHigh, 7, 1));
  EXPECT_FALSE(PowerTargetOf(kHigh, 2, 0));
  EXPECT_FALSE(PowerTargetOf(kHigh, 2, 5));
  EXPECT_FALSE(PowerTargetOf(2, 2, 1));
}

TEST(DeviationLimits, BySpacing) {
  EXPECT_EQ(AnalogueDeviationLimits(0).low, "2.250");
  EXPECT_EQ(AnalogueDeviationLimits(0).high, "2.375");
  EXPECT_EQ(AnalogueDeviationLimits(1).low, "3.600");
  EXPECT_EQ(AnalogueDeviationLimits(2).high, "4.750");
  EXPECT_EQ(DigitalDeviationLimits(0).low, "2.150");
  EXPECT_EQ(DigitalDeviationLimits(1).high, "3.600");
  EXPECT_EQ(DigitalDeviationLimits(2).low, "4.300");
}

TEST(TransmitterConditionsTest, NarrowbandNeedsTwentyFiveKilohertzAndTheMark) {
  struct Case {
    std::optional<std::uint8_t> spacing;
    std::uint8_t mark;
    std::optional<std::uint8_t> model;
    bool narrowband, digital;
  } cases[] = {
      {2, 0xEA, 0, true, false},  {2, 0xE9, 0, false, false}, {1, 0xEA, 0, false, false},
      {0, 0xEA, 10, false, true}, {std::nullopt, 0xEA, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const TransmitterConditions t = TransmitterConditionsOf(c.spacing, c.mark, c.model);
    EXPECT_EQ(t.narrowband, c.narrowband);
    EXPECT_EQ(t.digital, c.digital);
  }
}

struct Counters {
  int level, frequency, pass;
  bool operator==(const Counters&) const = default;
};
Counters Of(const PageSetState& s) { return {s.counters[0], s.counters[1], s.counters[2]}; }

TEST(TransmitterPageTurns, SubStepsAndSkips) {
  const TransmitterConditions plain{false, false}, narrow{true, false}, digital{false, true};
  struct Case {
    const char* what;
    int page;
    Counters before;
    Dir direction;
    TransmitterConditions conditions;
    int next;
    Counters after;
  } cases[] = {
      {"power L4 F3 on to TCXO", 2, {4, 3, 1}, Dir::Forward, plain, 3, {4, 3, 1}},
      {"TCXO back to power L4 F3", 3, {1, 1, 1}, Dir::Backward, plain, 2, {4, 3, 3}},
      {"power: frequency fastest", 2, {1, 3, 1}, Dir::Forward, plain, 2, {2, 1, 1}},
      {"power back over a level", 2, {3, 1, 1}, Dir::Backward, plain, 2, {2, 3, 1}},
      {"power L1 F1 back to VCO below", 2, {1, 1, 1}, Dir::Backward, plain, 1, {1, 1, 1}},
      {"VCO below on starts power at 1", 1, {3, 2, 2}, Dir::Forward, plain, 2, {1, 1, 1}},
      {"TCXO on to the first pass", 3, {4, 3, 3}, Dir::Forward, plain, 4, {4, 1, 1}},
      {"final, next pass", 6, {1, 1, 1}, Dir::Forward, plain, 4, {1, 2, 2}},
      {"final, narrowband", 6, {1, 2, 2}, Dir::Forward, narrow, 7, {1, 2, 2}},
      {"final, last pass wraps", 6, {1, 3, 3}, Dir::Forward, plain, 0, {1, 3, 3}},
      {"12.5 kHz, next pass", 7, {1, 2, 2}, Dir::Forward, narrow, 4, {1, 3, 3}},
      {"12.5 kHz, last pass wraps", 7, {1, 3, 3}, Dir::Forward, narrow, 0, {1, 3, 3}},
      {"VCO modulation, first pass back", 4, {1, 1, 1}, Dir::Backward, plain, 3, {1, 1, 1}},
      {"VCO modulation back a pass", 4, {1, 2, 2}, Dir::Backward, plain, 6, {1, 1, 1}},
      {"VCO modulation back a pass, narrowband", 4, {1, 3, 3}, Dir::Backward, narrow, 7, {1, 2, 2}},
      {"page 0 back, digital", 0, {1, 1, 1}, Dir::Backward, digital, 8, {1, 3, 3}},
      {"page 0 back, narrowband", 0, {1, 1, 1}, Dir::Backward, narrow, 7, {1, 3, 3}},
      {"page 0 back", 0, {1, 1, 1}, Dir::Backward, plain, 6, {1, 3, 3}},
      {"digital back", 8, {1, 3, 3}, Dir::Backward, digital, 6, {1, 3, 3}},
      {"digital on stays", 8, {1, 3, 3}, Dir::Forward, digital, 8, {1, 3, 3}},
      {"12.5 kHz back", 7, {1, 2, 2}, Dir::Backward, narrow, 6, {1, 2, 2}},
      {"modulation TCXO back", 5, {1, 2, 2}, Dir::Backward, plain, 4, {1, 2, 2}},
      {"VCO above on", 0, {1, 1, 1}, Dir::Forward, plain, 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageSetState s;
    s.page = c.page;
    s.counters = {static_cast<std::uint8_t>(c.before.level), static_cast<std::uint8_t>(c.before.frequency),
                  static_cast<std::uint8_t>(c.before.pass), 1};
    EXPECT_EQ(TransmitterPageTurn(c.direction, s, c.conditions), c.next);
    EXPECT_EQ(Of(s), c.after);
  }
}

// Pages shown walking the set from page 0 for `steps` page keys.
std::vector<int> Walk(Dir direction, const TransmitterConditions& c, int steps) {
  PageSetState s;
  std::vector<int> pages{0};
  for (int i = 0; i < steps; ++i) {
    s.page = TransmitterPageTurn(direction, s, c);
    pages.push_back(s.page);
  }
  return pages;
}

TEST(TransmitterPageTurns, AWholePassVisitsEveryStepOnceAndWraps) {
  std::vector<int> expected{0, 1};
  expected.insert(expected.end(), 12, 2);
  expected.push_back(3);
  for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), {4, 5, 6});
  expected.push_back(0);
  EXPECT_EQ(Walk(Dir::Forward, {false, false}, static_cast<int>(expected.size()) - 1), expected);

  // Backward the same steps in reverse order, from page 0.
  std::vector<int> backward(expected.rbegin(), expected.rend());
  EXPECT_EQ(Walk(Dir::Backward, {false, false}, static_cast<int>(backward.size()) - 1), backward);

  std::vector<int> narrow{0, 1};
  narrow.insert(narrow.end(), 12, 2);
  narrow.push_back(3);
  for (int pass = 0; pass < 3; ++pass) narrow.insert(narrow.end(), {4, 5, 6, 7});
  narrow.push_back(0);
  EXPECT_EQ(Walk(Dir::Forward, {true, false}, static_cast<int>(narrow.size()) - 1), narrow);
  std::vector<int> narrow_back(narrow.rbegin(), narrow.rend());
  EXPECT_EQ(Walk(Dir::Backward, {true, false}, static_cast<int>(narrow_back.size()) - 1), narrow_back);
}

TEST(TransmitterPageTurns, PagesThatDoNotApplyAreNeverShown) {
  for (Dir d : {Dir::Forward, Dir::Backward}) {
    for (int p : Walk(d, {false, false}, 200)) {
      EXPECT_NE(p, 7) << "12.5 kHz page without narrowband";
      EXPECT_NE(p, 8) << "digital page on an analogue model";
    }
    for (int p : Walk(d, {true, false}, 200)) EXPECT_NE(p, 8);
  }
  // Only paging back from page 0 reaches the digital page.
  const std::vector<int> back = Walk(Dir::Backward, {false, true}, 2);
  EXPECT_EQ(back, (std::vector<int>{0, 8, 6}));
  for (int p : Walk(Dir::Forward, {false, true}, 200)) EXPECT_NE(p, 8);
}

TEST(TransmitterGoto, EachPageHighlightsItsItem) {
  const int highlight[kTransmitterPageCount] = {0, 0, 1, 2, 3, 3, 0, 0, 3};
  for (int page = 0; page < kTransmitterPageCount; ++page)
    EXPECT_EQ(TransmitterGotoHighlight(page), highlight[page]) << page;
}

}  // namespace
}  // namespace kvx
