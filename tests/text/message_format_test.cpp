#include "text/message_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kvx {
namespace {

using Lines = std::vector<std::string>;

struct DirectiveCase {
  const char* text;
  std::vector<MessageArg> args;
  Lines lines;
};

TEST(MessageFormat, Directives) {
  const std::vector<DirectiveCase> cases = {
      {"plain", {}, {"plain"}},
      {"100%% sure", {}, {"100% sure"}},
      {"%X stays", {}, {"%X stays"}},
      {"end %", {}, {"end %"}},
      {"a\nb", {}, {"a", "b"}},
      {"a\\nb", {}, {"a", "b"}},           // backslash n ends the line
      {"a\\tb\\\\", {}, {"atb\\"}},        // backslash + other: that character
      {"line\n", {}, {"line"}},            // no empty line after the last break
      {"a\n\nb", {}, {"a", "", "b"}},
      {"File %s!", {"X.DPC"}, {"File X.DPC!"}},
      {"File %S!", {"X.DPC"}, {"File X.DPC!"}},  // letter without regard to case
      {"[%c]", {'Q'}, {"[Q]"}},
      {"%d/%D", {-5, 40000}, {"-5/-25536"}},    // signed 16-bit
      {"%f", {2.5}, {"2.500000"}},
      // A real for %d is cut towards zero and held to the 16-bit range.
      {"%d %d", {-2.9, 40000.0}, {"-2 32767"}},
      {"%d %d", {1e300, -1e300}, {"32767 -32768"}},
      {"%d", {std::nan("")}, {"0"}},
      {"f=%3.6F", {1.0}, {"f=%3.6F"}},         // %3 is no directive: '%' then text
      {"%s and %s", {"one"}, {"one and "}},     // a missing argument inserts nothing
      {"%d", {"text"}, {"text"}},               // an argument of another kind is converted
      {"head %L never shown", {"list\nof %d", 7}, {"head list", "of 7"}},
      {"%L", {}, {}},
      {"%\\nx", {}, {"%", "x"}},
      {"split %s here", {"a\nb"}, {"split a", "b here"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMessageLines(c.text, c.args, kMessageBoxLimits), c.lines) << c.text;
  }
}

TEST(MessageFormat, LineLimits) {
  // A message box keeps the lines that fit the screen with its frame and
  // "Press Esc to continue"; a text box 19. The rest is dropped.
  std::string many;
  for (int i = 0; i < 30; ++i) many += std::to_string(i) + "\n";
  auto message_lines = FormatMessageLines(many, {}, kMessageBoxLimits);
  ASSERT_EQ(message_lines.size(), 21u);
  EXPECT_EQ(message_lines.back(), "20");
  EXPECT_EQ(FormatMessageLines(many, {}, kTextBoxLimits).size(), 19u);

  // A text box line ends after 73 characters of text.
  std::string long_line(100, 'x');
  auto box = FormatMessageLines(long_line, {}, kTextBoxLimits);
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ(box[0].size(), 73u);
  EXPECT_EQ(box[1].size(), 27u);
  // ... and a break exactly there is no extra empty line.
  EXPECT_EQ(FormatMessageLines(std::string(73, 'y') + "\nz", {}, kTextBoxLimits),
            (Lines{std::string(73, 'y'), "z"}));

  // A directive counts as one character towards the 73, however long its text.
  std::vector<MessageArg> args{-5};
  auto counted = FormatMessageLines(std::string(71, 'x') + "%dyyy", args, kTextBoxLimits);
  EXPECT_EQ(counted, (Lines{std::string(71, 'x') + "-5y", "yy"}));
  // An inserted text longer than the screen allows continues on the next line.
  std::vector<MessageArg> path{std::string(80, 'p')};
  auto wrapped = FormatMessageLines("%s", path, kTextBoxLimits);
  EXPECT_EQ(wrapped, (Lines{std::string(74, 'p'), std::string(6, 'p')}));

  // A message box line never gets wider than the screen allows.
  auto message = FormatMessageLines(long_line, {}, kMessageBoxLimits);
  ASSERT_EQ(message.size(), 2u);
  EXPECT_EQ(message[0].size(), 74u);
}

TEST(MessageFormat, LongLinesBreakAtBlanks) {
  const LineLimits narrow{10, 0, 10};
  const LineLimits counted{10, 10, 74};
  struct Case {
    const char* text;
    std::vector<MessageArg> args;
    const LineLimits& limits;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"try it again later", {}, narrow, {"try it", "again", "later"}},
      {"abcdefghij klm", {}, narrow, {"abcdefghij", "klm"}},  // the break falls on the blank
      {"a ceo-run", {}, narrow, {"a ceo-run"}},
      {"see ceo-rerun", {}, narrow, {"see", "ceo-rerun"}},
      {"x abcdefghijklm", {}, narrow, {"x", "abcdefghij", "klm"}},  // too long for any line
      {"in /dev/serial/by-id", {}, narrow, {"in", "/dev/", "serial/", "by-id"}},
      {"open %s now", {"/dev/ttyUSB0"}, narrow, {"open", "/dev/", "ttyUSB0", "now"}},
      // Counted: a directive is one character however long its text.
      {"%d %d %d %d", {11111, 22222, 3, 4}, counted, {"11111 22222 3 4"}},
      {"abcd efghijk", {}, counted, {"abcd", "efghijk"}},
      {"  indented", {}, narrow, {"  indented"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMessageLines(c.text, c.args, c.limits), c.lines) << c.text;
  }
}

struct OneLineCase {
  const char* text;
  std::vector<MessageArg> args;
  std::string line;
};

TEST(MessageFormat, OneLineKeepsAPathApartFromTheTextAfterIt) {
  const std::string long_path = "/" + std::string(60, 'd') + "/" + std::string(30, 'f') + ".DPC";
  const std::vector<OneLineCase> cases = {
      {"This is not a regular file:\n%s\nDevices are not read.", {"/dev/null"},
       "This is not a regular file: /dev/null. Devices are not read."},
      {"Cannot be opened:\n%s\nCheck it.", {"x.DPC"}, "Cannot be opened: x.DPC. Check it."},
      {"Uploading\nto\n%s\n\n\n", {"A.DPS"}, "Uploading to A.DPS"},       // nothing after it
      {"wrapped\nsentence goes on", {}, "wrapped sentence goes on"},         // a line end is a blank
      {"Printer %s\nis off.", {"LPT1"}, "Printer LPT1 is off."},            // the argument inside a line
      {"Gone:\n%s\nAgain.", {"dir/"}, "Gone: dir/. Again."},
      {"Ends:\n%s\nThen.", {"x."}, "Ends: x. Then."},                      // already closed
      {"Empty:\n%s\nThen.", {""}, "Empty: Then."},                         // no argument, no stop
      {"List:\n%L", {"147.0\n148.0"}, "List: 147.0 148.0"},
      // However long, a path is never broken (a box would break it after a '/').
      {"File:\n%s\nEnd.", {long_path}, "File: " + long_path + ". End."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMessageOneLine(c.text, c.args), c.line) << c.text;
  }
}

}  // namespace
}  // namespace kvx
