// The transmitter pages against kvx40-radio: the exact set commands of every
// page, values written only once the radio acknowledged them, the limits,
// the power targets and deviation limits shown, paging between sub-steps.
#include "alignment_radio_fixture.h"

#include "alignment/test_frequency.h"
#include "alignment/transmitter_rules.h"
#include "custdata/value_conversions.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

struct Frame {
  std::uint8_t code;
  std::vector<std::uint8_t> data;
  bool operator==(const Frame&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Frame& f) {
  os << std::hex << "{" << int(f.code) << ":";
  for (std::uint8_t b : f.data) os << " " << int(b);
  return os << "}" << std::dec;
}

// Commands the transmitter pages set things with (the readouts left out).
bool IsTransmitterSet(std::uint8_t code) {
  switch (code) {
    case 0x80: case 0x81: case 0x82: case 0x83: case 0x96: case 0x97: case 0x98: case 0xAC: case 0xB5:
    case 0x22: return true;
    default: return false;
  }
}

std::string WithField(std::string code, int field, std::uint8_t value) {
  EXPECT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), field, value));
  return code;
}

class TransmitterPagesTest : public AlignmentRadioTest {
 protected:
  // The image holds the radio's alignment values, as after the preparation.
  void Prepare(const std::vector<std::string>& radio_args = {}) {
    StartRadio(radio_args);
    SetWorkingHardwareCode(state_.hardware_code);
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    RadioInformationBytes info{};
    std::copy(state_.radio_information.begin(), state_.radio_information.end(), info.begin());
    TheCustomerData().InstallRadioInformation(info);
  }
  void RunAt(int page, std::array<std::uint8_t, 3> counters) {
    PageSetState s;
    s.page = page;
    s.counters = {counters[0], counters[1], counters[2], 1};
    Run([&] { ASSERT_EQ(RunPageSet(TransmitterPageSet(), s), ResultOk); });
    last_ = s;
  }
  std::vector<Frame> SetCommands() const {
    std::vector<Frame> frames;
    for (const LoggedCommand& c : Received())
      if (IsTransmitterSet(c.code)) frames.push_back({c.code, c.data});
    return frames;
  }
  Frame TransmitFrequency(int index) const {
    const auto mhz = TestFrequencyOf(state_.hardware_code, TestDirection::kTransmit, index);
    EXPECT_TRUE(mhz);
    const auto s = FrequencySettingOf(state_.hardware_code, *mhz);
    return {0x96, {s->raster, static_cast<std::uint8_t>(s->count & 0xFF), static_cast<std::uint8_t>(s->count >> 8)}};
  }
  // The page as it stood when it first waited for a key.
  std::string FirstScreen() const { return seen_.empty() ? std::string() : seen_[0].ToUtf8(); }
  void Keys(std::vector<ui::LogicalKey> keys) {
    Then([keys](ui::ScriptedBackend& t) {
      for (ui::LogicalKey k : keys) t.Key(k);
    });
  }
  PageSetState last_;
};

