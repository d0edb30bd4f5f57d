// The search group and rotary control channel menu screens on the in-memory
// terminal: when they are offered, their layout (golden screens), entering
// numbers and entries with the refusals and their messages, the row for a
// new group, scrolling, F2 and F4, and the hooks the validation calls.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/screen_table.h"
#include "editor/screens/rotary_menu_screens.h"
#include "editor/screens/search_group_records.h"
#include "editor/screens/search_group_screens.h"
#include "editor_fixture.h"
#include "golden_screen.h"
#include "text/text_table.h"

namespace kvx::test {
namespace {

constexpr int kGroupsScreen = 11;   // "Search Groups Bank #1"
constexpr int kRotaryScreen = 12;   // "Rotary control channel menu bank #1"
constexpr std::uint8_t kModel8 = 8;

using search_group_layout::CellItem;
using search_group_layout::kCellFirstEntry;
using search_group_layout::kCellName;
using search_group_layout::kCellNumber;
using search_group_layout::kCellProtected;

class SearchGroupScreen : public EditorTest {
 protected:
  // Searching and the rotary menu on, on the model given (set first: it
  // decides the size of the rotary menu), with these banks.
  void TurnOn(std::uint8_t model, std::initializer_list<std::string_view> banks) {
    Set(kParamHardwareCode, model, kFieldTransceiverModel);
    Set(132, 1);
    Set(110, 1);
    Banks(banks);
  }
  // Groups of bank 0 (numbers and names), the data unmodified afterwards.
  void Groups(std::initializer_list<std::pair<std::uint16_t, std::string_view>> groups) {
    for (const auto& [number, name] : groups) {
      const std::uint16_t g = TheCustomerData().SearchGroupCount(0);
      ASSERT_EQ(AddSearchGroup(TheCustomerData(), 0, number), ResultOk);
      TheCustomerData().WriteParameterText(kParamGroupName, 0, g, 0, name, 12);
    }
    TheCustomerData().SetDataModifiedFlag(false);
  }
  static std::uint16_t Entry(std::uint16_t group, int entry, std::uint8_t bank = 0) {
    return static_cast<std::uint16_t>(
        TheCustomerData().ReadParameterValue(kParamGroupEntry, bank, group, static_cast<std::uint8_t>(entry), 2));
  }
  static void SetEntry(std::uint16_t group, int entry, std::uint16_t value) {
    TheCustomerData().WriteParameterValue(kParamGroupEntry, 0, group, static_cast<std::uint8_t>(entry), value, 2);
  }
  static std::uint16_t Rotary(std::uint8_t record, int position) {
    return static_cast<std::uint16_t>(
        TheCustomerData().ReadParameterValue(kParamRotaryMenu, record, static_cast<std::uint16_t>(position), 0, 2));
  }
  // The editor on the screen table with only these screens left to show.
  void RunOnly(std::initializer_list<int> screens) {
    std::vector<ScreenDescriptor> table(ScreenTable.begin(), ScreenTable.end());
    for (int s = 0; s < kScreenCount; ++s) {
      if (std::find(screens.begin(), screens.end(), s) == screens.end()) table[static_cast<std::size_t>(s)].fields = {};
    }
    Run([&] { RunScreenEditor(table); });
  }
  static std::unique_ptr<ui::Form> Create(int screen) {
    const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
    return d.create(d, screen);
  }
};

TEST_F(SearchGroupScreen, AvailableWithSearchingOrTheRotaryMenuForTheBanksThereAre) {
  struct Case {
    const char* what;
    std::uint32_t searching, rotary;
    int banks;
    int screen;
    bool available;
  } cases[] = {
      {"searching off", 0, 1, 2, kGroupsScreen, false},
      {"searching on", 1, 0, 2, kGroupsScreen, true},
      {"searching on, bank 2 of 2", 1, 0, 2, 14, true},
      {"searching on, bank 2 of 1", 1, 0, 1, 14, false},
      {"rotary control none", 1, 0, 2, kRotaryScreen, false},
      {"rotary control channel menu", 0, 1, 2, kRotaryScreen, true},
      {"rotary control status menu", 0, 2, 2, kRotaryScreen, false},
      {"rotary menu, bank 2 of 2", 0, 1, 2, 15, true},
      {"rotary menu, bank 3 of 2", 0, 1, 2, 18, false},
  };
  for (const Case& c : cases) {
    ResetImage();
    Set(131, static_cast<std::uint32_t>(c.banks));
    Set(132, c.searching);
    Set(110, c.rotary);
    EXPECT_EQ(ScreenAvailable(c.screen), c.available) << c.what;
  }
}

TEST_F(SearchGroupScreen, GoldenSearchGroupsOfTheModelWithProtectedGroups) {
  TurnOn(kModel8, {"FIRE"});
  Groups({{10, "ALL FIRE"}, {11, "NORTH"}});
  SetEntry(0, 0, 1);
  SetEntry(0, 1, 2);
  SetEntry(0, 2, 11);
  SetEntry(0, kPriorityEntry1, 3);
  TheCustomerData().WriteParameterValue(kParamGroupProtect, 0, 1, 0, 1);
  Then([](auto& t) {
    ExpectScreen(t.screen(), "editor/search_groups_model_8");
    t.Key(key::kEscape);
  });
  RunOnly({kGroupsScreen});
}

TEST_F(SearchGroupScreen, GoldenRotaryMenuWithItsSearchModeColumn) {
  TurnOn(kModel8, {"FIRE"});
  Groups({{10, "ALL FIRE"}});
  TheCustomerData().WriteParameterValue(kParamRotaryMenu, 0, 0, 0, 1, 2);
  TheCustomerData().WriteParameterValue(kParamRotaryMenu, 0, 1, 0, 10, 2);
  TheCustomerData().WriteParameterValue(kParamRotaryMenu, 5, 0, 0, 10, 2);
  Then([](auto& t) {
    ExpectScreen(t.screen(), "editor/rotary_menu_model_8");
    t.Key(key::kEscape);
  });
  RunOnly({kRotaryScreen});
}

TEST_F(SearchGroupScreen, OtherModelsShowPr2AndNeitherProtectedNorSearchMode) {
  TurnOn(0, {"FIRE"});
  Groups({{10, "ALL FIRE"}});
  SetEntry(0, kPriorityEntry2, 4);
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kEscape); });
  RunOnly({kGroupsScreen, kRotaryScreen});
  ASSERT_EQ(seen_.size(), 2u);
  const ui::CellGrid& groups = Seen(0);
  EXPECT_TRUE(groups.RowContains(4, "Pr2")) << groups.ToUtf8();
  EXPECT_FALSE(groups.Contains("Protected")) << groups.ToUtf8();
  EXPECT_NE(groups.RowText(6).find("010 ALL FIRE"), std::string::npos) << groups.ToUtf8();
  EXPECT_EQ(groups.RowText(6).substr(65, 3), "004") << groups.ToUtf8();
  const ui::CellGrid& rotary = Seen(1);
  EXPECT_TRUE(rotary.Contains("Channel Mode")) << rotary.ToUtf8();
  EXPECT_FALSE(rotary.Contains("Search Mode")) << rotary.ToUtf8();
}

