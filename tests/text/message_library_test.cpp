#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "test_files.h"
#include "text/message_file.h"
#include "text/text_table.h"

namespace kvx {
namespace {

// Every error code that the program's operations return.
constexpr Result UsedCodes[] = {
    0x805A, 0x806C, 0x8082, 0x809E, 0x809F, 0x80A0, 0x80A1, 0x80A2, 0x80A3, 0x80A4, 0x80A5, 0x80A6,
    0x80A7, 0x80A8, 0x80A9, 0x80AA, 0x80AB, 0x80AC, 0x80AD, 0x80AE, 0x80AF, 0x80B0, 0x80BE, 0x80BF,
    0x80C0, 0x80C1, 0x80C5, 0x80C9, 0x80CA, 0x80CB, 0x80CC, 0x80CE, 0x80CF, 0x80D0, 0x80D1, 0x80D2, 0x80D7,
    0x80D8, 0x80D9, 0x80DA, 0x80DB, 0x80DC, 0x80DD, 0x80DF, 0x80E5, 0x80E6, 0x80E7, 0x80E8, 0x80E9,
    0x80EA, 0x80EB, 0x80EC, 0x80ED, 0x80EE, 0x80EF, 0x80F0, 0x80F1, 0x80F2, 0x80F3, 0x80F4, 0x80F6, 0x80F7,
    0x80F8, 0x80F9, 0x80FA, 0x80FB, 0x80FC, 0x80FD, 0x80FE, 0x80FF, 0x8100, 0x8103, 0x8104, 0x8105,
    0x8106, 0x8109, 0x810A, 0x810B, 0x810C, 0x810D, 0x810E, 0x8110, 0x8112, 0x8113, 0x8114, 0x8115,
    0x8116, 0x8117, 0x8118, 0x8119, 0x811A, 0x811B, 0x811C, 0x811D, 0x811E, 0x811F, 0x8120, 0x8121,
    0x8123, 0x8124, 0x8125, 0x8126, 0x8127, 0x8128, 0x8129, 0x812A, 0x812B, 0x812C, 0x812D, 0x812E,
    0x812F, 0x8130, 0x8131, 0x8132, 0x8133, 0x8134, 0x8135, 0x8136, 0x8137, 0x8138, 0x813D, 0x813E,
    0x813F, 0x8140, 0x8163, 0x8164, 0x8165, 0x8166, 0x8167, 0x8168, 0x8169, 0x816A, 0x816B, 0x816C,
    0x816D, 0x816E, 0x816F, 0x8170, 0x8172, 0x8173, 0x8174, 0x8175, 0x8176, 0x8177, 0x8178, 0x8179,
    0x817A, 0x817B, 0x817C, 0x817D, 0x817E, 0x817F, 0x8180, 0x8181, 0x8184, 0x81A5, 0x81B0, 0x81B1,
    // The interface library's own.
    ErrMessageFileMissing, ErrMessageFileUnreadable, ErrMessageFileVersion, ErrHelpFileMissing,
    ErrHelpFileUnreadable, ErrHelpFileVersion, MsgExitQuestion, MsgNoHelpForTopic, MsgNoHelpFile,
    MsgTerminalTooSmall, MsgHelpTitle, MsgYes, MsgNo, MsgFeatureNotAvailable, MsgNoHelpForScreen,
    MsgWaitingForRadio, MsgTransferComplete};

// Validation failures title a menu: one short line without directives.
constexpr Result ValidationCodes[] = {
    0x80EA, 0x80FD, 0x80FE, 0x80FF, 0x8100, 0x8103, 0x8104, 0x8105, 0x8106, 0x8109, 0x810A, 0x810B,
    0x810C, 0x810D, 0x810E, 0x8110, 0x8112, 0x8113, 0x8114, 0x8115, 0x8116, 0x8117, 0x8118, 0x8119,
    0x811A, 0x811B, 0x811C, 0x811D, 0x811E, 0x811F, 0x8120, 0x8121, 0x8123, 0x8124, 0x8125, 0x8126,
    0x8127, 0x8128, 0x8129, 0x812A, 0x812B, 0x812C, 0x812D, 0x812E, 0x812F, 0x8130, 0x8131, 0x8132,
    0x8133, 0x8134, 0x8135, 0x8137, 0x8138, 0x813D, 0x813E, 0x8172, 0x8173, 0x8174, 0x8175, 0x8176,
    0x8177, 0x817A, 0x817B, 0x8180, 0x8181};

// The arguments callers pass with a code, as directive letters in order.
struct Arguments {
  Result code;
  std::string_view directives;
};
constexpr Arguments PassedArguments[] = {
    {0x80C1, "s"}, {0x80C5, "s"}, {0x80C9, "s"}, {0x80CA, "s"}, {0x80CB, "s"}, {0x80CC, "s"},
    {0x80CE, "s"}, {0x80D1, "s"}, {0x80D2, "s"}, {0x80D9, "s"}, {0x80E6, "s"}, {0x817D, "s"}, {0x817E, "s"},
    {0x817F, "s"}, {0x81B0, "s"}, {0x81B1, "s"}, {0x81B2, "s"}, {0x81B3, "s"}, {0x80DD, "s"}, {0x80DF, "s"}, {0x80CF, "c"}, {0x80DB, "dddd"},
    {0x80FB, "fff"},
    {MsgNoHelpForTopic, "d"}, {MsgTerminalTooSmall, "dd"}, {MsgFeatureNotAvailable, "s"}};

std::string DirectivesOf(std::string_view text) {
  std::string letters;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text[i + 1] != '%') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return letters;
}

// Lines of a message text as the message box breaks them.
std::vector<std::string> BoxLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

class ShippedMessageLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto status = OpenMessageLibrary(ShippedFile(MessageLibraryFileName));
    ASSERT_TRUE(status.ok()) << status.reason;
  }
};

