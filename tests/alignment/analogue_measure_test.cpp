// Analogue measure calibration: the text lines of the decoded readings, and
// the screens against kvx40-radio on a pseudo-terminal (10 ms ticks) with
// the in-memory terminal: paging and its wrap, the Goto menu, the readout
// rate with no key, the battery and accessory values without a text, and
// the sensor thresholds stored only after the radio's acknowledgement.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "alignment/adjust.h"
#include "alignment/analogue_measure.h"
#include "alignment/analogue_measure_thresholds.h"
#include "alignment_radio_fixture.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "text/message_file.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

AnalogueReading Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2 = 0) { return {{b0, b1, b2}}; }

TEST(AnalogueTextLine, DecodedReadingsCases) {
  struct Case {
    int screen;
    AnalogueReading reading;
    const char* line;
  } cases[] = {
      {0, Bytes(9, 0), "Speech detected = No"},
      {0, Bytes(9, 3), "Speech detected = Yes"},
      {2, Bytes(9, 0), "Squelch (30dB SINAD) = Closed"},
      {2, Bytes(9, 1), "Squelch (30dB SINAD) = Open"},
      {4, Bytes(9, 0), "Battery type = Is (Cenelec) capacity undefined"},
      {4, Bytes(9, 5), "Battery type = undefined 2"},
      {4, Bytes(9, 0xFF), "Battery type = None"},
      {4, Bytes(9, 6), "Battery type = None"},
      {4, Bytes(9, 0xFE), "Battery type = None"},
      {5, Bytes(9, 0), "Under voltage = Yes"},  // the opposite sense of screen 0
      {5, Bytes(9, 1), "Under voltage = No"},
      {6, Bytes(9, 0), "Switch position = 0"},
      {7, Bytes(9, 255), "Switch position = 255"},
      {8, Bytes(9, 5, 0), "Fist mic key = None"},
      {8, Bytes(9, 0, 1), "Fist mic key = 0"},
      {8, Bytes(9, 7, 2), "Fist mic key = 7"},
      {9, Bytes(9, 0, 1), "Accessory = Remote audio processor"},
      {9, Bytes(9, 8, 1), "Accessory = undefined accessory 9"},
      {9, Bytes(9, 9, 1), "Accessory = None"},
      {9, Bytes(9, 255, 1), "Accessory = None"},
      {9, Bytes(9, 3, 0), "Accessory = None"},
      {1, Bytes(9, 1, 1), ""},
      {3, Bytes(9, 1, 1), ""},
      {10, Bytes(9, 1, 1), ""},
      {11, Bytes(9, 1, 1), ""},
      {-1, Bytes(9, 1, 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " byte 1 " << int(c.reading.bytes[1]));
    EXPECT_EQ(AnalogueTextLine(c.screen, c.reading), c.line);
  }
}

TEST(AnalogueTextLine, GotoNamesLoseTheTitlePadding) {
  EXPECT_EQ(AnalogueScreenName(0), "Vox Speech Level");
  EXPECT_EQ(AnalogueScreenName(10), "REM.PROC pin of facility socket");
  EXPECT_EQ(AnalogueScreenName(11), "");
}

// Inside the window at screen row 1: its title row and the text line.
constexpr int kTitleRow = 2;
constexpr int kLineRow = 2 + kAnalogueLineRow;
constexpr int kLineColumn = 1 + kAnalogueLineColumn;

class AnalogueRadioTest : public AlignmentRadioBase {
 protected:
  void SetUp() override {
    StartTicks();
    ASSERT_NO_FATAL_FAILURE(UseOwnSetupFile());
    TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 10;
    StartScreens();
    state_ = sim::DefaultRadioState();
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    state_.customer_data = TheCustomerData().TransferStream();
    RadioInformationBytes info{};
    info[6] = 38;  // parameter 29, the squelch threshold at 30 dB SINAD
    TheCustomerData().InstallRadioInformation(info);
  }
  // The radio stopped first: a restart takes the new `state_`.
  void StartRadio(const std::vector<std::string>& args = {}) {
    StopRadio();
    AlignmentRadioBase::StartRadio(args);
  }

  // The technician's side: keys, waits with no key, and looks at the screen.
  // A wait lets real time pass (the link's ticks with it); a pass moves only
  // the readout's clock, for counting readings.
  struct Act {
    enum Kind { kKey, kWait, kPass, kLook } kind;
    ui::LogicalKey key = 0;
    int ms = 0;
  };
  static Act Press(ui::LogicalKey k) { return {Act::kKey, k, 0}; }
  static Act Wait(int ms) { return {Act::kWait, 0, ms}; }
  static Act Pass(int ms) { return {Act::kPass, 0, ms}; }
  static Act Look() { return {Act::kLook, 0, 0}; }

  // Runs the item with `acts`, then Esc; the screens looked at in `looks_`.
  void Drive(const std::vector<Act>& acts) {
    std::size_t next = 0;
    std::int64_t until = -1;
    looks_.clear();
    topics_.clear();
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      while (next < acts.size()) {
        const Act& a = acts[next];
        if (a.kind == Act::kLook) {
          looks_.push_back(t.screen());
          topics_.push_back(ui::CurrentHelpTopic());
          ++next;
        } else if (a.kind == Act::kKey) {
          ++next;
          t.Key(a.key);
          return;
        } else if (a.kind == Act::kPass) {
          if (until < 0) until = g_readout_ms + a.ms;
          if (g_readout_ms < until) {
            g_readout_ms += 5;
            t.Pause();
            return;
          }
          until = -1;
          ++next;
        } else {
          if (until < 0) until = MonotonicMilliseconds() + a.ms;
          if (MonotonicMilliseconds() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            t.Pause();
            return;
          }
          until = -1;
          ++next;
        }
      }
      t.Key(key::kEscape);
    });
    result_ = AnalogueMeasureCalibration();
    term_.OnEmpty(nullptr);
  }
  static std::string Line(const ui::CellGrid& g) {
    std::string row = g.RowText(kLineRow).substr(kLineColumn, kAnalogueLineWidth);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  static std::string Title(const ui::CellGrid& g) {
    std::string row = g.RowText(kTitleRow).substr(1, 76);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  std::vector<ui::CellGrid> looks_;
  std::vector<int> topics_;  // the help topic at each look
  Result result_ = ResultOk;
};

// Page keys wrap at both ends; the Goto menu jumps, its Esc keeps the screen.
TEST_F(AnalogueRadioTest, PagingAndGotoCases) {
  struct Case {
    const char* what;
    std::vector<ui::LogicalKey> keys;
    int screen;
    const char* title = nullptr;  // the title as the text table gives it
  } cases[] = {
      {"first screen", {}, 0},
      {"previous page on the first", {key::kPageUp}, 10, "REM.PROC pin of facility socket"},
      {"next page on the last", {key::kPageUp, key::kPageDown}, 0},
      {"next page", {key::kPageDown}, 1},
      {"eleven pages on", std::vector<ui::LogicalKey>(11, key::kPageDown), 0},
      {"Goto the last item", {key::kPageDown, key::kGoto, key::kEnd, key::kEnter}, 10},
      {"Goto the first item", {key::kPageUp, key::kGoto, key::kHome, key::kEnter}, 0},
      {"Goto then Esc", {key::kPageDown, key::kPageDown, key::kGoto, key::kEscape}, 2},
  };
  StartRadio();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Act> acts;
    for (ui::LogicalKey k : c.keys) acts.push_back(Press(k));
    acts.push_back(Wait(250));
    acts.push_back(Look());
    const std::size_t before = Sent(kAnalogueScreens[static_cast<std::size_t>(c.screen)].command).size();
    Drive(acts);
    EXPECT_EQ(result_, ResultOk);
    ASSERT_EQ(looks_.size(), 1u);
    EXPECT_EQ(Title(looks_[0]), AnalogueScreenName(c.screen)) << looks_[0].ToUtf8();
    if (c.title) {
      EXPECT_EQ(Title(looks_[0]), c.title);
    }
    EXPECT_EQ(topics_[0], kAnalogueScreens[static_cast<std::size_t>(c.screen)].help_topic);
    EXPECT_GT(Sent(kAnalogueScreens[static_cast<std::size_t>(c.screen)].command).size(), before)
        << "the screen reads its own input";
  }
}