// The default radio: band 2, high power, 12.5 kHz, TCXO 100; 42 = 70 and
// 43 = 64 at every frequency, 46 + level element f = 90 + 30 level + f,
// 355 element i = 30 + i.
TEST_F(TransmitterPagesTest, EveryPageSendsItsCommandsAndStoresWhatTheRadioTook) {
  state_.digital_offset = 10;
  struct Case {
    const char* what;
    int page;
    std::array<std::uint8_t, 3> counters;
    std::vector<ui::LogicalKey> keys;
    int frequency;  // the transmit test frequency index sent first
    std::vector<Frame> after_frequency;
    std::vector<std::tuple<ParameterNumber, std::uint8_t, std::uint8_t>> stored;  // parameter, element, value
  } cases[] = {
      {"TCXO", 3, {1, 1, 1}, {key::kUp}, 0, {{0x80, {100}}, {0x80, {101}}}, {{23, 0, 101}}},
      {"power level 2, frequency 3", 2, {2, 3, 1}, {key::kUp}, 2,
       {{0x83, {2, 1, 122}}, {0x83, {2, 1, 123}}}, {{47, 2, 123}, {46, 2, 92}}},
      {"power level 4, frequency 1, down", 2, {4, 1, 1}, {key::kDown}, 0,
       {{0x83, {0, 3, 180}}, {0x83, {0, 3, 179}}}, {{49, 0, 179}}},
      {"VCO attenuator, frequency 2", 4, {1, 2, 2}, {key::kUp}, 1,
       {{0x81, {1, 0}}, {0x82, {1, 64}}, {0x82, {1, 65}}, {0x81, {1, 70}}}, {{43, 1, 65}, {42, 1, 70}}},
      {"TCXO attenuator, frequency 1", 5, {1, 1, 1}, {key::kDown}, 0,
       {{0x81, {0, 70}}, {0x81, {0, 69}}}, {{42, 0, 69}}},
      {"final, frequency 3", 6, {1, 3, 3}, {key::kUp}, 2,
       {{0x82, {2, 64}}, {0x81, {2, 70}}, {0x82, {2, 65}}, {0x81, {2, 71}}}, {{43, 2, 65}, {42, 2, 71}}},
      {"12.5 kHz, frequency 1", 7, {1, 1, 1}, {key::kDown}, 0,
       {{0xB5, {5, 35}}, {0xB5, {8, 38}}, {0xB5, {5, 34}}, {0xB5, {8, 37}}}, {{355, 5, 34}, {355, 8, 37}}},
      {"12.5 kHz, frequency 3", 7, {1, 3, 3}, {key::kUp}, 2,
       {{0xB5, {7, 37}}, {0xB5, {10, 40}}, {0xB5, {7, 38}}, {0xB5, {10, 41}}}, {{355, 7, 38}, {355, 10, 41}}},
      {"digital, offset in the radio only", 8, {1, 1, 1}, {key::kUp, key::kEnter}, 1,
       {{0x22, {}}, {0x98, {0xB0}}, {0xAC, {10}}, {0xAC, {11}}, {0xAC, {11}}, {0x97, {}}},
       {{43, 1, 64}, {42, 1, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    steps_.clear();
    seen_.clear();
    Keys(c.keys);
    RunAt(c.page, c.counters);
    std::vector<Frame> expected{TransmitFrequency(c.frequency)};
    expected.insert(expected.end(), c.after_frequency.begin(), c.after_frequency.end());
    EXPECT_EQ(SetCommands(), expected);
    const sim::RadioState after = StopRadio();
    for (const auto& [p, e, v] : c.stored) {
      EXPECT_EQ(ReadAdjustedValue(p, e), v) << p << "." << int(e);
    }
    // The radio holds what the image holds.
    const auto image = TheCustomerData().RadioInformationBlock();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), after.radio_information.begin()));
    if (c.page == 8) {
      EXPECT_EQ(after.digital_offset, 11);
    }
  }
}

// A change the radio does not answer is not written; on the double pages
// a VCO value the radio took stays while the TCXO value it missed does not.
TEST_F(TransmitterPagesTest, TheImageChangesOnlyAfterTheRadiosAcknowledgement) {
  struct Case {
    const char* what;
    int page;
    std::array<std::uint8_t, 3> counters;
    int answered;  // commands the radio answers from the start of the page
    std::vector<std::tuple<ParameterNumber, std::uint8_t, std::uint8_t>> stored;
  } cases[] = {
      {"TCXO", 3, {1, 1, 1}, 2, {{23, 0, 100}}},
      {"power", 2, {1, 1, 1}, 2, {{46, 0, 90}}},
      {"VCO attenuator", 4, {1, 1, 1}, 3, {{43, 0, 64}}},
      {"TCXO attenuator", 5, {1, 1, 1}, 2, {{42, 0, 70}}},
      {"final: VCO taken, TCXO missed", 6, {1, 1, 1}, 4, {{43, 0, 65}, {42, 0, 70}}},
      {"final: VCO missed", 6, {1, 1, 1}, 3, {{43, 0, 64}, {42, 0, 70}}},
      {"12.5 kHz: VCO taken, TCXO missed", 7, {1, 1, 1}, 4, {{355, 5, 36}, {355, 8, 38}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({"--silent-after", std::to_string(c.answered)});
    steps_.clear();
    seen_.clear();
    Keys({key::kUp});
    Keys({key::kEnter});  // the message
    RunAt(c.page, c.counters);
    for (const auto& [p, e, v] : c.stored) {
      EXPECT_EQ(ReadAdjustedValue(p, e), v) << p << "." << int(e);
    }
    StopRadio();
  }
}

// At the limits the keys beep and nothing more is sent.
TEST_F(TransmitterPagesTest, LimitsBeepAndSendNothing) {
  struct Case {
    const char* what;
    int page;
    std::vector<std::tuple<ParameterNumber, std::uint8_t, std::uint8_t>> start;
    ui::LogicalKey key;
    std::size_t commands;  // set commands sent in all
  } cases[] = {
      {"final, VCO at 127", 6, {{43, 0, 127}, {42, 0, 100}}, key::kUp, 3},
      {"final, TCXO at 127", 6, {{43, 0, 20}, {42, 0, 127}}, key::kUp, 3},
      {"final, TCXO at 0", 6, {{43, 0, 20}, {42, 0, 0}}, key::kDown, 3},
      {"12.5 kHz, VCO at 0", 7, {{355, 5, 0}, {355, 8, 9}}, key::kDown, 3},
      {"VCO attenuator at 127", 4, {{43, 0, 127}}, key::kUp, 4},
      {"TCXO attenuator at 0", 5, {{42, 0, 0}}, key::kDown, 2},
      {"power at 255", 2, {{46, 0, 255}}, key::kUp, 2},
      {"TCXO at 0", 3, {{23, 0, 0}}, key::kDown, 2},
      {"TCXO at 255", 3, {{23, 0, 255}}, key::kUp, 2},
      {"other keys", 5, {}, key::kEnter, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    for (const auto& [p, e, v] : c.start) ASSERT_EQ(StoreAdjustedValue(p, e, v), ResultOk);
    steps_.clear();
    const int beeps = term_.beeps();
    Keys({c.key});
    RunAt(c.page, {1, 1, 1});
    EXPECT_EQ(term_.beeps() - beeps, 1);
    EXPECT_EQ(SetCommands().size(), c.commands);
    for (const auto& [p, e, v] : c.start) EXPECT_EQ(ReadAdjustedValue(p, e), v);
    StopRadio();
  }
}

// The digital offset stops where either attenuator plus the offset is 255;
// going down it stops at 0.
TEST_F(TransmitterPagesTest, TheDigitalOffsetCeiling) {
  struct Case {
    std::uint8_t vco, tcxo, offset;
    ui::LogicalKey key;
    std::uint8_t sent_last;
    bool beep;
  } cases[] = {
      {127, 100, 128, key::kUp, 128, true},
      {100, 127, 127, key::kUp, 128, false},
      {100, 127, 128, key::kUp, 128, true},
      {0, 0, 0, key::kDown, 0, true},
      {0, 0, 254, key::kUp, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.offset));
    state_.digital_offset = c.offset;
    Prepare();
    ASSERT_EQ(StoreAdjustedValue(43, 1, c.vco), ResultOk);
    ASSERT_EQ(StoreAdjustedValue(42, 1, c.tcxo), ResultOk);
    steps_.clear();
    const int beeps = term_.beeps();
    Keys({c.key});
    RunAt(kTxDigitalModulation, {1, 1, 1});
    EXPECT_EQ(term_.beeps() - beeps, c.beep ? 1 : 0);
    const std::vector<Frame> frames = SetCommands();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], (Frame{0xAC, {c.sent_last}}));
    EXPECT_EQ(frames.back(), (Frame{0x97, {}}));
    StopRadio();
  }
}

