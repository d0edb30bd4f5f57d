// Selcall in the real kvx40dp on a copy of SAMPLE.DPC: another encode
// system, "Send 1" on a soft key (which makes the SEND 1 identity's screen
// available), its identity typed, a "Send 1 menu" slot, Write file, and the
// stored bytes read back with kvx40-cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_steps.h"

namespace kvx::test {
namespace {

// The row that holds `label` shows `value`.
bool RowHas(const PtySession& s, std::string_view label, std::string_view value) {
  const auto at = s.Find(label);
  return at && s.RowText(at->first).find(value) != std::string::npos;
}

TEST(SelcallEditEndToEnd, EncodeSystemSoftKeyIdentityAndMenuSlotAreStored) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/CALLS.DPC");
  std::optional<PtySession> session;
  ASSERT_NO_FATAL_FAILURE(OpenSampleInEditor(box, session, "CALLS"));
  PtySession& s = *session;

  // A choice field opens its list on Enter; letters find the entry.
  ASSERT_NO_FATAL_FAILURE(GotoScreen(s, "Selcall s", "Encode system 1"));
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("USER DEFINED")) << s.ScreenText();
  s.Type("CML E");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("USER DEFINED")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor([&] { return RowHas(s, "Encode system 1", "CML EEA"); })) << s.ScreenText();

  // Without a SEND key the SEND 1 identity has no screen.
  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  EXPECT_FALSE(s.ScreenContains("options #1")) << s.ScreenText();
  s.Press(Key::kEscape);
  ASSERT_TRUE(s.WaitForTextGone("Goto")) << s.ScreenText();

  // Key Functions: the toggles open their lists when entered (Esc closes
  // them and stays); Down goes to the field below: rotary control, function
  // key lock, then soft key 1's Normal column.
  ASSERT_NO_FATAL_FAILURE(GotoScreen(s, "Key F", "Soft key 1"));
  s.Press(Key::kEscape);
  s.Press(Key::kDown);
  s.Press(Key::kDown);
  s.Press(Key::kEscape);
  s.Press(Key::kDown);
  s.Press(Key::kEnter);
  s.Type("Send 1");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return RowHas(s, "Soft key 1", "Send 1"); })) << s.ScreenText();

  // Menu Functions: Menu 4 is the first empty slot.
  ASSERT_NO_FATAL_FAILURE(GotoScreen(s, "Menu", "RADIO MENUS"));
  for (int k = 0; k < 3; ++k) s.Press(Key::kDown);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("User ID menu")) << s.ScreenText();
  s.Type("Send");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("User ID menu")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor([&] { return RowHas(s, "Menu 4 ", "Send 1 menu"); })) << s.ScreenText();

  // The identity's three lines are one group, stored when it is left.
  ASSERT_NO_FATAL_FAILURE(GotoScreen(s, "Selcall Encode identities and options #1", "SEND 1"));
  s.Type("21000");
  s.Press(Key::kTab);
  s.Type("00000");
  s.Press(Key::kTab);
  s.Type("11111");
  s.Press(Key::kTab);
  ASSERT_TRUE(s.WaitForText("21000")) << s.ScreenText();
  s.Settle(50);
  s.Press(Key::kEscape);
  ASSERT_NO_FATAL_FAILURE(WriteFileAs(s, "CALLS2"));
  ASSERT_NO_FATAL_FAILURE(ExitProgram(s));

  const std::string file = box.work_dir() + "/CALLS2.DPC";
  EXPECT_EQ(RunCli("get " + file + " 232").output, "2\n");      // CML EEA
  EXPECT_EQ(RunCli("get " + file + " 153 0").output, "129\n");  // soft key 1: Send 1
  EXPECT_EQ(RunCli("get " + file + " 114").output, "4\n");      // Send 1 menu
  // Tones 2 1 0 0 0, duration code 0, system 1: tone x 8; then the end mark.
  EXPECT_EQ(RunCli("get " + file + " 247").output, "0x1008000000f8f8f8f8f8f8f8f8f8f8f8f8\n");
  // The menu slot made the SEND 1 menu's entries, all unused.
  EXPECT_EQ(RunCli("get " + file + " 315 0").status, 0);
}

}  // namespace
}  // namespace kvx::test