TEST_F(AnalogueRadioTest, GotoMenuHighlightsTheCurrentScreen) {
  StartRadio();
  Drive({Press(key::kPageUp), Press(key::kGoto), Look(), Press(key::kEscape)});
  ASSERT_EQ(looks_.size(), 1u);
  const ui::CellGrid& g = looks_[0];
  // The menu's items, below the page's own title row.
  auto item = [&](std::string_view name) -> const ui::Cell* {
    for (int row = kTitleRow + 1; row < ui::CellGrid::kRows; ++row) {
      const std::size_t at = g.RowText(row).find(name);
      if (at != std::string::npos) return &g.at(row, static_cast<int>(at));
    }
    return nullptr;
  };
  const ui::Cell* last = item("REM.PROC pin of facility socket");
  const ui::Cell* first = item("Vox Speech Level");
  ASSERT_TRUE(last && first) << g.ToUtf8();
  EXPECT_NE(last->attr, first->attr) << "screen 10's item is highlighted";
}

// The text line starts empty on every screen: screen 3 never writes one,
// and Esc in the Goto menu empties it until the next reading.
TEST_F(AnalogueRadioTest, TheTextLineStartsAfreshCases) {
  state_.battery_type_value = 1;
  StartRadio();
  TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 5;
  Drive({Press(key::kPageDown), Press(key::kPageDown), Press(key::kPageDown), Press(key::kPageDown), Wait(300),
         Look(), Press(key::kPageUp), Wait(300), Look(), Press(key::kPageDown), Wait(300), Look(),
         Press(key::kGoto), Press(key::kEscape), Look(), Wait(300), Look()});
  ASSERT_EQ(looks_.size(), 5u);
  EXPECT_EQ(Line(looks_[0]), "Battery type = 600mAh lightweight battery");
  EXPECT_EQ(Title(looks_[1]), "Battery Temperature Sensor");
  EXPECT_EQ(Line(looks_[1]), "");
  EXPECT_EQ(Line(looks_[2]), "Battery type = 600mAh lightweight battery");
  EXPECT_EQ(Title(looks_[3]), "Battery Type Sensor") << "Esc in the Goto menu keeps the screen";
  EXPECT_EQ(Line(looks_[3]), "");
  EXPECT_EQ(Line(looks_[4]), "Battery type = 600mAh lightweight battery");
}

