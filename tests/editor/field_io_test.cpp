// Loading and storing every item kind, choice lists and their range
// strings, the text rules and the entry number format.
#include "editor/field_io.h"

#include "editor/choice_list.h"
#include "editor/screen_table.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

constexpr std::uint16_t kNoYes[] = {409, 410};
constexpr std::uint16_t kOneToFour[] = {372, 373, 374, 375};       // "1".."4" for 0..3
constexpr std::uint16_t kGapped[] = {372, kNoValueText, 374, 375};  // no text for 1
constexpr std::uint16_t kKeys[] = {411, 412, 489, 425, 491, 467};   // none, Send 1, #, (142), 0, Force Download

enum Item { kByte, kWord, kTenths, kToggle, kChoice, kEntryList, kText, kEntryNumber, kHeading, kKeyList };

constexpr ScreenField kAllKinds[] = {
    {.parameter = 61, .kind = ItemKind::Byte, .row = 1, .column = 30, .width = 3},
    {.parameter = 144, .kind = ItemKind::Word, .row = 2, .column = 30, .width = 5},
    {.parameter = 86, .kind = ItemKind::Tenths, .row = 3, .column = 30, .width = 4},
    {.parameter = 133, .kind = ItemKind::Toggle, .row = 4, .column = 30, .width = 3, .texts = kNoYes},
    {.parameter = 134, .kind = ItemKind::Choice, .row = 5, .column = 30, .width = 3, .texts = kOneToFour},
    {.parameter = 58, .kind = ItemKind::EntryList, .row = 6, .column = 30, .width = 3, .texts = kOneToFour,
     .source = ChoiceSource::Offset128},
    {.parameter = 196, .kind = ItemKind::Text, .row = 7, .column = 30, .width = 12},
    {.parameter = 278, .kind = ItemKind::EntryNumber, .row = 8, .column = 30, .width = 3, .per_bank = true},
    {.label = 720, .label_row = 9, .label_column = 2},
    {.parameter = 153, .index1 = 1, .kind = ItemKind::Choice, .row = 10, .column = 30, .width = 16,
     .texts = kKeys, .source = ChoiceSource::KeyFunctions},
};
static_assert(FieldsFit(kAllKinds));
constexpr ScreenDescriptor kKindsScreen{.fields = kAllKinds, .title = 761};

class FieldIo : public EditorTest {
 protected:
  std::unique_ptr<ui::Form> Build(int screen = 10) { return CreateScreenForm(kKindsScreen, screen); }
};

TEST_F(FieldIo, EachKindLoadsAsStored) {
  Set(61, 45);
  Set(144, 1234, 0, 2);
  Set(86, 7);
  Set(133, 1);
  Set(134, 2);
  Set(58, static_cast<std::uint8_t>(3 - 128));
  SetText(196, 0, "BEEP", 12);
  Set(278, 7, 0, 2);
  Set(153, 35, 1);
  auto form = Build();
  const struct {
    int item;
    std::int32_t value;
    const char* text;
  } expected[] = {
      {kByte, 45, "45"},   {kWord, 1234, "1234"}, {kTenths, 70, "70"},       {kToggle, 1, "Yes"},
      {kChoice, 2, "3"},   {kEntryList, 131, "4"}, {kText, 0, "BEEP"},       {kEntryNumber, 7, "007"},
      {kKeyList, 35, "#"},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(form->field(e.item).text, e.text) << "item " << e.item;
    if (e.item != kText) {
      EXPECT_EQ(form->field(e.item).value, e.value) << "item " << e.item;
    }
  }
  EXPECT_EQ(form->field(kHeading).type, ui::FieldType::Label);
  EXPECT_EQ(RowOfItem(*form, kText), &kAllKinds[kText]);
}

TEST_F(FieldIo, AStoredValueThatTheListDoesNotOfferLoadsAsNoValueAndIsKept) {
  SetRange(134, 0, "0/1");
  Set(134, 3);
  TheCustomerData().SetDataModifiedFlag(false);
  auto form = Build();
  EXPECT_EQ(form->field(kChoice).value, kNoChoice);
  EXPECT_EQ(form->field(kChoice).text, "");
  EXPECT_EQ(StoreField(*form, kChoice), ResultOk);
  EXPECT_EQ(Get(134), 3u);
  EXPECT_FALSE(DataModifiedFlag());
}

