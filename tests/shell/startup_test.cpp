#include "setup/setup.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx {
namespace {

CommandLine Parse(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return ParseCommandLine(views);
}

TEST(Startup, MemoryThreshold) {
  EXPECT_EQ(InsufficientMemoryText(180000), "");
  EXPECT_EQ(InsufficientMemoryText(1u << 30), "");
  EXPECT_EQ(InsufficientMemoryText(179999),
            "\nInsufficient memory to run the programmer\n"
            "-----------------------------------------\n\n"
            "Programmer requires an additional 1 Bytes\n\n\n"
            "Remove any device drivers or TSR's that are not required.\n"
            "Use MSDOS 5 and load DOS and device drivers into high memory.\n\n"
            "Consult your DOS manual for further details.\n");
  EXPECT_NE(InsufficientMemoryText(0).find("additional 180000 Bytes"), std::string::npos);
}

TEST(Startup, KeySequence) {
  EXPECT_EQ(Parse({}).key_sequence, "");
  EXPECT_EQ(Parse({"X"}).key_sequence, "\x07R\x07X\x07");
  EXPECT_EQ(Parse({"DATA.DPC", "D"}).key_sequence, "\x07R\x07" "DATA.DPC\x07" "D\x07");
}

TEST(Startup, OptionsInAnyPositionAreNeverFileNames) {
  struct Case {
    std::vector<std::string> args;
    CommandLineVerdict verdict;
    std::string refused_or_keys;
  };
  const std::string e = "\x07";
  const std::vector<Case> cases = {
      {{"-h"}, CommandLineVerdict::kHelp, ""},
      {{"--help", "D"}, CommandLineVerdict::kHelp, ""},
      {{"X.DPC", "D", "--help"}, CommandLineVerdict::kHelp, ""},
      {{"--bogus", "-h"}, CommandLineVerdict::kHelp, ""},  // help wins
      {{"--bogus"}, CommandLineVerdict::kUnknownOption, "--bogus"},
      {{"X.DPC", "-x", "--bogus"}, CommandLineVerdict::kUnknownOption, "-x"},
      {{"X.DPC", "--version"}, CommandLineVerdict::kVersion, ""},
      {{"--", "-h"}, CommandLineVerdict::kRun, e + "R" + e + "-h" + e},
      {{"-", "D"}, CommandLineVerdict::kRun, e + "R" + e + "-" + e + "D" + e},
      {{"--", "a", "b", "c"}, CommandLineVerdict::kUsage, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.verdict, c.verdict) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(c.verdict == CommandLineVerdict::kRun ? line.key_sequence : line.refused, c.refused_or_keys)
        << c.args[0];
  }
}

// The shell passes UTF-8; the name prompt takes code page 437 keys.
TEST(Startup, NamesAreTypedInTheScreensCodePage) {
  const std::string e = "\x07";
  EXPECT_EQ(Parse({"F\u00C9U.DPC"}).key_sequence, e + "R" + e + "F\x90U.DPC" + e);
  // The limit counts characters, not bytes: 75 + one of two bytes fit.
  EXPECT_EQ(Parse({std::string(75, 'a') + "\u00C9"}).verdict, CommandLineVerdict::kRun);
  EXPECT_EQ(Parse({std::string(76, 'a') + "\u00C9"}).verdict, CommandLineVerdict::kTooLong);
  for (const std::string bad : {"A\aB.DPC", "\u20AC.DPC", "F\xC9U.DPC", "X.DPC\n"}) {
    const CommandLine line = Parse({bad});
    EXPECT_EQ(line.verdict, CommandLineVerdict::kUntypableName) << bad;
    EXPECT_EQ(line.refused, bad);
    EXPECT_EQ(line.key_sequence, "");
  }
  EXPECT_EQ(Parse({"X.DPC", "\u00C9"}).key_sequence, e + "R" + e + "X.DPC" + e + "\x90" + e);
}

// --no-log stands anywhere and is no file or option of the key sequence.
TEST(Startup, NoLogAnywhereOnTheLine) {
  struct Case {
    std::vector<std::string> args;
    bool no_log;
    CommandLineVerdict verdict;
    std::string keys;
  };
  const Case cases[] = {
      {{"--no-log"}, true, CommandLineVerdict::kRun, ""},
      {{"--no-log", "DATA.DPC", "D"}, true, CommandLineVerdict::kRun, "\x07R\x07" "DATA.DPC\x07" "D\x07"},
      {{"DATA.DPC", "--no-log", "D"}, true, CommandLineVerdict::kRun, "\x07R\x07" "DATA.DPC\x07" "D\x07"},
      {{"DATA.DPC", "D"}, false, CommandLineVerdict::kRun, "\x07R\x07" "DATA.DPC\x07" "D\x07"},
      {{"--no-log", "--help"}, true, CommandLineVerdict::kHelp, ""},
      {{"a", "--no-log", "b", "c"}, true, CommandLineVerdict::kUsage, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.no_log, c.no_log) << c.args.size();
    EXPECT_EQ(line.verdict, c.verdict) << c.args.size();
    EXPECT_EQ(line.key_sequence, c.keys) << c.args.size();
  }
}

TEST(Startup, CommandLineLimits) {
  struct Case {
    std::vector<std::string> args;
    CommandLineVerdict verdict;
  };
  const std::vector<Case> cases = {
      {{std::string(76, 'a')}, CommandLineVerdict::kRun},
      {{std::string(77, 'a')}, CommandLineVerdict::kTooLong},
      {{std::string(40, 'a'), std::string(35, 'b')}, CommandLineVerdict::kRun},
      {{std::string(40, 'a'), std::string(36, 'b')}, CommandLineVerdict::kTooLong},
      {{"a", "b", "c"}, CommandLineVerdict::kUsage},  // even when short
      {{"--help"}, CommandLineVerdict::kHelp},
      {{"--version"}, CommandLineVerdict::kVersion},
  };
  for (const auto& c : cases) {
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.verdict, c.verdict) << c.args.size() << " args, first " << c.args[0].size();
    if (line.verdict == CommandLineVerdict::kRun) {
      EXPECT_LE(line.key_sequence.size(), kMaxStartupKeys);
    }
  }
  EXPECT_EQ(Parse({std::string(76, 'a')}).key_sequence.size(), 80u);
}

TEST(Startup, SetupFileBesideTheProgram) {
  EXPECT_EQ(SetupFilePathIn("/opt/kvx/bin/"), "/opt/kvx/bin/KVXSETUP.DAT");
  EXPECT_EQ(SetupFilePathIn("/opt/kvx"), "/opt/kvx/KVXSETUP.DAT");
}

}  // namespace
}  // namespace kvx