// Values the tables have no text for read as "None".
TEST_F(AnalogueRadioTest, BatteryAndAccessoryWithoutATextCases) {
  struct Case {
    std::uint8_t battery;
    std::uint8_t accessory;
    const char* battery_line;
    const char* accessory_line;
  } cases[] = {
      {6, 9, "Battery type = None", "Accessory = None"},
      {0xFE, 200, "Battery type = None", "Accessory = None"},
      {0xFF, 0xFF, "Battery type = None", "Accessory = None"},  // nothing recognised
      {5, 8, "Battery type = undefined 2", "Accessory = undefined accessory 9"},
      {0, 0, "Battery type = Is (Cenelec) capacity undefined", "Accessory = Remote audio processor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.battery) << " " << int(c.accessory));
    state_.battery_type_value = c.battery;
    state_.accessory_value = c.accessory;
    StartRadio();
    std::vector<Act> acts(4, Press(key::kPageDown));
    acts.insert(acts.end(), {Wait(250), Look()});
    acts.insert(acts.end(), 5, Press(key::kPageDown));
    acts.insert(acts.end(), {Wait(250), Look()});
    Drive(acts);
    StopRadio();
    ASSERT_EQ(looks_.size(), 2u);
    EXPECT_EQ(Line(looks_[0]), c.battery_line) << looks_[0].ToUtf8();
    EXPECT_EQ(Title(looks_[1]), "REM.IN pin of facility socket");
    EXPECT_EQ(Line(looks_[1]), c.accessory_line);
  }
}

// Rate 5: a reading once more than 200 ms have passed while no key is
// pressed; the reading drives the bar graph.
TEST_F(AnalogueRadioTest, ReadingsAtTheRateWithNoKey) {
  StartRadio();
  TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 5;
  g_readout_ms = 0;
  SetReadoutTimeSource(DrivenReadoutMs);
  Drive({Pass(1100), Look()});
  const std::size_t readings = Sent(kCmdReadSpeechDetector).size();
  EXPECT_EQ(readings, 5u) << "at 205, 410, 615, 820, 1025";
  ASSERT_EQ(looks_.size(), 1u);
  EXPECT_TRUE(looks_[0].RowContains(2 + kAnalogueBarRow + 1, "255")) << looks_[0].ToUtf8();
  EXPECT_TRUE(looks_[0].RowText(kLineRow).find("Speech detected = ") != std::string::npos);
}

// Screen 2 puts the image's 30 dB SINAD threshold into the radio first.
TEST_F(AnalogueRadioTest, SignalScreenSendsTheSquelchThresholdOfThe30dBLevel) {
  StartRadio();
  Drive({Press(key::kPageDown), Press(key::kPageDown), Wait(250), Look()});
  const std::vector<LoggedCommand> set = Sent(kCmdSetSquelchThreshold);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].data, (std::vector<std::uint8_t>{3, 38}));
  ASSERT_EQ(looks_.size(), 1u);
  EXPECT_NE(Line(looks_[0]).find("Squelch (30dB SINAD) = "), std::string::npos);
}

