// Alt-A in the real programmer, in a terminal under libvterm, against
// kvx40-radio: preparation, a transmitter and a receiver page with one step
// each, a new market code written with Modify Hardware Code, leaving, and
// the restore that gives the radio back its own customer data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "custdata/customer_data_image.h"
#include "hwcode/hardware_code_layout.h"
#include "pty_session.h"
#include "sim_radio.h"

namespace kvx::testing {
namespace {

using test::LoggedCommand;
using test::SimRadio;

// The programmer in `box` on the radio's port, Alt-A from the Initial Menu:
// the preparation done, the Alignment Menu shown.
void EnterAlignment(test::ProgramSandbox& box, const SimRadio& radio, std::unique_ptr<test::PtySession>& session) {
  ASSERT_FALSE(box.Install("kvx40dp").empty());
  box.WritePortMap(radio.Device());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/KVXALIGN.DPC", box.bin_dir() + "/KVXALIGN.DPC");
  session = std::make_unique<test::PtySession>(test::SessionOptions::In(box, "kvx40dp"));
  test::PtySession& s = *session;
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
  s.Settle(50);
  s.Alt('a');
  ASSERT_TRUE(s.WaitForText("Alignment Menu", 20000)) << s.ScreenText();
}

// Esc back to the Alignment Menu, Esc from it: the restore runs, the
// Initial Menu is back and no restore is left pending.
void LeaveAlignment(test::PtySession& s, const test::ProgramSandbox& box) {
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Alignment Menu")) << s.ScreenText();
  s.Settle(50);
  s.Press(test::Key::kEscape);
  ASSERT_TRUE(s.WaitForTextGone("Alignment Menu", 20000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Initial Menu", 20000)) << s.ScreenText();
  s.Settle(300);
  EXPECT_FALSE(std::filesystem::exists(box.bin_dir() + "/PALSAVED.PND"));
}

TEST(AlignmentEndToEnd, AltAPrepareAdjustLeaveRestore) {
  SimRadio radio;
  sim::RadioState state = sim::DefaultRadioState();
  const std::vector<std::uint8_t> original = MakeDefaultImage(state.hardware_code).TransferStream();
  state.customer_data = original;
  state.radio_information[0] = 100;  // TCXO
  ASSERT_TRUE(radio.Start(state, {})) << radio.Error();

  test::ProgramSandbox box(KVX_BIN_DIR);
  std::unique_ptr<test::PtySession> session;
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(box, radio, session));
  test::PtySession& s = *session;
  EXPECT_TRUE(s.ScreenContains("F5-GOTO")) << s.ScreenText();
  EXPECT_TRUE(std::filesystem::exists(box.bin_dir() + "/PALSAVED.DPK"));
  s.Settle(50);
  s.Press(test::Key::kEnter);  // Transmitter Alignment: the VCO page first
  ASSERT_TRUE(s.WaitForText("Transmitter VCO alignment")) << s.ScreenText();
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
  ASSERT_NO_FATAL_FAILURE(LeaveAlignment(s, box));  // Esc from the page set, then from the menu

  const sim::RadioState after = radio.Stop();
  EXPECT_EQ(after.customer_data, original);
  EXPECT_EQ(after.radio_information[0], 101);
  EXPECT_EQ(after.radio_information[23], 65) << "VCO attenuator of the Low frequency";
  EXPECT_EQ(after.radio_information[20], 70) << "the TCXO attenuator is back after the VCO page";
}

// The receiver set: paged to the discriminator offset, one step up moves
// the live AFC readout (the radio's AFC sensor does not drift here, so the
// readout moves by the step alone: 3 per offset step).
TEST(AlignmentEndToEnd, DiscriminatorStepMovesTheAfcReadoutAndStays) {
  SimRadio radio;
  sim::RadioState state = sim::DefaultRadioState();
  const std::vector<std::uint8_t> original = MakeDefaultImage(state.hardware_code).TransferStream();
  state.customer_data = original;
  state.radio_information[1] = 32;  // discriminator offset: AFC 128
  state.afc.swing = 0;
  ASSERT_TRUE(radio.Start(state, {})) << radio.Error();

  test::ProgramSandbox box(KVX_BIN_DIR);
  std::unique_ptr<test::PtySession> session;
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(box, radio, session));
  test::PtySession& s = *session;
  s.Settle(50);
  s.Press(test::Key::kDown);
  s.Press(test::Key::kEnter);  // Receiver Alignment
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

  ASSERT_NO_FATAL_FAILURE(LeaveAlignment(s, box));  // Esc from the page set, then from the menu
  session.reset();

  // The radio's state file: the new offset and its own customer data.
  const sim::RadioState after = radio.Stop();
  EXPECT_EQ(after.radio_information[1], 33);
  EXPECT_EQ(after.customer_data, original);
}

// Modify Hardware Code: the market code changed on the screen, F7, yes;
// the radio keeps the new code through the restore.
TEST(AlignmentEndToEnd, ModifyHardwareCodeWritesANewMarketCode) {
  SimRadio radio;
  sim::RadioState state = sim::DefaultRadioState();
  const std::vector<std::uint8_t> original = MakeDefaultImage(state.hardware_code).TransferStream();
  state.customer_data = original;
  std::string france = state.hardware_code;
  france.resize(kHardwareCodeSize, '\0');
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(france), kFieldMarket, 1));
  france.resize(16);
  ASSERT_NE(france, state.hardware_code.substr(0, 16));
  ASSERT_TRUE(radio.Start(state, {})) << radio.Error();

  test::ProgramSandbox box(KVX_BIN_DIR);
  std::unique_ptr<test::PtySession> session;
  ASSERT_NO_FATAL_FAILURE(EnterAlignment(box, radio, session));
  test::PtySession& s = *session;
  s.Settle(50);
  for (int i = 0; i < 4; ++i) s.Press(test::Key::kDown);
  s.Press(test::Key::kEnter);  // Modify Hardware Code
  ASSERT_TRUE(s.WaitForText("Hardware System Data")) << s.ScreenText();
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
  ASSERT_NO_FATAL_FAILURE(LeaveAlignment(s, box));  // Esc from the screen, then from the menu
  session.reset();

  const sim::RadioState after = radio.Stop();
  EXPECT_EQ(after.hardware_code.substr(0, 16), france);
  EXPECT_EQ(after.customer_data, original) << "the restore gave the radio its own data back";
}

}  // namespace
}  // namespace kvx::testing