TEST_F(ShippedMessageLibrary, HasATextForEveryCode) {
  for (Result code : UsedCodes) {
    const auto text = FindMessage(MessageOf(code));
    ASSERT_TRUE(text.has_value()) << std::hex << code;
    EXPECT_GE(text->size(), 2u) << std::hex << code;
  }
}

TEST_F(ShippedMessageLibrary, TextsTakeExactlyTheArgumentsCallersPass) {
  for (Result code : UsedCodes) {
    std::string_view expected;
    for (const Arguments& a : PassedArguments)
      if (a.code == code) expected = a.directives;
    EXPECT_EQ(DirectivesOf(*FindMessage(MessageOf(code))), expected) << std::hex << code;
  }
}

TEST_F(ShippedMessageLibrary, TextsFitTheMessageBox) {
  for (Result code : UsedCodes) {
    const auto lines = BoxLines(*FindMessage(MessageOf(code)));
    EXPECT_LE(lines.size(), 8u) << std::hex << code;
    for (const auto& line : lines) EXPECT_LE(line.size(), 66u) << std::hex << code << ": " << line;
  }
}

TEST_F(ShippedMessageLibrary, ValidationTextsAreOneLineTitles) {
  for (Result code : ValidationCodes) {
    const std::string text = *FindMessage(MessageOf(code));
    EXPECT_LE(text.size(), 66u) << std::hex << code;
    EXPECT_EQ(text.find_first_of("%\\"), std::string::npos) << std::hex << code << ": " << text;
  }
}

TEST_F(ShippedMessageLibrary, GetMessageDispatchesByNumber) {
  EXPECT_EQ(GetMessage(5), "Customer Data Programming");
  EXPECT_EQ(GetMessage(11), "");  // an unused entry is empty, not a placeholder
  EXPECT_FALSE(FindMessage(11).has_value());
  EXPECT_EQ(GetMessage(MessageOf(0x80F3)).substr(0, 24), "The radio does not answe");

  FillTextSlot(TitleTextSlot, GetMessage(56).c_str(), GetMessage(1012).c_str());
  EXPECT_EQ(GetMessage(-2), "KVX40 Development Programmer");
  FillTextSlot(-11, "%d of %d", 3, 12);
  EXPECT_EQ(GetMessage(-11), "3 of 12");
  SetTextSlot(-11, "");
  EXPECT_EQ(GetMessage(-11), "");
  EXPECT_FALSE(FindMessage(-11).has_value());

  // Numbers that are no slot are left alone.
  SetTextSlot(5, "changed");
  SetTextSlot(-12, "changed");
  EXPECT_EQ(GetMessage(5), "Customer Data Programming");

  // -12 is no slot: it names message 0x7FF4 of the library, which has none.
  EXPECT_NE(GetMessage(-12).find("0xFFF4"), std::string::npos) << GetMessage(-12);
  EXPECT_FALSE(FindMessage(-12).has_value());
}