// A radio that stops answering: the message, then back to the menu.
TEST_F(AnalogueRadioTest, ARadioThatStopsAnsweringClosesTheScreens) {
  StartRadio({"--silent-after", "2"});
  std::size_t at_message = 0;
  Drive({Wait(3000), Look()});
  at_message = Sent(kCmdReadSpeechDetector).size();
  EXPECT_EQ(result_, ResultOk);
  ASSERT_EQ(looks_.size(), 1u);
  const std::string text = FindMessage(MessageOf(ErrNoResponse)).value_or("?");
  EXPECT_TRUE(looks_[0].Contains(text.substr(0, 20))) << looks_[0].ToUtf8();
  // Real time: nothing may go on sending behind the closed screens.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Sent(kCmdReadSpeechDetector).size(), at_message) << "no readings once the screens are closed";
}

// The thresholds go to the radio first and into the image only after its
// acknowledgement.
TEST_F(AnalogueRadioTest, SensorThresholdWriteCases) {
  struct Case {
    const char* what;
    ParameterNumber parameter;
    std::uint8_t element;
    std::vector<std::string> radio_args;
    std::uint8_t command;  // 0: nothing may be sent
    std::size_t general_offset;
    Result result;
  } cases[] = {
      {"battery type", 187, 5, {}, kCmdSetBatteryThreshold, 220, ResultOk},
      {"rotary switch", 195, 10, {}, kCmdSetRotarySwitchThreshold, 288, ResultOk},
      {"mic keys", 191, 7, {}, kCmdSetMicKeyThreshold, 250, ResultOk},
      {"accessory", 194, 0, {}, kCmdSetAccessoryThreshold, 278, ResultOk},
      {"no answer", 187, 1, {"--silent"}, kCmdSetBatteryThreshold, 220, ErrNoResponse},
      {"refused", 194, 3, {"--nak", "20"}, kCmdSetAccessoryThreshold, 278, ErrFrameRejected},
      {"element beyond the count", 187, 6, {}, 0, 0, ErrFieldOnNoScreen},
      {"no threshold", 23, 0, {}, 0, 0, ErrFieldOnNoScreen},
  };
  constexpr std::uint8_t kValue = 0xA7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRadio(c.radio_args);
    const std::uint8_t before = ReadAdjustedValue(c.parameter, c.element);
    ASSERT_NE(before, kValue);
    EXPECT_EQ(SetSensorThreshold(c.parameter, c.element, kValue), c.result);
    EXPECT_EQ(ReadAdjustedValue(c.parameter, c.element), c.result == ResultOk ? kValue : before);
    if (c.command == 0) {
      EXPECT_TRUE(radio_.Commands().size() == mark_) << "nothing is sent";
      continue;
    }
    const std::vector<LoggedCommand> sent = Sent(c.command);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{c.element, kValue}));
    CloseRadioPort();
    const sim::RadioState after = radio_.Stop();  // saves what it took
    if (c.result == ResultOk) {
      const std::vector<std::uint8_t>& cd = after.customer_data;
      const std::size_t at = (cd[0] | cd[1] << 8) + c.general_offset + c.element;
      ASSERT_LT(at, cd.size());
      EXPECT_EQ(cd[at], kValue) << "the radio took it";
    }
  }
}

}  // namespace
}  // namespace kvx
