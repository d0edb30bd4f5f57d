// The manual pages are built from the programs' --help: every option a
// program's help names is on its page, and the page names no other.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "run_program.h"

namespace kvx {
namespace {

std::set<std::string> Options(const std::string& text) {
  std::set<std::string> found;
  const std::regex option("--[a-z][a-z-]*[a-z]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

std::string Page(const std::string& program) {
  std::ifstream in(std::string(KVX_MAN_DIR) + "/" + program + ".1");
  std::stringstream text;
  text << in.rdbuf();
  // roff's minus and font changes.
  return std::regex_replace(std::regex_replace(text.str(), std::regex(R"(\\-)"), "-"), std::regex(R"(\\f[BIRP])"), "");
}

std::string Help(const std::string& program, const std::vector<std::string>& args) {
  const auto run = test::RunProgram(std::string(KVX_BIN_DIR) + "/" + program, args, "/");
  EXPECT_EQ(run.status, 0) << program << " " << (args.empty() ? "" : args.back());
  return run.out;
}

// The command names of kvx40-cli's list.
std::vector<std::string> Commands(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream lines(list.substr(list.find("commands:\n")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

TEST(ManPages, NameTheOptionsOfTheHelpAndNoOthers) {
  for (const std::string program : {"kvx40dp", "kvx40-cli", "kvx40-radio"}) {
    SCOPED_TRACE(program);
    std::string help = Help(program, {"--help"});
    const std::string page = Page(program);
    ASSERT_NE(page.find(".TH " + program + " 1"), std::string::npos);
    if (program == "kvx40-cli") {
      const std::vector<std::string> commands = Commands(help);
      EXPECT_GE(commands.size(), 15u);
      for (const std::string& command : commands) {
        help += Help(program, {"help", command});
        EXPECT_NE(page.find(".SS " + command + "\n"), std::string::npos) << command;
      }
    }
    EXPECT_EQ(Options(page), Options(help));
    EXPECT_FALSE(Options(help).empty());
  }
}

}  // namespace
}  // namespace kvx
