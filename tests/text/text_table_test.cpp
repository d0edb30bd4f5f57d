#include "text/text_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace kvx {
namespace {

TEST(TextTable, HoldsEveryEntryWithItsNumber) {
  EXPECT_EQ(TextTable.size(), 1209u);
  EXPECT_EQ(TextTableEntry(0), "Radio software programming");
  EXPECT_EQ(TextTableEntry(2), "V4.04");
  EXPECT_EQ(TextTableEntry(56), "KVX40 %s Programmer");
  EXPECT_EQ(TextTableEntry(70), "Press Esc to continue");
  EXPECT_EQ(TextTableEntry(1208), "SC20-400 Transcrypt & CTCSS");
}

TEST(TextTable, FixedPointsAreExact) {
  EXPECT_EQ(TextTableEntry(72), std::string(80, ' '));
  EXPECT_EQ(TextTableEntry(365), ".");
  EXPECT_EQ(TextTableEntry(489), "#");
  // Padding spaces at either end belong to the text.
  EXPECT_EQ(TextTableEntry(130), "       10\xE6V");
  EXPECT_EQ(TextTableEntry(633), "1\xE6V ");
  EXPECT_EQ(TextTableEntry(46), "Press Esc to abort ");
  EXPECT_EQ(TextTableEntry(54), "Delete file ");
}

TEST(TextTable, NewlinesAreSingleBytes) {
  EXPECT_EQ(TextTableEntry(9), "Uploading radio software\nto\n%s\n\n\n\n\n\n\n");
  EXPECT_EQ(TextTableEntry(71), "\nCurrent Version\n%s\n");
  for (std::string_view text : TextTable) EXPECT_EQ(text.find('\\'), std::string_view::npos) << text;
}

TEST(TextTable, OnlyMicroAndOneHalfLeaveAscii) {
  EXPECT_EQ(TextTableEntry(128), "Search  1\xE6V");
  EXPECT_EQ(TextTableEntry(579), "12\xAB kHz");
  EXPECT_NE(TextTableEntry(243).find("   \xE6V pd"), std::string_view::npos);
  int micro = 0, half = 0;
  for (std::string_view text : TextTable) {
    for (unsigned char c : text) {
      if (c == 0xE6) ++micro;
      else if (c == 0xAB) ++half;
      else EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " in " << text;
    }
  }
  EXPECT_EQ(micro, 7);
  EXPECT_EQ(half, 1);
}

TEST(TextTable, KeyBarsFillTheBottomLine) {
  for (MessageNumber n : KeyBarTexts) {
    const std::string_view bar = TextTableEntry(n);
    EXPECT_TRUE(bar.size() == 79 || bar.size() == 80) << n << " is " << bar.size() << " wide";
    EXPECT_EQ(bar.find('\n'), std::string_view::npos) << n;
    EXPECT_NE(bar.find("ESC-EXIT"), std::string_view::npos) << n;
  }
  EXPECT_EQ(TextTableEntry(741),
            " F1-HELP F3-COPY F4-DEL F5-GOTO F6-ORDER F7-DUPL F8-STATUS F9-INS      ESC-EXIT");
}

TEST(TextTable, UnusedEntriesAreEmptyAndNoOthers) {
  const std::set<int> unused = {11, 15, 36, 57, 366, 367, 368, 1009, 1011};
  for (int n = 0; n < 1209; ++n)
    EXPECT_EQ(TextTableEntry(static_cast<MessageNumber>(n)).empty(), unused.count(n) == 1) << n;
}

TEST(TextTable, NumbersOutsideTheTableGiveNothing) {
  EXPECT_TRUE(TextTableEntry(1209).empty());
  EXPECT_TRUE(TextTableEntry(-1).empty());
  EXPECT_TRUE(TextTableEntry(static_cast<MessageNumber>(0x80F3)).empty());
  // Texts are handed on as C strings too.
  EXPECT_EQ(TextTableEntry(365).data()[1], '\0');
}

// The generator must refuse a damaged data file rather than shift texts.
TEST(TextTableGenerator, RefusesDamagedDataFiles) {
  struct Case {
    const char* content;
    bool accepted;
  } cases[] = {
      {"# c\n0000 \"a\"\n0001 TextNamed \"\"\n0002 \"x\\ny \\xE6\\\\ \\\"q\\\"\"\n", true},
      {"0000 \"a\"\r\n0001 \"b\"\r\n", true},
      {"0000 \"a\"\n0002 \"b\"\n", false},      // gap in the numbers
      {"0001 \"a\"\n", false},                  // does not start at 0
      {"0000 \"a\\q\"\n", false},               // unknown escape
      {"0000 \"a\\x4\"\n", false},              // short hex escape
      {"0000 \"a\\x00\"\n", false},             // NUL would cut the text
      {"0000 \"a\"b\"\n", false},               // raw quote
      {"0000 \"a\n", false},                    // no closing quote
      {"0000 \"\xE6\"\n", false},               // raw byte instead of an escape
      {"00x0 \"a\"\n", false},                  // bad number
      {"0000 TextA \"a\"\n0001 TextA \"b\"\n", false},  // one name, two entries
      {"0000 kA \"a\"\n", false},              // not a Text... name
      {"0000 Text \"a\"\n", false},            // nothing after the prefix
      {"0000 TextA B \"a\"\n", false},         // two words
  };
  const test::TempDir temp;
  const std::filesystem::path dir = temp.path();
  for (const Case& c : cases) {
    { std::ofstream(dir / "in.txt", std::ios::binary) << c.content; }
    const std::string command = std::string("'") + KVX_TEXT_TABLE_GEN + "' '" + (dir / "in.txt").string() +
                                "' '" + (dir / "out.h").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()) == 0, c.accepted) << c.content;
    if (&c == &cases[0]) {
      std::stringstream header;
      header << std::ifstream(dir / "out.h").rdbuf();
      EXPECT_NE(header.str().find("std::string_view(\"x\\012y \\346\\134 \\042q\\042\", 10),  // 2"),
                std::string::npos)
          << header.str();
      EXPECT_NE(header.str().find("inline constexpr MessageNumber TextNamed = 1;"), std::string::npos)
          << header.str();
    }
  }
}

}  // namespace
}  // namespace kvx
