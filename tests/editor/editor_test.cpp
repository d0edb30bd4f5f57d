// Edit customer data on the in-memory terminal: the key bar, paging with
// its wrap and direction, the GOTO menu, a screen that cannot be built,
// edits that take effect at once, and the caller's keys afterwards.
#include "editor/editor.h"

#include "custdata/value_conversions.h"
#include "editor/field_io.h"
#include "text/text_table.h"
#include "ui/attributes.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

// Row and column of the first occurrence of a text from `first_row` on.
std::optional<std::pair<int, int>> Find(const ui::CellGrid& g, std::string_view text, int first_row = 0) {
  for (int r = first_row; r < ui::kScreenRows; ++r) {
    const auto c = g.RowText(r).find(text);
    if (c != std::string::npos) return std::pair{r, static_cast<int>(c)};
  }
  return std::nullopt;
}

class Editor : public EditorTest {};

TEST_F(Editor, OpensOnTheFirstAvailableScreenWithTheEditorKeyBar) {
  Banks({"FIRE"});
  const int bars = KeyBarDepth();
  Then([&](auto& t) {
    EXPECT_EQ(KeyBarDepth(), bars + 2);  // the editor's bar, then the channel screen's
    EXPECT_EQ(ui::KeyShortName(key::kGoto), "GOTO");
    EXPECT_EQ(ui::KeyDescription(key::kGoto), "Displays a menu of screens");
    t.Key(key::kEscape);
  });
  Run(EditBankScreens);
  const ui::CellGrid& g = Seen(0);
  EXPECT_TRUE(TitleIs(g, "Bank  1 of  1")) << g.ToUtf8();
  EXPECT_EQ(g.RowText(24), std::string(TextTableEntry(741)) + " ");
  EXPECT_TRUE(g.Contains("Bank Name")) << g.ToUtf8();
  EXPECT_TRUE(g.Contains("FIRE")) << g.ToUtf8();
  // Dual watch and alarm are off: their channels are not shown.
  EXPECT_FALSE(g.Contains("Dual watch channel 1")) << g.ToUtf8();
  EXPECT_FALSE(g.Contains("Alarm channel")) << g.ToUtf8();
  EXPECT_EQ(KeyBarDepth(), bars);
}

TEST_F(Editor, PagingSkipsTheScreensOfMissingBanksAndWraps) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> banks;
    std::vector<ui::LogicalKey> keys;
    std::vector<std::string> titles;  // the first screen, then one per key
  } cases[] = {
      {"one bank, forward", {"FIRE"}, {key::kPageDown, key::kPageDown},
       {"Bank  1 of  1", "Bank  1 of  1", "Bank  1 of  1"}},
      {"one bank, backward", {"FIRE"}, {key::kPageUp}, {"Bank  1 of  1", "Bank  1 of  1"}},
      {"three banks, forward and round", {"FIRE", "RESCUE", "POLICE"},
       {key::kPageDown, key::kPageDown, key::kNextPage},
       {"Bank  1 of  3", "Bank  2 of  3", "Bank  3 of  3", "Bank  1 of  3"}},
      {"three banks, backward from the first through 60", {"FIRE", "RESCUE", "POLICE"},
       {key::kPageUp, key::kPreviousPage, key::kPageDown},
       {"Bank  1 of  3", "Bank  3 of  3", "Bank  2 of  3", "Bank  3 of  3"}},
  };
  for (const Case& c : cases) {
    ResetImage();
    Banks(c.banks);
    steps_.clear();
    seen_.clear();
    for (ui::LogicalKey k : c.keys) Then([k](auto& t) { t.Key(k); });
    Then([](auto& t) { t.Key(key::kEscape); });
    Run(EditBankScreens);
    ASSERT_EQ(seen_.size(), c.titles.size()) << c.what;
    for (std::size_t k = 0; k < c.titles.size(); ++k) {
      EXPECT_TRUE(TitleIs(seen_[k], c.titles[k])) << c.what << ", screen " << k << "\n" << seen_[k].ToUtf8();
    }
  }
}

TEST_F(Editor, EachBankScreenShowsItsOwnBank) {
  Banks({"FIRE", "RESCUE"});
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  EXPECT_TRUE(Seen(0).Contains("FIRE"));
  EXPECT_TRUE(Seen(1).Contains("RESCUE"));
  EXPECT_FALSE(Seen(1).Contains("FIRE"));
}

