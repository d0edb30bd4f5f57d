// The "Field Validation Data" view on Alt-V: what it shows, a range string
// it refuses, and one it writes to the descriptor.
#include "editor/editor.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

TEST(RangeStrings, EveryDotStandsInAPair) {
  const struct {
    const char* range;
    bool accepted;
  } cases[] = {{"0..255", true}, {"0/660..3000", true}, {"-32768..32767", true}, {"", true},
               {"0/1", true},    {"..", true},          {"0.5", false},          {".", false},
               {"1...3", false}, {"0..1/2.", false},    {"0....9", false}};
  for (const auto& c : cases) EXPECT_EQ(RangeStringAccepted(c.range), c.accepted) << c.range;
}

constexpr std::uint16_t kMenus[] = {469, 470, 471, 472};  // "Channel menu" .. "Send 1 menu"
constexpr ScreenField kChoiceScreen[] = {
    {.parameter = 110, .kind = ItemKind::Choice, .label = 482, .label_row = 1, .label_column = 2,
     .row = 1, .column = 20, .width = 14, .texts = kMenus},
    {.parameter = 61, .kind = ItemKind::Byte, .label = 720, .label_row = 2, .label_column = 2,
     .row = 2, .column = 20, .width = 3}};
constexpr ScreenDescriptor kTable[] = {{.fields = kChoiceScreen, .title = 542}};

class FieldValidation : public EditorTest {};

TEST_F(FieldValidation, AltVShowsTheDescriptorOfTheCurrentField) {
  Banks({"FIRE", "RESCUE"});
  SetRange(280, 0, "0..255");
  Then([](auto& t) { t.Key(key::kPageDown); });          // bank 2
  Then([](auto& t) { t.Key(key::kFieldValidation); });
  Then([](auto& t) { t.Key(key::kEscape); });            // the view
  Then([](auto& t) { t.Key(key::kEscape); });
  Run(EditBankScreens);
  ASSERT_GE(seen_.size(), 3u);
  const ui::CellGrid& view = seen_[2];
  for (const char* text : {"Field Validation Data", "Field No", "Param No", "280", "Range string", "0..255"}) {
    EXPECT_TRUE(view.Contains(text)) << text << "\n" << view.ToUtf8();
  }
  // Bank 2: the index1 after the "." is the bank.
  EXPECT_TRUE(view.Contains("280.1")) << view.ToUtf8();
  EXPECT_FALSE(seen_[3].Contains("Field Validation Data"));
  EXPECT_EQ(RangeOf(280, 0), "0..255");
}

TEST_F(FieldValidation, ARangeStringWithASingleDotIsRefusedAndTheDescriptorKept) {
  SetRange(110, 0, "0..3");
  Then([](auto& t) { t.Key(key::kFieldValidation); });
  Then([](auto& t) {
    t.Type("0.5");
    t.Key(key::kTab);
  });
  Then([](auto& t) { t.Key(key::kEscape); });  // the message
  Then([](auto& t) { t.Key(key::kEscape); });  // still in the view: leave it
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([] { RunScreenEditor(kTable); });
  ASSERT_GE(seen_.size(), 4u);
  EXPECT_TRUE(seen_[2].Contains("The range string is not valid")) << seen_[2].ToUtf8();
  EXPECT_TRUE(seen_[3].Contains("Field Validation Data")) << seen_[3].ToUtf8();
  EXPECT_FALSE(seen_[4].Contains("Field Validation Data")) << seen_[4].ToUtf8();
  EXPECT_EQ(RangeOf(110, 0), "0..3");
}

// Written when the view is left with Tab then Esc, or with Esc at once.
TEST_F(FieldValidation, AnAcceptedRangeStringIsWrittenAndTheChoicesFollowIt) {
  for (const bool tab : {true, false}) {
    SCOPED_TRACE(tab);
    SetRange(110, 0, "0..13");
    steps_.clear();
    seen_.clear();
    Then([](auto& t) { t.Key(key::kFieldValidation); });
    Then([tab](auto& t) {
      t.Type("0/1");
      if (tab) t.Key(key::kTab);
      t.Key(key::kEscape);
    });
    Then([](auto& t) { t.Key(key::kEnter); });   // the item's list
    Then([](auto& t) { t.Key(key::kEscape); });
    Then([](auto& t) { t.Key(key::kEscape); });
    Run([] { RunScreenEditor(kTable); });
    EXPECT_EQ(RangeOf(110, 0), "0/1");
    ASSERT_GE(seen_.size(), 4u);
    const ui::CellGrid& list = seen_[3];
    EXPECT_TRUE(list.Contains("Status menu")) << list.ToUtf8();
    EXPECT_FALSE(list.Contains("DTMF menu")) << list.ToUtf8();
    EXPECT_FALSE(list.Contains("Send 1 menu")) << list.ToUtf8();
  }
}

TEST_F(FieldValidation, TheViewOfAFieldWithoutParameterIsABeep) {
  constexpr ScreenField kDisplayOnly[] = {
      {.parameter = 61, .kind = ItemKind::Byte, .row = 1, .column = 2, .width = 3},
      {.kind = ItemKind::Custom, .row = 2, .column = 2, .width = 3}};
  const ScreenDescriptor table[] = {{.fields = kDisplayOnly, .title = 542}};
  Then([](auto& t) { t.Keys({key::kTab, key::kFieldValidation}); });
  Then([](auto& t) { t.Key(key::kEscape); });
  Run([&] { RunScreenEditor(table); });
  EXPECT_EQ(term_.beeps(), 1);
  EXPECT_FALSE(seen_[0].Contains("Field Validation Data"));
}

}  // namespace
}  // namespace kvx::test
