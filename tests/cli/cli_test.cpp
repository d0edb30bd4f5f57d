// kvx40-cli as a user runs it: real files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../files/lock_holder.h"
#include "temp_dir.h"
#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"
#include "run_program.h"

namespace kvx {
namespace {

using test::TempDir;

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC", dir_ / "SAMPLE.DPC");
    std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/KVXSETUP.DAT", dir_ / "KVXSETUP.DAT");
  }
  test::ProgramRun Run(const std::vector<std::string>& args) {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir_.path());
  }
  // Writes the image of the run as customer data file `name` of the directory.
  void WriteImage(const std::string& name) {
    CustomerDataNotes() = "test data";
    ASSERT_EQ(WriteCustomerDataFile(dir_ / name, "test"), ResultOk);
    ClearCustomerData();
  }
  TempDir dir_;
};

TEST_F(Cli, HelpAndBadUsage) {
  auto run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command : {"dump", "get", "set", "convert", "describe", "channels"}) {
    EXPECT_NE(run.out.find(std::string("  ") + command), std::string::npos) << command;
  }
  run = Run({"set", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("usage: kvx40-cli set FILE.DPC P I1 I2 I3 VALUE"), std::string::npos);
  EXPECT_EQ(Run({}).status, 2);
  run = Run({"frobnicate"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown command"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
  };
  const Case bad[] = {{{"get", "SAMPLE.DPC"}},
                      {{"get", "SAMPLE.DPC", "x"}},
                      {{"get", "SAMPLE.DPC", "359"}},
                      {{"get", "SAMPLE.DPC", "1", "256"}},
                      {{"set", "SAMPLE.DPC", "1", "0", "0", "\"A\""}},
                      {{"dump"}},
                      {{"convert", "SAMPLE.DPC"}}};
  for (const Case& c : bad) {
    run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.args.size();
    EXPECT_NE(run.err.find("usage: kvx40-cli"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(Cli, DumpMatchesTheGoldenJson) {
  const auto run = Run({"dump", "SAMPLE.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto golden = test::ReadBytes(std::string(KVX_TEST_DIR) + "/sample_dump.json");
  EXPECT_EQ(run.out, std::string(golden.begin(), golden.end()));
  EXPECT_NE(run.out.find("{\"field\": 7, \"name\": \"frequency_band\", \"characters\": \"A9\", \"index\": 2}"),
            std::string::npos);
  EXPECT_NE(run.out.find("{\"p\": 1, \"i1\": 1, \"i2\": 2, \"i3\": 0, \"kind\": \"text\", \"value\": \"AMBULANCE\"}"),
            std::string::npos);
}

TEST_F(Cli, DumpNamesTheFileAsGiven) {
  std::filesystem::copy_file(dir_ / "SAMPLE.DPC", dir_ / "Z\u00fcrich.DPC");
  const auto run = Run({"dump", "Z\u00fcrich.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"file\": \"Z\u00fcrich.DPC\",\n"), std::string::npos);
}

TEST_F(Cli, GetPrintsValuesInTheFormSetTakes) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"get", "SAMPLE.DPC", "1", "1", "2"}, "\"AMBULANCE\"\n"},
      {{"get", "sample.dpc", "131"}, "2\n"},  // names found without regard to case
      {{"get", "SAMPLE.DPC", "219"}, "\"01H1111SA91AZ000\"\n"},
      {{"get", "SAMPLE.DPC", "219", "7"}, "2\n"},
      {{"get", "SAMPLE.DPC", "186"}, "\" 4.04\"\n"},
      {{"get", "SAMPLE.DPC", "185"}, "0x00000000\n"},
      {{"get", "SAMPLE.DPC", "279", "0"}, "4\n"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  const auto missing = Run({"get", "SAMPLE.DPC", "1", "0", "9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("parameter 1 (0, 9, 0) is not in this customer data"), std::string::npos);
}

// An identity written by set keeps the derived selcall values in step.
TEST_F(Cli, SetOfAnIdentityUpdatesTheDerivedSelcallValues) {
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "134", "0", "0", "0", "3"}).status, 0);
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "254", "0", "0", "0", "0x808080F8"}).status, 0);
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "236"}).out, "3\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "241"}).out, "9\n");
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "254", "0", "0", "0", "0x80F8"}).status, 0);
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "236"}).out, "1\n");
}

// set gives the image the screens give: "Encode system 2" none rewrites
// every encode identity to system 1, a status message beyond the count makes
// its entry, receive only takes selcall off the channel.
TEST_F(Cli, SetKeepsTheValuesTheScreensKeepInStep) {
  const std::vector<std::vector<std::string>> writes = {
      {"134", "0", "0", "0", "3"}, {"233", "0", "0", "0", "9"}, {"247", "0", "0", "0", "0x080911F8"},
      {"233", "0", "0", "0", "10"}, {"296", "3", "0", "0", "\"LUNCH\""}, {"13", "0", "1", "0", "1"},
      {"2", "0", "1", "0", "65535"}};
  for (const auto& w : writes) {
    std::vector<std::string> args = {"set", "SAMPLE.DPC"};
    args.insert(args.end(), w.begin(), w.end());
    const auto run = Run(args);
    ASSERT_EQ(run.status, 0) << w[0] << ": " << run.err;
  }
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "247"}).out, "0x080810f800000000000000000000000000\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "130"}).out, "4\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "296", "3"}).out, "\"LUNCH\"\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "13", "0", "1"}).out, "0\n");
}

