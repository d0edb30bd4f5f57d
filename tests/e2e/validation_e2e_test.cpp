// Validation in the real kvx40dp: a copy of SAMPLE.DPC made to fail one rule
// with kvx40-cli, "Validate customer data" from the menu, the screen opened
// at the field, "Edit Value", the fix, and the run that then passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_steps.h"

namespace kvx::test {
namespace {

TEST(ValidationEndToEnd, OpensTheFieldOfTheFailureAndPassesAfterTheEdit) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  const std::string file = box.work_dir() + "/TIMERS.DPC";
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", file);
  // The warning after 30 s of a transmission period of 0 s.
  ASSERT_EQ(RunCli("set " + file + " 66 0 0 0 30").status, 0);
  const CliRun before = RunCli("validate " + file);
  ASSERT_EQ(before.status, 1) << before.output;
  ASSERT_NE(before.output.find("0x8105"), std::string::npos) << before.output;

  PtySession s(SessionOptions::In(box, kProgram, {"TIMERS"}));
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu", kStartMs)) << s.ScreenText();
  s.Settle(50);
  s.Type("V");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Transmission period timer is below Transmission warning")) << s.ScreenText();
  // The question's title may arrive before its items.
  EXPECT_TRUE(s.WaitForText("Accept Value")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("General transceiver data #2")) << s.ScreenText();
  s.Type("E");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Accept Value")) << s.ScreenText();
  s.Settle(50);
  // The cursor stands in the field the rule named: the period on row 1 of
  // the screen's window.
  const auto label = s.Find("Transmission period timer");
  ASSERT_TRUE(label) << s.ScreenText();
  EXPECT_EQ(s.CursorPosition().first, label->first) << s.ScreenText();
  s.Type("60");
  s.Press(Key::kTab);
  s.Settle(50);
  s.Press(Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Validation successful")) << s.ScreenText();
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Validation successful")) << s.ScreenText();

  ASSERT_NO_FATAL_FAILURE(WriteFileAs(s, "FIXED"));
  ASSERT_NO_FATAL_FAILURE(ExitProgram(s));
  const std::string fixed = box.work_dir() + "/FIXED.DPC";
  EXPECT_EQ(RunCli("get " + fixed + " 63").output, "60\n");
  const CliRun after = RunCli("validate " + fixed);
  EXPECT_EQ(after.status, 0) << after.output;
}

}  // namespace
}  // namespace kvx::test