// Screens of a small table: 0, 2 and 5 can be shown; 1 has only hidden
// fields, 3 none, 4 only a heading.
constexpr bool Never(int) { return false; }
constexpr ScreenField kBound[] = {{.parameter = 61, .kind = ItemKind::Byte, .label = 720, .label_row = 1,
                                   .label_column = 2, .row = 1, .column = 20, .width = 3}};
constexpr ScreenField kAllHidden[] = {
    {.parameter = 61, .kind = ItemKind::Byte, .row = 1, .column = 2, .width = 3, .shown = Never},
    {.parameter = 62, .kind = ItemKind::Byte, .row = 2, .column = 2, .width = 3, .shown = Never}};
constexpr ScreenField kHeadingOnly[] = {{.label = 720, .label_row = 1, .label_column = 2}};
constexpr ScreenDescriptor kSmall[] = {
    {.fields = kBound, .title = 1014},      // "Customer data file description"
    {.fields = kAllHidden, .title = 542},   // "Hardware System Data"
    {.fields = kBound, .title = 670},       // "Software System Data"
    {.title = 1053},
    {.fields = kHeadingOnly, .title = 483},
    {.fields = kBound, .title = 516},       // "Keypad soft keys"
};

TEST_F(Editor, PreviousPageFromScreenZeroGoesToTheLastAvailableScreen) {
  Then([](auto& t) { t.Key(key::kPageUp); });
  Then([](auto& t) { t.Key(key::kPageUp); });
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([] { RunScreenEditor(kSmall); });
  const char* titles[] = {"Customer data file description", "Keypad soft keys", "Software System Data",
                          "Keypad soft keys", "Customer data file description"};
  ASSERT_EQ(seen_.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_TRUE(TitleIs(seen_[k], titles[k])) << k << "\n" << seen_[k].ToUtf8();
}

TEST_F(Editor, AScreenWithOnlyHiddenFieldsIsNeverShownNorOffered) {
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kGoto); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([] { RunScreenEditor(kSmall); });
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(TitleIs(seen_[1], "Software System Data")) << seen_[1].ToUtf8();
  const ui::CellGrid& menu = seen_[2];
  EXPECT_TRUE(menu.Contains("Goto")) << menu.ToUtf8();
  EXPECT_TRUE(menu.Contains("Customer data file description")) << menu.ToUtf8();
  EXPECT_TRUE(menu.Contains("Keypad soft keys")) << menu.ToUtf8();
  EXPECT_FALSE(menu.Contains("Hardware System Data")) << menu.ToUtf8();
  EXPECT_FALSE(menu.Contains("Key Functions")) << menu.ToUtf8();
  EXPECT_FALSE(menu.Contains("Password")) << menu.ToUtf8();
}

TEST_F(Editor, GotoOffersTheAvailableScreensWithTheCurrentOneChosen) {
  Banks({"FIRE", "RESCUE", "POLICE"});
  Then([](auto& t) { t.Key(key::kPageDown); });
  Then([](auto& t) { t.Key(key::kGoto); });
  Then([](auto& t) { t.Keys({key::kDown, key::kEnter}); });  // from #2 to #3
  Then([](auto& t) { t.Key(key::kGoto); });
  Then([](auto& t) { t.Key(key::kEscape); });                 // keeps #3
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  ASSERT_EQ(seen_.size(), 6u);
  const ui::CellGrid& menu = seen_[2];
  for (const char* title : {"Channel data bank #1", "Channel data bank #2", "Channel data bank #3"}) {
    EXPECT_TRUE(menu.Contains(title)) << title << "\n" << menu.ToUtf8();
  }
  const auto goto_title = Find(menu, "Goto");
  ASSERT_TRUE(goto_title);
  const auto current = Find(menu, "Channel data bank #2", goto_title->first + 1);
  ASSERT_TRUE(current);
  EXPECT_EQ(menu.at(current->first, current->second).attr, ui::attr::kSelected);
  EXPECT_TRUE(TitleIs(seen_[3], "Bank  3 of  3")) << seen_[3].ToUtf8();
  EXPECT_TRUE(TitleIs(seen_[5], "Bank  3 of  3")) << seen_[5].ToUtf8();
  EXPECT_FALSE(seen_[5].Contains("Goto")) << seen_[5].ToUtf8();
}

