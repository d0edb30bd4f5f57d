// kvx40-cli's file writers stopped by a signal in the middle of a save: the
// file is old or new, never partial, no temporary file is left, stderr says
// which, and the exit status is 128 + the signal. The signal comes at a set
// moment of the save (stop_at_save.c, preloaded), not by a race.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../files/lock_holder.h"
#include "run_program.h"
#include "stop_at_save.h"
#include "temp_dir.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names starting with '.' beside the files: temporary files or locks left over.
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  }
  return names;
}

// A directory holding the files every writer starts from.
struct WorkFiles {
  WorkFiles() {
    fs::copy_file(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC", Dir() / "F.DPC");
    fs::copy_file(std::string(KVX_DATA_DIR) + "/KVXSETUP.DAT", Dir() / "KVXSETUP.DAT");
    std::ofstream(Dir() / "in.csv")
        << "bank,number,name,rx_mhz,tx_mhz\n0,1,RENAMED,147.00000,147.00000\n";
  }
  test::ProgramRun Run(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir.path(), env);
  }
  fs::path Dir() const { return dir.path(); }
  test::TempDir dir;
};

TEST(CliStop, ASignalDuringASaveLeavesTheOldOrTheNewFile) {
  struct Case {
    const char* what;
    std::vector<std::string> command;
    const char* target;
    const char* at;  // "write": before the rename; "rename": just after it
    int signal_number;
  };
  const std::vector<Case> cases = {
      {"set, mid-write", {"set", "F.DPC", "1", "0", "0", "0", "\"NEW 1\""}, "F.DPC", "write", SIGINT},
      {"set, after the rename", {"set", "F.DPC", "1", "0", "0", "0", "\"NEW 1\""}, "F.DPC", "rename", SIGTERM},
      {"convert, mid-write", {"convert", "F.DPC", "OUT.DPC"}, "OUT.DPC", "write", SIGTERM},
      {"import-csv, mid-write", {"import-csv", "F.DPC", "in.csv"}, "F.DPC", "write", SIGHUP},
      {"import-csv, after the rename", {"import-csv", "F.DPC", "in.csv"}, "F.DPC", "rename", SIGINT},
      {"import-csv -o, mid-write", {"import-csv", "F.DPC", "in.csv", "-o", "OUT.DPC"}, "OUT.DPC", "write", SIGINT},
      {"export-csv -o, mid-write", {"export-csv", "F.DPC", "-o", "out.csv"}, "out.csv", "write", SIGTERM},
      {"export-csv -o, after the rename", {"export-csv", "F.DPC", "-o", "out.csv"}, "out.csv", "rename", SIGHUP},
      {"print -o, mid-write", {"print", "F.DPC", "--date", "01.01.27", "-o", "out.txt"}, "out.txt", "write", SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What the command writes when nothing stops it.
    const WorkFiles plain;
    ASSERT_EQ(plain.Run(c.command).status, 0);
    const std::optional<std::string> new_contents = Contents(plain.Dir() / c.target);
    ASSERT_TRUE(new_contents.has_value());

    const WorkFiles work;
    const std::optional<std::string> old_contents = Contents(work.Dir() / c.target);
    ASSERT_TRUE(old_contents != new_contents) << "the case must change its file";
    const test::ProgramRun run =
        work.Run(c.command, test::StopAtSave(KVX_STOP_AT_SAVE, c.at, c.signal_number));
    EXPECT_EQ(run.status, 128 + c.signal_number) << run.err;
    const bool renamed = std::string(c.at) == "rename";
    EXPECT_TRUE(Contents(work.Dir() / c.target) == (renamed ? new_contents : old_contents))
        << (renamed ? "the new contents" : "the old contents") << " are expected";
    EXPECT_EQ(HiddenFiles(work.dir.path()), std::vector<std::string>{}) << "no temporary file is left";
    const std::string name = std::string(c.target);
    const std::string told = renamed ? name + " was written" : "nothing was written to " + name;
    EXPECT_NE(run.err.find("kvx40-cli: stopped by "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("exchange with the radio"), std::string::npos) << "a file is no exchange\n" << run.err;
  }
}

// A signal while the command waits for another program's lock of its file
// ends the wait at once; the file is untouched.
TEST(CliStop, ASignalEndsTheWaitForALock) {
  const WorkFiles work;
  const std::optional<std::string> before = Contents(work.Dir() / "F.DPC");
  test::LockHolder holder((work.Dir() / "F.DPC").string());
  ASSERT_TRUE(holder.locked());
  const auto started = std::chrono::steady_clock::now();
  const test::ProgramRun run = work.Run({"set", "F.DPC", "1", "0", "0", "0", "\"NEW 1\""},
                                        test::StopAtSave(KVX_STOP_AT_SAVE, "lock", SIGTERM));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  holder.Release();
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_LT(seconds, 5.0) << "the wait lasts up to 10 s when nothing ends it";
  EXPECT_NE(run.err.find("waiting up to"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("kvx40-cli: stopped by SIGTERM: no file was written"), std::string::npos) << run.err;
  EXPECT_TRUE(Contents(work.Dir() / "F.DPC") == before) << "the file is unchanged";
}

}  // namespace
}  // namespace kvx
