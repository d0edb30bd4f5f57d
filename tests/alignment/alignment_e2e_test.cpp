// Alt-A in the real programmer, in a terminal under libvterm, against
// kvx40-radio: preparation, a transmitter and a receiver page with one step
// each, a new market code written with Modify Hardware Code, the analogue
// readings, values typed into the parameter pages, the parameter printout,
// leaving, and the restore that gives the radio back its own customer data.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "custdata/customer_data_image.h"
#include "golden_screen.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_command_codes.h"
#include "pty_session.h"
#include "sandbox_setup.h"
#include "servicelog/service_log.h"
#include "sim_radio.h"

namespace kvx::testing {
namespace {

using test::LoggedCommand;
using test::SimRadio;

// Item `item` of the Alignment Menu, the menu on its first item; `shown`
// is a text of what it opens.
void OpenMenuItem(test::PtySession& s, int item, std::string_view shown) {
  s.Settle(50);
  for (int i = 0; i < item; ++i) s.Press(test::Key::kDown);
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForText(shown)) << s.ScreenText();
}

// Esc from what an item opened: the Alignment Menu again.
void BackToAlignmentMenu(test::PtySession& s) {
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Alignment Menu")) << s.ScreenText();
}

// A radio whose customer data is the image model's own stream.
sim::RadioState RadioWithImage() {
  sim::RadioState state = sim::DefaultRadioState();
  state.customer_data = MakeDefaultImage(state.hardware_code).TransferStream();
  return state;
}

// A radio of its own and the programmer in a sandbox of its own on the
// radio's port.
class AlignmentEndToEnd : public ::testing::Test {
 protected:
  // The radio started on `state`; the programmer, its setup file changed by
  // `setup` when one is given, and Alt-A from the Initial Menu: the
  // preparation done, the Alignment Menu shown.
  void EnterAlignment(const sim::RadioState& state, const std::function<void(SetupRecord&)>& setup = {}) {
    ASSERT_TRUE(radio_.Start(state, {})) << radio_.Error();
    ASSERT_FALSE(box_.Install("kvx40dp").empty());
    box_.WritePortMap(radio_.Device());
    if (setup) {
      ASSERT_NO_FATAL_FAILURE(test::EditSandboxSetup(box_, setup));
    }
    std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/KVXALIGN.DPC", box_.bin_dir() + "/KVXALIGN.DPC");
    session_ = std::make_unique<test::PtySession>(test::SessionOptions::In(box_, "kvx40dp"));
    test::PtySession& s = *session_;
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
    s.Settle(50);
    s.Alt('a');
    ASSERT_TRUE(s.WaitForText("Alignment Menu", 20000)) << s.ScreenText();
  }

  // Esc from the Alignment Menu: the restore runs, the Initial Menu is back
  // and no restore is left pending.
  void LeaveAlignmentMenu() {
    test::PtySession& s = *session_;
    s.Settle(50);
    s.Press(test::Key::kEscape);
    ASSERT_TRUE(s.WaitForTextGone("Alignment Menu", 20000)) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Initial Menu", 20000)) << s.ScreenText();
    s.Settle(300);
    EXPECT_FALSE(std::filesystem::exists(box_.bin_dir() + "/PALSAVED.PND"));
  }
  // Esc from what an item opened, then from the menu.
  void LeaveAlignment() {
    ASSERT_NO_FATAL_FAILURE(BackToAlignmentMenu(*session_));
    ASSERT_NO_FATAL_FAILURE(LeaveAlignmentMenu());
  }

