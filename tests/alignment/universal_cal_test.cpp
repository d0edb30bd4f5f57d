// The Universal Cal Adjustment against kvx40-radio on a pseudo-terminal:
// a typed value goes to the radio first and into the image only after its
// acknowledgement, refused values send nothing, the tone pages write the
// setup file. The alignment parameter printout against a golden printout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "alignment/alignment_printout.h"
#include "alignment/universal_cal.h"
#include "alignment/universal_cal_pages.h"
#include "alignment_radio_fixture.h"
#include "servicelog/service_log.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "golden_screen.h"
#include "print_file.h"
#include "hwcode/band_limits.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "temp_dir.h"
#include "text/message_file.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

// The field of `page` showing element `element` of `parameter`.
ParameterPageField FieldOf(int page, ParameterNumber parameter, std::uint8_t element) {
  for (const ParameterPageField& f : ParameterPageFields(page))
    if (f.parameter == parameter && f.element == element && f.width > 0) return f;
  ADD_FAILURE() << "no field for " << parameter << "/" << int(element) << " on page " << page;
  return {};
}

class UniversalCalTest : public AlignmentRadioBase {
 protected:
  void SetUp() override {
    StartTicks();
    ASSERT_NO_FATAL_FAILURE(UseOwnSetupFile());
    StartScreens();
    state_ = sim::DefaultRadioState();
    SetWorkingHardwareCode(state_.hardware_code);
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    TheCustomerData().InstallRadioInformation(RadioInformationBytes{});
  }
  // The settings, not the polls.
  std::vector<LoggedCommand> Sent() const {
    std::vector<LoggedCommand> sent;
    for (const LoggedCommand& c : Received())
      if (c.code >= 0x80) sent.push_back(c);
    return sent;
  }
  std::uint32_t Stored(ParameterNumber p, std::uint8_t element, std::uint8_t size = 1) const {
    return TheCustomerData().ReadParameterValue(p, element, 0, 0, size);
  }
  // Runs the pages on the keys typed; whenever they run out the screen is
  // kept and Esc pressed.
  std::vector<ui::CellGrid> RunEscapingWhenDry() {
    std::vector<ui::CellGrid> seen;
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      seen.push_back(t.screen());
      t.Key(key::kEscape);
    });
    EXPECT_EQ(UniversalCalAdjustment(), ResultOk);
    term_.OnEmpty(nullptr);
    return seen;
  }
};

