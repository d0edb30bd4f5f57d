// Editing channels in the real kvx40dp: SAMPLE.DPC read from the command
// line, "Channel data bank #1" chosen with GOTO, a channel renumbered,
// renamed and given a new receive frequency, a channel added in the empty
// row, the bank ordered, the data written with Write file, and the written
// file read back with kvx40-cli.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "pty_session.h"

namespace kvx::test {
namespace {

constexpr const char* kProgram = "kvx40dp";
constexpr int kStartMs = 20000;

struct CliRun {
  int status = -1;
  std::string output;
};
// kvx40-cli of the build, its standard output and exit status.
CliRun RunCli(const std::string& args) {
  CliRun run;
  const std::string command = std::string(KVX_BIN_DIR) + "/kvx40-cli " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Write file under a new name, with the description offered.
void WriteFileAs(PtySession& s, std::string_view name) {
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Type("W");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Enter destination file:")) << s.ScreenText();
  s.Type(name);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Description of data file:")) << s.ScreenText();
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Description of data file:")) << s.ScreenText();
  s.Settle(50);
}

void ExitProgram(PtySession& s) {
  s.Alt('x');
  const int asked = s.WaitForAnyText({"Save changes to disk ?", "exit the programmer"});
  ASSERT_GE(asked, 0) << s.ScreenText();
  if (asked == 0) {
    s.Type("n");
    ASSERT_TRUE(s.WaitForText("exit the programmer")) << s.ScreenText();
  }
  s.Type("y");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// GOTO: the menu opens on the current screen (0), the titles in table order.
void GotoRow(PtySession& s, int rows_down, std::string_view title) {
  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  for (int k = 0; k < rows_down; ++k) s.Press(Key::kDown);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Goto")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(title)) << s.ScreenText();
  s.Settle(50);
}

TEST(ChannelEditEndToEnd, EditsAddsOrdersAndWritesTheBank) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  PtySession s(SessionOptions::In(box, kProgram, {"SAMPLE", "E"}));
  ASSERT_TRUE(s.WaitForText("Customer data file description", kStartMs)) << s.ScreenText();
  s.Settle(50);
  // Description, hardware, software, keys, fist mic, menus, then bank #1.
  GotoRow(s, 6, "Bank  1 of  2");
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
  WriteFileAs(s, "EDITED");
  ExitProgram(s);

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