  SimRadio radio_;
  test::ProgramSandbox box_{KVX_BIN_DIR};
  std::unique_ptr<test::PtySession> session_;
};

TEST_F(AlignmentEndToEnd, AltAPrepareAdjustLeaveRestore) {
  sim::RadioState state = RadioWithImage();
  const std::vector<std::uint8_t> original = state.customer_data;
  state.radio_information[0] = 100;  // TCXO
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
  test::PtySession& s = *session_;
  EXPECT_TRUE(s.ScreenContains("F5-GOTO")) << s.ScreenText();
  EXPECT_TRUE(std::filesystem::exists(box_.bin_dir() + "/PALSAVED.DPK"));
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 0, "Transmitter VCO alignment"));  // the VCO page first
  s.Press(test::Key::kF5);
  ASSERT_TRUE(s.WaitForText("TCXO Alignment")) << s.ScreenText();
  s.Press(test::Key::kDown);
  s.Press(test::Key::kDown);
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitForText("TCXO DAC setting = 100")) << s.ScreenText();
  s.Press(test::Key::kUp);
  ASSERT_TRUE(s.WaitForText("TCXO DAC setting = 101")) << s.ScreenText();
  s.Press(test::Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Modulation/Deviation Alignment (VCO adjustment)")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("146.00000")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("VCO attenuator setting =  64")) << s.ScreenText();
  s.Press(test::Key::kUp);
  ASSERT_TRUE(s.WaitForText("VCO attenuator setting =  65")) << s.ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveAlignment());  // Esc from the page set, then from the menu

  // The service log: the entry, and the restore with what the radio took.
  std::vector<servicelog::Record> records;
  for (int tries = 0; tries < 500 && records.size() < 2; ++tries) {
    ::poll(nullptr, 0, 20);
    ASSERT_EQ(servicelog::ReadRecords(box_.home() + "/.local/share/kvx40dp/service.db", {}, records), "");
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].operation, "alignment-entry");
  EXPECT_EQ(records[1].backup_file, box_.bin_dir() + "/PALSAVED.DPK");
  EXPECT_EQ(records[0].operation, "alignment-restore");
  EXPECT_EQ(records[0].result_code, 0);
  EXPECT_EQ(records[0].file_name, box_.bin_dir() + "/PALSAVED.DPK");
  std::vector<std::string> changes;
  for (const servicelog::ParameterChange& c : records[0].changes)
    changes.push_back(c.parameter + ": " + c.old_value + " -> " + c.new_value);
  EXPECT_EQ(changes, (std::vector<std::string>{"23: 100 -> 101", "43.0: 64 -> 65"}));

  const sim::RadioState after = radio_.Stop();
  EXPECT_EQ(after.customer_data, original);
  EXPECT_EQ(after.radio_information[0], 101);
  EXPECT_EQ(after.radio_information[23], 65) << "VCO attenuator of the Low frequency";
  EXPECT_EQ(after.radio_information[20], 70) << "the TCXO attenuator is back after the VCO page";
}

// The receiver set: paged to the discriminator offset, one step up moves
// the live AFC readout (the radio's AFC sensor does not drift here, so the
// readout moves by the step alone: 3 per offset step).
TEST_F(AlignmentEndToEnd, DiscriminatorStepMovesTheAfcReadoutAndStays) {
  sim::RadioState state = RadioWithImage();
  const std::vector<std::uint8_t> original = state.customer_data;
  state.radio_information[1] = 32;  // discriminator offset: AFC 128
  state.afc.swing = 0;
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
  test::PtySession& s = *session_;
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 1, "Second Local Oscillator Alignment"));
  // A 12.5 kHz radio: the 12.5 kHz audio page is skipped.
  for (const char* title : {"Second Local Oscillator Alignment", "Quad Coil Alignment", "Audio Attenuator Alignment ",
                            "Discriminator Offset Alignment"}) {
    ASSERT_TRUE(s.WaitForText(title)) << s.ScreenText();
    if (std::string_view(title) != "Discriminator Offset Alignment") s.Press(test::Key::kPageDown);
  }
  ASSERT_TRUE(s.WaitForText("Discriminator offset DAC =  32")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("128")) << "the live AFC readout\n" << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("131")) << s.ScreenText();
  s.Press(test::Key::kUp);
  ASSERT_TRUE(s.WaitForText("Discriminator offset DAC =  33")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("131")) << "the readout follows the step\n" << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("128")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("OUT OF RANGE")) << s.ScreenText();

  ASSERT_NO_FATAL_FAILURE(LeaveAlignment());  // Esc from the page set, then from the menu
  session_.reset();

  // The radio's state file: the new offset and its own customer data.
  const sim::RadioState after = radio_.Stop();
  EXPECT_EQ(after.radio_information[1], 33);
  EXPECT_EQ(after.customer_data, original);
}