TEST_F(ShippedMessageLibrary, UnknownNumbersGivePlaceholders) {
  struct Case {
    MessageNumber number;
    std::string_view placeholder_part;
  } cases[] = {
      {1209, "text 1209"},
      {32767, "text 32767"},
      {MessageOf(0x80F5), "0x80F5 is missing"},
      {MessageOf(0x8000), "0x8000 is missing"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(GetMessage(c.number).find(c.placeholder_part), std::string::npos) << GetMessage(c.number);
    EXPECT_FALSE(FindMessage(c.number).has_value()) << c.number;
  }
}

class MessageLibraryFile : public TempDirTest {
 protected:
  void TearDown() override {
    CloseMessageLibrary();
    TempDirTest::TearDown();
  }
};

TEST_F(MessageLibraryFile, EachFailureHasItsOwnCodeAndReason) {
  std::filesystem::create_directories(dir_ / "adir");
  // A FIFO blocked the start-up for ever; a device was read without end.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.dat").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.dat");
  struct Case {
    std::filesystem::path path;
    Result code;
    std::string_view reason_part;
  } cases[] = {
      {dir_ / "none.dat", ErrMessageFileMissing, "was not found"},
      {dir_ / "none" / "x.dat", ErrMessageFileMissing, "was not found"},
      {Write("old.dat", "KVX40DP-MSG 0\n0x80F3 x\n"), ErrMessageFileVersion, "wrong version"},
      {Write("other.dat", "KVX40DP-HELP 1\n@5 x\n"), ErrMessageFileVersion, "wrong version"},
      {Write("empty.dat", ""), ErrMessageFileVersion, "empty"},
      {Write("bad.dat", "KVX40DP-MSG 1\n0x80F3 x\nnonsense\n"), ErrMessageFileUnreadable, "line 3"},
      {dir_ / "adir", ErrMessageFileUnreadable, "(a directory, not a regular file)"},
      {dir_ / "fifo.dat", ErrMessageFileUnreadable, "(a FIFO, not a regular file)"},
      {dir_ / "zero.dat", ErrMessageFileUnreadable, "(a character device, not a regular file)"},
  };
  std::set<std::string> reasons;
  for (const Case& c : cases) {
    const auto status = OpenMessageLibrary(c.path);
    EXPECT_EQ(status.result, c.code) << c.path;
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.reason.find(c.reason_part), std::string::npos) << status.reason;
    EXPECT_NE(status.reason.find(c.path.string()), std::string::npos) << status.reason;
    reasons.insert(status.reason);
  }
  EXPECT_EQ(reasons.size(), std::size(cases));
}

TEST_F(MessageLibraryFile, AFailedOpenKeepsTheLoadedTexts) {
  ASSERT_TRUE(OpenMessageLibrary(Write("good.dat", "KVX40DP-MSG 1\n0x80F3 No answer.\n")).ok());
  EXPECT_FALSE(OpenMessageLibrary(Write("bad.dat", "KVX40DP-MSG 1\n0x80F3 x\n0x80F3 y\n")).ok());
  EXPECT_EQ(GetMessage(MessageOf(0x80F3)), "No answer.");
}

TEST_F(MessageLibraryFile, PlaceholderSaysWhenNoLibraryIsLoaded) {
  CloseMessageLibrary();
  EXPECT_NE(GetMessage(MessageOf(0x80F3)).find("not loaded"), std::string::npos);
  EXPECT_EQ(GetMessage(70), "Press Esc to continue");
}

}  // namespace
}  // namespace kvx