TEST_F(SearchGroupScreen, TheRowAfterTheLastGroupTakesANewGroup) {
  TurnOn(0, {"FIRE"});
  Groups({{10, "ALL FIRE"}});
  Then([](auto& t) {
    t.Key(key::kDown);  // the row after group 10
    t.Type("12");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });
  RunOnly({kGroupsScreen});
  ASSERT_EQ(TheCustomerData().SearchGroupCount(0), 2);
  EXPECT_EQ(SearchGroupNumber(TheCustomerData(), 0, 1), 12);
  for (int e = 0; e < kSearchListEntries; ++e) EXPECT_EQ(Entry(1, e), kNoEntry) << e;
  // The cursor went on to the new group's name; the row after it is the next new one.
  const ui::CellGrid& g = Seen(1);
  EXPECT_NE(g.RowText(8).find("012"), std::string::npos) << g.ToUtf8();
  EXPECT_EQ(g.at(8, 6).attr, ui::attr::kEditing) << g.ToUtf8();
}

TEST_F(SearchGroupScreen, RefusedNumbersAndEntriesShowTheirMessageAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<ui::LogicalKey> to_cell;  // from group 10's number
    const char* typed;
    const char* message;  // empty: refused with a beep
  } cases[] = {
      {"a new group with another group's number", {key::kDown, key::kDown}, "11", "Another search group of this bank"},
      {"a new group with a channel's number", {key::kDown, key::kDown}, "3", "A channel of this bank already"},
      {"a new group with a number used as Pr1", {key::kDown, key::kDown}, "20", "This number is used as Pr1 or Pr2"},
      {"a group renumbered to another's", {}, "11", "Another search group of this bank"},
      {"an existing group without a number", {}, "", ""},
      {"a letter in a number", {}, "1x", ""},
      {"Pr1 with a search group", std::vector<ui::LogicalKey>(12, key::kTab), "11", "This number is used as Pr1"},
      {"a letter in an entry", {key::kTab, key::kTab}, "x", ""},
  };
  for (const Case& c : cases) {
    ResetImage();
    TurnOn(0, {"FIRE"});
    Groups({{10, "ALL FIRE"}, {11, "NORTH"}});
    SetEntry(1, kPriorityEntry1, 20);
    TheCustomerData().SetDataModifiedFlag(false);
    const std::vector<std::uint8_t> before(TheCustomerData().SearchGroupBlock().begin(),
                                           TheCustomerData().SearchGroupBlock().end());
    steps_.clear();
    seen_.clear();
    const int beeps = term_.beeps();
    Then([&](auto& t) {
      for (ui::LogicalKey k : c.to_cell) t.Key(k);
      t.Type(c.typed);
      if (std::string_view(c.typed).empty()) t.Keys({key::kBackspace, key::kBackspace, key::kBackspace});
      t.Key(key::kTab);
    });
    Then([](auto& t) { t.Key(key::kEscape); });  // the message, or the refused value given up
    Then([](auto& t) { t.Key(key::kEscape); });
    Then([](auto& t) { t.Key(key::kEscape); });
    RunOnly({kGroupsScreen});
    const std::vector<std::uint8_t> after(TheCustomerData().SearchGroupBlock().begin(),
                                          TheCustomerData().SearchGroupBlock().end());
    EXPECT_EQ(after, before) << c.what;
    EXPECT_FALSE(DataModifiedFlag()) << c.what;
    ASSERT_GE(seen_.size(), 2u) << c.what;
    if (*c.message) {
      EXPECT_TRUE(Seen(1).Contains(c.message)) << c.what << "\n" << Seen(1).ToUtf8();
    } else {
      EXPECT_GT(term_.beeps(), beeps) << c.what;
      EXPECT_FALSE(Seen(1).Contains("Press Esc")) << c.what << "\n" << Seen(1).ToUtf8();
    }
  }
}

