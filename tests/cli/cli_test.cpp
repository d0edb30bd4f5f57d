// kvx40-cli as a user runs it: real files in a temporary directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "temp_dir.h"
#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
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
  TempDir dir_;
};

TEST_F(Cli, HelpAndBadUsage) {
  auto run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command : {"dump", "get", "set", "convert", "describe"}) {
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

TEST_F(Cli, WhatGetPrintsSetTakesBackUnchanged) {
  // Texts with a quote, a backslash, a control byte or a NUL inside come out
  // with JSON escapes; set reads the same escapes, so get's output goes
  // straight back in.
  const char* texts[] = {"\"A\\\"B\\\\C\"", "\"X\\u0000Y\\tZ\"", "\"\u00c4RZT\""};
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

}  // namespace
}  // namespace kvx
