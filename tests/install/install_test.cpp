// The installed layout: `cmake --install` into a temporary prefix, the
// programs run from there with a home of their own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_session.h"
#include "temp_dir.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunShell(const std::string& command) {
  Outcome run;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) run.output.append(buf, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class InstalledProgrammer : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::path(dir_.path()) / "prefix";
    home_ = fs::path(dir_.path()) / "home";
    fs::create_directories(home_);
    const Outcome install = RunShell("'" KVX_CMAKE "' --install '" KVX_BUILD_DIR "' --prefix '" + prefix_.string() + "'");
    ASSERT_EQ(install.status, 0) << install.output;
  }
  // A program of the prefix with HOME the test's own and no XDG_CONFIG_HOME.
  Outcome Installed(const std::string& program, const std::string& args, const std::string& env = "") {
    return RunShell("env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u " + std::string("KVX40DP_PORTS") + " HOME='" + home_.string() + "' " +
                    env + " '" + (prefix_ / "bin" / program).string() + "' " + args);
  }
  std::string Share(const std::string& name) const { return (prefix_ / "share/kvx40dp" / name).string(); }
  std::string Own(const std::string& name) const { return (home_ / ".config/kvx40dp" / name).string(); }

  TempDir dir_;
  fs::path prefix_, home_;
};