TEST_F(SearchGroupScreen, EntriesAndTheNameAreStoredForTheGroupOfTheirRow) {
  TurnOn(kModel8, {"FIRE"});
  Groups({{10, "ALL FIRE"}, {11, "NORTH"}});
  SetEntry(1, 3, 2);
  Then([](auto& t) {
    t.Key(key::kDown);  // group 11
    t.Key(key::kTab);
    t.Type("SOUTH");
    t.Key(key::kTab);
    t.Type("10");  // a plain entry takes a search group
    t.Keys({key::kTab, key::kTab, key::kTab});
    t.Keys({key::kBackspace, key::kBackspace, key::kBackspace});  // entry 3 emptied
    for (int k = 0; k < 7; ++k) t.Key(key::kTab);
    t.Type("1");  // Pr1
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });
  RunOnly({kGroupsScreen});
  EXPECT_EQ(GetText(kParamGroupName, 0, 12), "ALL FIRE");
  EXPECT_EQ(TheCustomerData().ReadParameterText(kParamGroupName, 0, 1, 0, 5), "SOUTH");
  EXPECT_EQ(Entry(1, 0), 10);
  EXPECT_EQ(Entry(1, 3), kNoEntry);
  EXPECT_EQ(Entry(1, kPriorityEntry1), 1);
  EXPECT_EQ(Entry(0, kPriorityEntry1), kNoEntry);
}