TEST_F(Cli, WhatGetPrintsSetTakesBackUnchanged) {
  // Texts with a quote or a backslash come out with JSON escapes; set reads
  // the same escapes, so get's output goes straight back in.
  const char* texts[] = {"\"A\\\"B\\\\C\"", "\"a/b z\""};
  for (const char* text : texts) {
    ASSERT_EQ(Run({"set", "SAMPLE.DPC", "1", "0", "0", "0", text}).status, 0) << text;
    const std::string printed = Run({"get", "SAMPLE.DPC", "1", "0", "0"}).out;
    EXPECT_EQ(printed, std::string(text) + "\n");
    const std::string again = printed.substr(0, printed.size() - 1);
    ASSERT_EQ(Run({"set", "SAMPLE.DPC", "1", "0", "0", "0", again}).status, 0) << again;
    EXPECT_EQ(Run({"get", "SAMPLE.DPC", "1", "0", "0"}).out, printed);
  }
  const char* bad[] = {"\"A\\qB\"", "\"A\\u12\"", "\"A\"B\"", "\"AB\\\""};
  for (const char* text : bad) {
    EXPECT_EQ(Run({"set", "SAMPLE.DPC", "1", "0", "0", "0", text}).status, 1) << text;
  }
}

// A text holds only the characters the screens take (space to "z"); get
// still shows any other byte a file holds, as an escape.
TEST_F(Cli, SetRefusesTextCharactersTheScreensRefuse) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  const std::uint8_t name[12] = {'X', 0, 'Y', '\t', 'Z'};
  TheCustomerData().WriteParameterRaw(1, 0, 1, 0, name, sizeof name);
  WriteImage("ODD.DPC");
  EXPECT_EQ(Run({"get", "ODD.DPC", "1", "0", "1"}).out, "\"X\\u0000Y\\tZ\"\n");
  struct Case {
    std::string value;
    int status;
  };
  const Case cases[] = {
      {"\"A\\nB\\u0001\"", 1}, {"\"X\\u0000Y\\tZ\"", 1}, {"\"\u00c4RZT\"", 1},
      {"\"{1}\"", 1},              {"0x410a42", 1},               {"\"A\\u0000\\u0000\"", 0},
      {"\"Base 2/z\"", 0},
  };
  for (const Case& c : cases) {
    const auto before = test::ReadBytes(dir_ / "ODD.DPC");
    const auto run = Run({"set", "ODD.DPC", "1", "0", "0", "0", c.value});
    EXPECT_EQ(run.status, c.status) << c.value << ": " << run.err;
    if (c.status == 0) continue;
    EXPECT_NE(run.err.find("of the text (0x"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("only space to z (codes 32 to 122)"), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadBytes(dir_ / "ODD.DPC"), before) << c.value;
  }
  // Every text element, not only channel names: a menu text, a bank name.
  EXPECT_EQ(Run({"set", "ODD.DPC", "206", "0", "0", "0", "\"MENU\\r\""}).status, 1);
  EXPECT_EQ(Run({"set", "ODD.DPC", "280", "0", "0", "0", "\"~BANK\""}).status, 1);
}

TEST_F(Cli, SetWritesThroughTheParameterWriteAndSaves) {
  auto run = Run({"set", "SAMPLE.DPC", "1", "0", "0", "0", "\"ENGINE 1\""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "1", "0", "0"}).out, "\"ENGINE 1\"\n");
  // Three banks: the new bank gets its consequential defaults.
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "131", "0", "0", "0", "3"}).status, 0);
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "278", "2"}).out, "65535\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "279", "2"}).out, "0\n");
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "144", "0", "0", "0", "0x0102"}).status, 0);  // storage order
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "144"}).out, "513\n");
  const auto described = Run({"describe", "SAMPLE.DPC"}).out;  // description and notes kept
  EXPECT_NE(described.find("description: Sample: fire and rescue\n"), std::string::npos);
  EXPECT_NE(described.find("notes:\nSample customer data for a first look:"), std::string::npos);
}

