#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/error_help.h"
#include "editor/screen_help.h"
#include "shell/help_topics.h"
#include "test_files.h"
#include "text/message_file.h"

namespace kvx {
namespace {

// Topics the alignment pages, sensor screens and the Goto menu set; the
// shell's are in shell/help_topics.h.
constexpr HelpTopic OtherScreenTopics[] = {11, 12, 13, 14, 16, 17, 18, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 57, 344};
class ShippedHelpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto status = OpenHelpFile(ShippedFile(HelpFileName));
    ASSERT_TRUE(status.ok()) << status.reason;
    ASSERT_TRUE(OpenMessageLibrary(ShippedFile(MessageLibraryFileName)).ok());
  }
};

void ExpectUsefulHelp(HelpTopic topic) {
  ASSERT_TRUE(HasHelpTopic(topic)) << topic;
  const std::string text = HelpTopicText(topic);
  EXPECT_FALSE(HelpTopicTitle(topic).empty()) << topic;
  EXPECT_GE(text.size(), 40u) << topic;
  // The help box shows 17 lines of 70 columns, as plain text.
  int lines = 1;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
    EXPECT_LE(end - start, 70u) << topic;
  EXPECT_LE(text.size() - start, 70u) << topic;
  EXPECT_LE(lines, 17) << topic;
  EXPECT_EQ(text.find_first_of("%\\"), std::string::npos) << topic;
}

TEST_F(ShippedHelpFile, EveryTopicUsedHasUsefulText) {
  for (HelpTopic topic : help::kShellTopics) ExpectUsefulHelp(topic);
  for (HelpTopic topic : OtherScreenTopics) ExpectUsefulHelp(topic);
}

TEST_F(ShippedHelpFile, EveryEditScreenHasUsefulText) {
  for (int screen = 0; screen < kScreenCount; ++screen) {
    SCOPED_TRACE(screen);
    ExpectUsefulHelp(help::ScreenHelpTopic(screen));
  }
}

TEST_F(ShippedHelpFile, EveryPairOfTheErrorHelpTableIsCovered) {
  for (const ErrorHelpPair& pair : kErrorHelpTable) {
    if (pair.code == 0) break;
    ExpectUsefulHelp(pair.topic);
    EXPECT_TRUE(FindMessage(MessageOf(pair.code)).has_value()) << std::hex << pair.code;
  }
}

TEST_F(ShippedHelpFile, TopicsOfTheHelpTextsAreTheUsedOnes) {
  std::set<HelpTopic> used(std::begin(help::kShellTopics), std::end(help::kShellTopics));
  used.insert(std::begin(OtherScreenTopics), std::end(OtherScreenTopics));
  for (const ErrorHelpPair& pair : kErrorHelpTable)
    if (pair.code != 0) used.insert(pair.topic);
  for (const ScreenDescriptor& row : ScreenTable) used.insert(row.help);
  for (int topic = 0; topic < 1000; ++topic)
    if (HasHelpTopic(static_cast<HelpTopic>(topic))) {
      EXPECT_EQ(used.count(static_cast<HelpTopic>(topic)), 1u) << "help for unused topic " << topic;
    }
}

TEST_F(ShippedHelpFile, MenuHelpPromisesOnlyWhatTheScreensOffer) {
  // The Setup screen holds the two ports, not the baud rate or tone tables;
  // editing and printing are there and the menus say so.
  const std::string initial = HelpTopicText(help::kInitialMenu);
  for (const char* promise : {"baud", "tone table"}) {
    EXPECT_EQ(initial.find(promise), std::string::npos) << promise << "\n" << initial;
  }
  for (const char* offer : {"edit", "print", "Alt-A"}) {
    EXPECT_NE(initial.find(offer), std::string::npos) << offer << "\n" << initial;
  }
  EXPECT_EQ(HelpTopicText(help::kSetup).find("baud"), std::string::npos);
  const std::string customer = HelpTopicText(help::kCustomerMenu);
  EXPECT_EQ(customer.find("not available"), std::string::npos) << customer;
  for (const char* item : {"Edit customer data", "Print customer data", "Short form printout"}) {
    EXPECT_NE(customer.find(item), std::string::npos) << item << "\n" << customer;
  }
}

TEST_F(ShippedHelpFile, MissingTopicSaysSo) {
  EXPECT_EQ(HelpTopicText(9999), "There is no help for this topic (9999).\nPress Esc to go back.");
  // No topic at all is said in words, never as a number.
  EXPECT_EQ(HelpTopicText(NoHelpTopic), "There is no help for this screen.\nPress Esc to go back.");
  EXPECT_EQ(HelpTopicTitle(9999), "");
}

class HelpFileOnDisk : public TempDirTest {
 protected:
  void TearDown() override {
    CloseHelpFile();
    TempDirTest::TearDown();
  }
};

TEST_F(HelpFileOnDisk, EachFailureHasItsOwnCode) {
  EXPECT_EQ(OpenHelpFile(dir_ / "pcwhelp.hlp").result, ErrHelpFileMissing);
  EXPECT_EQ(OpenHelpFile(Write("v.hlp", "KVX40DP-HELP 9\n@5 x\ntext\n")).result, ErrHelpFileVersion);
  EXPECT_EQ(OpenHelpFile(Write("d.hlp", "KVX40DP-HELP 1\ntext\n")).result, ErrHelpFileUnreadable);
}

TEST_F(HelpFileOnDisk, WithoutAHelpFileTheDisplaySaysWhy) {
  CloseHelpFile();
  for (bool library : {false, true}) {
    if (library) ASSERT_TRUE(OpenMessageLibrary(ShippedFile(MessageLibraryFileName)).ok());
    else CloseMessageLibrary();
    // Plain text for the help display: real line ends, no directives left.
    const std::string text = HelpTopicText(5);
    EXPECT_NE(text.find("help file pcwhelp.hlp"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("%\\"), std::string::npos) << text;
  }
  ASSERT_TRUE(OpenHelpFile(Write("h.hlp", "KVX40DP-HELP 1\n@5 Menu\nChoose.\n")).ok());
  EXPECT_EQ(HelpTopicText(5), "Choose.");
  EXPECT_EQ(HelpTopicTitle(5), "Menu");
}

}  // namespace
}  // namespace kvx
