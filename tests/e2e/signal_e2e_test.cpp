// kvx40dp told to end by a signal in the middle of a file write: the write
// is finished, the temporary file gone, and the programmer ends saying
// which file was written. The signal comes at a set moment of the save
// (tests/cli/stop_at_save.c, preloaded), not by a race.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "pty_session.h"
#include "stop_at_save.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

// The menu item of `letter`, its question `asked` answered with `typed`.
void ChooseAndAnswer(PtySession& s, const char* letter, const char* asked, const char* typed) {
  s.Type(letter);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText(asked)) << s.ScreenText();
  s.Type(typed);
  s.Press(Key::kEnter);
}

TEST(ProgrammerEndedBySignal, AFileWriteUnderWayIsFinishedAndTold) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install("kvx40dp").empty());
  fs::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  SessionOptions o = SessionOptions::In(box, "kvx40dp");
  o.env = StopAtSave(KVX_STOP_AT_SAVE, "write", SIGTERM);
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
  s.Settle(50);
  s.Press(Key::kEnter);  // Customer Data Programming
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  ASSERT_NO_FATAL_FAILURE(ChooseAndAnswer(s, "R", "Enter source file:", "SAMPLE"));  // Read file
  ASSERT_TRUE(s.WaitForTextGone("Enter source file:")) << s.ScreenText();
  s.Settle(100);
  ASSERT_NO_FATAL_FAILURE(ChooseAndAnswer(s, "W", "Enter destination file:", "OUT"));  // Write file
  ASSERT_TRUE(s.WaitForText("Description of data file:")) << s.ScreenText();
  s.Type("written as told");
  s.Press(Key::kEnter);  // the signal comes half-way through the write
  EXPECT_EQ(s.WaitForExit(), 1);
  EXPECT_NE(s.Output().find("kvx40dp: ended by SIGTERM: "), std::string::npos)
      << s.Output().substr(s.Output().size() > 400 ? s.Output().size() - 400 : 0);
  EXPECT_NE(s.Output().find("OUT.DPC was written"), std::string::npos)
      << s.Output().substr(s.Output().size() > 400 ? s.Output().size() - 400 : 0);
  ASSERT_TRUE(fs::exists(box.work_dir() + "/OUT.DPC"));
  EXPECT_EQ(fs::file_size(box.work_dir() + "/OUT.DPC"), fs::file_size(box.work_dir() + "/SAMPLE.DPC"))
      << "the whole file";
  for (const auto& e : fs::directory_iterator(box.work_dir())) {
    EXPECT_NE(e.path().filename().string()[0], '.') << "left over: " << e.path();
  }
}

}  // namespace
}  // namespace kvx::test
