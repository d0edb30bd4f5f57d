// The screen table's titles, kinds and available tests, the availability rule, the
// walk in both directions and the field search.
#include "editor/screen_table.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "editor/features.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

constexpr std::array<const char*, kScreenCount> kTitles = {
    "Customer data file description", "Hardware System Data", "Software System Data",
    "Password and password options", "Key Functions", "Keypad soft keys",
    "Fist mic soft keys and VA functions", "Menu Functions", "Analogue encryption functions",
    "Digital encryption functions",
    "Channel data bank #1", "Search Groups Bank #1", "Rotary control channel menu bank #1",
    "Channel data bank #2", "Search Groups Bank #2", "Rotary control channel menu bank #2",
    "Channel data bank #3", "Search Groups Bank #3", "Rotary control channel menu bank #3",
    "Channel data bank #4", "Search Groups Bank #4", "Rotary control channel menu bank #4",
    "Channel data bank #5", "Search Groups Bank #5", "Rotary control channel menu bank #5",
    "Channel data bank #6", "Search Groups Bank #6", "Rotary control channel menu bank #6",
    "Channel data bank #7", "Search Groups Bank #7", "Rotary control channel menu bank #7",
    "Channel data bank #8", "Search Groups Bank #8", "Rotary control channel menu bank #8",
    "Channel data bank #9", "Search Groups Bank #9", "Rotary control channel menu bank #9",
    "Channel data bank #10", "Search Groups Bank #10", "Rotary control channel menu bank #10",
    "General transceiver data #1", "General transceiver data #2", "Selcall system data",
    "Selcall Encode identities and options #1", "Selcall Encode identities and options #2",
    "Selcall Encode identities and options #3", "Selcall Encode identities and options #4",
    "Channel dependant selcall identities",
    "Selcall Decode identity options #1", "Selcall Decode identity options #2",
    "Selcall Decode identity options #3", "Selcall Decode identity options #4",
    "Alarm and Selcall Decode Options", "User defined tone set", "General signalling options",
    "Searching and Dual Watch data", "DTMF menu", "SEND 1 menu", "CTCSS menu", "Status messages",
    "Displays and display flags"};

TEST(ScreenTableTitles, EveryScreenHasItsTitleAndACreate) {
  for (int n = 0; n < kScreenCount; ++n) {
    EXPECT_EQ(TextTableEntry(ScreenTable[static_cast<std::size_t>(n)].title), kTitles[static_cast<std::size_t>(n)])
        << "screen " << n;
    EXPECT_NE(ScreenTable[static_cast<std::size_t>(n)].create, nullptr) << "screen " << n;
  }
}

// A title that names a kind and a number ("... bank #3", "... #2") belongs
// to a row of that kind and place; every other row's bank and page are 0.
TEST(ScreenTableTitles, KindAndPlaceOfEveryRowAgreeWithItsTitle) {
  struct Titled {
    std::string_view title_begins;
    ScreenKind kind;
    bool banked;
  };
  constexpr Titled kKinds[] = {
      {"Channel data bank #", ScreenKind::kChannelData, true},
      {"Search Groups Bank #", ScreenKind::kSearchGroups, true},
      {"Rotary control channel menu bank #", ScreenKind::kRotaryMenu, true},
      {"Selcall Encode identities and options #", ScreenKind::kEncode, false},
      {"Selcall Decode identity options #", ScreenKind::kDecode, false},
      {"Channel dependant selcall identities", ScreenKind::kChannelIdentities, false},
      {"User defined tone set", ScreenKind::kUserTone, false},
      {"Status messages", ScreenKind::kStatusMessages, false},
  };
  for (int n = 0; n < kScreenCount; ++n) {
    SCOPED_TRACE(n);
    const std::string_view title = kTitles[static_cast<std::size_t>(n)];
    ScreenKind kind = ScreenKind::kPlain;
    int bank = 0, page = 0;
    for (const Titled& k : kKinds) {
      if (!title.starts_with(k.title_begins)) continue;
      kind = k.kind;
      if (title.ends_with('#') || title.size() == k.title_begins.size()) break;
      const int number = std::stoi(std::string(title.substr(k.title_begins.size())));
      (k.banked ? bank : page) = number - 1;
    }
    EXPECT_EQ(ScreenTable[static_cast<std::size_t>(n)].number, n);
    EXPECT_EQ(KindOfScreen(n), kind);
    EXPECT_EQ(ScreenBank(n), bank);
    EXPECT_EQ(ScreenPage(n), page);
  }
  EXPECT_EQ(KindOfScreen(-1), ScreenKind::kPlain);
  EXPECT_EQ(KindOfScreen(kScreenCount), ScreenKind::kPlain);
  EXPECT_EQ(ScreenBank(kScreenCount), 0);
}

