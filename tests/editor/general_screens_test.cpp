// The general screens: the key function lists, the password rule, each
// screen's availability and each screen as drawn on an image that shows it.
#include "editor/screens/general_screens.h"

#include "custdata/key_functions.h"
#include "editor/choice_list.h"
#include "editor/screen_table.h"
#include "editor/screens/general_fields.h"
#include "files/customer_data_file.h"
#include "golden_screen.h"
#include "text/message_file.h"
#include "editor_fixture.h"

namespace kvx::test {
namespace {

class GeneralScreens : public EditorTest {
 protected:
  // Every named key function offered when the settings allow them all.
  static void EverythingOn() {
    std::string code(kSampleHardwareCode);
    code.resize(kHardwareCodeSize, '\0');
    EncodeHardwareCodeField(std::span<char>(code), kFieldCaseType, 2);
    EncodeHardwareCodeField(std::span<char>(code), kFieldMajorOptions, 1);
    TheCustomerData().WriteHardwareCode(code);
    for (ParameterNumber p : {132, 133, 134, 135, 137, 138, 139, 62}) Set(p, p == 134 ? 3 : 1);
  }
  static std::vector<std::string> Names(const std::vector<ui::Choice>& list) {
    std::vector<std::string> names;
    for (const ui::Choice& c : list) names.push_back(c.text);
    return names;
  }
};

TEST_F(GeneralScreens, TheKeyListIsNoneTheFunctionsAlphabeticallyThenTheKeys) {
  const std::vector<std::string> expected = {
      "none", "Alarm", "Backlight Toggle", "BER RX", "BER TX", "BER TX 5% ERROR", "Clear/Secure",
      "CTCSS defeat both", "CTCSS defeat dec", "CTCSS defeat enc", "Display invert", "Down menu",
      "DTMF Recall", "Dual Watch on/off", "Edit", "Emergency", "Force Download", "Ext alert on/off",
      "Function", "Key erase", "Keybeep on/off", "Keypad lock", "Last char (<-)", "Memory channel",
      "Menu select", "Mic gain setting", "Min volume toggle", "Next char (->)", "Power toggle", "PTT",
      "Remote audio path", "Scan", "Search resume", "Search/Msg clear", "Secure mode", "SELC/CTCSS defeat",
      "SELCALL def/reset", "SELCALL reset", "Send 1", "Send 2", "Sidetone on/off", "Simplex Rx on/off",
      "Simplex Tx on/off", "Squelch defeat", "Squelch monitor", "Squelch toggle", "Tone A",
      "Tone A latched", "Toneburst", "Up menu", "VOGAD enable", "Volume down", "Volume up",
      "VOX en/disable", "#", "*", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  EXPECT_EQ(Names(BuildKeyFunctionList("", nullptr, general::kKeyFunctionTexts)), expected);
  EXPECT_EQ(Names(BuildKeyFunctionList("", nullptr, general::kEditModeTexts)),
            (std::vector<std::string>{"none", "Last char (<-)", "Next char (->)", "#", "*", "0", "1", "2", "3",
                                      "4", "5", "6", "7", "8", "9"}));
}

TEST_F(GeneralScreens, DecodeOnlyOffersSelcallResetButNeitherSend) {
  EverythingOn();
  Set(134, 2);
  const auto names = Names(BuildKeyFunctionList("", general::KeyFunctionOffered, general::kKeyFunctionTexts));
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_FALSE(has("Send 1"));
  EXPECT_FALSE(has("Send 2"));
  EXPECT_TRUE(has("SELCALL reset"));
  EXPECT_TRUE(has("none"));
  EXPECT_TRUE(has("9"));
  // The range string narrows the list as well.
  const auto narrow = Names(BuildKeyFunctionList("0/135", general::KeyFunctionOffered, general::kKeyFunctionTexts));
  EXPECT_EQ(narrow, (std::vector<std::string>{"none", "SELCALL reset"}));
}

TEST(Password, DigitsOnlyAndExactlyFour) {
  const struct {
    const char* entry;
    Result result;
  } cases[] = {{"12a4", 0x80AE}, {"A", 0x80AE}, {"123", 0x80AF}, {"", 0x80AF}, {"12345", 0x80AF}, {"1234", ResultOk}};
  for (const auto& c : cases) EXPECT_EQ(CheckPassword(c.entry), c.result) << c.entry;
}

TEST(Notes, LinesOfSeventyEightAndBack) {
  const std::string long_line(100, 'x');
  const auto lines = NotesLines("first\n\n" + long_line + "\nlast");
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], std::string(78, 'x'));
  EXPECT_EQ(lines[3], std::string(22, 'x'));
  EXPECT_EQ(lines[4], "last");
  std::vector<std::string> edited = {"one  ", "", "two"};
  edited.resize(20);
  EXPECT_EQ(JoinNotesLines(edited), "one\n\ntwo");
}

TEST_F(GeneralScreens, EachScreenIsAvailableUnderItsRule) {
  const struct {
    int screen;
    std::function<void()> off, on;
  } cases[] = {
      {3, [] { Set(62, 2); }, [] { Set(62, 3); }},
      {5, [] {}, [] { EverythingOn(); }},
      {8, [] { Set(137, 4); }, [] { Set(137, 6); }},  // the low two bits count
      {9, [] { Set(135, 0); }, [] { Set(135, 1); }},
      {55, [] {}, [] { Set(133, 1); }},
      {55, [] {}, [] { Set(132, 2); }},
  };
  for (const auto& c : cases) {
    ResetImage();
    c.off();
    EXPECT_FALSE(ScreenAvailable(c.screen)) << c.screen;
    c.on();
    EXPECT_TRUE(ScreenAvailable(c.screen)) << c.screen;
  }
  for (int always : {0, 1, 2, 4, 6, 7, 40, 41, 60}) EXPECT_TRUE(ScreenAvailable(always)) << always;
}

TEST_F(GeneralScreens, PowerLevelsFollowTheHardwareCode) {
  EXPECT_EQ(PowerLevelTexts(), (std::array<std::uint16_t, 4>{323, 324, 716, 717}));  // UHF, high power
  std::uint8_t v = 1;
  WriteParameter(219, kFieldTransmitterPower, 0, 0, &v, 1);
  EXPECT_EQ(PowerLevelTexts(), (std::array<std::uint16_t, 4>{321, 322, 323, 324}));
  v = 0;
  WriteParameter(219, kFieldTransmitterPower, 0, 0, &v, 1);
  WriteParameter(219, kFieldFrequencyBand, 0, 0, &v, 1);
  EXPECT_EQ(PowerLevelTexts(), (std::array<std::uint16_t, 4>{323, 324, 716, 718}));
}

// Text typed on a notes line and the editor left with Esc at once: the
// notes keep it, as after Tab.
TEST_F(GeneralScreens, EscKeepsTheNotesLineTyped) {
  CustomerDataNotes().clear();
  std::array<ScreenDescriptor, kScreenCount> table{};
  table[0] = ScreenTable[0];
  Then([](auto& t) {
    t.Type("AMBULANCE");
    t.Key(key::kEscape);
  });
  Run([&] { RunScreenEditor(table); });
  EXPECT_EQ(CustomerDataNotes(), "AMBULANCE");
  CustomerDataNotes().clear();
}

TEST_F(GeneralScreens, EveryScreenAsDrawn) {
  EverythingOn();
  CustomerDataNotes() = "Fire brigade radios\nBank 1: operations";
  SetText(185, 0, "1234", 4);
  SetText(206, 0, "CHANNELS", 12);
  Set(111, 1);
  Set(153, 144, 0);
  Set(153, 35, 2);
  for (int screen : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 55, 60}) {
    const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
    auto form = d.create(d, screen);
    ASSERT_TRUE(form) << screen;
    ui::OpenForm(*form);
    ExpectScreen(term_.screen(), "editor/general_" + std::to_string(screen));
    ui::CloseForm(*form);
  }
  CustomerDataNotes().clear();
}

}  // namespace
}  // namespace kvx::test
