// The alignment's pure rules: test frequencies and what the radio is sent
// for them, the hardware code fields it needs, the readout limiter, the
// adjust decisions, paging, the Goto highlight and the bar graph range.
#include <gtest/gtest.h>

#include "alignment/adjust.h"
#include "alignment/alignment.h"
#include "alignment/alignment_tables.h"
#include "alignment/page_set.h"
#include "alignment/readout.h"
#include "alignment/test_frequency.h"
#include "custdata/value_conversions.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

namespace key = ui::key;

constexpr std::string_view kBand2 = "01H1111SA91AZ001";  // 146..174 MHz

TEST(TestFrequencies, ByBandDirectionAndIndex) {
  struct Case {
    TestDirection direction;
    int index;
    std::optional<double> mhz;
  } cases[] = {
      {TestDirection::kReceive, 0, 146.2}, {TestDirection::kReceive, 2, 173.8},
      {TestDirection::kReceive, 3, std::nullopt}, {TestDirection::kTransmit, 0, 146.0},
      {TestDirection::kTransmit, 3, 141.0}, {TestDirection::kTransmit, 4, 179.0},
      {TestDirection::kTransmit, 5, std::nullopt}, {TestDirection::kTransmit, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestFrequencyOf(kBand2, c.direction, c.index), c.mhz) << c.index;
  }
  EXPECT_EQ(FormatTestFrequency(146.0), "146.00000");
  EXPECT_EQ(FormatTestFrequency(78.1), " 78.10000");
}

TEST(TestFrequencies, CountAndRasterFlagFromTheBandBase) {
  // Band 2 starts at 146 MHz on the code's base: 1.25 kHz steps.
  const auto base = BandBaseMHz(2);
  ASSERT_TRUE(base);
  struct Case {
    double mhz;
    std::uint16_t count;
    std::uint8_t raster;
  } cases[] = {
      {*base + 0.0, 0, FrequencyRaster(*base)},
      {*base + 0.00625, 5, FrequencyRaster(*base + 0.00625)},
      {*base + 0.005, 4, FrequencyRaster(*base + 0.005)},
      {*base + 0.00375, 3, FrequencyRaster(*base + 0.00375)},
      {*base + 0.0006, 0, FrequencyRaster(*base)},  // rounds to the nearest step
  };
  for (const Case& c : cases) {
    const auto s = FrequencySettingOf(kBand2, c.mhz);
    ASSERT_TRUE(s) << c.mhz;
    EXPECT_EQ(s->count, c.count) << c.mhz;
    EXPECT_EQ(s->raster, c.raster) << c.mhz;
  }
  // The raster flag is the one of the frequency the count stands for.
  const auto s = FrequencySettingOf(kBand2, *base + 0.00626);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->raster, FrequencyRaster(FrequencyFromCode(s->count, *base)));
}

std::string WithField(std::string code, int field, char c) {
  code[static_cast<std::size_t>(kHardwareCodeFields[static_cast<std::size_t>(field)].first)] = c;
  return code;
}

TEST(AlignmentHardwareCode, NamesTheFirstFieldThatDoesNotDecode) {
  EXPECT_EQ(UndecodableAlignmentField(kBand2), std::nullopt);
  struct Case {
    int field;
    const char* name;
  } cases[] = {
      {kFieldFrequencyBand, "frequency band"},
      {kFieldChannelSpacing, "channel spacing"},
      {kFieldTransceiverModel, "transceiver model"},
  };
  for (const Case& c : cases) {
    const std::string code = WithField(std::string(kBand2), c.field, '#');
    EXPECT_EQ(UndecodableAlignmentField(code), c.field) << code;
    EXPECT_EQ(AlignmentFieldName(c.field), c.name);
    EXPECT_EQ(TestFrequencyOf(code, TestDirection::kTransmit, 0).has_value(), c.field != kFieldFrequencyBand);
  }
  EXPECT_EQ(UndecodableAlignmentField(""), kFieldFrequencyBand);
}

