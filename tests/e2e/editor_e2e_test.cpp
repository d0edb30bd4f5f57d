// Edit customer data in the real kvx40dp: opened from the command line on
// SAMPLE.DPC (two banks), paged through, GOTO, an edit, and the Exit flow
// that offers to save it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"

namespace kvx::test {
namespace {

constexpr const char* kProgram = "kvx40dp";

TEST(EditorEndToEnd, PagesThroughTheBanksUsesGotoAndOffersToSaveTheEdit) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  // Read file SAMPLE, then the option letter E: "Edit customer data".
  PtySession s(SessionOptions::In(box, kProgram, {"SAMPLE", "E"}));
  ASSERT_TRUE(s.WaitForText("Channel data bank #1", 20000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("F5-GOTO")) << s.ScreenText();
  EXPECT_NE(s.RowText(24).find("F1-HELP  F5-GOTO  F8-STATUS"), std::string::npos) << s.RowText(24);
  EXPECT_TRUE(s.WaitForText("FIRE")) << s.ScreenText();

  // Searching is on in the sample: each bank has its search group screen.
  s.Press(Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Search Groups Bank #1")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("ALL FIRE")) << s.ScreenText();
  s.Press(Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Channel data bank #2")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("RESCUE")) << s.ScreenText();
  s.Press(Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Search Groups Bank #2")) << s.ScreenText();
  s.Press(Key::kPageDown);  // two banks: round to the first
  ASSERT_TRUE(s.WaitForText("Channel data bank #1")) << s.ScreenText();
  s.Press(Key::kPageUp);
  ASSERT_TRUE(s.WaitForText("Search Groups Bank #2")) << s.ScreenText();
  s.Press(Key::kPageUp);
  ASSERT_TRUE(s.WaitForText("Channel data bank #2")) << s.ScreenText();

  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  const auto menu = s.Find("Goto");
  ASSERT_TRUE(menu);
  const std::string first_item = s.RowText(menu->first + 1);
  EXPECT_NE(first_item.find("Channel data bank #1"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.RowText(menu->first + 2).find("Search Groups Bank #1"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.RowText(menu->first + 3).find("Channel data bank #2"), std::string::npos) << s.ScreenText();
  s.Press(Key::kUp);
  s.Press(Key::kUp);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Goto")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Channel data bank #1")) << s.ScreenText();
  s.Settle(50);

  s.Type("AMBULANCE");
  s.Press(Key::kTab);
  s.Press(Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Alt('x');
  ASSERT_TRUE(s.WaitForText("Save changes to disk ?")) << s.ScreenText();
  s.Type("n");
  ASSERT_TRUE(s.WaitForText("exit the programmer")) << s.ScreenText();
  s.Type("y");
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
}  // namespace kvx::test
