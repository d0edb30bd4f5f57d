// "Print customer data" in the real kvx40dp: SAMPLE.DPC read from the command
// line, the option letter P, the setup's print file in the working directory.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "pty_session.h"
#include "sandbox_setup.h"
#include "stop_at_save.h"

namespace kvx::test {
namespace {

TEST(PrintEndToEnd, PrintsTheSampleFileToThePrintFile) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install("kvx40dp").empty());
  PrintToFile(box);
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  const std::string date = LocalDateText();
  PtySession s(SessionOptions::In(box, "kvx40dp", {"SAMPLE", "P"}));
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu", 20000)) << s.ScreenText();
  const std::string file = box.work_dir() + "/CUSTDATA.LST";
  // The printout ends with a form feed and closes its progress box.
  std::string printed;
  for (int n = 0; n < 200 && (printed.empty() || printed.back() != '\f'); ++n) {
    s.Settle(50);
    printed = ReadWholeFile(file);
  }
  ASSERT_TRUE(s.WaitForTextGone("Press Esc to abort")) << s.ScreenText();
  ASSERT_FALSE(printed.empty()) << s.ScreenText();
  // The golden printout's date in place of today's.
  for (auto at = printed.find(date); at != std::string::npos; at = printed.find(date, at))
    printed.replace(at, date.size(), "01/02/2024");
  EXPECT_EQ(printed, ReadWholeFile(std::string(KVX_TESTS_DIR) + "/print/golden/sample_full.lst"));
  // Nothing else was written beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(box.work_dir()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CUSTDATA.LST", "SAMPLE.DPC"}));
}

// Told to end half-way through the printout: the programmer ends at the
// printout's next look for Esc and says that the print file is incomplete.
// The signal comes with the first bytes written into the print file
// (tests/cli/stop_at_save.c, preloaded), not by a race.
TEST(PrintEndToEnd, ASignalCutsThePrintoutShortAndSaysSo) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install("kvx40dp").empty());
  PrintToFile(box);
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box.work_dir() + "/SAMPLE.DPC");
  SessionOptions o = SessionOptions::In(box, "kvx40dp", {"SAMPLE", "P"});
  o.env = StopAtSave(KVX_STOP_AT_SAVE, "write", SIGTERM, "CUSTDATA.LST");
  PtySession s(o);
  EXPECT_EQ(s.WaitForExit(20000), 1);
  EXPECT_NE(s.Output().find("kvx40dp: ended by SIGTERM: the printout to CUSTDATA.LST was cut short"),
            std::string::npos)
      << s.Output().substr(s.Output().size() > 400 ? s.Output().size() - 400 : 0);
}

}  // namespace
}  // namespace kvx::test