TEST(ReadoutLimiter, AtMostOneReadingPerIntervalAndNeverDividesByZero) {
  struct Case {
    std::uint8_t rate;
    std::uint32_t interval;
  } rates[] = {{10, 100}, {1, 1000}, {0, 1000}, {255, 3}, {3, 333}};
  for (const auto& c : rates) EXPECT_EQ(ReadoutIntervalMs(c.rate), c.interval) << int(c.rate);

  // Rate 10: the first call starts the clock; a reading is due only once
  // more than 100 ms have passed, then the clock starts again.
  struct Step {
    std::uint32_t now;
    bool due;
  } steps[] = {{5000, false}, {5100, false}, {5101, true}, {5150, false}, {5201, false}, {5202, true}};
  ReadoutClock clock;
  for (const Step& s : steps) EXPECT_EQ(ReadoutDueAt(clock, s.now, 10), s.due) << s.now;

  // Across the wrap of the 32-bit millisecond count.
  ReadoutClock wrap{true, 0xFFFFFFF0u};
  EXPECT_FALSE(ReadoutDueAt(wrap, 0x00000050u, 10));
  EXPECT_TRUE(ReadoutDueAt(wrap, 0x00000060u, 10));
}

TEST(SignalRingTest, KeepsTheLastTenReadings) {
  SignalRing ring;
  for (int k = 1; k <= 12; ++k) ring.Add(static_cast<std::uint8_t>(k));
  EXPECT_EQ(ring.position, 2);
  EXPECT_EQ(ring.readings[0], 11);
  EXPECT_EQ(ring.readings[1], 12);
  EXPECT_EQ(ring.readings[2], 3);
}

TEST(AdjustDecisions, LimitsBeepAndSendNothing) {
  struct Case {
    std::uint8_t value, maximum;
    ui::LogicalKey key;
    AdjustAction action;
    std::uint8_t sent;
  } cases[] = {
      {0, 255, key::kDown, AdjustAction::kBeep, 0},     {255, 255, key::kUp, AdjustAction::kBeep, 255},
      {127, 127, key::kUp, AdjustAction::kBeep, 127},   {7, 7, key::kUp, AdjustAction::kBeep, 7},
      {200, 127, key::kUp, AdjustAction::kBeep, 200},   // a stored value above the maximum never grows
      {6, 7, key::kUp, AdjustAction::kSend, 7},         {1, 63, key::kDown, AdjustAction::kSend, 0},
      {10, 31, key::kEscape, AdjustAction::kLeave, 10}, {10, 31, key::kPageUp, AdjustAction::kLeave, 10},
      {10, 31, key::kNextPage, AdjustAction::kLeave, 10}, {10, 31, key::kEnter, AdjustAction::kBeep, 10},
      {10, 31, key::kLeft, AdjustAction::kBeep, 10},
  };
  for (const Case& c : cases) {
    const AdjustStep s = DecideAdjust(c.value, c.maximum, c.key);
    EXPECT_EQ(s.action, c.action) << int(c.value) << " key " << int(c.key);
    if (s.action == AdjustAction::kSend) {
      EXPECT_EQ(s.value, c.sent);
    }
  }
}

TEST(PageTurns, WrapAtBothEndsAndGotoHighlightsThePagesItem) {
  struct Case {
    int page, count;
    ui::PageDirection direction;
    int next;
  } cases[] = {
      {0, 3, ui::PageDirection::Backward, 2}, {2, 3, ui::PageDirection::Forward, 0},
      {1, 3, ui::PageDirection::Forward, 2},  {0, 1, ui::PageDirection::Forward, 0},
  };
  for (const Case& c : cases) {
    PageSetState s;
    s.page = c.page;
    EXPECT_EQ(WrapPageTurn(c.direction, s, c.count), c.next) << c.page;
  }
  constexpr GotoItem items[] = {{1032, 0}, {192, 2}, {193, 3}, {194, 4}};
  const int highlight[] = {0, 0, 1, 2, 3, 3, 3, 3, 3};
  for (int page = 0; page < 9; ++page) EXPECT_EQ(GotoHighlight(items, page), highlight[page]) << page;
}

TEST(BarGraphRange, ParsesLowDotDotHighOrNothing) {
  struct Case {
    const char* text;
    bool present;
    unsigned low, high;
  } cases[] = {
      {"119..135", true, 119, 135}, {"0..255", true, 0, 255}, {"", false, 0, 255},
      {"135..119", false, 0, 255},  {"1..300", false, 0, 255}, {"..5", false, 0, 255},
      {"5..", false, 0, 255},       {"a..b", false, 0, 255},  {"1...5", false, 0, 255},
  };
  for (const Case& c : cases) {
    const BarRange r = ParseBarRange(c.text);
    EXPECT_EQ(r.present, c.present) << c.text;
    if (r.present) {
      EXPECT_EQ(r.low, c.low);
      EXPECT_EQ(r.high, c.high);
    }
  }
  EXPECT_TRUE(ReadingInRange(ParseBarRange("119..135"), 119));
  EXPECT_TRUE(ReadingInRange(ParseBarRange("119..135"), 135));
  EXPECT_FALSE(ReadingInRange(ParseBarRange("119..135"), 136));
  EXPECT_TRUE(ReadingInRange(ParseBarRange(""), 0));
}