TEST_F(SearchGroupScreen, ScrollsOneGroupAtATimeUpToTheRowForANewGroup) {
  TurnOn(0, {"FIRE"});
  Groups({{10, "A"}, {11, "B"}, {12, "C"}, {13, "D"}, {14, "E"}});
  std::vector<int> tops;
  const auto top = [&tops](auto& t) { tops.push_back(SearchGroupTop()); (void)t; };
  Then([&](auto& t) {
    top(t);
    t.Keys({key::kDown, key::kDown, key::kDown});  // the last row: group 13
  });
  Then([&](auto& t) { top(t); t.Key(key::kDown); });        // 11..14
  Then([&](auto& t) { top(t); t.Key(key::kDown); });        // 12..14 and the new row
  Then([&](auto& t) { top(t); t.Key(key::kDown); });        // no further: a beep
  Then([&](auto& t) { top(t); t.Key(key::kScrollUp); });    // 11..14
  Then([&](auto& t) { top(t); t.Keys({key::kUp, key::kUp, key::kUp, key::kUp}); });  // up past the first row
  Then([&](auto& t) { top(t); t.Key(key::kEscape); });
  RunOnly({kGroupsScreen});
  EXPECT_EQ(tops, (std::vector<int>{0, 0, 1, 2, 2, 1, 0}));
  // The row below group 14 is the row for a new group.
  const ui::CellGrid& g = Seen(3);
  EXPECT_NE(g.RowText(6).find("012 C"), std::string::npos) << g.ToUtf8();
  EXPECT_NE(g.RowText(10).find("014 E"), std::string::npos) << g.ToUtf8();
  EXPECT_EQ(g.RowText(12).substr(2, 3), "   ") << g.ToUtf8();
  EXPECT_EQ(g.at(12, 2).attr, ui::attr::kEditing) << g.ToUtf8();
}

TEST_F(SearchGroupScreen, DeleteAsksAndMovesTheLaterGroupsUp) {
  TurnOn(0, {"FIRE"});
  Groups({{10, "A"}, {11, "B"}, {12, "C"}});
  Then([](auto& t) { t.Keys({key::kDown, key::kF4}); });
  Then([](auto& t) { t.Type("n"); });
  Then([](auto& t) { t.Key(key::kF4); });
  Then([](auto& t) { t.Type("y"); });
  Then([](auto& t) { t.Key(key::kEscape); });
  RunOnly({kGroupsScreen});
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_TRUE(Seen(1).Contains("Delete this search group?")) << Seen(1).ToUtf8();
  EXPECT_EQ(TheCustomerData().SearchGroupCount(0), 2);
  EXPECT_EQ(SearchGroupNumber(TheCustomerData(), 0, 0), 10);
  EXPECT_EQ(SearchGroupNumber(TheCustomerData(), 0, 1), 12);
  EXPECT_NE(Seen(4).RowText(8).find("012 C"), std::string::npos) << Seen(4).ToUtf8();
}