// The removals that follow a switched-off feature are the core's, so a
// `set` leaves the file as the editor leaves the image.
TEST_F(Cli, SwitchingDualWatchOffRemovesItsKeyAndMenu) {
  const std::vector<std::vector<std::string>> writes = {
      {"133", "0", "0", "0", "1"},  {"153", "1", "0", "0", "144"}, {"160", "2", "0", "0", "144"},
      {"111", "0", "0", "0", "14"}, {"206", "0", "0", "0", "\"DUAL WATCH\""}, {"133", "0", "0", "0", "0"}};
  for (const auto& w : writes) {
    std::vector<std::string> args = {"set", "SAMPLE.DPC"};
    args.insert(args.end(), w.begin(), w.end());
    const auto run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "153", "1"}).out, "0\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "160", "2"}).out, "0\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "111"}).out, "0\n");
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "206"}).out, "\"\"\n");

  // The same writes in memory give the same image.
  CustomerDataImage& image = TheCustomerData();
  ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC"), ResultOk);
  image.WriteParameterValue(133, 0, 0, 0, 1);
  image.WriteParameterValue(153, 1, 0, 0, 144);
  image.WriteParameterValue(160, 2, 0, 0, 144);
  image.WriteParameterValue(111, 0, 0, 0, 14);
  image.WriteParameterText(206, 0, 0, 0, "DUAL WATCH", 12);
  image.WriteParameterValue(133, 0, 0, 0, 0);
  const std::vector<std::uint8_t> expected(image.MainBlock().begin(), image.MainBlock().end());
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "SAMPLE.DPC"), ResultOk);
  EXPECT_EQ(std::vector<std::uint8_t>(image.MainBlock().begin(), image.MainBlock().end()), expected);
  ClearCustomerData();
}

TEST_F(Cli, BadValuesAreRefusedAndTheFileKept) {
  const auto before = test::ReadBytes(dir_ / "SAMPLE.DPC");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"set", "SAMPLE.DPC", "52", "0", "0", "0", "256"}, "above 255"},
      {{"set", "SAMPLE.DPC", "52", "0", "0", "0", "-1"}, "not a decimal number"},
      {{"set", "SAMPLE.DPC", "1", "0", "0", "0", "ENGINE"}, "double quotes"},
      {{"set", "SAMPLE.DPC", "1", "0", "0", "0", "\"THIRTEEN CHAR\""}, "longer than 12"},
      {{"set", "SAMPLE.DPC", "52", "0", "0", "0", "\"X\""}, "holds a number"},
      {{"set", "SAMPLE.DPC", "144", "0", "0", "0", "0x010203"}, "more than 2 bytes"},
      {{"set", "SAMPLE.DPC", "144", "0", "0", "0", "0x0g"}, "not a hex digit"},
      {{"set", "SAMPLE.DPC", "219", "7", "0", "0", "9"}, "has 7 candidates"},
      {{"set", "SAMPLE.DPC", "1", "0", "7", "0", "\"A\""}, "not in this customer data"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ReadBytes(dir_ / "SAMPLE.DPC"), before);
}