struct Wire {
  std::uint8_t code;
  std::vector<std::uint8_t> data;
  bool operator==(const Wire&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Wire& w) {
  out << std::hex << "0x" << int(w.code) << " [";
  for (std::uint8_t b : w.data) out << " " << int(b);
  return out << " ]";
}

TEST_F(UniversalCalTest, ATypedValueGoesToTheRadioAndIsStoredAfterItsAcknowledgement) {
  struct Case {
    const char* what;
    int page;
    ParameterNumber parameter;
    std::uint8_t element;
    const char* typed;
    std::vector<Wire> wire;
    std::vector<std::uint8_t> written;  // elements of `parameter` that hold the value
  } cases[] = {
      {"TCXO", 0, 23, 0, "123", {{0x80, {123}}}, {0}},
      {"power level 2 at Mid", 0, 47, 1, "200", {{0x83, {1, 1, 200}}}, {1}},
      {"RF power vs volts, every level", 0, 46, 5, "200",
       {{0x92, {0, 200}}, {0x92, {1, 200}}, {0x92, {2, 200}}, {0x92, {3, 200}}}, {5}},
      {"RF power vs temperature", 0, 46, 4, "17", {{0x91, {0, 17}}, {0x91, {1, 17}}, {0x91, {2, 17}}, {0x91, {3, 17}}},
       {4}},
      {"high power PA timer T1", 0, 352, 10, "9", {{0xB4, {10, 9}}}, {10}},
      {"VCO deviation at High", 0, 43, 2, "127", {{0x82, {2, 127}}}, {2}},
      {"TCXO deviation at Low", 0, 42, 0, "5", {{0x81, {0, 5}}}, {0}},
      {"filter 2 at Mid", 1, 45, 1, "31", {{0x84, {1, 1, 31}}}, {1}},
      {"squelch hysteresis", 1, 30, 0, "63", {{0x89, {63}}}, {0}},
      {"offset", 1, 24, 0, "40", {{0x86, {40}}}, {0}},
      {"audio attenuator", 1, 25, 0, "7", {{0x85, {7}}}, {0}},
      {"squelch 20dB", 1, 28, 0, " 33 ", {{0x87, {2, 33}}}, {0}},
      {"search 40uV", 1, 33, 0, "250", {{0x88, {2, 250}}}, {0}},
      {"battery, other type 2", 11, 187, 5, "77", {{0x8A, {5, 77}}}, {5}},
      {"rotary switch 9", 11, 195, 9, "0", {{0x8B, {9, 0}}}, {9}},
      {"mic key 7", 11, 191, 7, "1", {{0x8C, {7, 1}}}, {7}},
      {"accessory 3", 11, 194, 3, "255", {{0x8D, {3, 255}}}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRadio();
    TheCustomerData().WriteParameterValue(c.parameter, c.element, 0, 0, 99, 1);
    const ParameterPageField field = FieldOf(c.page, c.parameter, c.element);
    const PageEntry entry = EnterPageValue(field, c.typed);
    EXPECT_FALSE(entry.refused);
    EXPECT_EQ(entry.result, ResultOk);
    std::vector<Wire> wire;
    for (const LoggedCommand& s : Sent()) wire.push_back({s.code, s.data});
    EXPECT_EQ(wire, c.wire);
    for (std::uint8_t e : c.written) EXPECT_EQ(Stored(c.parameter, e), std::stoul(c.typed));
    EXPECT_EQ(PageFieldText(field), std::to_string(std::stoul(c.typed)));
    radio_.Stop();
  }
}

TEST_F(UniversalCalTest, ARadioThatDoesNotAcknowledgeLeavesTheImageAlone) {
  StartRadio({"--silent-after", "0"});
  TheCustomerData().WriteParameterValue(23, 0, 0, 0, 99, 1);
  const PageEntry entry = EnterPageValue(FieldOf(0, 23, 0), "123");
  EXPECT_NE(entry.result, ResultOk);
  EXPECT_EQ(Stored(23, 0), 99u);
  // The compensation stops at the first level the radio did not take.
  StartRadio({"--silent-after", "1"});
  EXPECT_NE(EnterPageValue(FieldOf(0, 46, 5), "200").result, ResultOk);
  ASSERT_FALSE(Sent().empty());
  for (const LoggedCommand& c : Sent()) EXPECT_LE(c.data.at(0), 1) << "levels 2 and 3 are not tried";
  EXPECT_NE(Stored(46, 5), 200u);
}

TEST_F(UniversalCalTest, AValueOutsideTheRangeIsRefusedAndNothingIsSent) {
  struct Case {
    int page;
    ParameterNumber parameter;
    std::uint8_t element;
    const char* typed;
  } cases[] = {
      {0, 23, 0, "256"}, {0, 43, 1, "128"}, {1, 44, 0, "32"}, {1, 30, 0, "64"},  {1, 25, 0, "8"},
      {1, 26, 0, "x1"},  {0, 46, 4, "-1"},  {11, 194, 0, "99999"}, {0, 352, 2, "1.5"},
  };
  StartRadio();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TheCustomerData().WriteParameterValue(c.parameter, c.element, 0, 0, 3, 1);
    const PageEntry entry = EnterPageValue(FieldOf(c.page, c.parameter, c.element), c.typed);
    EXPECT_TRUE(entry.refused);
    EXPECT_EQ(Stored(c.parameter, c.element), 3u);
  }
  // The display-only PA timer count takes nothing either.
  EXPECT_TRUE(EnterPageValue(FieldOf(0, 352, 1), "5").refused);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(UniversalCalTest, TheSynthesiserThresholdIsCheckedAgainstTheBand) {
  const auto limits = BandLimitsOf(std::string_view(WorkingHardwareCode().data(), WorkingHardwareCode().size()));
  ASSERT_TRUE(limits);
  const ParameterPageField field = FieldOf(11, 41, 0);
  StartRadio();
  TheCustomerData().WriteParameterValue(41, 0, 0, 0, 1234, 2);
  char outside[32];
  std::snprintf(outside, sizeof outside, "%.5f", limits->highest_mhz + 1.0);
  const PageEntry refused = EnterPageValue(field, outside);
  EXPECT_EQ(refused.result, ErrOutsideBandLimits);
  EXPECT_DOUBLE_EQ(refused.limits.lowest_mhz, limits->lowest_mhz);
  EXPECT_DOUBLE_EQ(refused.limits.highest_mhz, limits->highest_mhz);
  EXPECT_EQ(Stored(41, 0, 2), 1234u);
  EXPECT_TRUE(Sent().empty());

  const double inside = limits->lowest_mhz + 0.5;
  char typed[32];
  std::snprintf(typed, sizeof typed, "%.5f", inside);
  ASSERT_EQ(EnterPageValue(field, typed).result, ResultOk);
  const auto count = ChannelFrequencyCode(inside);
  ASSERT_TRUE(count);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].code, 0xA8);
  EXPECT_EQ(Stored(41, 0, 2), *count);
  EXPECT_EQ(PageFieldText(field), typed);
}