// The hardware code of the image with field `field` set to candidate `index`.
void SetHardwareField(int field, std::uint8_t index) {
  std::string code = TheCustomerData().ReadHardwareCode();
  ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), field, index));
  TheCustomerData().WriteHardwareCode(code);
}

struct TestCase {
  const char* what;
  std::function<void()> data;
  int screen;
  bool passes;
};

class AvailableTests : public EditorTest {};

TEST_F(AvailableTests, EachScreenTestReadsItsSettings) {
  const auto set = [](ParameterNumber p, std::uint32_t v, std::uint8_t i1 = 0) {
    return [=] { (void)TheCustomerData().WriteParameterValue(p, i1, 0, 0, v, 1); };
  };
  const auto both = [](std::function<void()> a, std::function<void()> b) { return [=] { a(); b(); }; };
  const TestCase cases[] = {
      {"file description always", [] {}, 0, true},
      {"password off", set(62, 0), 3, false},
      {"password only", set(62, 1), 3, true},
      {"user id only", set(62, 2), 3, false},
      {"user id and password", set(62, 3), 3, true},
      {"case 3-key", [] { SetHardwareField(kFieldCaseType, 0); }, 5, false},
      {"case 6-key & keypad", [] { SetHardwareField(kFieldCaseType, 2); }, 5, true},
      {"case 3-key & keypad extended", [] { SetHardwareField(kFieldCaseType, 7); }, 5, true},
      {"analogue encryption none", set(137, 0), 8, false},
      {"analogue encryption global", set(137, 1), 8, true},
      {"analogue encryption channel dependent, secure only", set(137, 6), 8, true},
      {"analogue encryption 3", set(137, 3), 8, false},
      {"digital encryption on", set(135, 1), 9, true},
      {"digital encryption off", set(135, 0), 9, false},
      {"bank 1 of 1", [] {}, 10, true},
      {"bank 2 of 1", [] {}, 13, false},
      {"bank 2 of 2", set(131, 2), 13, true},
      {"bank 10 of 10", set(131, 10), 37, true},
      {"search groups without searching", set(132, 0), 11, false},
      {"search groups with searching", set(132, 1), 11, true},
      {"search groups of a missing bank", set(132, 1), 14, false},
      {"rotary menu off", set(110, 0), 12, false},
      {"rotary menu channel menu", set(110, 1), 12, true},
      {"rotary menu status menu", set(110, 2), 12, false},
      {"rotary menu of bank 2 of 2", both(set(110, 1), set(131, 2)), 15, true},
      {"selcall none", set(134, 0), 42, false},
      {"selcall decode only", set(134, 2), 42, true},
      {"encode screen 4 encode only", set(134, 1), 46, false},  // AUTO-INTERROGATE needs decoding
      {"encode screen 4 encode and decode", set(134, 3), 46, true},
      {"encode screen 3 encode only", set(134, 1), 45, true},   // PTT ON/OFF always in use
      {"encode screen 3 decode only", set(134, 2), 45, false},
      {"encode screen 1 without send keys", set(134, 1), 43, false},
      {"encode screen 1 with Send 2 key", both(set(134, 1), set(170, 130, 1)), 43, true},
      {"encode screen 2 with alarm", both(set(134, 1), set(139, 1)), 44, true},
      {"channel identities on", set(140, 1), 47, true},
      {"channel identities off", set(140, 0), 47, false},
      {"decode screen 1, 8 idents", both(set(134, 2), set(53, 8)), 48, true},
      {"decode screen 4, 7 idents", both(set(134, 3), set(53, 7)), 51, true},
      {"decode screen 4, 6 idents", both(set(134, 3), set(53, 6)), 51, false},
      {"decode screen 1, encode only", both(set(134, 1), set(53, 8)), 48, false},
      {"alarm options with alarm", both(set(134, 0), set(139, 1)), 52, true},
      {"alarm options with decoding", set(134, 2), 52, true},
      {"alarm options without either", both(set(134, 1), set(139, 0)), 52, false},
      {"user tone set in decode system", both(set(134, 2), set(234, 9)), 53, true},
      {"user tone set in encode system 2", both(set(134, 1), set(233, 9)), 53, true},
      {"no user tone set", both(set(134, 3), set(233, 10)), 53, false},
      {"user tone set nowhere", [] {}, 53, false},
      {"signalling options with CTCSS", [] { SetHardwareField(kFieldMajorOptions, 1); }, 54, true},
      {"signalling options with a Toneburst key", set(153, 149, 2), 54, true},
      {"signalling options with DTMF", set(138, 1), 54, true},
      {"signalling options without any", [] { SetHardwareField(kFieldMajorOptions, 2); }, 54, false},
      {"searching", set(132, 3), 55, true},
      {"dual watch", set(133, 1), 55, true},
      {"DTMF menu in slot 13", set(123, 3), 56, true},
      {"SEND 1 menu in slot 1", set(111, 4), 57, true},
      {"CTCSS menu nowhere", [] {}, 58, false},
      {"status messages with selcall", set(134, 1), 59, true},
  };
  for (const TestCase& c : cases) {
    ResetImage();
    c.data();
    const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(c.screen)];
    const bool passes = !d.available || d.available(c.screen);
    EXPECT_EQ(passes, c.passes) << c.what;
  }
}

