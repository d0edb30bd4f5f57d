#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include "ui/help.h"
#include "ui_fixture.h"

namespace kvx::ui {
namespace {

class Dialogs : public UiTest {};

TEST_F(Dialogs, YesNoAnswers) {
  struct Case {
    const char* name;
    std::function<void(ScriptedBackend&)> script;
    bool default_yes;
    int answer;
  };
  const Case cases[] = {
      {"y", [](ScriptedBackend& t) { t.Type("y"); }, false, 1},
      {"Y", [](ScriptedBackend& t) { t.Type("Y"); }, false, 1},
      {"n", [](ScriptedBackend& t) { t.Type("n"); }, true, 0},
      {"Esc is no", [](ScriptedBackend& t) { t.Keys({key::kEscape}); }, true, 0},
      {"Enter takes the default", [](ScriptedBackend& t) { t.Keys({key::kEnter}); }, true, 1},
      {"Enter on no", [](ScriptedBackend& t) { t.Keys({key::kEnter}); }, false, 0},
      {"arrow moves", [](ScriptedBackend& t) { t.Keys({key::kLeft, key::kEnter}); }, false, 1},
  };
  for (const Case& c : cases) {
    c.script(term);
    EXPECT_EQ(YesNoBox("Delete all channels in this bank?", {.default_yes = c.default_yes}), c.answer) << c.name;
  }
}

TEST_F(Dialogs, YesNoShowsTheQuestionAndCleansUp) {
  const CellGrid before = Screen();
  term.OnEmpty([](ScriptedBackend& t) {
    EXPECT_TRUE(t.screen().Contains("Save changes to disk ?"));
    EXPECT_TRUE(t.screen().Contains("Second line"));
    t.Type("n");
  });
  YesNoBox("Save changes to disk ?\nSecond line");
  EXPECT_EQ(Screen(), before);
}

TEST_F(Dialogs, TheButtonEnterTakesStandsOut) {
  // Only the highlighted button is in colour and between pointers, whichever
  // it is; the other looks like the question's text.
  const std::string selected_no = "\x10No\x11";
  const std::string selected_yes = "\x10Yes\x11";
  for (bool default_yes : {false, true}) {
    Attribute yes_attr = 0, no_attr = 0, text_attr = 0;
    bool marked = false, unmarked = false;
    term.OnEmpty([&](ScriptedBackend& t) {
      const CellGrid& g = t.screen();
      for (int r = 0; r < kScreenRows; ++r) {
        const std::string row = g.RowText(r);
        if (auto c = row.find("Delete?"); c != std::string::npos) text_attr = g.at(r, static_cast<int>(c)).attr;
        const auto yes = row.find("Yes"), no = row.find("No");
        if (yes == std::string::npos || no == std::string::npos) continue;
        yes_attr = g.at(r, static_cast<int>(yes)).attr;
        no_attr = g.at(r, static_cast<int>(no)).attr;
        marked = row.find(default_yes ? selected_yes : selected_no) != std::string::npos;
        unmarked = row.find(default_yes ? " No " : " Yes ") != std::string::npos;
      }
      t.Keys({key::kEscape});
    });
    YesNoBox("Delete?", {.default_yes = default_yes});
    EXPECT_TRUE(marked) << default_yes;
    EXPECT_TRUE(unmarked) << default_yes;
    EXPECT_EQ(default_yes ? yes_attr : no_attr, attr::kSelected) << default_yes;
    EXPECT_EQ(default_yes ? no_attr : yes_attr, text_attr) << default_yes;
  }
}

TEST_F(Dialogs, ExitQuestionUsesItsHelpTopic) {
  SetExitHelpTopic(362);
  int topic = -2;
  BindKey(key::kHelp, [&] { topic = CurrentHelpTopic(); });
  term.Keys({key::kHelp});
  term.Type("n");
  EXPECT_FALSE(AskExitConfirmation());
  EXPECT_EQ(topic, 362);
  term.Type("y");
  EXPECT_TRUE(AskExitConfirmation());
}

TEST_F(Dialogs, TextEntryAcceptsOrKeepsTheOldText) {
  std::string name = "OLD.DPC";
  term.Type("NEW");
  term.Keys({key::kEnter});
  EXPECT_EQ(TextEntryBox(name, {.title = "Enter source file:", .max_length = 64, .width = 64}), 0);
  EXPECT_EQ(name, "NEW");

  term.Type("GONE");
  term.Keys({key::kEscape});
  EXPECT_EQ(TextEntryBox(name, {.max_length = 8, .width = 8}), 1);
  EXPECT_EQ(name, "NEW");

  // Movement keys first: the text is kept and edited, not replaced; Left at
  // the start and keys the box does not use are ignored.
  term.Keys({key::kHome, key::kLeft, key::kF3, key::kDelete});
  term.Type("F");
  term.Keys({key::kEnd});
  term.Type("1234567");  // only 8 characters fit: two beeps
  term.Keys({key::kEnter});
  EXPECT_EQ(TextEntryBox(name, {.max_length = 8, .width = 8}), 0);
  EXPECT_EQ(name, "FEW12345");
  EXPECT_EQ(term.beeps(), 2);
}

TEST_F(Dialogs, HelpTopicStackHoldsTwentyFive) {
  SetHelpTopic(1);
  for (int i = 0; i < 30; ++i) PushHelpTopic(100 + i);
  EXPECT_EQ(HelpStackDepth(), kHelpStackSize);
  EXPECT_EQ(CurrentHelpTopic(), 129);
  for (int i = 0; i < 30; ++i) PopHelpTopic();
  EXPECT_EQ(CurrentHelpTopic(), 1);
  EXPECT_EQ(HelpStackDepth(), 0);
}

TEST_F(Dialogs, HelpDisplayShowsTheTopicText) {
  SetHelpSource([](int topic) -> std::optional<HelpText> {
    if (topic != 5) return std::nullopt;
    return HelpText{"Initial Menu", "Choose what to do.\nLine two."};
  });
  SetHelpTopic(5);
  term.OnEmpty([](ScriptedBackend& t) {
    EXPECT_TRUE(t.screen().Contains("Choose what to do."));
    EXPECT_TRUE(t.screen().Contains(" Initial Menu "));
    t.Keys({key::kEscape});
  });
  const CellGrid before = Screen();
  ShowHelpText();
  EXPECT_EQ(Screen(), before);
  SetHelpSource(nullptr);
}

}  // namespace
}  // namespace kvx::ui