// Told to end while the radio holds the alignment data (SIGTERM, or the
// SIGHUP of a closed terminal), the programmer first puts the radio's own
// customer data back, as leaving the Alignment Menu does, and says so.
class AlignmentEndedBySignal : public AlignmentEndToEnd {
 protected:
  void EndAndExpectRestore(int signal_number, const std::string& name, bool on_a_page) {
    sim::RadioState state = RadioWithImage();
    const std::vector<std::uint8_t> original = state.customer_data;
    ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
    test::PtySession& s = *session_;
    if (on_a_page) {
      ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 0, "Transmitter VCO alignment"));
    }
    s.Settle(100);
    ::kill(s.Pid(), signal_number);
    EXPECT_EQ(s.WaitForExit(20000), 1);
    EXPECT_NE(s.Output().find("kvx40dp: ended by " + name +
                              ": the radio's own customer data were put back first (from "),
              std::string::npos)
        << s.Output().substr(s.Output().size() > 400 ? s.Output().size() - 400 : 0);
    EXPECT_FALSE(std::filesystem::exists(box_.bin_dir() + "/PALSAVED.PND")) << "no restore is left pending";
    EXPECT_TRUE(radio_.Stop().customer_data == original) << "the radio holds its own customer data";
  }
};

TEST_F(AlignmentEndedBySignal, SigtermAtTheAlignmentMenu) {
  EndAndExpectRestore(SIGTERM, "SIGTERM", false);
}

TEST_F(AlignmentEndedBySignal, SighupOnAProcedurePage) {
  EndAndExpectRestore(SIGHUP, "SIGHUP", true);
}

// Modify Hardware Code: the market code changed on the screen, F7, yes;
// the radio keeps the new code through the restore.
TEST_F(AlignmentEndToEnd, ModifyHardwareCodeWritesANewMarketCode) {
  sim::RadioState state = RadioWithImage();
  const std::vector<std::uint8_t> original = state.customer_data;
  std::string france = state.hardware_code;
  france.resize(kHardwareCodeSize, '\0');
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(france), kFieldMarket, 1));
  france.resize(16);
  ASSERT_NE(france, state.hardware_code.substr(0, 16));
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
  test::PtySession& s = *session_;
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 4, "Hardware System Data"));
  ASSERT_TRUE(s.WaitForText("Standard production")) << s.ScreenText();
  s.Settle(50);
  s.Press(test::Key::kTab);  // from the model to the market code
  s.Type(" ");
  ASSERT_TRUE(s.WaitForText("France")) << s.ScreenText();
  s.Press(test::Key::kTab);
  s.Settle(50);
  s.Press(test::Key::kF7);
  ASSERT_TRUE(s.WaitForText("Continue to modify hardware code ?")) << s.ScreenText();
  s.Type("y");
  ASSERT_TRUE(s.WaitForTextGone("Continue to modify hardware code ?")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("France")) << "the radio's code read back\n" << s.ScreenText();
  s.Settle(50);
  ASSERT_NO_FATAL_FAILURE(LeaveAlignment());  // Esc from the screen, then from the menu
  session_.reset();

  const sim::RadioState after = radio_.Stop();
  EXPECT_EQ(after.hardware_code.substr(0, 16), france);
  EXPECT_EQ(after.customer_data, original) << "the restore gave the radio its own data back";
}