TEST_F(SearchGroupScreen, ChannelListOffersChannelsAndGroupsOnEntriesAndOnlyChannelsOnPr1) {
  TurnOn(0, {"FIRE"});
  Groups({{10, "ALL FIRE"}, {11, "NORTH"}});
  Then([](auto& t) { t.Keys({key::kTab, key::kTab, key::kF2}); });  // entry 0 of group 10
  Then([](auto& t) { t.Keys({key::kEnd, key::kEnter}); });           // the last line: group 11
  Then([](auto& t) {
    for (int k = 0; k < 10; ++k) t.Key(key::kTab);  // Pr1
    t.Key(key::kF2);
  });
  Then([](auto& t) { t.Keys({key::kDown, key::kEnter}); });  // channel 2
  Then([](auto& t) { t.Key(key::kEscape); });
  RunOnly({kGroupsScreen});
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_TRUE(Seen(1).Contains("011  NORTH")) << Seen(1).ToUtf8();
  EXPECT_TRUE(Seen(1).Contains("004  CHANNEL 4")) << Seen(1).ToUtf8();
  EXPECT_FALSE(Seen(3).Contains("011  NORTH")) << Seen(3).ToUtf8();
  EXPECT_TRUE(Seen(3).Contains("004  CHANNEL 4")) << Seen(3).ToUtf8();
  EXPECT_EQ(Entry(0, 0), 11);
  EXPECT_EQ(Entry(0, kPriorityEntry1), 2);
}

TEST_F(SearchGroupScreen, KeyBarAndKeyNamesLastAsLongAsTheScreen) {
  TurnOn(0, {"FIRE"});
  const int bars = KeyBarDepth();
  const std::string f4 = ui::KeyShortName(key::kF4);
  const auto bar_is = [](MessageNumber bar) {
    return [bar](auto& t) {
      EXPECT_TRUE(t.screen().RowText(24).starts_with(TextTableEntry(bar))) << t.screen().RowText(24);
      t.Key(key::kPageDown);
    };
  };
  Then(bar_is(741));  // the channel data screen's own bar
  Then([&](auto& t) {
    EXPECT_EQ(ui::KeyShortName(key::kF4), "DEL");
    EXPECT_EQ(ui::KeyDescription(key::kF2), "Select from a list of channels");
    bar_is(715)(t);
  });
  Then(bar_is(667));
  Then([](auto& t) {
    EXPECT_TRUE(t.screen().RowText(24).starts_with(TextTableEntry(741))) << t.screen().RowText(24);
    t.Key(key::kEscape);
  });
  RunOnly({10, kGroupsScreen, kRotaryScreen});
  EXPECT_EQ(seen_.size(), 4u);
  EXPECT_EQ(KeyBarDepth(), bars);
  EXPECT_EQ(ui::KeyShortName(key::kF4), f4);
}

TEST_F(SearchGroupScreen, RotaryPositionsAreStoredInTheirRecords) {
  TurnOn(kModel8, {"FIRE"});
  Groups({{10, "ALL FIRE"}});
  Then([](auto& t) {
    t.Type("3");  // Channel Mode position 1
    t.Key(key::kTab);
    t.Type("1x");  // position 2: refused with its message
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message
  Then([](auto& t) {
    t.Keys({key::kBackspace, key::kBackspace});  // position 2 emptied
    t.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown});
    t.Key(key::kRight);  // Search Mode position 10
    t.Key(key::kF2);
  });
  Then([](auto& t) { t.Key(key::kEnter); });  // group 10
  Then([](auto& t) { t.Key(key::kEscape); });
  TheCustomerData().WriteParameterValue(kParamRotaryMenu, 0, 1, 0, 7, 2);
  RunOnly({kRotaryScreen});
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(Seen(1).Contains("not a valid channel or search group number")) << Seen(1).ToUtf8();
  EXPECT_EQ(Rotary(0, 0), 3);
  EXPECT_EQ(Rotary(0, 1), kNoEntry);
  EXPECT_EQ(Rotary(5, 9), 10);
  EXPECT_EQ(Rotary(0, 9), 0);
}

