// Editing channels in the real kvx40dp: SAMPLE.DPC read from the command
// line, "Channel data bank #1" chosen with GOTO, a channel renumbered,
// renamed and given a new receive frequency, a channel added in the empty
// row, the bank ordered, the data written with Write file, and the written
// file read back with kvx40-cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_steps.h"

namespace kvx::test {
namespace {

TEST(ChannelEditEndToEnd, EditsAddsOrdersAndWritesTheBank) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  std::optional<PtySession> session;
  ASSERT_NO_FATAL_FAILURE(OpenSampleInEditor(box, session));
  PtySession& s = *session;
  ASSERT_NO_FATAL_FAILURE(GotoScreen(s, "Channel data bank #1", "Bank  1 of  2"));
  ASSERT_TRUE(s.WaitForText("001 FIRE 1")) << s.ScreenText();

  // Bank name, then the first channel's number and name; Down goes from the
  // transmit to the receive frequency, Up back (storing it).
  s.Press(Key::kTab);
  s.Type("9");
  s.Press(Key::kTab);
  s.Type("FIRE BASE");
  s.Press(Key::kTab);
  s.Press(Key::kDown);
  s.Type("147.5125");
  s.Press(Key::kUp);
  ASSERT_TRUE(s.WaitForText("RX 147.51250")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("009 FIRE BASE")) << s.ScreenText();

  // Scrolled to the last channel the second block is the empty row, the
  // last cell of the form: Up to the bank name, Shift-Tab round to it.
  for (int k = 0; k < 3; ++k) s.Ctrl('d');
  ASSERT_TRUE(s.WaitForText("004 FIRE TALK")) << s.ScreenText();
  s.Press(Key::kUp);
  s.SendRaw("\x1b[Z");
  s.Type("7");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("007")) << s.ScreenText();

  s.Press(Key::kF6);
  ASSERT_TRUE(s.WaitForText("Order all channels?")) << s.ScreenText();
  s.Type("y");
  ASSERT_TRUE(s.WaitForTextGone("Order all channels?")) << s.ScreenText();
  s.Settle(50);
  s.Press(Key::kEscape);
  ASSERT_NO_FATAL_FAILURE(WriteFileAs(s, "EDITED"));
  ASSERT_NO_FATAL_FAILURE(ExitProgram(s));

  const std::string file = box.work_dir() + "/EDITED.DPC";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(RunCli("get " + file + " 279 0").output, "5\n");
  const CliRun table = RunCli("channels " + file + " --bank 0");
  ASSERT_EQ(table.status, 0) << table.output;
  // Ordered by number; the new channel has the defaults of a new channel.
  const std::size_t two = table.output.find("\n2     FIRE 2 "), three = table.output.find("\n3     FIRE 3 "),
                    four = table.output.find("\n4     FIRE TALK "), seven = table.output.find("\n7     "),
                    nine = table.output.find("\n9     FIRE BASE     147.00000   147.51250");
  ASSERT_NE(nine, std::string::npos) << table.output;
  ASSERT_NE(seven, std::string::npos) << table.output;
  EXPECT_TRUE(two < three && three < four && four < seven && seven < nine) << table.output;
  EXPECT_EQ(table.output.find("\n1     "), std::string::npos) << table.output;
}

}  // namespace
}  // namespace kvx::test