// The reading of the bar graph on the screen: the number under the pointer,
// on the row below the scale's "0 ... 255"; nothing when there is none.
std::optional<int> BarReading(const test::PtySession& s) {
  const auto scale = s.Find("255");
  if (!scale) return std::nullopt;
  const std::string row = s.RowText(scale->first + 1);
  const auto at = row.find_first_of("0123456789");
  if (at == std::string::npos) return std::nullopt;
  int value = 0;
  std::from_chars(row.data() + at, row.data() + row.size(), value);
  return value;
}

// Analogue Measure Calibration: the first screen shows the radio's speech
// level, and no notice of a wait for a radio that answers every reading;
// paging wraps at both ends; the AFC reading follows the radio's drifting
// sensor with no key pressed; the signal screen puts the radio on its 30 dB
// SINAD squelch threshold, so the squelch it reports is that one.
TEST_F(AlignmentEndToEnd, AnalogueMeasureShowsTheRadiosReadings) {
  sim::RadioState state = RadioWithImage();
  state.speech = {40, 0, 3};  // steady for the golden screen
  state.afc = {128, 24, 2};   // 104..152 within two seconds
  state.signal.swing = 0;     // 76 with the radio's front-end filters
  state.radio_information[3] = 63;  // 10 dB SINAD: closed at that signal
  state.radio_information[6] = 10;  // 30 dB SINAD: open
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
  test::PtySession& s = *session_;
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 2, "Vox Speech Level"));
  ASSERT_TRUE(s.WaitForText("Speech detected = No")) << s.ScreenText();
  test::ExpectScreen(s, "alignment/analogue_speech");
  EXPECT_EQ(BarReading(s), 40) << s.ScreenText();
  // The radio answers every reading: no notice of a wait for it, however
  // long the technician watches.
  EXPECT_FALSE(s.WaitForText("Waiting for the radio...", 1500)) << s.ScreenText();

  s.Press(test::Key::kPageUp);  // from the first screen to the last
  ASSERT_TRUE(s.WaitForText("REM.PROC pin of facility socket")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("Speech detected")) << "the text line starts empty\n" << s.ScreenText();
  s.Press(test::Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Vox Speech Level")) << s.ScreenText();
  s.Press(test::Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("RX discriminator AFC voltage")) << s.ScreenText();
  const auto drifting = [&s](int other) {
    const std::optional<int> r = BarReading(s);
    return r && *r >= 104 && *r <= 152 && *r != other;
  };
  ASSERT_TRUE(s.WaitFor([&] { return drifting(-1); })) << s.ScreenText();
  const int first = *BarReading(s);
  ASSERT_TRUE(s.WaitFor([&] { return drifting(first); })) << "the reading moves with the sensor\n" << s.ScreenText();

  s.Press(test::Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Receiver RSSI Voltage")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Squelch (30dB SINAD) = Open")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor([&s] { return BarReading(s) == 76; })) << s.ScreenText();
  ASSERT_NO_FATAL_FAILURE(BackToAlignmentMenu(s));
  ASSERT_NO_FATAL_FAILURE(LeaveAlignmentMenu());
  session_.reset();

  const std::vector<LoggedCommand> squelch = radio_.Commands(kCmdSetSquelchThreshold);
  ASSERT_EQ(squelch.size(), 1u);
  EXPECT_EQ(squelch[0].data, (std::vector<std::uint8_t>{3, 10})) << "the 30 dB level, the radio's own threshold";
  EXPECT_EQ(radio_.Stop().customer_data, state.customer_data);
}