TEST_F(Editor, GotoShowsAtMostSixteenRows) {
  std::vector<ScreenDescriptor> table(20, ScreenDescriptor{.fields = kBound, .title = 761});
  for (std::size_t n = 0; n < 10; ++n) table[n].title = static_cast<MessageNumber>(761 + n);  // "#1".."#10"
  for (std::size_t n = 10; n < 20; ++n) table[n].title = static_cast<MessageNumber>(705 + n - 10);
  Then([](auto& t) { t.Key(key::kGoto); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([&] { RunScreenEditor(table); });
  ASSERT_GE(seen_.size(), 2u);
  int rows = 0;
  for (int r = 0; r < ui::kScreenRows; ++r) {
    const std::string row = seen_[1].RowText(r);
    rows += row.find("Channel data bank #") != std::string::npos || row.find("Search Groups Bank #") != std::string::npos;
  }
  EXPECT_EQ(rows - 1, 16) << seen_[1].ToUtf8();  // the screen's own title is one of them
}

std::unique_ptr<ui::Form> NoForm(const ScreenDescriptor&, int) { return nullptr; }

TEST_F(Editor, AScreenThatCannotBeBuiltEndsTheEditorWithTheMemoryMessage) {
  static constexpr ScreenDescriptor kBroken[] = {{.create = NoForm, .fields = kBound, .title = 1014}};
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([] { RunScreenEditor(kBroken); });
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].Contains("not enough memory")) << seen_[0].ToUtf8();
  EXPECT_FALSE(TitleIs(seen_[0], "Customer data file description"));
}

TEST_F(Editor, AnEditIsInTheImageAsSoonAsTheFieldIsLeft) {
  Banks({"FIRE"});
  std::string stored;
  bool modified = false;
  Then([](auto& t) {
    t.Type("AMBULANCE");
    t.Key(key::kTab);
  });
  Then([&](auto& t) {
    stored = GetText(280, 0, 12);
    modified = DataModifiedFlag();
    t.Key(key::kEscape);
  });
  Run(EditBankScreens);
  EXPECT_EQ(stored, "AMBULANCE");
  EXPECT_TRUE(modified);
}

TEST_F(Editor, ARefusedTextKeepsTheCursorInTheFieldUntilItIsMended) {
  Banks({"FIRE"});
  Then([](auto& t) {
    t.Type("FIRE{2}");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message
  Then([](auto& t) {
    t.Type("FIRE 2");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  ASSERT_EQ(seen_.size(), 4u);
  EXPECT_TRUE(seen_[1].Contains("cannot show")) << seen_[1].ToUtf8();
  EXPECT_EQ(GetText(280, 0, 12), "FIRE 2");
}

TEST_F(Editor, EscapeGivesARefusedTextUp) {
  Banks({"FIRE"});
  Then([](auto& t) {
    t.Type("FIRE{2}");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message
  Then([](auto& t) { t.Key(key::kEscape); });  // the field, then the editor
  Run(EditBankScreens);
  EXPECT_EQ(GetText(280, 0, 12), "FIRE");
  EXPECT_FALSE(DataModifiedFlag());
}

TEST_F(Editor, LeavingPutsTheCallersKeysBack) {
  Banks({"FIRE"});
  int gauges = 0;
  ui::DisableKey(key::kGoto);
  ui::SetKeyNames(key::kGoto, "MINE", "The caller's goto");
  ui::BindKey(key::kF8, [&] { ++gauges; });
  const int bars = KeyBarDepth();
  // F8 in the text field: its handler runs although the field editor had
  // put the bindings aside.
  Then([](auto& t) { t.Keys({key::kF8}); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  EXPECT_EQ(gauges, 1);
  EXPECT_EQ(ui::StateOfKey(key::kGoto), ui::KeyState::Disabled);
  EXPECT_EQ(ui::KeyShortName(key::kGoto), "MINE");
  EXPECT_EQ(ui::KeyDescription(key::kGoto), "The caller's goto");
  EXPECT_EQ(ui::StateOfKey(key::kF8), ui::KeyState::Bound);
  EXPECT_EQ(KeyBarDepth(), bars);
  EXPECT_EQ(term_.beeps(), 0);
}

TEST_F(Editor, TheWorkingHardwareCodeIsTheImagesOnEntry) {
  Banks({"FIRE"});
  SetWorkingHardwareCode("0000000000000000");
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  EXPECT_EQ(std::string(WorkingHardwareCode().data(), 16), std::string(kSampleHardwareCode));
}

TEST_F(Editor, WithoutAnyScreenToShowTheEditorBeepsAndReturns) {
  Set(131, 0);
  Run(EditBankScreens);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(term_.beeps(), 1);
}

}  // namespace
}  // namespace kvx::test