TEST_F(Cli, FilesThatAreNotCustomerDataAreRefusedWithTheirMessage) {
  auto run = Run({"dump", "KVXSETUP.DAT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("wrong type"), std::string::npos) << run.err;
  run = Run({"get", "NOFILE.DPC", "52"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("NOFILE.DPC"), std::string::npos) << run.err;
  run = Run({"describe", "KVXSETUP.DAT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("type: S (programmer setup)\ndescription: Programmer setup file"), std::string::npos);
}

TEST_F(Cli, DescribeTellsARadioSoftwareFileOfAnySizeAndCase) {
  // Radio software files have no header; a large image is not a damaged one.
  struct Case {
    const char* name;
    std::size_t size;
  };
  const Case cases[] = {{"BIG.DPS", 2'000'000}, {"Small.Dps", 1000}, {"KVX.dps", 64}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(c.size, 0x5A);
    std::memcpy(bytes.data(), "KVX43C", 6);  // even bytes that look like a header
    test::WriteBytes(dir_ / c.name, bytes);
    const auto run = Run({"describe", c.name});
    EXPECT_EQ(run.status, 0) << c.name << " " << run.err;
    EXPECT_EQ(run.out, "radio software file, " + std::to_string(c.size) + " bytes (no header)\n");
  }
}

TEST_F(Cli, ConvertBringsAnOldFileUpToDateAndLeavesItAlone) {
  // A file as version 3.5 wrote it: general area of 601 bytes, selcall off.
  TheCustomerData() = MakeDefaultImage("01H1111SU01AZ000");
  const std::string current_main = "main " + std::to_string(TheCustomerData().MainBlockSize()) + ",";
  ASSERT_EQ(ResizeSection(0, 740, 601), ResultOk);
  (void)TheCustomerData().WriteParameterText(186, 0, 0, 0, " 3.5 ", 5);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "OLD.DPC", "old fleet"), ResultOk);
  auto bytes = test::ReadBytes(dir_ / "OLD.DPC");
  std::memcpy(bytes.data() + 51, "V3.5   ", 7);
  test::WriteBytes(dir_ / "OLD.DPC", bytes);
  ClearCustomerData();

  const auto run = Run({"convert", "OLD.DPC", "NEW.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadBytes(dir_ / "OLD.DPC"), bytes);
  EXPECT_EQ(Run({"get", "NEW.DPC", "186"}).out, "\" 4.04\"\n");
  EXPECT_EQ(Run({"get", "NEW.DPC", "357"}).out, "\"Identity\"\n");
  const auto described = Run({"describe", "NEW.DPC"}).out;
  EXPECT_NE(described.find("description: old fleet\nversion: V4.04\n"), std::string::npos) << described;
  EXPECT_NE(described.find(current_main), std::string::npos) << described;
}

mode_t TypeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST_F(Cli, WritingCommandsLeaveDevicesAndFifosAlone) {
  // convert turned a device node into a regular file (as root through a
  // link into /dev: a system device). Nodes are made here, never used from /dev.
  std::filesystem::create_directory(dir_ / "dev");
  ASSERT_EQ(::mkfifo((dir_ / "dev/fifo").c_str(), 0644), 0);
  const bool node = ::mknod((dir_ / "dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink(dir_ / "dev/fifo", dir_ / "FIFO.DPC");
  if (node) std::filesystem::create_symlink(dir_ / "dev/null", dir_ / "NODE.DPC");
  std::vector<std::string> targets = {dir_ / "dev/fifo", "FIFO.DPC"};
  if (node) targets.insert(targets.end(), {dir_ / "dev/null", "NODE.DPC"});
  const auto names_before = test::DirectoryNames(dir_.path());
  for (const std::string& target : targets) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", "SAMPLE.DPC", target},
                                                 std::vector<std::string>{"set", target, "52", "0", "0", "0", "1"}}) {
      const auto run = Run(args);
      EXPECT_EQ(run.status, 1) << args[0] << " " << target << ": " << run.err;
      EXPECT_NE(run.err.find("This is not a regular file: " + target), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(TypeOf(dir_ / "dev/fifo"), static_cast<mode_t>(S_IFIFO));
  if (node) {
    EXPECT_EQ(TypeOf(dir_ / "dev/null"), static_cast<mode_t>(S_IFCHR));
  }
  EXPECT_EQ(test::DirectoryNames(dir_.path()), names_before);
  EXPECT_EQ(test::DirectoryNames(dir_ / "dev").size(), node ? 2u : 1u);
}

TEST_F(Cli, ConcurrentSetsOnOneFileAllCount) {
  // Four scripts setting 60 channels each on one file: every set was read,
  // changed and written back while the others did the same, and lost.
  constexpr int kWriters = 4, kSets = 60;
  TheCustomerData() = MakeDefaultImage("01H1111SU01AZ000");
  TheCustomerData().WriteParameterValue(279, 0, 0, 0, kWriters * kSets, 2);
  // Parameter 0 holds one byte per channel.
  auto value_of = [](int channel) { return static_cast<std::uint32_t>(channel % 250 + 2); };
  for (int channel = 0; channel < kWriters * kSets; ++channel) {
    ASSERT_NE(TheCustomerData().ReadParameterValue(0, 0, static_cast<std::uint16_t>(channel), 0, 1),
              value_of(channel));
  }
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "FLEET.DPC", "fleet"), ResultOk);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int failed = 0;
      for (int k = 0; k < kSets; ++k) {
        const int channel = w * kSets + k;
        const auto run = Run({"set", "FLEET.DPC", "0", "0", std::to_string(channel), "0",
                              std::to_string(value_of(channel))});
        if (run.status != 0) ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a set failed";
  }
  ASSERT_EQ(ReadCustomerDataFile(dir_ / "FLEET.DPC"), ResultOk);
  int lost = 0;
  for (int channel = 0; channel < kWriters * kSets; ++channel) {
    if (TheCustomerData().ReadParameterValue(0, 0, static_cast<std::uint16_t>(channel), 0, 1) !=
        value_of(channel)) {
      ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(test::DirectoryNames(dir_.path()),
            (std::vector<std::string>{"FLEET.DPC", "KVXSETUP.DAT", "SAMPLE.DPC"}));
}

TEST_F(Cli, ASetWaitsForAnotherProgramsLockAndSaysSo) {
  test::LockHolder holder(dir_ / "SAMPLE.DPC", 400);
  ASSERT_TRUE(holder.locked());
  const auto run = Run({"set", "SAMPLE.DPC", "52", "0", "0", "0", "7"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("SAMPLE.DPC is in use by another program; waiting up to 10 seconds"),
            std::string::npos)
      << run.err;
  holder.Release();
  EXPECT_EQ(Run({"get", "SAMPLE.DPC", "52"}).out, "7\n");
}

// kvx40-cli installed with its files beside it, as the port map is looked
// for beside the program.
class CliBesideItsFiles : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    std::filesystem::create_directory(dir_ / "bin");
    std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/kvx40-cli", dir_ / "bin/kvx40-cli");
    std::filesystem::permissions(dir_ / "bin/kvx40-cli", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    for (const char* name : {"SYS$MSG.DAT", "KVXSETUP.DAT"}) {
      std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/" + name, dir_ / (std::string("bin/") + name));
    }
  }
  test::ProgramRun RunInstalled(const std::vector<std::string>& args) {
    return test::RunProgram(dir_ / "bin/kvx40-cli", args, dir_.path());
  }
  void WritePortMap(const std::string& text) { std::ofstream(dir_ / "bin/KVXPORTS.CFG") << text; }
};

TEST_F(CliBesideItsFiles, APortMapThatIsNoPlainFileIsToldNotReadForEver) {
  // A link to /dev/zero ended in std::bad_alloc, a FIFO blocked for ever.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  struct Case {
    std::string link_to;
    const char* reason;
  };
  const Case cases[] = {{"/dev/zero", "a character device, not a regular file"},
                        {dir_ / "fifo", "a FIFO, not a regular file"},
                        {dir_ / "dev", "a directory, not a regular file"}};
  std::filesystem::create_directory(dir_ / "dev");
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "bin/KVXPORTS.CFG");
    std::filesystem::create_symlink(c.link_to, dir_ / "bin/KVXPORTS.CFG");
    const auto run = RunInstalled({"info"});
    EXPECT_EQ(run.status, 1) << c.link_to << ": " << run.err;
    EXPECT_NE(run.err.find("the port map " + (dir_ / "bin/KVXPORTS.CFG") + " cannot be read (" + c.reason + ")"),
              std::string::npos)
        << run.err;
  }
}

TEST_F(CliBesideItsFiles, ATraceFileThatCannotBeWrittenIsToldLikeTraceIs) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir_ / "dir");
  struct Case {
    std::string trace;
    const char* reason;
  };
  const Case cases[] = {{dir_ / "fifo", "a FIFO, not a regular file"},
                        {dir_ / "dir", "a directory, not a regular file"},
                        {dir_ / "none/trace.txt", "No such file or directory"},
                        {"/dev/full", "a character device, not a regular file"}};
  for (const Case& c : cases) {
    WritePortMap("COM1=/dev/null\nTRACE=" + c.trace + "\n");
    auto run = RunInstalled({"info"});
    EXPECT_EQ(run.status, 1) << c.trace;
    EXPECT_NE(run.err.find("kvx40-cli: cannot write the trace named in " + (dir_ / "bin/KVXPORTS.CFG") +
                           ", " + c.trace + ": " + c.reason),
              std::string::npos)
        << run.err;
    run = RunInstalled({"info", "--trace", c.trace});
    EXPECT_EQ(run.status, 1) << c.trace;
    EXPECT_NE(run.err.find("kvx40-cli: cannot write the trace " + c.trace + ": " + c.reason),
              std::string::npos)
        << run.err;
  }
}

TEST_F(CliBesideItsFiles, MessageAndSetupFilesThatAreFifosDoNotHang) {
  WritePortMap("COM1=/dev/null\n");
  for (const char* name : {"SYS$MSG.DAT", "KVXSETUP.DAT"}) {
    const std::string path = dir_ / (std::string("bin/") + name);
    const std::string kept = path + ".kept";
    std::filesystem::rename(path, kept);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const auto run = RunInstalled({"info"});
    EXPECT_EQ(run.status, 1) << name << ": " << run.err;  // the port, /dev/null, is no serial line
    EXPECT_NE(run.err.find("/dev/null"), std::string::npos) << name << ": " << run.err;
    std::filesystem::remove(path);
    std::filesystem::rename(kept, path);
  }
}

// set does what the parameter write does, growth included: an element
// beyond a count that the write's consequential change creates.
TEST_F(Cli, SetGrowsWhatTheParameterWriteGrows) {
  struct Case {
    std::vector<std::string> element_and_value;
    std::vector<std::pair<std::vector<std::string>, std::string>> then;  // get arguments, output
  };
  const std::vector<Case> cases = {
      // Channel 5 of a bank of 4: the bank grows to 6, the new channels zeroed,
      // the next bank's channels kept.
      {{"0", "0", "5", "0", "77"},
       {{{"279", "0"}, "6\n"}, {{"0", "0", "5"}, "77\n"}, {{"1", "0", "4"}, "\"\"\n"},
        {{"1", "1", "2"}, "\"AMBULANCE\"\n"}}},
      // Search group 3 of a bank with 1.
      {{"281", "0", "3", "0", "9"}, {{{"277", "0"}, "4\n"}, {{"281", "0", "3"}, "9\n"}}},
      // Status message 4 with parameter 130 at 0: five entries, 0..3 marked unused.
      {{"295", "4", "0", "0", "0x0102"},
       {{{"130"}, "5\n"}, {{"295", "4"}, "0x0102000000000000\n"}, {{"295", "2"}, "0x1f00000000000000\n"}}},
  };
  for (const Case& c : cases) {
    std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/SAMPLE.DPC", dir_ / "SAMPLE.DPC",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> args = {"set", "SAMPLE.DPC"};
    args.insert(args.end(), c.element_and_value.begin(), c.element_and_value.end());
    const auto run = Run(args);
    ASSERT_EQ(run.status, 0) << c.element_and_value[0] << ": " << run.err;
    for (const auto& [get, out] : c.then) {
      std::vector<std::string> get_args = {"get", "SAMPLE.DPC"};
      get_args.insert(get_args.end(), get.begin(), get.end());
      EXPECT_EQ(Run(get_args).out, out) << c.element_and_value[0] << " then get " << get[0];
    }
  }
}

// A model whose rotary menu has five banks more than parameter 131 counts:
// parameter 276 of those banks is there to read, write and dump.
TEST_F(Cli, TheFiveExtraRotaryBanksOfTheLargeModel) {
  std::string code(kSampleHardwareCode);
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), kFieldTransceiverModel, 8));
  TheCustomerData() = MakeDefaultImage(code);
  ASSERT_EQ(TheCustomerData().WriteParameterValue(110, 0, 0, 0, 1), ResultOk);  // the rotary menu on
  WriteImage("BIG.DPC");
  auto run = Run({"set", "BIG.DPC", "276", "5", "9", "0", "7"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Run({"get", "BIG.DPC", "276", "5", "9"}).out, "7\n");
  EXPECT_NE(Run({"dump", "BIG.DPC"}).out.find("{\"p\": 276, \"i1\": 5, \"i2\": 9, \"i3\": 0, \"kind\": \"number\", \"value\": 7}"),
            std::string::npos);
  run = Run({"set", "BIG.DPC", "276", "6", "0", "0", "7"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("parameter 276 (6, 0, 0) is not in this customer data"), std::string::npos) << run.err;
}

// An element outside the storage the data hold is refused, and the file kept:
// a protect bit beyond section 11's 56.
TEST_F(Cli, SetRefusesWhatLiesOutsideTheStorage) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  ASSERT_EQ(TheCustomerData().WriteParameterValue(132, 0, 0, 0, 1), ResultOk);  // searching on
  ASSERT_EQ(TheCustomerData().WriteParameterValue(277, 0, 0, 0, 70), ResultOk);
  WriteImage("GROUPS.DPC");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"set", "GROUPS.DPC", "337", "0", "60", "0", "1"}, 1},
      {{"set", "GROUPS.DPC", "337", "0", "55", "0", "1"}, 0},  // the last bit there is
  };
  for (const Case& c : cases) {
    const auto before = test::ReadBytes(dir_ / c.args[1]);
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[2] << " " << c.args[4] << ": " << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find("is not in this customer data"), std::string::npos) << run.err;
      EXPECT_EQ(test::ReadBytes(dir_ / c.args[1]), before);
    }
  }
}