TEST_F(UniversalCalTest, ToneConversions) {
  struct Case {
    std::uint16_t hertz, code, shown;
  } encode[] = {{3000, 56, 3000}, {0, 0, 0}, {1125, 149, 1128}, {680, 247, 680}};
  for (const Case& c : encode) {
    EXPECT_EQ(EncodeCodeOfHertz(c.hertz), c.code) << c.hertz;
    EXPECT_EQ(EncodeHertzOfCode(c.code), c.shown) << c.hertz;
  }
  EXPECT_EQ(DecodeCountOfHertz(1000), 2016);
  EXPECT_EQ(DecodeHertzOfCount(2016), 1000);
  EXPECT_EQ(DecodeHertzOfCount(0), 0);
}

// Page 3 (CML CCIR), tone 0: the encode frequency typed and left with Tab,
// the threshold typed and the pages left with Esc, which keeps it as Tab
// does; the setup file holds both, and the radio heard nothing.
TEST_F(UniversalCalTest, AToneTableEditIsWrittenToTheSetupFile) {
  StartRadio();
  SetupRecord& setup = TheSetupRecord();
  setup.SetToneWord('A', 0, 0, 100);
  setup.bytes[SetupRecord::kToneTableD] = 12;
  TheCustomerData().WriteParameterValue(187, 0, 0, 0, 42, 1);
  // Page 3; the cursor on the first field (tone 0's encode frequency).
  term_.Keys({key::kPageDown, key::kPageDown});
  term_.Type("3000");
  term_.Keys({key::kTab, key::kTab, key::kTab});
  term_.Type("200");
  term_.Key(key::kEscape);  // the pages left
  std::vector<ui::CellGrid> seen;
  term_.OnEmpty([&](ui::ScriptedBackend& t) { seen.push_back(t.screen()); });
  ASSERT_EQ(UniversalCalAdjustment(), ResultOk);
  term_.OnEmpty(nullptr);
  EXPECT_TRUE(Sent().empty());

  setup = SetupRecord{};
  ASSERT_EQ(ReadSetupFile(), ResultOk);
  EXPECT_EQ(TheSetupRecord().ToneWord('A', 0, 0), 56);
  EXPECT_EQ(TheSetupRecord().ToneThreshold(0, 0), 200) << "Esc kept the edit";
  EXPECT_EQ(TheSetupRecord().bytes[SetupRecord::kDefaults187], 42) << "the sensor thresholds go with it";
}

// A number typed into a radio value and the pages left with Esc: the
// value goes to the radio and into the image, as with Tab. A value out of
// range is refused on Esc too; Esc again gives it up and sends nothing.
TEST_F(UniversalCalTest, EscOnATypedValueSendsItAsTabDoes) {
  struct Case {
    const char* typed;
    std::vector<Wire> sent;
    std::uint32_t stored;
  } cases[] = {
      {"123", {{0x80, {123}}}, 123},
      {"999", {}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StartRadio();
    TheCustomerData().WriteParameterValue(23, 0, 0, 0, 99, 1);
    term_.Type(c.typed);  // the TCXO value, page 1's first field
    const std::vector<ui::CellGrid> seen = RunEscapingWhenDry();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].Contains(c.typed)) << "Esc came with the value typed\n" << seen[0].ToUtf8();
    std::vector<Wire> wire;
    for (const LoggedCommand& s : Sent()) wire.push_back({s.code, s.data});
    EXPECT_EQ(wire, c.sent);
    EXPECT_EQ(Stored(23, 0), c.stored);
    radio_.Stop();
  }
}