TEST_F(SearchGroupScreen, HooksSelectTheGroupAndAnswerTheCell) {
  TurnOn(kModel8, {"FIRE", "RESCUE"});
  Groups({{10, "A"}, {11, "B"}, {12, "C"}});
  struct Case {
    const char* what;
    ParameterNumber parameter;
    std::uint8_t bank;
    std::uint16_t group;
    std::uint8_t entry;
    int item;  // kNotOnScreen or the cell of the first row
    int top;
  } cases[] = {
      {"a group's number", kParamGroupNumber, 0, 2, 0, CellItem(0, kCellNumber), 2},
      {"a name", kParamGroupName, 0, 1, 0, CellItem(0, kCellName), 1},
      {"entry 9", kParamGroupEntry, 0, 1, 9, CellItem(0, kCellFirstEntry + 9), 1},
      {"Pr1", kParamGroupEntry, 0, 2, kPriorityEntry1, CellItem(0, kCellFirstEntry + 10), 2},
      {"Pr2, not shown on this model", kParamGroupEntry, 0, 1, kPriorityEntry2, kNotOnScreen, 1},
      {"Protected", kParamGroupProtect, 0, 0, 0, CellItem(0, kCellProtected), 0},
      {"a group the bank lacks", kParamGroupNumber, 0, 3, 0, kNotOnScreen, 0},
      {"another bank", kParamGroupNumber, 1, 0, 0, kNotOnScreen, 0},
      {"entry 12", kParamGroupEntry, 0, 0, 12, kNotOnScreen, 0},
      {"a channel field", 0, 0, 0, 0, kNotOnScreen, 0},
  };
  auto form = Create(kGroupsScreen);
  ASSERT_TRUE(form);
  for (const Case& c : cases) {
    SearchGroupHook(*form, kGroupsScreen, kNoParameterField, 0, 0, 0);
    EXPECT_EQ(SearchGroupHook(*form, kGroupsScreen, c.parameter, c.bank, c.group, c.entry), c.item) << c.what;
    EXPECT_EQ(SearchGroupTop(), c.top) << c.what;
  }
  SearchGroupHook(*form, kGroupsScreen, kParamGroupNumber, 0, 2, 0);
  EXPECT_EQ(form->field(CellItem(0, kCellNumber)).text, "012");
  EXPECT_EQ(form->field(CellItem(1, kCellNumber)).text, "");
  EXPECT_FALSE(ui::FieldIsLocked(form->field(CellItem(1, kCellNumber)).flags));
  EXPECT_TRUE(ui::FieldIsLocked(form->field(CellItem(1, kCellName)).flags));
  EXPECT_TRUE(ui::FieldIsHidden(form->field(CellItem(2, kCellNumber)).flags));
  SearchGroupHook(*form, kGroupsScreen, kNoParameterField, 0, 0, 0);
  EXPECT_EQ(form->field(CellItem(0, kCellNumber)).text, "010");
}

TEST_F(SearchGroupScreen, RotaryHookAnswersThePositionTheValidationNames) {
  struct Case {
    std::uint8_t model;
    std::uint8_t bank;
    std::uint16_t index2;
    int item;  // kNotOnScreen or (column, position)
  };
  using rotary_layout::CellItem;
  const Case cases[] = {
      {kModel8, 0, 2, CellItem(0, 0)},  {kModel8, 0, 20, CellItem(0, 9)}, {kModel8, 0, 3, CellItem(1, 0)},
      {kModel8, 0, 21, CellItem(1, 9)}, {kModel8, 0, 22, kNotOnScreen},   {kModel8, 0, 0, kNotOnScreen},
      {kModel8, 1, 2, kNotOnScreen},    {0, 0, 2, CellItem(0, 0)},        {0, 0, 3, kNotOnScreen},
  };
  for (const Case& c : cases) {
    ResetImage();
    TurnOn(c.model, {"FIRE", "RESCUE"});
    auto form = Create(kRotaryScreen);
    ASSERT_TRUE(form);
    EXPECT_EQ(RotaryMenuHook(*form, kRotaryScreen, kParamRotaryMenu, c.bank, c.index2, 0), c.item)
        << int{c.model} << " " << int{c.bank} << " " << c.index2;
  }
}

}  // namespace
}  // namespace kvx::test