// What the power page asks for, by power class and band.
TEST_F(TransmitterPagesTest, PowerTargetsAndLimitsOnThePage) {
  struct Case {
    std::uint8_t power_class, band, level;
    const char* target;
    const char* limits;
  } cases[] = {
      {1, 2, 1, "Power:  100mW", "0.084 to 0.106W"},
      {0, 1, 4, "Power:  5.0W ", "4.200 to 5.200W"},
      {0, 2, 4, "Power:  5.0W ", "4.200 to 5.200W"},
      {0, 4, 4, "Power:  4.0W ", "3.360 to 4.200W"},
      {0, 0, 4, "Power:  4.0W ", "3.360 to 4.200W"},
  };
  const std::string code = state_.hardware_code;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    state_.hardware_code = WithField(WithField(code, kFieldTransmitterPower, c.power_class), kFieldFrequencyBand, c.band);
    Prepare();
    steps_.clear();
    seen_.clear();
    Keys({key::kEscape});
    RunAt(kTxPower, {c.level, 1, 1});
    EXPECT_NE(FirstScreen().find(c.target), std::string::npos) << FirstScreen();
    EXPECT_NE(FirstScreen().find(c.limits), std::string::npos) << FirstScreen();
    // Instructions wider than the page go on at the next row, between words.
    EXPECT_NE(FirstScreen().find("│   meter"), std::string::npos) << FirstScreen();
    EXPECT_NE(FirstScreen().find("│   (T.I.U.) flying lead."), std::string::npos) << FirstScreen();
    StopRadio();
  }
}

// The deviation limits follow the spacing; the 12.5 kHz page always shows
// the 12.5 kHz ones, the digital page the digital ones.
TEST_F(TransmitterPagesTest, DeviationLimitsOnThePages) {
  struct Case {
    std::uint8_t spacing;
    int page;
    const char* limits;
  } cases[] = {
      {0, kTxModulationVco, "2.250 to 2.375 kHz"},
      {1, kTxModulationVco, "3.600 to 3.800 kHz"},
      {2, kTxModulationFinal, "reading of 4.500 to 4.750 khz"},
      {2, kTxModulationNarrowband, "reading of 2.250 to 2.375 khz"},
      {1, kTxDigitalModulation, "reading of 3.450 to 3.600 khz"},
  };
  const std::string code = state_.hardware_code;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits);
    state_.hardware_code = WithField(code, kFieldChannelSpacing, c.spacing);
    Prepare();
    steps_.clear();
    seen_.clear();
    Keys({key::kEscape});
    RunAt(c.page, {1, 1, 1});
    EXPECT_NE(FirstScreen().find(c.limits), std::string::npos) << FirstScreen();
    StopRadio();
  }
}

