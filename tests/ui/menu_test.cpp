#include "ui/menu.h"

#include <gtest/gtest.h>

#include "golden_screen.h"
#include "ui_fixture.h"

namespace kvx::ui {
namespace {

class Menus : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    NewItemList();
    AddItem("~Upload customer data from radio", 19);
    AddItem("~Read file", 21);
    AddItem("Re~write file", 22);
    AddItem("~Delete file", 23);
    AddItem("E~xit customer data programming", 28);
  }
};

TEST(MenuSearch, FirstItemStartingWithTheLettersIgnoringCase) {
  const std::vector<MenuItem> items = {{"~Read file", 1}, {"Re~write file", 2}, {"~Delete", 3}};
  struct Case {
    const char* prefix;
    int index;
  };
  const Case cases[] = {{"r", 0}, {"R", 0}, {"rew", 1}, {"REW", 1}, {"d", 2}, {"x", -1}, {"read filez", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindMenuItem(items, c.prefix), c.index) << c.prefix;
  EXPECT_EQ(MenuItemLabel("Re~write"), "Rewrite");
  EXPECT_EQ(MenuHotLetterIndex("Re~write"), 2);
  EXPECT_EQ(MenuHotLetterIndex("plain"), -1);
}

TEST_F(Menus, TypedLettersSearchWithBackspaceAndBeep) {
  struct Case {
    const char* name;
    std::string typed;  // '\b' = Backspace
    int value;
    int beeps;
  };
  const Case cases[] = {
      {"one letter", "d", 23, 0},
      {"upper case", "D", 23, 0},
      {"second item of same letter", "rew", 22, 0},
      {"no match dropped with a beep", "rz", 21, 1},
      {"backspace back to the shorter prefix", "rew\b\b", 21, 0},
      {"backspace past the start beeps", "\b", 19, 1},
      {"dropped letter keeps prefix", "rexw", 22, 1},
  };
  for (const Case& c : cases) {
    for (char ch : c.typed) {
      if (ch == '\b') term.Keys({key::kBackspace});
      else term.Type(std::string(1, ch));
    }
    term.Keys({key::kEnter});
    const int beeps = term.beeps();
    EXPECT_EQ(ShowMenu({.title = "Customer Data Programming Menu"}), c.value) << c.name;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.name;
  }
}

TEST_F(Menus, MovementKeys) {
  struct Case {
    std::vector<LogicalKey> keys;
    int value;
  };
  const std::vector<Case> cases = {
      {{key::kDown}, 21},
      {{key::kDown, key::kDown, key::kUp}, 21},
      {{key::kUp}, 28},  // wraps to the last item
      {{key::kEnd}, 28},
      {{key::kEnd, key::kHome}, 19},
      {{key::kPageDown}, 28},
      {{key::kEnd, key::kDown}, 19},
  };
  for (const Case& c : cases) {
    for (LogicalKey k : c.keys) term.Key(k);
    term.Keys({key::kEnter});
    EXPECT_EQ(ShowMenu({}), c.value);
  }
  term.Keys({key::kDown, key::kEscape});
  EXPECT_LT(ShowMenu({}), 0);
  term.Click(0, 0, MouseButton::Right);
  EXPECT_LT(ShowMenu({}), 0);
}

TEST_F(Menus, DrawsHotLettersWithoutTildeAndClosesCleanly) {
  const CellGrid before = Screen();
  term.OnEmpty([&](ScriptedBackend& t) {
    test::ExpectScreen(t.screen(), "ui/menu_centred_on_row_13");
    t.Keys({key::kEscape});
  });
  ShowMenu({.title = "Menu", .centre_row = 13});
  EXPECT_EQ(Screen(), before);
}

TEST_F(Menus, PreselectedValueAndScrollingList) {
  NewItemList();
  for (int i = 0; i < 40; ++i) AddItem("Screen " + std::to_string(i), static_cast<std::int16_t>(i));
  term.Keys({key::kDown, key::kEnter});
  EXPECT_EQ(ShowMenu({.title = "Goto", .selected_value = 30, .max_rows = 16}), 31);
  term.OnEmpty([](ScriptedBackend& t) {
    test::ExpectScreen(t.screen(), "ui/menu_scrolled_to_the_last_item");
    t.Keys({key::kEnter});
  });
  EXPECT_EQ(ShowMenu({.selected_value = 39, .max_rows = 16}), 39);
  RestoreItemList();
}

TEST_F(Menus, ItemListsAreSavedAndRestored) {
  EXPECT_EQ(ItemListDepth(), 1);
  NewItemList();
  AddItem("Only", 7);
  EXPECT_EQ(CurrentItems().size(), 1u);
  FreeItemList();
  EXPECT_TRUE(CurrentItems().empty());
  EXPECT_EQ(ShowMenu({}), kMenuEscape);  // empty list: nothing to choose
  RestoreItemList();
  EXPECT_EQ(CurrentItems().size(), 5u);
  EXPECT_EQ(CurrentItems()[1].value, 21);
}

TEST_F(Menus, HelpTopicWhileShown) {
  int topic_seen = -2;
  BindKey(key::kHelp, [&] { topic_seen = CurrentHelpTopic(); });
  SetHelpTopic(99);
  term.Keys({key::kHelp, key::kEscape});
  ShowMenu({.help_topic = 6});
  EXPECT_EQ(topic_seen, 6);
  EXPECT_EQ(CurrentHelpTopic(), 99);
}

TEST_F(Menus, HotKeyPushingEscapeClosesTheMenu) {
  bool requested = false;
  BindKey(key::kAlignment, [&] {
    requested = true;
    PushKey(key::kEscape);
  });
  term.Keys({key::kAlignment});
  EXPECT_LT(ShowMenu({}), 0);
  EXPECT_TRUE(requested);
}

}  // namespace
}  // namespace kvx::ui