// Values sent are one record of the service log with the parameters the
// radio took; a visit that sends nothing is none.
TEST_F(UniversalCalTest, TheValuesSentAreARecordOfTheServiceLog) {
  const std::string log = dir_.path() + "/log/service.db";
  servicelog::Configure({log, "kvx40dp", true});
  StartRadio();
  TheCustomerData().WriteParameterValue(23, 0, 0, 0, 99, 1);
  TheCustomerData().WriteParameterValue(47, 1, 0, 0, 99, 1);
  term_.OnEmpty([](ui::ScriptedBackend& t) { t.Key(key::kEscape); });
  ASSERT_EQ(UniversalCalAdjustment(), ResultOk);  // nothing typed
  term_.Type("123");                               // TCXO, page 1's first field
  term_.Key(key::kEnter);
  ASSERT_EQ(UniversalCalAdjustment(), ResultOk);
  term_.OnEmpty(nullptr);
  servicelog::Configure({});
  radio_.Stop();
  std::vector<servicelog::Record> records;
  ASSERT_EQ(servicelog::ReadRecords(log, {}, records), "");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].operation, "universal-cal");
  ASSERT_EQ(records[0].changes.size(), 1u);
  EXPECT_EQ(records[0].changes[0].parameter, "23");
  EXPECT_EQ(records[0].changes[0].old_value, "99");
  EXPECT_EQ(records[0].changes[0].new_value, "123");
}

// PgUp on page 1 shows page 12, PgDn on page 12 page 1.
TEST_F(UniversalCalTest, PageKeysWrapBetweenTheFirstAndTheLastPage) {
  const auto title = [](int page) {
    std::string t = GetMessage(ParameterPage(page).title);
    return t.erase(t.find_last_not_of(' ') + 1);
  };
  StartRadio();
  std::vector<ui::CellGrid> seen;
  const ui::LogicalKey keys[] = {key::kPageUp, key::kPageDown, key::kEscape};
  term_.OnEmpty([&](ui::ScriptedBackend& t) {
    t.Key(keys[std::min(seen.size(), std::size(keys) - 1)]);
    seen.push_back(t.screen());
  });
  ASSERT_EQ(UniversalCalAdjustment(), ResultOk);
  term_.OnEmpty(nullptr);
  ASSERT_GE(seen.size(), 3u);
  const int shown[] = {0, kParameterPageCount - 1, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int other = shown[i] == 0 ? kParameterPageCount - 1 : 0;
    EXPECT_TRUE(seen[static_cast<std::size_t>(i)].Contains(title(shown[i]))) << seen[static_cast<std::size_t>(i)].ToUtf8();
    EXPECT_FALSE(seen[static_cast<std::size_t>(i)].Contains(title(other)));
  }
}

TEST_F(UniversalCalTest, PageKeysWrapAroundTheTwelvePages) {
  StartRadio();
  // Page 1 back to page 12, then forward to page 1 again: its first field
  // (the TCXO value) takes the value typed.
  term_.Keys({key::kPageUp, key::kPageDown});
  term_.Type("77");
  term_.Keys({key::kTab, key::kEscape});
  ASSERT_EQ(UniversalCalAdjustment(), ResultOk);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].code, 0x80);
  EXPECT_EQ(Stored(23, 0), 77u);
}

// The PA align frequency (after TCXO and the twelve power values) given a
// text that is no frequency: the box says what a frequency looks like, and
// nothing is sent.
TEST_F(UniversalCalTest, ATextThatIsNoFrequencySaysWhatOneLooksLike) {
  StartRadio();
  for (int i = 0; i < 13; ++i) term_.Key(key::kTab);
  term_.Type("147.0.1");
  term_.Key(key::kTab);
  const std::vector<ui::CellGrid> seen = RunEscapingWhenDry();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen[0].Contains("Enter the frequency in MHz")) << seen[0].ToUtf8();
  EXPECT_TRUE(Sent().empty());
}