// Page keys through the running set: each step's title, and the radio's
// narrowband mark and model deciding the pages that apply.
TEST_F(TransmitterPagesTest, PagingThroughSubStepsAndSkippedPages) {
  const std::string code = state_.hardware_code;
  struct Case {
    const char* what;
    std::string hardware_code;
    std::uint8_t mark;
    int page;
    std::array<std::uint8_t, 3> counters;
    std::vector<ui::LogicalKey> keys;
    std::vector<const char*> titles;  // on the first page and after each key
  } cases[] = {
      {"power L4 F3 on to TCXO and back", code, 0xEA, kTxPower, {4, 3, 1}, {key::kPageDown, key::kPageUp},
       {"Power:  5.0W ", "TCXO Alignment", "Power:  5.0W   Frequency: 174.00000"}},
      {"25 kHz without the mark: no 12.5 kHz page", WithField(code, kFieldChannelSpacing, 2), 0x00,
       kTxModulationFinal, {1, 1, 1}, {key::kPageDown, key::kPageUp, key::kPageUp, key::kPageUp},
       {"(Final Adjustment)", "(VCO adjustment)     Frequency: 160.00000", "(Final Adjustment)   Frequency: 146.00000",
        "(TCXO adjustment)", "(VCO adjustment)"}},
      {"25 kHz with the mark: 12.5 kHz page", WithField(code, kFieldChannelSpacing, 2), 0xEA,
       kTxModulationFinal, {1, 1, 1}, {key::kPageDown, key::kPageDown, key::kPageUp},
       {"(Final Adjustment)", "(12.5kHz Adjustment)", "(VCO adjustment)     Frequency: 160.00000",
        "(12.5kHz Adjustment) Frequency: 146.00000"}},
      {"digital: back from page 0 to page 8, then 6 at frequency 3", WithField(code, kFieldTransceiverModel, 10),
       0x00, kTxVcoAboveBand, {1, 1, 1}, {key::kPageUp, key::kPageDown, key::kPageUp},
       {"Transmitter VCO alignment", "(Digital Modulation) Frequency: 160.00000", "(Digital Modulation)",
        "(Final Adjustment)   Frequency: 174.00000"}},
      {"analogue: back from page 0 to page 6 at frequency 3", code, 0x00, kTxVcoAboveBand, {1, 1, 1},
       {key::kPageUp}, {"Transmitter VCO alignment", "(Final Adjustment)   Frequency: 174.00000"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.hardware_code = c.hardware_code;
    state_.radio_information[72] = c.mark;
    Prepare();
    steps_.clear();
    seen_.clear();
    for (ui::LogicalKey k : c.keys) Keys({k});
    RunAt(c.page, c.counters);
    ASSERT_GE(seen_.size(), c.titles.size());
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      const std::string screen = seen_[i].ToUtf8();
      EXPECT_NE(screen.find(c.titles[i]), std::string::npos) << i << "\n" << screen;
      EXPECT_EQ(screen.find("(12.5kHz Adjustment)") != std::string::npos && c.mark != 0xEA, false) << screen;
    }
    StopRadio();
  }
}

// F5 offers the four procedures with the current page's item highlighted;
// a choice starts the procedure at its first sub-step.
TEST_F(TransmitterPagesTest, GotoFromTheFinalPageToThePowerPage) {
  Prepare();
  steps_.clear();
  seen_.clear();
  Keys({key::kGoto});
  Then([](ui::ScriptedBackend& t) { t.Keys({key::kDown, key::kEnter}); });
  Keys({key::kEscape});
  RunAt(kTxModulationFinal, {1, 3, 3});
  ASSERT_GE(seen_.size(), 3u);
  const std::string menu = seen_[1].ToUtf8();
  for (const char* item : {"Transmitter VCO Alignment", "Transmitter Power Alignment", "TCXO Alignment",
                           "Modulation/Deviation Alignment"})
    EXPECT_NE(menu.find(item), std::string::npos) << menu;
  EXPECT_EQ(menu.find("12.5kHz"), std::string::npos);
  EXPECT_NE(seen_[2].ToUtf8().find("Power:  500mW  Frequency: 146.00000"), std::string::npos)
      << seen_[2].ToUtf8();
  EXPECT_EQ(last_.page, kTxPower);
  EXPECT_EQ(last_.counters[0], 1);
  EXPECT_EQ(last_.counters[1], 1);
  StopRadio();
}

}  // namespace
}  // namespace kvx