TEST_F(FieldIo, EachKindStoresThroughWriteParameter) {
  struct Case {
    int item;
    const char* typed;   // text items and numbers; choices take `value`
    std::int32_t value;
    ParameterNumber p;
    std::uint8_t size;
    std::uint32_t stored;
    const char* shown;
  } cases[] = {
      {kByte, "200", 0, 61, 1, 200, "200"},
      {kWord, "65535", 0, 144, 2, 65535, "65535"},
      {kTenths, "155", 0, 86, 1, 15, "150"},  // rounded down to tens
      {kTenths, "", 0, 86, 1, 0, "0"},
      {kToggle, nullptr, 1, 133, 1, 1, "Yes"},
      {kChoice, nullptr, 3, 134, 1, 3, "4"},
      {kEntryList, nullptr, static_cast<std::uint8_t>(2 - 128), 58, 1, 130, "3"},
      {kEntryNumber, "12", 0, 278, 2, 12, "012"},
      {kEntryNumber, "", 0, 278, 2, 65535, ""},
      {kKeyList, nullptr, 184, 153, 1, 184, "Force Download"},
  };
  for (const Case& c : cases) {
    ResetImage();
    // Something else is stored before, so that the store changes the data.
    Set(c.p, c.stored == 1 ? 0 : 1, c.item == kKeyList ? 1 : 0, c.size);
    TheCustomerData().SetDataModifiedFlag(false);
    auto form = Build();
    ui::Field& f = form->field(c.item);
    if (c.typed) {
      f.text = c.typed;
    } else {
      form->SelectChoice(c.item, c.value);
    }
    EXPECT_EQ(StoreField(*form, c.item), ResultOk) << "item " << c.item;
    EXPECT_EQ(Get(c.p, c.item == kKeyList ? 1 : 0, c.size), c.stored) << "item " << c.item;
    EXPECT_EQ(form->field(c.item).text, c.shown) << "item " << c.item;
    EXPECT_TRUE(DataModifiedFlag()) << "item " << c.item;
  }
}

TEST_F(FieldIo, NumbersOutsideTheirWidthOrRangeAreRefusedWithABeep) {
  SetRange(61, 0, "0..99/200");
  Set(61, 5);
  TheCustomerData().SetDataModifiedFlag(false);
  struct Case {
    int item;
    const char* typed;
  } cases[] = {{kByte, "100"}, {kByte, "256"}, {kByte, "1x"}, {kWord, "65536"}, {kTenths, "2560"},
               {kEntryNumber, "65536"}, {kEntryNumber, "1a"}};
  int beeps = term_.beeps();
  for (const Case& c : cases) {
    auto form = Build();
    form->field(c.item).text = c.typed;
    EXPECT_EQ(StoreField(*form, c.item), ResultRefused) << c.typed;
    EXPECT_EQ(form->field(c.item).text, c.typed) << "the refused value stays shown";
    EXPECT_EQ(term_.beeps(), ++beeps) << c.typed;
  }
  EXPECT_EQ(Get(61), 5u);
  EXPECT_FALSE(DataModifiedFlag());
  auto form = Build();
  form->field(kByte).text = "200";
  EXPECT_EQ(StoreField(*form, kByte), ResultOk);
  EXPECT_EQ(Get(61), 200u);
}

TEST_F(FieldIo, TextsAreTrimmedAndKeepToSpaceThroughLowerZ) {
  SetText(196, 0, "OLD", 12);
  struct Case {
    const char* typed;
    Result result;
    const char* stored;
  } cases[] = {
      {"  KEY BEEP  ", ResultOk, "KEY BEEP"},
      {"a-z 0-9 !?", ResultOk, "a-z 0-9 !?"},
      {"", ResultOk, ""},
      {"BEEP{", 0x816D, "OLD"},
      {"~", 0x816D, "OLD"},
      {"caf\x82", 0x816D, "OLD"},  // code page 437 e acute
      {"zzzz", ResultOk, "zzzz"},
  };
  for (const Case& c : cases) {
    SetText(196, 0, "OLD", 12);
    auto form = Build();
    form->field(kText).text = c.typed;
    bool message = false;
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      message = t.screen().Contains("cannot show");
      t.Key(key::kEscape);
    });
    EXPECT_EQ(StoreField(*form, kText), c.result) << c.typed;
    term_.OnEmpty(nullptr);
    EXPECT_EQ(message, c.result != ResultOk) << c.typed;
    EXPECT_EQ(GetText(196, 0, 12), c.stored) << c.typed;
  }
}

