// Start-up before the screen: what it prints and how it ends, on injected
// memory figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "setup/setup.h"
#include "shell/startup.h"

namespace kvx {
namespace {

struct Printed {
  StartupOutcome outcome;
  std::string text;
};

Printed RunWith(std::vector<std::string_view> args) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  Printed p{RunStartup(args, out, out), {}};
  std::fclose(out);
  p.text.assign(buffer, size);
  std::free(buffer);
  return p;
}

class StartupRun : public ::testing::Test {
 protected:
  void Inject(std::uint64_t available) {
    figures_.total_bytes = 1 << 30;
    figures_.available_bytes = available;
    InjectMemoryFigures(&figures_);
  }
  void TearDown() override { InjectMemoryFigures(nullptr); }
  MemoryFigures figures_;
};

TEST_F(StartupRun, MemoryThresholdIsExact) {
  Inject(179999);
  Printed short_by_one = RunWith({});
  EXPECT_FALSE(short_by_one.outcome.run_shell);
  EXPECT_NE(short_by_one.outcome.exit_status, 0);
  EXPECT_EQ(short_by_one.text, InsufficientMemoryText(179999));
  EXPECT_NE(short_by_one.text.find("requires an additional 1 Bytes"), std::string::npos);

  // 180000 is enough; the memory check also comes before the usage check.
  Inject(180000);
  Printed enough = RunWith({"a", "b", "c"});
  EXPECT_EQ(enough.text, kUsageText);
  Inject(179999);
  EXPECT_EQ(RunWith({"a", "b", "c"}).text, InsufficientMemoryText(179999));
}

TEST_F(StartupRun, CommandLineFailuresEndBeforeAnythingElse) {
  Inject(1 << 30);
  Printed too_long = RunWith({std::string(77, 'x')});
  EXPECT_FALSE(too_long.outcome.run_shell);
  EXPECT_EQ(too_long.text, kCommandLineTooLongText);
  // The setup file is looked for beside the program, whatever the command line.
  EXPECT_EQ(SetupFilePath(), ProgramDirectory() + "KVXSETUP.DAT");
}

}  // namespace
}  // namespace kvx