TEST_F(InstalledProgrammer, LayoutOfThePrefix) {
  for (const char* file : {"bin/kvx40dp", "bin/kvx40-cli", "bin/kvx40-radio", "share/kvx40dp/SYS$MSG.DAT",
                           "share/kvx40dp/pcwhelp.hlp", "share/kvx40dp/KVXSETUP.DAT", "share/kvx40dp/KVXPORTS.CFG",
                           "share/kvx40dp/KVXALIGN.DPC", "share/kvx40dp/SAMPLE.DPC", "share/kvx40dp/FULL.DPC",
                           "share/kvx40dp/KVX40STD.DPC", "share/kvx40dp/radio-state.default",
                           "share/man/man1/kvx40dp.1.gz", "share/man/man1/kvx40-cli.1.gz", "share/man/man1/kvx40-radio.1.gz",
                           "share/doc/kvx40dp/copyright", "share/doc/kvx40dp/changelog.gz",
                           "share/bash-completion/completions/kvx40-cli", "lib/udev/rules.d/60-kvx40-lead.rules"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  EXPECT_FALSE(fs::exists(prefix_ / "bin/SYS$MSG.DAT"));
  // The shipped port map changes nothing: every line is a comment.
  std::ifstream map(Share("KVXPORTS.CFG"));
  for (std::string line; std::getline(map, line);) EXPECT_TRUE(line.empty() || line[0] == '#') << line;
}

TEST_F(InstalledProgrammer, FilesFoundInTheSharedDataAndSavedInTheUsersConfig) {
  for (const char* program : {"kvx40dp", "kvx40-cli"}) {
    const Outcome paths = Installed(program, "--paths");
    ASSERT_EQ(paths.status, 0) << paths.output;
    for (const char* name : {"SYS$MSG.DAT", "pcwhelp.hlp", "KVXALIGN.DPC"})
      EXPECT_NE(paths.output.find(Share(name) + " (shared data)"), std::string::npos) << program << paths.output;
    EXPECT_NE(paths.output.find(Share("KVXSETUP.DAT") + " (shared data); your own: " + Own("KVXSETUP.DAT")),
              std::string::npos)
        << paths.output;
    EXPECT_NE(paths.output.find(Share("KVXPORTS.CFG") + " (shared data); your own: " + Own("KVXPORTS.CFG")),
              std::string::npos)
        << paths.output;
    const Outcome version = Installed(program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind(std::string(program) + " 0.", 0), 0u) << version.output;
    EXPECT_NE(version.output.find(paths.output), std::string::npos) << version.output;
  }
}

// The user's port map wins over the shipped one; KVX40DP_PORTS over both.
TEST_F(InstalledProgrammer, PortMapOfTheUserAndOfTheRun) {
  fs::create_directories(home_ / ".config/kvx40dp");
  std::ofstream(Own("KVXPORTS.CFG")) << "COM1=/dev/kvx40-test-missing\n";
  Outcome paths = Installed("kvx40-cli", "--paths");
  EXPECT_NE(paths.output.find("KVXPORTS.CFG  " + Own("KVXPORTS.CFG") + " (user config)\n"), std::string::npos)
      << paths.output;
  const Outcome info = Installed("kvx40-cli", "info");
  EXPECT_NE(info.output.find("/dev/kvx40-test-missing (chosen by " + Own("KVXPORTS.CFG") + " line 1)"),
            std::string::npos)
      << info.output;
  const std::string run_map = (fs::path(dir_.path()) / "run.cfg").string();
  std::ofstream(run_map) << "COM1=/dev/kvx40-test-run\n";
  paths = Installed("kvx40-cli", "--paths", "KVX40DP_PORTS='" + run_map + "'");
  EXPECT_NE(paths.output.find("KVXPORTS.CFG  " + run_map + " (KVX40DP_PORTS)\n"), std::string::npos) << paths.output;
}

// Leaving the Setup screen of an installed programmer writes the user's own
// setup, made from the shipped one; the shipped one stays as it was.
TEST_F(InstalledProgrammer, SetupScreenSavesIntoTheUsersConfig) {
  const std::string shipped = Slurp(Share("KVXSETUP.DAT"));
  // COM1 on a line where no radio answers, through the user's port map.
  const int line = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(line, 0);
  ASSERT_EQ(::grantpt(line), 0);
  ASSERT_EQ(::unlockpt(line), 0);
  fs::create_directories(home_ / ".config/kvx40dp");
  std::ofstream(Own("KVXPORTS.CFG")) << "COM1=" << ::ptsname(line) << "\n";
  ASSERT_FALSE(fs::exists(Own("KVXSETUP.DAT")));

  SessionOptions o;
  o.program = (prefix_ / "bin/kvx40dp").string();
  o.home = home_.string();
  o.env = {{"XDG_CONFIG_HOME", ""}};
  {
    PtySession s(o);
    ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("ESC-EXIT")) << s.ScreenText();
    s.Settle(50);
    s.Type("S");
    s.Press(Key::kEnter);
    ASSERT_TRUE(s.WaitForText("Printer port")) << s.ScreenText();
    s.Settle(50);
    s.Press(Key::kEscape);
    ASSERT_TRUE(s.WaitForTextGone("Printer port")) << s.ScreenText();
    s.Settle(50);
    s.Alt('x');
    ASSERT_TRUE(s.WaitForText("exit the programmer")) << s.ScreenText();
    s.Type("y");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
  ::close(line);
  ASSERT_TRUE(fs::is_regular_file(Own("KVXSETUP.DAT")));
  EXPECT_EQ(Slurp(Own("KVXSETUP.DAT")), shipped);
  EXPECT_EQ(Slurp(Share("KVXSETUP.DAT")), shipped);
  const Outcome paths = Installed("kvx40dp", "--paths");
  EXPECT_NE(paths.output.find("KVXSETUP.DAT  " + Own("KVXSETUP.DAT") + " (user config)\n"), std::string::npos)
      << paths.output;
}

// An upload by the installed programmer from a directory of the user's,
// with nothing along PATH, reads the application file the package ships:
// no "not found on Disk" question, no need for --yes.
TEST_F(InstalledProgrammer, UploadFindsTheShippedApplicationFileFromAnyDirectory) {
  const fs::path work = fs::path(dir_.path()) / "work";
  fs::create_directories(work);
  const std::string link = (fs::path(dir_.path()) / "radio-tty").string();
  const std::string radio = (prefix_ / "bin/kvx40-radio").string();
  const Outcome read = RunShell(
      "cd '" + work.string() + "' && { '" + radio + "' --link '" + link + "' >/dev/null 2>&1 & r=$!; " +
      "for i in $(seq 100); do [ -e '" + link + "' ] && break; sleep 0.05; done; " +
      "env -u XDG_CONFIG_HOME -u KVX40DP_PORTS PATH=/usr/bin:/bin HOME='" + home_.string() + "' '" +
      (prefix_ / "bin/kvx40-cli").string() + "' read out.dpc --port '" + link + "' </dev/null; s=$?; " +
      "kill $r; wait $r; exit $s; }");
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_EQ(read.output.find("not found"), std::string::npos) << read.output;
  EXPECT_TRUE(fs::is_regular_file(work / "out.dpc"));
}

// The build's own programs keep everything beside them, whatever the
// user's config directory holds.
TEST(PortableProgrammer, FilesBesideTheProgramWin) {
  TempDir home;
  fs::create_directories(fs::path(home.path()) / ".config/kvx40dp");
  std::ofstream(fs::path(home.path()) / ".config/kvx40dp/KVXSETUP.DAT") << "not a setup";
  const Outcome paths = RunShell("env -u XDG_CONFIG_HOME HOME='" + home.path() + "' '" KVX_BUILD_DIR "/bin/kvx40-cli' --paths");
  ASSERT_EQ(paths.status, 0) << paths.output;
  for (const char* name : {"KVXSETUP.DAT", "SYS$MSG.DAT", "pcwhelp.hlp", "KVXALIGN.DPC"})
    EXPECT_NE(paths.output.find(std::string(name) + std::string(13 - std::string(name).size(), ' ') + " " KVX_BUILD_DIR
                                "/bin/" + name + " (beside the program)\n"),
              std::string::npos)
        << name << "\n"
        << paths.output;
  EXPECT_EQ(paths.output.find("your own"), std::string::npos) << paths.output;
}

}  // namespace
}  // namespace kvx::test