// A screen table of seven screens for the rule and the walk.
constexpr bool Never(int) { return false; }
constexpr ScreenField kBound[] = {{.parameter = 61, .kind = ItemKind::Byte, .row = 1, .column = 2, .width = 3}};
constexpr ScreenField kHeadingsOnly[] = {{.label = 720, .label_row = 1, .label_column = 2}};
constexpr ScreenField kAllHidden[] = {
    {.label = 720, .label_row = 1, .label_column = 2},
    {.parameter = 61, .kind = ItemKind::Byte, .row = 2, .column = 2, .width = 3, .shown = Never},
    {.parameter = 62, .kind = ItemKind::Byte, .row = 3, .column = 2, .width = 3, .shown = Never}};
constexpr ScreenField kOneShown[] = {
    {.parameter = 61, .kind = ItemKind::Byte, .row = 2, .column = 2, .width = 3, .shown = Never},
    {.parameter = 62, .kind = ItemKind::Byte, .row = 3, .column = 2, .width = 3}};
constexpr ScreenDescriptor kSmallTable[] = {
    {.fields = kBound, .title = 1014},                               // 0
    {.fields = kAllHidden, .title = 542},                            // 1
    {.fields = kOneShown, .title = 670},                             // 2
    {.title = 1053},                                                 // 3 no fields
    {.fields = kHeadingsOnly, .title = 483},                         // 4
    {.available = Never, .fields = kBound, .title = 516},  // 5
    {.fields = kBound, .title = 517},                                // 6
};

TEST(ScreenAvailability, ABoundFieldThatIsNotHiddenMakesAScreen) {
  const bool expected[] = {true, false, true, false, false, false, true};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(ScreenAvailable(kSmallTable, n), expected[n]) << "screen " << n;
}

