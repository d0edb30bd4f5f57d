// Alt-A in the real programmer, in a terminal under libvterm, against
// kvx40-radio: preparation, the TCXO page with one step up, the next page
// (deviation on the VCO attenuator) with one step up, leaving, and the
// restore that gives the radio back its own customer data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "custdata/customer_data_image.h"
#include "pty_session.h"
#include "sim_radio.h"

namespace kvx::testing {
namespace {

using test::LoggedCommand;
using test::SimRadio;

TEST(AlignmentEndToEnd, AltAPrepareAdjustLeaveRestore) {
  SimRadio radio;
  sim::RadioState state = sim::DefaultRadioState();
  const std::vector<std::uint8_t> original = MakeDefaultImage(state.hardware_code).TransferStream();
  state.customer_data = original;
  state.radio_information[0] = 100;  // TCXO
  ASSERT_TRUE(radio.Start(state, {})) << radio.Error();

  test::ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install("kvx40dp").empty());
  box.WritePortMap(radio.Device());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/KVXALIGN.DPC", box.bin_dir() + "/KVXALIGN.DPC");
  auto session = std::make_unique<test::PtySession>(test::SessionOptions::In(box, "kvx40dp"));
  test::PtySession& s = *session;
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
  s.Settle(50);

  s.Alt('a');
  ASSERT_TRUE(s.WaitForText("Alignment Menu", 20000)) << s.ScreenText();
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
  s.Press(test::Key::kEscape);  // the page set
  ASSERT_TRUE(s.WaitForText("Alignment Menu")) << s.ScreenText();
  s.Settle(50);
  s.Press(test::Key::kEscape);  // the menu: restore
  ASSERT_TRUE(s.WaitForText("Initial Menu", 20000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForTextGone("Alignment Menu", 20000)) << s.ScreenText();
  s.Settle(300);
  EXPECT_FALSE(std::filesystem::exists(box.bin_dir() + "/PALSAVED.PND"));

  const sim::RadioState after = radio.Stop();
  EXPECT_EQ(after.customer_data, original);
  EXPECT_EQ(after.radio_information[0], 101);
  EXPECT_EQ(after.radio_information[23], 65) << "VCO attenuator of the Low frequency";
  EXPECT_EQ(after.radio_information[20], 70) << "the TCXO attenuator is back after the VCO page";
}

}  // namespace
}  // namespace kvx::testing