// Bank counts that claim more records than the file's blocks hold: every
// command that reads the file refuses it as damaged and leaves it alone.
TEST_F(Cli, CountsBeyondTheRecordBlocksAreRefusedAsDamaged) {
  const auto damaged = [this](const std::string& name, auto&& damage) {
    TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
    ASSERT_EQ(TheCustomerData().WriteParameterValue(132, 0, 0, 0, 1), ResultOk);  // searching on
    ASSERT_EQ(TheCustomerData().WriteParameterValue(277, 0, 0, 0, 1), ResultOk);
    damage(TheCustomerData());
    WriteImage(name);
  };
  damaged("CHANNELS.DPC", [](CustomerDataImage& image) { image.WriteParameterRawValue(279, 0, 0, 0, 60000, 2); });
  damaged("GROUPS.DPC", [](CustomerDataImage& image) { image.WriteParameterRawValue(277, 0, 0, 0, 250); });
  damaged("SHORT.DPC", [](CustomerDataImage& image) {
    ASSERT_EQ(image.WriteParameterValue(277, 0, 0, 0, 2), ResultOk);
    const std::vector<std::uint8_t> cut(image.SearchGroupBlock().begin(), image.SearchGroupBlock().end() - 10);
    ASSERT_EQ(image.InstallGroup(kGroupSearchGroup, cut), ResultOk);
  });
  const std::vector<std::vector<std::string>> commands = {
      {"validate"}, {"channels"}, {"dump"}, {"get", "1", "0", "0"}, {"set", "1", "0", "0", "0", "\"X\""},
      {"export-csv"}, {"convert", "OUT.DPC"}};
  for (const char* file : {"CHANNELS.DPC", "GROUPS.DPC", "SHORT.DPC"}) {
    const auto before = test::ReadBytes(dir_ / file);
    for (const auto& command : commands) {
      std::vector<std::string> args = {command[0], file};
      args.insert(args.end(), command.begin() + 1, command.end());
      const auto run = Run(args);
      EXPECT_NE(run.status, 0) << file << " " << command[0] << ": " << run.out;
      EXPECT_NE(run.err.find("The customer data are damaged"), std::string::npos) << file << " " << command[0] << ": " << run.err;
      EXPECT_EQ(run.out.find("validation passed"), std::string::npos) << file;
    }
    EXPECT_EQ(test::ReadBytes(dir_ / file), before) << file;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "OUT.DPC"));
  }
}