TEST(ScreenAvailability, TheWalkWrapsAndSkipsUnavailableScreens) {
  struct Case {
    int from, direction, expected;
  } cases[] = {
      {0, +1, 0}, {1, +1, 2}, {3, +1, 6}, {6, +1, 6}, {3, -1, 2}, {1, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAvailableScreen(kSmallTable, c.from, c.direction), c.expected)
        << c.from << " " << c.direction;
  }
  EXPECT_EQ(StepScreen(kSmallTable, 0, -1), 6);
  EXPECT_EQ(StepScreen(kSmallTable, 6, +1), 0);
  // From 0 backwards: the step wraps to the last screen, then the walk.
  EXPECT_EQ(FindAvailableScreen(kSmallTable, StepScreen(kSmallTable, 0, -1), -1), 6);
  constexpr ScreenDescriptor kNothing[] = {{.title = 1014}, {.fields = kAllHidden, .title = 542}};
  EXPECT_FALSE(FindAvailableScreen(kNothing, 0, +1));
}

TEST(ScreenAvailability, RealTableWithOneBankOffersTheGeneralScreensAndItsChannelScreen) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  std::vector<int> available;
  for (int n = 0; n < kScreenCount; ++n)
    if (ScreenAvailable(n)) available.push_back(n);
  EXPECT_EQ(available, (std::vector<int>{0, 1, 2, 4, 6, 7, 10, 40, 41, 60}));
  (void)TheCustomerData().WriteParameterValue(131, 0, 0, 0, 3, 1);
  available.clear();
  for (int n = 0; n < kScreenCount; ++n)
    if (ScreenAvailable(n)) available.push_back(n);
  EXPECT_EQ(available, (std::vector<int>{0, 1, 2, 4, 6, 7, 10, 13, 16, 40, 41, 60}));
  ClearCustomerData();
}

class FieldSearch : public EditorTest {};

TEST_F(FieldSearch, LastExactMatchElseFirstByParameter) {
  constexpr ScreenField kFirst[] = {
      {.parameter = 61, .index1 = 0, .kind = ItemKind::Byte, .row = 1, .width = 3},
      {.parameter = 143, .index1 = 1, .kind = ItemKind::Byte, .row = 2, .width = 3},
      {.parameter = 143, .index1 = 3, .kind = ItemKind::Byte, .row = 3, .width = 3}};
  constexpr ScreenField kSecond[] = {
      {.parameter = 143, .index1 = 3, .kind = ItemKind::Byte, .row = 1, .width = 3},
      {.parameter = 143, .index1 = 0, .kind = ItemKind::Byte, .row = 2, .width = 3}};
  const ScreenDescriptor table[] = {
      {.fields = kFirst, .title = 1014},
      {.available = Never, .fields = kSecond, .title = 542},
      {.fields = kSecond, .title = 670}};
  struct Case {
    ParameterNumber p;
    std::uint8_t i1;
    std::optional<ScreenFieldPlace> expected;
  } cases[] = {
      {143, 3, ScreenFieldPlace{2, 0}},  // the later exact match wins
      {143, 1, ScreenFieldPlace{0, 1}},
      {143, 0, ScreenFieldPlace{2, 1}},  // screen 1 is skipped by its test
      {143, 7, ScreenFieldPlace{0, 1}},  // no exact match: the first with the parameter
      {61, 4, ScreenFieldPlace{0, 0}},
      {62, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindScreenField(table, c.p, c.i1), c.expected) << c.p << "/" << int(c.i1);
  }
}

TEST_F(FieldSearch, ABanksFieldIsOnThatBanksScreen) {
  Banks({"FIRE", "RESCUE", "POLICE"});
  EXPECT_EQ(FindScreenField(280, 0), (ScreenFieldPlace{10, 0}));
  EXPECT_EQ(FindScreenField(280, 2), (ScreenFieldPlace{16, 0}));
  EXPECT_EQ(FindScreenField(278, 1), (ScreenFieldPlace{13, 3}));
  // A bank beyond the count: no exact match, the first row of the parameter.
  EXPECT_EQ(FindScreenField(280, 5), (ScreenFieldPlace{10, 0}));
  EXPECT_EQ(FindScreenField(61, 0), (ScreenFieldPlace{40, 13}));
  EXPECT_EQ(FindScreenField(130, 0), std::nullopt);  // on no screen
}

}  // namespace
}  // namespace kvx::test