// Universal Cal Adjustment: a TCXO setting typed on the first page goes to
// the radio; previous page from the first page is the last, where a battery
// type threshold typed goes to the radio and, on leaving, into the setup
// file as the programmer's default.
TEST_F(AlignmentEndToEnd, UniversalCalSendsTypedValues) {
  sim::RadioState state = RadioWithImage();
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state));
  test::PtySession& s = *session_;
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 3, "Transmitter Parameters"));
  test::ExpectScreen(s, "alignment/universal_cal_transmitter");
  s.Type("140");
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitFor([this] { return !radio_.Commands(kCmdSetTcxo).empty(); })) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("TCXO Setting   140")) << "the value the image now holds\n" << s.ScreenText();
  s.Press(test::Key::kPageUp);
  ASSERT_TRUE(s.WaitForText("Other Parameters")) << s.ScreenText();
  s.Settle(50);
  s.Type("77");
  s.Press(test::Key::kEnter);
  ASSERT_TRUE(s.WaitFor([this] { return !radio_.Commands(kCmdSetBatteryThreshold).empty(); })) << s.ScreenText();
  ASSERT_NO_FATAL_FAILURE(LeaveAlignment());
  session_.reset();

  EXPECT_EQ(radio_.Commands(kCmdSetTcxo).back().data, (std::vector<std::uint8_t>{140}));
  EXPECT_EQ(radio_.Commands(kCmdSetBatteryThreshold).back().data, (std::vector<std::uint8_t>{0, 77}));
  SetupRecord setup;
  ASSERT_NO_FATAL_FAILURE(test::ReadSandboxSetup(box_, setup));
  EXPECT_EQ(setup.bytes[SetupRecord::kDefaults187], 77);
  const sim::RadioState after = radio_.Stop();
  EXPECT_EQ(after.radio_information[0], 140) << "the TCXO setting is no customer data: the restore keeps it";
  EXPECT_EQ(after.customer_data, state.customer_data);
}

// Print Alignment Params to the print file: six printed pages, each under
// the header with the radio's hardware code and serial number.
TEST_F(AlignmentEndToEnd, PrintAlignmentParamsToThePrintFile) {
  sim::RadioState state = RadioWithImage();
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(state, test::PrintsToFile));
  test::PtySession& s = *session_;
  const std::string file = box_.work_dir() + "/CUSTDATA.LST";
  ASSERT_FALSE(std::filesystem::exists(file));
  const auto sheets = [&file] {
    const std::string printed = test::ReadWholeFile(file);
    return std::count(printed.begin(), printed.end(), '\f');
  };
  ASSERT_NO_FATAL_FAILURE(OpenMenuItem(s, 5, "Alignment Menu"));  // the box may come and go unseen
  ASSERT_TRUE(s.WaitFor([&] { return sheets() == 6; })) << s.ScreenText();
  ASSERT_TRUE(s.WaitForTextGone("Press Esc to abort")) << s.ScreenText();
  const std::string printed = test::ReadWholeFile(file);
  EXPECT_EQ(sheets(), 6);
  EXPECT_EQ(printed.back(), '\f');
  std::size_t headers = 0;
  for (auto at = printed.find("Hardware Code  " + state.hardware_code); at != std::string::npos;
       at = printed.find("Hardware Code  " + state.hardware_code, at + 1))
    ++headers;
  EXPECT_EQ(headers, 6u) << printed;
  EXPECT_NE(printed.find("Serial No.  40817732"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Page 6"), std::string::npos) << printed;
  // The sheet kvx40-cli align-print gives for this radio, dated today.
  std::string sheet = test::ReadWholeFile(KVX_TESTS_DIR "/alignment/golden/sim_default_params.lst");
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%d/%m/%Y", std::localtime(&now));
  for (auto at = sheet.find("01/02/2024"); at != std::string::npos; at = sheet.find("01/02/2024", at + 1))
    sheet.replace(at, 10, today);
  EXPECT_TRUE(printed == sheet) << "the menu item's sheet differs from kvx40-cli align-print's";
  ASSERT_NO_FATAL_FAILURE(LeaveAlignmentMenu());
}

}  // namespace
}  // namespace kvx::testing