// Records no count names and a status count beyond its section do not stop
// a read: dump lists what the counts name and says where they disagree.
TEST_F(Cli, DumpOfDisagreeingCountsListsTheRecordsCounted) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  ASSERT_EQ(TheCustomerData().WriteParameterValue(130, 0, 0, 0, 2), ResultOk);
  TheCustomerData().WriteParameterRawValue(279, 0, 0, 0, 2, 2);  // 4 records held
  TheCustomerData().WriteParameterRawValue(130, 0, 0, 0, 9);
  WriteImage("DAMAGED.DPC");
  const auto run = Run({"dump", "DAMAGED.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.out.size(), 200000u);
  const std::string channels = "the channel block holds 2 records beyond the banks' counts";
  const std::string entries = "parameter 130 counts 9 status messages, section 12 holds 2";
  EXPECT_NE(run.out.find("\"disagreements\": [\"" + channels + "\", \"" + entries + "\"]"), std::string::npos);
  EXPECT_NE(run.err.find("DAMAGED.DPC: " + channels), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("DAMAGED.DPC: " + entries), std::string::npos) << run.err;
  std::size_t listed = 0;
  for (std::size_t at = run.out.find("{\"p\": 1, "); at != std::string::npos; at = run.out.find("{\"p\": 1, ", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, 2u) << "one name per channel record counted";
  EXPECT_EQ(run.out.find("{\"p\": 296, \"i1\": 2,"), std::string::npos);
}

// The notes end at the first NUL, on reading and on writing.
TEST_F(Cli, NotesEndAtTheFirstNul) {
  auto bytes = test::ReadBytes(dir_ / "SAMPLE.DPC");
  const std::string start = "Sample customer data";
  const auto at = std::search(bytes.begin(), bytes.end(), start.begin(), start.end());
  ASSERT_NE(at, bytes.end());
  *(at + 6) = 0;  // "Sample\0customer data ..."
  test::WriteBytes(dir_ / "SAMPLE.DPC", bytes);
  EXPECT_NE(Run({"dump", "SAMPLE.DPC"}).out.find("\"notes\": \"Sample\",\n"), std::string::npos);
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "52", "0", "0", "0", "1"}).status, 0);
  const auto described = Run({"describe", "SAMPLE.DPC"}).out;
  EXPECT_NE(described.find("notes:\nSample\n"), std::string::npos) << described;
  const auto rewritten = test::ReadBytes(dir_ / "SAMPLE.DPC");
  EXPECT_EQ(std::search(rewritten.begin(), rewritten.end(), start.begin() + 7, start.end()), rewritten.end())
      << "nothing after the NUL is written back";
}