TEST_F(FieldIo, PerBankRowsUseTheScreensBank) {
  Banks({"FIRE", "RESCUE", "POLICE"});
  Set(278, 9, 2, 2);
  const std::uint32_t first_bank = Get(278, 0, 2);
  auto form = Build(16);  // bank 3
  EXPECT_EQ(form->field(kEntryNumber).text, "009");
  form->field(kEntryNumber).text = "21";
  EXPECT_EQ(StoreField(*form, kEntryNumber), ResultOk);
  EXPECT_EQ(Get(278, 2, 2), 21u);
  EXPECT_EQ(Get(278, 0, 2), first_bank);
}

TEST_F(FieldIo, RangeStringZeroOrOneOffersTheFirstTwoTexts) {
  SetRange(134, 0, "0/1");
  auto form = Build();
  EXPECT_EQ(FieldRange(*form, kChoice), "0/1");
  EXPECT_EQ(FieldRange(*form, kHeading), "");
  ASSERT_EQ(form->field(kChoice).choices.size(), 2u);
  EXPECT_EQ(form->field(kChoice).choices[0].text, "1");
  EXPECT_EQ(form->field(kChoice).choices[1].text, "2");
}

TEST(ChoiceLists, RangeFilterAndMissingTextsDecideWhatIsOffered) {
  const auto values = [](const std::vector<ui::Choice>& list) {
    std::vector<std::int32_t> v;
    for (const auto& c : list) v.push_back(c.value);
    return v;
  };
  const ValueFilter no_two = [](std::int32_t v) { return v != 2; };
  EXPECT_EQ(values(BuildChoiceList("", nullptr, kOneToFour)), (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(values(BuildChoiceList("0/1", nullptr, kOneToFour)), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(values(BuildChoiceList("1..3", no_two, kOneToFour)), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(values(BuildChoiceList("", nullptr, kGapped)), (std::vector<std::int32_t>{0, 2, 3}));
  EXPECT_EQ(values(BuildChoiceList("abc", nullptr, kOneToFour)), std::vector<std::int32_t>{});
  // The range string sees i; the entry keeps i - 128 as a byte.
  EXPECT_EQ(values(BuildOffsetChoiceList("0/3", nullptr, kOneToFour)), (std::vector<std::int32_t>{128, 131}));
  EXPECT_EQ(values(BuildKeyFunctionList("", nullptr, kKeys)), (std::vector<std::int32_t>{0, 129, 35, 48, 184}));
  EXPECT_EQ(values(BuildKeyFunctionList("0/129..149", nullptr, kKeys)), (std::vector<std::int32_t>{0, 129}));
}

TEST(ChoiceLists, KeyFunctionCodesOfTheirTexts) {
  const struct {
    std::uint16_t text;
    int code;
  } cases[] = {{411, 0}, {412, 129}, {424, 141}, {425, -1}, {426, 143}, {448, -1}, {449, -1},
               {450, 167}, {467, 184}, {489, '#'}, {490, '*'}, {491, '0'}, {500, '9'}, {468, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(KeyFunctionCode(c.text), c.code) << c.text;
}

TEST(EntryNumbers, ThreeDigitsAndBlankForNoneOrFourDigits) {
  const struct {
    std::uint32_t n;
    const char* text;
  } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1000, ""}, {1023, ""}, {65535, ""}};
  for (const auto& c : cases) EXPECT_EQ(FormatEntryNumber(c.n), c.text) << c.n;
}

TEST(Texts, TrimmingAndTheCharacterRule) {
  EXPECT_EQ(TrimText("  a b  "), "a b");
  EXPECT_EQ(TrimText("    "), "");
  EXPECT_TRUE(TextCharactersAllowed(" z"));
  EXPECT_FALSE(TextCharactersAllowed("{"));
  EXPECT_FALSE(TextCharactersAllowed(std::string_view("\x1f", 1)));
}

}  // namespace
}  // namespace kvx::test
