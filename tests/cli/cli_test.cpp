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
  test::ProgramRun RunWithInput(const std::vector<std::string>& args, const std::string& input) {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir_.path(), &input);
  }
  std::string FileText(const std::string& name) {
    const auto bytes = test::ReadBytes(dir_ / name);
    return std::string(bytes.begin(), bytes.end());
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
  // No command at all is a bad command line: the usage on stderr only.
  run = Run({});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("usage: kvx40-cli [--no-log] COMMAND")) << run.err;
  for (const char* version : {"--version", "-V"}) {
    run = Run({version});
    EXPECT_EQ(run.status, 0) << version << run.err;
    EXPECT_TRUE(run.out.starts_with("kvx40-cli ")) << version << run.out;
  }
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

// Only the options of the command's row pass; "-", a negative number and the
// value of an option that takes one are no options, whatever they look like.
TEST_F(Cli, OnlyTheCommandsOwnOptionsPass) {
  struct Case {
    std::vector<std::string> args;
    const char* refused;  // the option told as not taken; nullptr: it passes
  };
  const std::string port = dir_ / "no-such-tty";
  const Case cases[] = {
      {{"info", "--no-backup", "--port", port}, "info takes no option --no-backup"},
      {{"read", "OUT.DPC", "--json", "--port", port}, "read takes no option --json"},
      {{"verify", "SAMPLE.DPC", "--yes", "--port", port}, "verify takes no option --yes"},
      {{"channels", "SAMPLE.DPC", "-o", "x"}, "channels takes no option -o"},
      {{"dump", "SAMPLE.DPC", "--json"}, "dump takes no option --json"},
      {{"read", "OUT.DPC", "--description", "--json", "--port", port}, nullptr},
      {{"write", "SAMPLE.DPC", "--no-backup", "--force", "--port", port}, nullptr},
      {{"set", "SAMPLE.DPC", "1", "0", "0", "0", "-5"}, nullptr},
      {{"channels", "SAMPLE.DPC", "--bank", "0", "--json"}, nullptr},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = Run(c.args);
    if (c.refused != nullptr) {
      EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[1];
      EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("usage: kvx40-cli " + c.args[0]), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.find("takes no option"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
    }
  }
  // Each command's help lists only its own options.
  const test::ProgramRun info = Run({"info", "--help"});
  EXPECT_EQ(info.status, 0);
  for (const char* other : {"--no-backup", "--force", "--date", "--json", "--yes", "--description"})
    EXPECT_EQ(info.out.find(std::string("\n  ") + other), std::string::npos) << other << "\n" << info.out;
  EXPECT_NE(info.out.find("  --port COM1|COM2|DEVICE"), std::string::npos) << info.out;
  const test::ProgramRun channels = Run({"help", "channels"});
  EXPECT_NE(channels.out.find("options:\n  --bank B "), std::string::npos) << channels.out;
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

// An identity in the screen's own lines, joined by "/", checked as the
// identity screens check it (SAMPLE: at most 2 "*", a standard decode
// system, so "E" is the repeat tone). A refused identity leaves the file.
TEST_F(Cli, SetTakesAnIdentityInItsScreenForm) {
  std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/FULL.DPC", dir_ / "FULL.DPC");
  const struct {
    const char* file;
    std::vector<std::string> element;
    const char* typed;
    const char* stored;  // get's output, or nullptr: refused with `says`
    const char* says;
  } cases[] = {
      {"SAMPLE.DPC", {"247", "0"}, "21013", "0x1008000818f8f8f8f8f8f8f8f8f8f8f8f8", ""},
      {"SAMPLE.DPC", {"247", "0"}, "12*/000/121", "0x081188f8f8f8f8f8f8f8f8f8f8f8f8f8f8", ""},
      {"SAMPLE.DPC", {"254", "0"}, "21013/33333", "0x160e060e1ef8f8f8f8f8f8f8f8f8f8f8f8", ""},
      {"SAMPLE.DPC", {"247", "0"}, "0x0811", "0x0811000000000000000000000000000000", ""},  // hex as before: zero padded
      {"FULL.DPC", {"315", "3"}, "#5/10", "0x8228f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8", ""},
      {"FULL.DPC", {"268", "0"}, "99/33/21", "0x4f4ef8f8f8f8f8f8f8f8f8f8f8f8f8f8f8", ""},
      {"SAMPLE.DPC", {"247", "0"}, "12X", nullptr, "\"12X\": A character of the Identity line is not a selcall tone"},
      {"SAMPLE.DPC", {"247", "0"}, "1***", nullptr, "more status digits (*) than \"Max. message tones\""},
      {"SAMPLE.DPC", {"247", "0"}, "12/0", nullptr, "lacks its tone, duration or system"},
      {"SAMPLE.DPC", {"247", "0"}, "12/04", nullptr, "not a duration code"},
      {"SAMPLE.DPC", {"247", "0"}, "12/00/13", nullptr, "not an encode system"},
      {"SAMPLE.DPC", {"247", "0"}, "1/2/3/4", nullptr, "is a selcall identity: TONES[/DURATIONS[/SYSTEMS]]"},
      {"SAMPLE.DPC", {"247", "0"}, "/00", nullptr, "is a selcall identity"},
      {"SAMPLE.DPC", {"254", "0"}, "E12", nullptr, "starts with E cannot be used here"},
      {"SAMPLE.DPC", {"254", "0"}, "1--2", nullptr, "Two repeat tones (-) follow each other"},
      {"SAMPLE.DPC", {"247", "1"}, "21013", nullptr, "21013 is above 255"},
  };
  for (const auto& c : cases) {
    const auto before = test::ReadBytes(dir_ / c.file);
    std::vector<std::string> args = {"set", c.file};
    args.insert(args.end(), c.element.begin(), c.element.end());
    args.insert(args.end(), {"0", "0", c.typed});
    const auto run = Run(args);
    if (c.stored == nullptr) {
      EXPECT_EQ(run.status, 1) << c.typed;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.typed << ": " << run.err;
      EXPECT_EQ(test::ReadBytes(dir_ / c.file), before) << c.typed;
      continue;
    }
    ASSERT_EQ(run.status, 0) << c.typed << ": " << run.err;
    EXPECT_EQ(Run({"get", c.file, c.element[0], c.element[1]}).out, std::string(c.stored) + "\n") << c.typed;
  }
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

TEST_F(Cli, MessagesKeepThePathApartFromTheAdviceAfterIt) {
  struct Case {
    std::vector<std::string> args;
    std::string told;
  };
  const Case cases[] = {
      {{"dump", "/dev/null"},
       "kvx40-cli: This is not a regular file: /dev/null. Devices, pipes and directories"},
      {{"channels", "x.DPC"}, "for reading: x.DPC. Check that the file exists"},
      {{"export-csv", "SAMPLE.DPC", "-o", "no/such/dir/OUT.csv"}, "no/such/dir/OUT.csv. Check that the directory"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
  }
}

// A file beyond the size of its kind is told as too large, with the size
// one may have, not as damaged or too short. The files are sparse.
TEST_F(Cli, AFileTooLargeForItsKindSaysHowLargeItMayBe) {
  std::filesystem::copy_file(dir_ / "SAMPLE.DPC", dir_ / "BIG.DPC");
  std::filesystem::resize_file(dir_ / "BIG.DPC", 300u << 20);
  std::filesystem::copy_file(dir_ / "SAMPLE.DPC", dir_ / "EDGE.DPC");
  std::filesystem::resize_file(dir_ / "EDGE.DPC", kMaxCustomerDataFileSize + 1);
  test::WriteBytes(dir_ / "BIG.csv", std::vector<std::uint8_t>{'b', 'a', 'n', 'k', '\n'});
  std::filesystem::resize_file(dir_ / "BIG.csv", (4u << 20) + 1);
  const std::string dpc_limit =
      ". A customer data file holds at most " + std::to_string(kMaxCustomerDataFileSize) + " bytes";
  struct Case {
    std::vector<std::string> args;
    std::string told;
  };
  const Case cases[] = {
      {{"dump", "BIG.DPC"}, "The file is too large to be customer data: BIG.DPC" + dpc_limit},
      {{"channels", "EDGE.DPC"}, "The file is too large to be customer data: EDGE.DPC" + dpc_limit},
      {{"validate", "BIG.DPC"}, "The file is too large to be customer data: BIG.DPC" + dpc_limit},
      {{"import-csv", "SAMPLE.DPC", "BIG.csv"},
       "The file is too large for its kind: BIG.csv. Choose a file of the kind this operation reads. "
       "It may hold at most 4194304 bytes."},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.status, c.args[0] == "validate" ? 2 : 1) << c.args[1];
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
  }
}

// "-" is standard output for -o and an output operand, standard input for
// an input operand, as in every tool; no file named "-" is ever made.
TEST_F(Cli, DashIsStandardInputOrOutput) {
  const std::string sample = FileText("SAMPLE.DPC");
  const auto csv = Run({"export-csv", "SAMPLE.DPC"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const struct {
    std::vector<std::string> with_dash;
    std::vector<std::string> with_files;  // the same with named files; "" compares standard output
    std::string output_file;
    bool sample_on_input;
  } cases[] = {
      {{"export-csv", "SAMPLE.DPC", "-o", "-"}, {"export-csv", "SAMPLE.DPC"}, "", false},
      {{"export-csv", "-", "--generic"}, {"export-csv", "SAMPLE.DPC", "--generic"}, "", true},
      {{"print", "SAMPLE.DPC", "--date", "X", "-o", "-"}, {"print", "SAMPLE.DPC", "--date", "X"}, "", false},
      {{"print", "-", "--short", "--date", "X"}, {"print", "SAMPLE.DPC", "--short", "--date", "X"}, "", true},
      {{"channels", "-", "--bank", "1"}, {"channels", "SAMPLE.DPC", "--bank", "1"}, "", true},
      {{"get", "-", "1", "1", "2"}, {"get", "SAMPLE.DPC", "1", "1", "2"}, "", true},
      {{"convert", "-", "-"}, {"convert", "SAMPLE.DPC", "C.DPC"}, "C.DPC", true},
      {{"set", "-", "52", "0", "0", "0", "1"}, {"convert", "SAMPLE.DPC", "S.DPC"}, "", true},
      {{"import-csv", "-", "IN.csv"}, {"import-csv", "SAMPLE.DPC", "IN.csv", "-o", "I.DPC"}, "I.DPC", true},
  };
  test::WriteBytes(dir_ / "IN.csv", std::vector<std::uint8_t>(csv.out.begin(), csv.out.end()));
  ASSERT_EQ(Run({"set", "S.DPC", "52", "0", "0", "0", "1"}).status, 1);  // not there yet
  for (const auto& c : cases) {
    const auto dashed = c.sample_on_input ? RunWithInput(c.with_dash, sample) : Run(c.with_dash);
    EXPECT_EQ(dashed.status, 0) << c.with_dash[0] << ": " << dashed.err;
    const auto named = Run(c.with_files);
    ASSERT_EQ(named.status, 0) << c.with_files[0] << ": " << named.err;
    if (c.with_dash[0] == "set") {
      ASSERT_EQ(Run({"set", "S.DPC", "52", "0", "0", "0", "1"}).status, 0);
      EXPECT_EQ(dashed.out, FileText("S.DPC")) << "set - writes what set FILE writes";
      continue;
    }
    EXPECT_EQ(dashed.out, c.output_file.empty() ? named.out : FileText(c.output_file)) << c.with_dash[0];
  }
  // The CSV from standard input.
  const auto imported = RunWithInput({"import-csv", "SAMPLE.DPC", "-", "-o", "J.DPC"}, csv.out);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(FileText("J.DPC"), FileText("I.DPC"));
  const auto same = RunWithInput({"diff", "-", "SAMPLE.DPC"}, sample);
  EXPECT_EQ(same.status, 0) << same.err;
  // One standard input cannot be two files; the radio's files are named files.
  for (const std::vector<std::string>& twice :
       {std::vector<std::string>{"diff", "-", "-"}, {"import-csv", "-", "-"}, {"read", "-"}, {"write", "-"}}) {
    const auto run = RunWithInput(twice, sample);
    EXPECT_EQ(run.status, 2) << twice[0];
    EXPECT_EQ(run.out, "") << twice[0];
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "-"));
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

// A receive-only channel (transmit code 65535) has no transmit frequency:
// an empty cell, null in JSON.
TEST_F(Cli, ChannelsShowAReceiveOnlyChannelWithoutTransmitFrequency) {
  ASSERT_EQ(Run({"set", "SAMPLE.DPC", "2", "0", "1", "0", "65535"}).status, 0);
  const auto run = Run({"channels", "SAMPLE.DPC", "--bank", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n2     FIRE 2                    147.02500   High   Low      -        -        no\n"),
            std::string::npos) << run.out;
  const auto json = Run({"channels", "SAMPLE.DPC", "--bank", "0", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"name\": \"FIRE 2\", \"tx_code\": 65535, \"tx_mhz\": null, \"rx_code\": 4820, "
                          "\"rx_mhz\": 147.02500,"),
            std::string::npos) << json.out;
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
}

// Data that could not be read are not data that failed: status 2, and the
// JSON still comes, with the error.
TEST_F(CliValidate, AFileThatCannotBeReadIsToldApartFromFailedData) {
  std::filesystem::create_directory(dir_ / "DIR.DPC");
  test::WriteBytes(dir_ / "SHORT.DPC", std::vector<std::uint8_t>(100, 'x'));
  struct Case {
    const char* file;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"MISSING.DPC", "0x80CA", "The file cannot be opened for reading: MISSING.DPC. Check that"},
      {"DIR.DPC", "0x81B0", "This is not a regular file: DIR.DPC. Devices, pipes"},
      {"SHORT.DPC", "0x80D9", "This is not a data file of this programmer: SHORT.DPC. Choose"},
  };
  for (const Case& c : cases) {
    const auto text = Run({"validate", c.file});
    EXPECT_EQ(text.status, 2) << c.file;
    EXPECT_EQ(text.out, "") << c.file;
    EXPECT_NE(text.err.find(c.text), std::string::npos) << text.err;
    const auto json = Run({"validate", "--json", c.file});
    EXPECT_EQ(json.status, 2) << c.file;
    EXPECT_NE(json.err.find(c.text), std::string::npos) << json.err;
    EXPECT_TRUE(json.out.starts_with("{\n  \"schema\": \"kvx40-cli validate 1\",\n  \"file\": \"" +
                                     std::string(c.file) + "\",\n  \"passed\": false,\n  \"error\": {\"code\": \"" +
                                     c.code + "\", \"text\": \"" + c.text))
        << json.out;
    EXPECT_TRUE(json.out.ends_with("\"}\n}\n")) << json.out;
  }
}

}  // namespace
}  // namespace kvx
