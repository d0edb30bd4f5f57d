// kvx40-radio as a program: its command line, its state file and its link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/radio_options.h"
#include "sim/radio_process.h"
#include "sim/radio_state.h"
#include "temp_dir.h"

namespace kvx::sim {
namespace {

struct Outcome {
  int status;
  std::string error;
};

// Runs the radio to its end (for command lines it refuses, and --help);
// `error` holds what it wrote to stdout and stderr.
Outcome RunToEnd(std::vector<std::string> args) {
  args.insert(args.begin(), KVX_RADIO_BIN);
  int err[2];
  if (pipe(err) != 0) return {-1, "pipe"};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 1);
    dup2(err[1], 2);
    close(err[0]);
    std::vector<char*> c;
    for (auto& a : args) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class RadioProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  const test::TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(RadioProgramTest, RefusedCommandLinesSayWhy) {
  std::ofstream(dir_ + "/bad.state") << "hardware_code = 01H1111SA91AZ001\nstate_byte = 999\n";
  std::ofstream(dir_ + "/file") << "not a link";
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--baud", "0"}, "--baud needs a rate of 1..115200"},
      {{"--baud"}, "--baud needs a rate"},
      {{"--nak", "x"}, "--nak needs a count"},
      {{"--refuse-block", "0"}, "--refuse-block needs a block number"},
      {{"--byte-by-byte"}, "--byte-by-byte needs --baud"},
      {{"--lose-ack", "1FF"}, "--lose-ack needs a reply code 00..FF (hex)"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--state", dir_ + "/bad.state"}, "bad.state line 2: state_byte must be 0..255"},
      {{"--link", dir_ + "/file"}, "exists and is not a link; not replacing it"},
      {{"--state", dir_ + "/fifo"}, "fifo: a FIFO, not a regular file"},
      {{"--log", dir_ + "/fifo"}, "cannot write the log " + dir_ + "/fifo: a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunToEnd(c.args);
    EXPECT_EQ(o.status, 2) << c.args[0];
    EXPECT_NE(o.error.find(c.says), std::string::npos) << o.error;
  }
  std::ifstream kept(dir_ + "/file");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not a link");
}

// The manual page is made from --help, so an option missing there is
// missing from the manual too.
TEST_F(RadioProgramTest, HelpNamesEveryOptionOfTheTable) {
  const Outcome o = RunToEnd({"--help"});
  ASSERT_EQ(o.status, 0);
  for (const RadioOption& option : RadioOptions()) {
    const std::string label = "  " + std::string(option.name) + (option.value.empty() ? "" : " ") +
                              std::string(option.value) + (option.help.empty() ? "" : "  ");
    EXPECT_NE(o.error.find(option.help.empty() ? std::string(option.name) : label), std::string::npos)
        << option.name;
  }
  const Outcome unknown = RunToEnd({"--silent", "--no-such-option"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.error.find("kvx40-radio: unknown option --no-such-option\n"), std::string::npos) << unknown.error;
  EXPECT_NE(unknown.error.find("usage: kvx40-radio"), std::string::npos);
}

// Help and version are answers, not refusals: standard output, status 0.
TEST_F(RadioProgramTest, HelpAndVersionInShortOrLongFormGoToStandardOutput) {
  const struct {
    const char* option;
    const char* says;
  } cases[] = {{"-h", "usage: kvx40-radio"}, {"--help", "usage: kvx40-radio"},
               {"-V", "kvx40-radio "}, {"--version", "kvx40-radio "}};
  for (const auto& c : cases) {
    const std::string command = std::string("'") + KVX_RADIO_BIN + "' " + c.option + " 2>&1 >/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    std::string err;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) err.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << c.option;
    EXPECT_EQ(err, "") << c.option;
    const Outcome o = RunToEnd({c.option});
    EXPECT_TRUE(o.error.starts_with(c.says)) << c.option << ": " << o.error;
  }
}

TEST_F(RadioProgramTest, MissingStateIsCreatedAndTheLinkComesAndGoes) {
  const std::string state = dir_ + "/radio.state";
  const std::string link = dir_ + "/tty";
  RadioProcess radio;
  ASSERT_TRUE(radio.Start(KVX_RADIO_BIN, {"--state", state, "--link", link}));
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), radio.Device());
  EXPECT_TRUE(std::filesystem::exists(state)) << "created at start";
  radio.Stop();
  struct stat st{};
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed on exit";
  RadioState loaded;
  std::string error;
  ASSERT_TRUE(LoadRadioState(state, loaded, error)) << error;
  EXPECT_EQ(loaded.hardware_code, "01H1111SA91AZ001");
  EXPECT_FALSE(loaded.customer_data.empty());
}

}  // namespace
}  // namespace kvx::sim