TEST(ProgrammerDirectoryRule, EverythingFromTheSetupFileNameOn) {
  EXPECT_EQ(ProgrammerDirectoryOf("/opt/kvx/KVXSETUP.DAT"), "/opt/kvx/");
  EXPECT_EQ(ProgrammerDirectoryOf("/a/KVXSETUP.DAT/b/KVXSETUP.DAT"), "/a/");
  EXPECT_EQ(ProgrammerDirectoryOf("/opt/kvx/other.dat"), "/opt/kvx/");
  EXPECT_EQ(ProgrammerDirectoryOf(std::string(70, 'd') + "/KVXSETUP.DAT").size(), 63u);
}

TEST(AlignmentTables, EveryParameterAndCommandIsKnownOnce) {
  for (const AlignmentParameter& p : kAlignmentParameters) {
    EXPECT_EQ(FindAlignmentParameter(p.parameter), &p) << p.parameter;
    EXPECT_NE(FindAlignmentCommand(p.command), nullptr) << p.parameter;
  }
  EXPECT_EQ(FindAlignmentParameter(34), nullptr);
  EXPECT_EQ(FindAlignmentParameter(50), nullptr);
  for (const AlignmentCommand& c : kAlignmentCommands) EXPECT_EQ(FindAlignmentCommand(c.code), &c);
  // Arrows and the special signs are single code page 437 bytes.
  EXPECT_EQ(AlignmentInstruction(15).substr(8, 1), "\x18");
  EXPECT_NE(AlignmentInstruction(7).find("0.35\xE6V"), std::string_view::npos);
  EXPECT_NE(AlignmentInstruction(17).find("\xF1" "1dB"), std::string_view::npos);
  EXPECT_EQ(AlignmentInstruction(33), "");
  EXPECT_EQ(AlignmentInstruction(31), "Transmitter VCO alignment                           Frequency %s MHz");
}

// Every instruction wrapped to the page: no line longer than the page, no
// line that a break starts begins with a blank, no word is lost or split,
// and a line of the text itself keeps its indent.
TEST(InstructionWrap, LinesFitAndABreakStartsNoLineWithABlank) {
  constexpr std::size_t kWidth = kPageColumns - 3;
  const auto words = [](std::string_view t) {
    std::vector<std::string> w;
    std::string word;
    for (char c : t) {
      if (c == ' ' || c == '\n') {
        if (!word.empty()) w.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) w.push_back(word);
    return w;
  };
  for (std::size_t n = 0; n < kAlignmentInstructionCount; ++n) {
    SCOPED_TRACE(n);
    const std::string_view text = AlignmentInstruction(static_cast<int>(n));
    const std::string wrapped = WrapInstruction(text, kWidth);
    EXPECT_EQ(words(wrapped), words(text));
    std::size_t own_lines = 1;
    for (char c : text) own_lines += c == '\n';
    std::size_t start = 0, line = 0, own = 0;
    std::string_view rest = text;
    for (;;) {
      const std::size_t end = wrapped.find('\n', start);
      const std::string_view l = std::string_view(wrapped).substr(start, end == std::string::npos ? end : end - start);
      EXPECT_LE(l.size(), kWidth) << l;
      // Does this line start a line of the text itself?
      const bool starts_own = line == 0 || rest.substr(0, l.size()) == l;
      if (starts_own && own < own_lines) {
        const std::size_t next = rest.find('\n');
        const std::string_view own_line = rest.substr(0, next);
        EXPECT_EQ(l, own_line.substr(0, l.size()));
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        ++own;
      } else {
        EXPECT_FALSE(!l.empty() && l.front() == ' ') << "a broken line starts with a blank: [" << l << "]";
      }
      if (end == std::string::npos) break;
      start = end + 1;
      ++line;
    }
  }
  EXPECT_EQ(WrapInstruction("aaa bbb ccc", 7), "aaa bbb\nccc");
  EXPECT_EQ(WrapInstruction("aaa  bbb", 3), "aaa\nbbb");
  EXPECT_EQ(WrapInstruction("aaaaaaaa", 3), "aaa\naaa\naa");
  EXPECT_EQ(WrapInstruction("  aa\n  bb", 10), "  aa\n  bb");
}

}  // namespace
}  // namespace kvx
