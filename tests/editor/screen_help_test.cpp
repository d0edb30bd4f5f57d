// F1 on an edit screen shows the help text of that screen from the shipped
// help file, in the editor and on a screen opened for a validation failure.
#include "editor/screen_help.h"

#include "editor/validation_failure.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

class ScreenHelpTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(OpenHelpFile(KVX_DATA_DIR "/pcwhelp.hlp").ok());
    ui::SetStandardBindings([] { ShowHelp(); }, [] {});
    ui::RestoreStandardBindings();
    Banks({"FIRE"});
  }
  void TearDown() override {
    CloseHelpFile();
    EditorTest::TearDown();
  }
  // The editor on a table that holds only `screen`, F1 pressed on it.
  const ui::CellGrid& HelpOf(int screen) {
    table_ = {};
    table_[static_cast<std::size_t>(screen)] = ScreenTable[static_cast<std::size_t>(screen)];
    steps_.clear();
    seen_.clear();
    Then([](auto& t) { t.Key(key::kHelp); });
    Run([this] { RunScreenEditor(table_); });
    return Seen(1);
  }
  std::array<ScreenDescriptor, kScreenCount> table_{};
};

TEST_F(ScreenHelpTest, F1ShowsTheHelpOfTheScreen) {
  Set(134, 3);  // selcall on: its screens are shown
  Set(140, 1);
  Set(132, 1);  // searching
  Set(53, 2);   // two decode identities
  const int screens[] = {0, 1, 4, 7, 10, 11, 40, 42, 47, 48, 55, 59, 60};
  for (int screen : screens) {
    SCOPED_TRACE(screen);
    if (!ScreenAvailable(ScreenTable, screen)) {
      ADD_FAILURE() << "screen not available";
      continue;
    }
    const ui::CellGrid& shown = HelpOf(screen);
    const HelpTopic topic = help::ScreenHelpTopic(screen);
    const std::string text = HelpTopicText(topic);
    EXPECT_TRUE(shown.Contains(text.substr(0, text.find('\n')))) << shown.ToUtf8();
    EXPECT_FALSE(shown.Contains("There is no help")) << shown.ToUtf8();
  }
}

TEST_F(ScreenHelpTest, F1OnTheScreenOfAFailureShowsTheScreensHelpWhileEditing) {
  Set(111, 1);
  ASSERT_EQ(TheCustomerData().WriteParameterValue(0, 0, 3, 0, 3, 2), ResultOk);
  ASSERT_EQ(TheCustomerData().WriteParameterValue(0, 0, 2, 0, 3, 2), ResultOk);
  Then([](auto& t) {
    t.Key(key::kDown);
    t.Key(key::kEnter);  // Edit Value
  });
  Then([](auto& t) { t.Key(key::kHelp); });
  Run([] { (void)ShowValidationFailure({0, 0, 2, 0, ErrChannelNumberTwice}); });
  const ui::CellGrid& shown = Seen(2);
  const std::string text = HelpTopicText(help::kChannelData);
  EXPECT_TRUE(shown.Contains(text.substr(0, text.find('\n')))) << shown.ToUtf8();
  EXPECT_FALSE(shown.Contains("There is no help")) << shown.ToUtf8();
}

}  // namespace
}  // namespace kvx::test