// Up and Down go to the nearest field on the row above or below: from "RF
// Power vs Volts" (its column holds a PA timer above and the VCO deviation
// below), a value typed after Down goes to the VCO deviation at High and
// one typed after Down, Down, Up too; Up from there is the last high power
// PA timer.
TEST_F(UniversalCalTest, UpAndDownGoToTheNearestRowAboveOrBelow) {
  struct Case {
    const char* what;
    std::vector<ui::LogicalKey> keys;  // after the cursor is on RF Power vs Volts
    Wire sent;
  } cases[] = {
      {"down", {key::kDown}, {0x82, {2, 77}}},
      {"down, down, up", {key::kDown, key::kDown, key::kUp}, {0x82, {2, 77}}},
      {"up", {key::kUp}, {0xB4, {17, 77}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRadio();
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    // TCXO, twelve power values, the PA align frequency, sixteen PA
    // timers and RF Power vs Temp come before it.
    for (int i = 0; i < 31; ++i) term_.Key(key::kTab);
    for (ui::LogicalKey k : c.keys) term_.Key(k);
    term_.Type("77");
    term_.Keys({key::kEnter, key::kEscape});
    ASSERT_EQ(UniversalCalAdjustment(), ResultOk);
    std::vector<Wire> wire;
    for (const LoggedCommand& s : Sent()) wire.push_back({s.code, s.data});
    EXPECT_EQ(wire, std::vector<Wire>{c.sent});
    radio_.Stop();
  }
}

// ---- The printout

class AlignmentPrintoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    SetSetupFilePath(KVX_DATA_DIR "/KVXSETUP.DAT");
    ASSERT_EQ(ReadSetupFile(), ResultOk);
    const std::string code = sim::DefaultRadioState().hardware_code;
    SetWorkingHardwareCode(code);
    TheCustomerData() = MakeDefaultImage(code);
    RadioInformationBytes info{};
    for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i * 7 % 64);
    TheCustomerData().InstallRadioInformation(info);
    TheCustomerData().WriteParameterValue(41, 0, 0, 0, 4000, 2);
    const std::string serial = "K4071234";
    TheCustomerData().WriteParameterRaw(51, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(serial.data()),
                                        static_cast<std::uint8_t>(serial.size()));
    print_.emplace(
        dir_.path(), [this] { return ++escape_checks_ == escape_at_; },
        [this](Result code, const std::string&) { shown_.push_back(code); });
  }
  void TearDown() override {
    print_.reset();
    ui::StopInterface();
    ClearCustomerData(true);
  }
  std::string Printed() const { return print_->Printed(); }

  ui::ScriptedBackend term_;
  test::TempDir dir_;
  std::optional<test::PrintFileScope> print_;
  int escape_checks_ = 0;
  int escape_at_ = -1;
  std::vector<Result> shown_;
};

TEST_F(AlignmentPrintoutTest, TheSixPagesAgainstTheGoldenPrintout) {
  ASSERT_EQ(PrintAlignmentParameters(), ResultOk);
  EXPECT_TRUE(shown_.empty()) << "the print file never waits and is never out of paper";
  const std::string printed = Printed();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 6);
  test::ExpectPrintout(printed, std::string(KVX_TESTS_DIR) + "/alignment/golden/alignment_params.lst");
}

TEST_F(AlignmentPrintoutTest, EscEndsThePrintoutAtOnce) {
  ASSERT_EQ(PrintAlignmentParameters(), ResultOk);
  const std::string full = Printed();
  const int checks = escape_checks_;
  for (int at : {1, 30, checks / 2, checks}) {
    SCOPED_TRACE(at);
    escape_checks_ = 0;
    escape_at_ = at;
    ASSERT_EQ(PrintAlignmentParameters(), ResultOk);
    const std::string stopped = Printed();
    EXPECT_LT(stopped.size(), full.size());
    EXPECT_EQ(full.compare(0, stopped.size(), stopped), 0) << "what was printed is the start of the whole";
    EXPECT_EQ(escape_checks_, at) << "nothing is printed or checked after Esc";
  }
}

}  // namespace
}  // namespace kvx
