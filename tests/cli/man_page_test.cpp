// The manual pages are built from the programs' --help: every option a
// program's help names is on its page, and the page names no other.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "run_program.h"

namespace kvx {
namespace {

// Every "--word" ("--[a-z][a-z-]*[a-z]"): scanned by hand, as GCC 12 warns
// falsely inside <regex> in the sanitizer build.
std::set<std::string> Options(const std::string& text) {
  std::set<std::string> found;
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 1)) {
    std::size_t end = at + 2;
    if (end >= text.size() || !lower(text[end])) continue;
    while (end < text.size() && (lower(text[end]) || text[end] == '-')) ++end;
    while (end > at + 3 && text[end - 1] == '-') --end;
    if (end - at >= 4) found.insert(text.substr(at, end - at));
  }
  return found;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Page(const std::string& program) {
  std::ifstream in(std::string(KVX_MAN_DIR) + "/" + program + ".1");
  std::stringstream text;
  text << in.rdbuf();
  // roff's minus and font changes.
  std::string page = ReplaceAll(text.str(), "\\-", "-");
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) page = ReplaceAll(page, font, "");
  return page;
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