// The channel table of the sample, as a technician reads it, and the same
// data as JSON.
TEST_F(Cli, ChannelsOfTheSampleMatchTheGoldenText) {
  const auto run = Run({"channels", "SAMPLE.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto golden = test::ReadBytes(std::string(KVX_TEST_DIR) + "/sample_channels.txt");
  EXPECT_EQ(run.out, std::string(golden.begin(), golden.end()));
  EXPECT_TRUE(run.err.empty());

  const auto one = Run({"channels", "SAMPLE.DPC", "--bank", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, run.out.substr(run.out.find("bank 1 ")));

  const auto json = Run({"channels", "--json", "SAMPLE.DPC", "--bank", "1"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"schema\": \"kvx40-cli channels 1\""), std::string::npos);
  EXPECT_EQ(json.out.find("\"bank\": 0"), std::string::npos);
  EXPECT_NE(json.out.find("{\"number\": 3, \"name\": \"AMBULANCE\", \"tx_code\": 6440, \"tx_mhz\": 149.05000, "
                          "\"rx_code\": 6440, \"rx_mhz\": 149.05000, \"power\": \"high\", \"squelch\": \"low\", "
                          "\"tx_ctcss_tone\": null, \"rx_ctcss_tone\": null, \"locked\": false}"),
            std::string::npos)
      << json.out;
}

// Tones only while CTCSS is on, the locked flag, and no frequencies when the
// hardware code names no band.
TEST_F(Cli, ChannelsShowTonesLockAndAMissingBand) {
  std::string code(kSampleHardwareCode);
  const HardwareCodeField& band = kHardwareCodeFields[kFieldFrequencyBand];
  code.replace(band.first, band.length, band.length, '?');  // A9 becomes a band of no candidate
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  CustomerDataImage& image = TheCustomerData();
  image.WriteParameterRaw(kParamHardwareCode, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(code.data()), 16);
  ASSERT_EQ(image.WriteParameterValue(17, 0, 1, 0, 1), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(21, 0, 1, 0, 12), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(22, 0, 1, 0, 30), ResultOk);  // receive CTCSS off: not shown
  ASSERT_EQ(image.WriteParameterValue(16, 0, 2, 0, 1), ResultOk);
  ASSERT_EQ(image.WriteParameterValue(9, 0, 2, 0, 1), ResultOk);
  WriteImage("TONES.DPC");
  const auto run = Run({"channels", "TONES.DPC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "bank 0 \"BANK 1\": 4 channels\n"
            "No.   Name          TX MHz      RX MHz      Power  Squelch  TX tone  RX tone  Locked\n"
            "1     CHANNEL 1     -           -           Low    Low      -        -        no\n"
            "2     CHANNEL 2     -           -           Low    Low      12       -        no\n"
            "3     CHANNEL 3     -           -           High   Low      -        -        yes\n"
            "4     CHANNEL 4     -           -           Low    Low      -        -        no\n");
  const auto json = Run({"channels", "TONES.DPC", "--json"});
  EXPECT_NE(json.out.find("\"tx_mhz\": null"), std::string::npos);
  EXPECT_NE(json.out.find("\"tx_ctcss_tone\": 12, \"rx_ctcss_tone\": null, \"locked\": false"), std::string::npos);
  EXPECT_NE(json.out.find("\"locked\": true"), std::string::npos);
}

TEST_F(Cli, ChannelsRefuseABadBankOrFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;
  };
  std::ofstream(dir_ / "NOTDATA.DPC") << "this is no customer data file";
  const Case cases[] = {
      {{"channels", "SAMPLE.DPC", "--bank", "2"}, 1, "bank 2 is not in this customer data (it has 2 banks: 0..1)"},
      {{"channels", "SAMPLE.DPC", "--bank", "x"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "SAMPLE.DPC", "--bank", "256"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "SAMPLE.DPC", "--bank"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "SAMPLE.DPC", "--bank", "0", "--bank", "1"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "SAMPLE.DPC", "--wide"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "SAMPLE.DPC", "OTHER.DPC"}, 2, "usage: kvx40-cli channels"},
      {{"channels"}, 2, "usage: kvx40-cli channels"},
      {{"channels", "MISSING.DPC"}, 1, "MISSING.DPC"},
      {{"channels", "NOTDATA.DPC"}, 1, "NOTDATA.DPC"},
      {{"channels", "KVXSETUP.DAT"}, 1, "KVXSETUP.DAT"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.args.back() << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.args.back();
  }
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

class CliValidate : public ::testing::Test {
 protected:
  test::ProgramRun Run(const std::vector<std::string>& args) {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir_.path());
  }
  void WriteData(const std::string& name, bool broken) {
    TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
    TheCustomerData().WriteParameterValue(279, 0, 0, 0, 2, 2);
    TheCustomerData().WriteParameterValue(0, 0, 1, 0, 2, 2);
    TheCustomerData().WriteParameterValue(0, 0, 0, 0, 1, 2);
    TheCustomerData().WriteParameterValue(111, 0, 0, 0, broken ? 0 : 1);
    if (broken) {
      TheCustomerData().WriteParameterValue(63, 0, 0, 0, 1);
      TheCustomerData().WriteParameterValue(66, 0, 0, 0, 2);
    }
    ASSERT_EQ(WriteCustomerDataFile(dir_ / name, "test"), ResultOk);
    ClearCustomerData();
  }
  test::TempDir dir_;
};

TEST_F(CliValidate, ListsEveryFailureAndExitsByTheResult) {
  WriteData("GOOD.DPC", false);
  WriteData("BAD.DPC", true);
  auto good = Run({"validate", "GOOD.DPC"});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, "validation passed\n");
  auto bad = Run({"validate", "BAD.DPC"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out,
            "0x8132 No menu slot holds the Channel menu: parameter 111 (0, 0, 0) on \"Menu Functions\"\n"
            "0x8105 Transmission period timer is below Transmission warning: parameter 63 (0, 0, 0) on "
            "\"General transceiver data #2\"\n"
            "validation failed: 2 failure(s)\n")
      << "each failure names the screen the programmer opens for it";
  auto json = Run({"validate", "BAD.DPC", "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find("\"passed\": false"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("{\"code\": \"0x8105\", \"text\": \"Transmission period timer is below Transmission "
                          "warning\", \"p\": 63, \"i1\": 0, \"i2\": 0, \"i3\": 0, \"screen\": \"General transceiver data #2\"}"),
            std::string::npos)
      << json.out;
  EXPECT_EQ(Run({"validate"}).status, 2);
  EXPECT_EQ(Run({"validate", "A.DPC", "B.DPC"}).status, 2);
  EXPECT_EQ(Run({"validate", "MISSING.DPC"}).status, 1);
}

}  // namespace
}  // namespace kvx
