// Edit customer data in the real kvx40dp: opened from the command line on
// SAMPLE.DPC, paged through, GOTO, an edit of the notes, and the Exit flow
// that offers to save it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"

namespace kvx::test {
namespace {

constexpr const char* kProgram = "kvx40dp";

TEST(EditorEndToEnd, PagesThroughTheScreensUsesGotoAndOffersToSaveTheEdit) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  // Read file SAMPLE, then the option letter E: "Edit customer data".
  PtySession s(SessionOptions::In(box, kProgram, {"SAMPLE", "E"}));
  ASSERT_TRUE(s.WaitForText("Customer data file description", 20000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("F5-GOTO")) << s.ScreenText();
  EXPECT_NE(s.RowText(24).find("F1-HELP  F5-GOTO  F8-STATUS"), std::string::npos) << s.RowText(24);
  EXPECT_TRUE(s.WaitForText("Sample customer data for a first look:")) << s.ScreenText();

  s.Press(Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Hardware System Data")) << s.ScreenText();
  s.Press(Key::kPageUp);
  ASSERT_TRUE(s.WaitForText("Customer data file description")) << s.ScreenText();
  s.Press(Key::kPageUp);  // round through 60
  ASSERT_TRUE(s.WaitForText("Displays and display flags")) << s.ScreenText();

  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  const auto menu = s.Find("Goto");
  ASSERT_TRUE(menu);
  // More titles than its 16 rows: the list is scrolled to the current screen.
  EXPECT_NE(s.RowText(menu->first + 16).find("Displays and display flags"), std::string::npos)
      << s.ScreenText();
  EXPECT_TRUE(s.Find("Selcall system data")) << s.ScreenText();
  s.Press(Key::kEscape);  // stays on the screen
  ASSERT_TRUE(s.WaitForTextGone("Goto")) << s.ScreenText();
  s.Press(Key::kPageDown);
  ASSERT_TRUE(s.WaitForText("Customer data file description")) << s.ScreenText();
  s.Settle(50);

  // An edit of the notes, which live only in the file, is offered for saving.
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

// Esc leaves the editor with the notes line as typed; a screen whose first
// field is a two-way choice opens with its list up, and PgDn and PgUp page
// on from the list at once.
TEST(EditorEndToEnd, EscKeepsTheNotesTypedAndThePageKeysPageOnFromAList) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  PtySession s(SessionOptions::In(box, kProgram, {"SAMPLE", "E"}));
  ASSERT_TRUE(s.WaitForText("Sample customer data for a first look:", 20000)) << s.ScreenText();
  s.Settle(50);
  s.Type("AMBULANCE");
  s.Press(Key::kEscape);
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Type("E");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Customer data file description")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("AMBULANCE")) << "the notes kept the line typed\n" << s.ScreenText();

  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  s.Type("Key F");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(1).find("Key Functions") != std::string::npos; })) << s.ScreenText();
  s.Settle(100);
  const auto key_functions = [&] { return s.RowText(1).find("Key Functions") != std::string::npos; };
  s.Press(Key::kPageDown);
  EXPECT_TRUE(s.WaitFor([&] { return !key_functions(); })) << "PgDn from the list pages on\n" << s.ScreenText();
  s.Settle(100);
  s.Press(Key::kPageUp);
  ASSERT_TRUE(s.WaitFor(key_functions)) << s.ScreenText();
  s.Settle(100);
  s.Press(Key::kPageUp);
  EXPECT_TRUE(s.WaitFor([&] { return !key_functions(); })) << "PgUp from the list pages back\n" << s.ScreenText();
}

}  // namespace
}  // namespace kvx::test
