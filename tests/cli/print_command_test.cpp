// kvx40-cli print: the same bytes as the programmer's printouts (the
// goldens of tests/print), the paper rendering, and bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "temp_dir.h"

namespace kvx {
namespace {

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(KVX_TESTS_DIR) + "/print/golden/" + name + ".lst", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CliPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"SAMPLE.DPC", "FULL.DPC"})
      std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/" + f, dir_ / f);
  }
  test::ProgramRun Run(const std::vector<std::string>& args) {
    return test::RunProgram(std::string(KVX_BIN_DIR) + "/kvx40-cli", args, dir_.path());
  }
  test::TempDir dir_;
};

TEST_F(CliPrint, GivesTheProgrammersBytes) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  };
  const Case cases[] = {
      {{"print", "SAMPLE.DPC"}, "sample_full"},
      {{"print", "SAMPLE.DPC", "--short"}, "sample_short"},
      {{"print", "FULL.DPC"}, "full_full"},
      {{"print", "--short", "FULL.DPC"}, "full_short"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--date", "01/02/2024"});
    const test::ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 0) << c.golden << ": " << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(run.out == Golden(c.golden)) << c.golden << " differs from the programmer's printout";
  }
}

TEST_F(CliPrint, WritesTheFileAndRendersThePaper) {
  ASSERT_EQ(Run({"print", "SAMPLE.DPC", "-o", "out.lst", "--date", "01/02/2024"}).status, 0);
  std::ifstream in(dir_ / "out.lst", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(written == Golden("sample_full"));

  const test::ProgramRun plain = Run({"print", "SAMPLE.DPC", "--plain", "--date", "01/02/2024"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find_first_of("\b\f"), std::string::npos);
  const std::string rule = std::string(80, '-') + "\n";
  std::size_t rules = 0;
  for (auto at = plain.out.find(rule); at != std::string::npos; at = plain.out.find(rule, at + 1)) ++rules;
  EXPECT_EQ(rules, static_cast<std::size_t>(std::count(written.begin(), written.end(), '\f')));
  EXPECT_NE(plain.out.find(" KVX40 Development Programmer           V4.04       01/02/2024      Page 1\n"),
            std::string::npos);
  EXPECT_NE(plain.out.find("12\xC2\xBD kHz"), std::string::npos) << "the channel spacing in UTF-8";
}

TEST_F(CliPrint, TheHeaderHasTodaysDateWithoutDate) {
  const test::ProgramRun run = Run({"print", "SAMPLE.DPC", "--short"});
  ASSERT_EQ(run.status, 0);
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%d/%m/%Y", std::localtime(&now));
  EXPECT_EQ(run.out.substr(0, 80).find(today), 52u) << run.out.substr(0, 80);
}

TEST_F(CliPrint, BadCommandLinesAndFiles) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* told;
  };
  std::filesystem::create_directory(dir_ / "adir");
  std::ofstream(dir_ / "junk.DPC") << "not a data file";
  const Case cases[] = {
      {{"print"}, 2, "usage: kvx40-cli print"},
      {{"print", "SAMPLE.DPC", "FULL.DPC"}, 2, "usage: kvx40-cli print"},
      {{"print", "SAMPLE.DPC", "--short", "--short"}, 2, "usage"},
      {{"print", "SAMPLE.DPC", "--colour"}, 2, "usage"},
      {{"print", "SAMPLE.DPC", "-o"}, 2, "usage"},
      {{"print", "SAMPLE.DPC", "--date", "a date far too long"}, 2, "usage"},
      {{"print", "SAMPLE.DPC", "--date", "tab\there"}, 2, "usage"},
      {{"print", "MISSING.DPC"}, 1, "MISSING.DPC"},
      {{"print", "junk.DPC"}, 1, "kvx40-cli: "},
      {{"print", "SAMPLE.DPC", "-o", "adir"}, 1, "adir"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_NE(run.err.find(c.told), std::string::npos) << c.args.back() << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.args.back();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "adir")) << "a directory is never replaced";
}

}  // namespace
}  // namespace kvx
