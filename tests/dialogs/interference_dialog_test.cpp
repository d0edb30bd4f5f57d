// The interference report and the offer of another reference option on the
// in-memory terminal: what each box shows, where the question sits, and
// what the answer gives back.
#include "dialogs/interference_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

// Band 1 (133 MHz base), reference option `option`, one bank.
ReferenceInterferenceCheck CheckOf(std::uint8_t option, const std::vector<double>& channels) {
  std::string code(kSampleHardwareCode);
  code.resize(kHardwareCodeSize, '\0');
  std::span<char> chars(code.data(), code.size());
  EncodeHardwareCodeField(chars, kFieldFrequencyBand, 1);
  EncodeHardwareCodeField(chars, kFieldReferenceFrequency, option);
  SetWorkingHardwareCode(code);
  CustomerDataImage image = MakeDefaultImage(code);
  image.WriteParameterValue(279, 0, 0, 0, static_cast<std::uint32_t>(channels.size()), 2);
  for (std::uint16_t c = 0; c < channels.size(); ++c) {
    image.WriteParameterValue(kParamReceiveFrequency, 0, c, 0, CodeFromFrequency(channels[c], 133.0), 2);
  }
  return CheckReferenceInterference(image, code);
}

// The screen each time the dialogs wait for a key, answered in turn.
class InterferenceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::StartInterface(terminal_); }
  void TearDown() override {
    ui::StopInterface();
    SetWorkingHardwareCode("");
  }
  void Answer(std::vector<std::string> keys) {
    terminal_.OnEmpty([this, keys](ui::ScriptedBackend& t) {
      if (screens_.size() >= keys.size()) return;
      screens_.push_back(ui::Screen());
      t.Type(keys[screens_.size() - 1]);
    });
  }
  ui::ScriptedBackend terminal_;
  std::vector<ui::CellGrid> screens_;
};

TEST_F(InterferenceDialogTest, ReportThenOfferAcceptedGivesTheAlternative) {
  const ReferenceInterferenceCheck check = CheckOf(0, {136.365, 140.0, 144.0});
  ASSERT_EQ(check.alternative, 3);
  Answer({" ", "y"});
  EXPECT_EQ(AskAlternativeReference(check), 3);
  ASSERT_EQ(screens_.size(), 2u);

  const ui::CellGrid& report = screens_[0];
  for (std::string_view line : {"Interference problems with the", "specified reference frequencies:",
                                "TCXO = 9.6 MHz,  LO = 45.455 MHz",
                                "with the following receive frequencies:", "136.36500 MHz",
                                "144.00000 MHz", "Press any key to continue"}) {
    EXPECT_TRUE(report.Contains(line)) << line << "\n" << report.ToUtf8();
  }
  EXPECT_FALSE(report.Contains("140.00000")) << report.ToUtf8();
  EXPECT_FALSE(report.Contains("(first 10)"));

  const ui::CellGrid& offer = screens_[1];
  EXPECT_FALSE(offer.Contains("Interference problems")) << "the report is closed first";
  // The offer stays readable above the question.
  for (std::string_view line : {"The following new reference", "frequencies result in no",
                                "interference.", "TCXO = 9.9 MHz,  LO = 44.545 MHz",
                                "Set Hardware code for new frequencies?"}) {
    EXPECT_TRUE(offer.Contains(line)) << line << "\n" << offer.ToUtf8();
  }
  int offer_row = -1, question_row = -1;
  for (int row = 0; row < ui::kScreenRows; ++row) {
    if (offer.RowContains(row, "The following new reference")) offer_row = row;
    if (offer.RowContains(row, "Set Hardware code")) question_row = row;
  }
  EXPECT_EQ(offer_row, 9) << "first line inside the box's top edge at row 8";
  EXPECT_EQ(question_row, 17) << "the question's top edge at row 15, a blank row inside it";

  ui::RefreshScreen();
  EXPECT_FALSE(ui::Screen().Contains("TCXO =")) << "every box closed";
}

TEST_F(InterferenceDialogTest, OfferRefusedKeepsTheOption) {
  const ReferenceInterferenceCheck check = CheckOf(0, {136.365});
  Answer({"x", "n"});
  EXPECT_EQ(AskAlternativeReference(check), std::nullopt);
  EXPECT_EQ(screens_.size(), 2u);
}

TEST_F(InterferenceDialogTest, WithoutAnAlternativeOnlyTheReportIsShown) {
  const ReferenceInterferenceCheck check = CheckOf(0, {136.365, 133.635});
  ASSERT_TRUE(check.interference.found);
  ASSERT_FALSE(check.alternative.has_value());
  Answer({" ", "y", "y"});
  EXPECT_EQ(AskAlternativeReference(check), std::nullopt);
  ASSERT_EQ(screens_.size(), 1u) << "no question after the report";
  EXPECT_TRUE(screens_[0].Contains("136.36500 MHz"));
  EXPECT_FALSE(screens_[0].Contains("133.63500 MHz")) << "interferes only with the other options";
}

TEST_F(InterferenceDialogTest, MoreThanTenListsTheFirstTen) {
  std::vector<double> channels;
  for (int k = 0; k < 12; ++k) channels.push_back(143.95 + k * 0.00625);
  const ReferenceInterferenceCheck check = CheckOf(0, channels);
  Answer({" ", "n"});
  AskAlternativeReference(check);
  ASSERT_FALSE(screens_.empty());
  const ui::CellGrid& report = screens_[0];
  EXPECT_TRUE(report.Contains("with the following (first 10) receive frequencies:")) << report.ToUtf8();
  int listed = 0;
  for (int row = 0; row < ui::kScreenRows; ++row) listed += report.RowContains(row, " MHz") && !report.RowContains(row, "TCXO");
  EXPECT_EQ(listed, 10) << report.ToUtf8();
  EXPECT_TRUE(report.Contains("144.00625 MHz"));   // the tenth
  EXPECT_FALSE(report.Contains("144.01250 MHz"));  // the eleventh
}

TEST_F(InterferenceDialogTest, NothingFoundShowsNothing) {
  const ReferenceInterferenceCheck check = CheckOf(0, {140.0});
  const int presents = terminal_.presents();
  EXPECT_EQ(AskAlternativeReference(check), std::nullopt);
  EXPECT_EQ(terminal_.reads(), 0);
  EXPECT_EQ(terminal_.presents(), presents);
}

}  // namespace
}  // namespace kvx
