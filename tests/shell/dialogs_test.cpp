// The dialogs on the in-memory terminal: what the user sees and which keys
// do what.
#include "dialogs/dialogs.h"
#include "custdata/customer_data_image.h"

#include <gtest/gtest.h>

#include <string>

#include "golden_screen.h"
#include "platform/system_info.h"
#include "shell/shell.h"
#include "shell/status_screens.h"
#include "text/text_table.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

namespace key = ui::key;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT").ok());
    ui::StartInterface(term_);
    ui::BindKey(key::kHelp, [] { ShowHelp(); });
    // Help texts name their topic, so a test can tell which one F1 showed.
    ui::SetHelpSource([](int topic) -> std::optional<ui::HelpText> {
      if (topic < 0) return std::nullopt;
      return ui::HelpText{"Topic", "help of topic " + std::to_string(topic)};
    });
  }
  void TearDown() override { ui::StopInterface(); }

  // Runs `check` on the screen the next time the script runs dry, then goes
  // on with `then`.
  void WhenWaiting(std::function<void(const ui::CellGrid&)> check,
                   std::function<void(ui::ScriptedBackend&)> then) {
    term_.OnEmpty([check, then, done = false](ui::ScriptedBackend& t) mutable {
      if (done) return;
      done = true;
      check(t.screen());
      then(t);
    });
  }

  // Width of the window whose top border holds the first frame corner.
  static int FrameWidth(const ui::CellGrid& g) {
    for (int r = 0; r < ui::kScreenRows; ++r) {
      std::string row = g.RowText(r);
      for (unsigned char corner : {0xDA, 0xC9}) {
        auto left = row.find(static_cast<char>(corner));
        if (left == std::string::npos) continue;
        auto right = row.find(static_cast<char>(corner == 0xDA ? 0xBF : 0xBB), left);
        if (right != std::string::npos) return static_cast<int>(right - left + 1);
      }
    }
    return 0;
  }

  ui::ScriptedBackend term_;
};

TEST_F(DialogTest, MessageBoxOfOneShortLine) {
  int width = 0;
  bool seen = false;
  WhenWaiting(
      [&](const ui::CellGrid& g) {
        seen = g.Contains("Yes") && g.Contains("Press Esc to continue");
        width = FrameWidth(g);
      },
      [](ui::ScriptedBackend& t) { t.Key(key::kEscape); });
  ShowMessage(216);  // "Yes"
  EXPECT_TRUE(seen);
  // As wide as "Press Esc to continue" plus 6 columns.
  EXPECT_EQ(width, 21 + 6);
  EXPECT_FALSE(ui::Screen().Contains("Press Esc to continue"));  // closed again
}

TEST_F(DialogTest, MessageBoxFormatsAnErrorWithItsArgument) {
  bool seen = false;
  WhenWaiting([&](const ui::CellGrid& g) { seen = g.Contains("/tmp/X.DPC"); },
              [](ui::ScriptedBackend& t) { t.Key(key::kEscape); });
  ShowMessage(MessageOf(0x80CC), "/tmp/X.DPC");
  EXPECT_TRUE(seen);
}

TEST_F(DialogTest, QuestionOfTheMessageLibraryKeepsItsLines) {
  // The Hardware System Data question: its lines end with backslash-n.
  bool lines = false, backslash = true;
  WhenWaiting(
      [&](const ui::CellGrid& g) {
        lines = g.Contains("This change affects related settings (rotary positions, channel") &&
                g.Contains("CTCSS and security settings, rotary control). Answer Yes to");
        backslash = g.Contains("\\");
      },
      [](ui::ScriptedBackend& t) { t.Type("y"); });
  EXPECT_TRUE(AskYesNo(MessageOf(0x80D7)));
  EXPECT_TRUE(lines);
  EXPECT_FALSE(backslash);
  term_.Type("n");
  EXPECT_FALSE(AskYesNo(10));  // "Save changes to disk ?"
}

TEST_F(DialogTest, NumberWithoutTextShowsNothing) {
  const int presents = term_.presents();
  ShowMessage(11);  // an unused table entry
  EXPECT_EQ(term_.reads(), 0);
  EXPECT_GE(term_.presents(), presents);
}

TEST_F(DialogTest, HelpInsideAMessageBoxFollowsTheErrorHelpTable) {
  struct Case {
    MessageNumber number;
    std::string expected_help;
  };
  const Case cases[] = {
      {MessageOf(0x80CC), "help of topic 9"},
      {MessageOf(0x8177), "help of topic 484"},
  };
  for (const auto& c : cases) {
    ui::SetHelpTopic(5);
    bool seen = false;
    term_.Key(key::kHelp);
    WhenWaiting([&](const ui::CellGrid& g) { seen = g.Contains(c.expected_help); },
                [](ui::ScriptedBackend& t) { t.Keys({key::kEscape, key::kEscape}); });
    ShowMessage(c.number, "x");
    EXPECT_TRUE(seen) << c.number;
    EXPECT_EQ(ui::CurrentHelpTopic(), 5);  // the caller's topic is back
  }
  // An error that is not in the table shows no topic at all.
  bool any_topic = true;
  term_.Key(key::kHelp);
  WhenWaiting([&](const ui::CellGrid& g) { any_topic = g.Contains("help of topic"); },
              [](ui::ScriptedBackend& t) { t.Keys({key::kEscape, key::kEscape}); });
  ShowMessage(MessageOf(0x80C9), "x");
  EXPECT_FALSE(any_topic);
}

TEST_F(DialogTest, TextBoxStaysOpenUntilClosed) {
  int width = 30;
  BoxHandle box = ShowTextBox(44, NoText, NoText, false, 0, 0, 0, width);  // "Validating Data"
  ASSERT_NE(box, NoBox);
  EXPECT_EQ(width, 30);
  EXPECT_TRUE(term_.screen().Contains("Validating Data"));
  EXPECT_EQ(FrameWidth(term_.screen()), 32);
  CloseBox(box);
  EXPECT_FALSE(term_.screen().Contains("Validating Data"));

  // A long bottom text widens the box and the width goes back to the caller.
  width = 10;
  box = ShowTextBox(44, 46, NoText, false, 0, 0, 4, width);  // bottom "Press Esc to abort "
  EXPECT_EQ(width, 19 + 4);
  CloseBox(box);
  box = ShowTextBox(44, 46, 31, false, 0, 0, 4, width);  // titled "Download radio software"
  EXPECT_EQ(width, 23 + 4);
  EXPECT_TRUE(term_.screen().Contains("Download radio software"));  // the title is never cut
  CloseBox(box);
}

TEST_F(DialogTest, FlashErasureNotice) {
  BoxHandle box = ShowFlashErasureNotice();
  EXPECT_TRUE(term_.screen().Contains("FLASH erasure in progress..."));
  EXPECT_TRUE(term_.screen().Contains("Download radio software"));  // the title is never cut
  CloseBox(box);
}

TEST_F(DialogTest, EnterTextAcceptsOrLeaves) {
  std::string name;
  term_.Type("FLEET");
  term_.Key(key::kEnter);
  EXPECT_EQ(EnterText(35, "OLD.DPC", 64, "", name), 0);
  EXPECT_EQ(name, "FLEET");

  term_.Type("NEW");
  term_.Key(key::kEscape);
  EXPECT_EQ(EnterText(35, "OLD.DPC", 64, "", name), 1);

  // The mask drops characters it does not allow.
  term_.Type("1a2b3");
  term_.Key(key::kEnter);
  EXPECT_EQ(EnterText(35, "", 8, "0123456789", name), 0);
  EXPECT_EQ(name, "123");

  // Above 253 characters nothing is shown at all.
  const int reads = term_.reads();
  EXPECT_EQ(EnterText(35, "", 254, "", name), 1);
  EXPECT_EQ(term_.reads(), reads);
}

TEST_F(DialogTest, TypingAfterAPrefilledDirectoryAddsToIt) {
  struct Case {
    const char* initial;
    const char* expected;
  };
  for (const Case c : {Case{"sub/", "sub/B"}, Case{"C:\\data\\", "C:\\data\\B"},
                       Case{"sub/A.DPC", "B"}, Case{"", "B"}}) {
    std::string name;
    term_.Type("B");
    term_.Key(key::kEnter);
    EXPECT_EQ(EnterText(38, c.initial, 64, "", name), 0);
    EXPECT_EQ(name, c.expected) << c.initial;
  }
}

TEST_F(DialogTest, AQuestionShowsALongPathWhole) {
  const std::string path = "/home/technician/radio-fleets/fire-brigade-north/2024/spring/"
                           "handhelds/FLEET01.DPC";
  bool first = false, second = false;
  WhenWaiting(
      [&](const ui::CellGrid& g) {
        // Too long for one line: broken after a separator, never cut off.
        first = g.Contains(" /home/technician/radio-fleets/fire-brigade-north/2024/spring/handhelds/ ");
        second = g.Contains(" FLEET01.DPC ? ");
      },
      [](ui::ScriptedBackend& t) { t.Type("n"); });
  EXPECT_FALSE(AskYesNoPlain("Delete file  " + path + " ?"));
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST_F(DialogTest, EnterTextFieldSize) {
  struct Case {
    int length;
    int box_columns;
  };
  // 64: the field and a margin; 78: as wide as the screen, no margin;
  // 79: lines of 60; 8: as wide as the title "Enter source file:".
  for (const Case c : {Case{64, 68}, Case{78, 80}, Case{79, 64}, Case{8, 22}}) {
    std::string text;
    int width = 0;
    WhenWaiting([&](const ui::CellGrid& g) { width = FrameWidth(g); },
                [](ui::ScriptedBackend& t) { t.Key(key::kEscape); });
    EnterText(35, "", c.length, "", text);
    EXPECT_EQ(width, c.box_columns) << c.length;
  }
  // All 78 characters of the widest one-line field are typed and kept.
  std::string text;
  term_.Type(std::string(78, 'w'));
  term_.Key(key::kEnter);
  EXPECT_EQ(EnterText(35, "", 78, "", text), 0);
  EXPECT_EQ(text, std::string(78, 'w'));
}

std::optional<std::string> PickFleet(std::string_view entry, std::string_view pattern) {
  if (pattern != "*.DPC") return std::nullopt;
  return std::string(entry) + "FLEET01.DPC";
}

TEST_F(DialogTest, F2OffersTheListAndKeyBarIsRestored) {
  PushKeyBar(276);
  std::string name;
  bool bar_shown = false;
  term_.Type("/data/");
  term_.Key(key::kF2);
  WhenWaiting([&](const ui::CellGrid& g) { bar_shown = g.RowContains(24, "F2-LIST FILES"); },
              [](ui::ScriptedBackend& t) { t.Key(key::kEnter); });
  EXPECT_EQ(EnterTextWithKeyBar(789, 12, 280, 35, "", 64, "", name, 2, PickFleet, "*.DPC"), 0);
  EXPECT_EQ(name, "/data/FLEET01.DPC");
  // Shown at once, not only with whatever is drawn next.
  EXPECT_EQ(term_.screen().RowText(24), TextTableEntry(276));
  EXPECT_EQ(KeyBarDepth(), 1);
  EXPECT_TRUE(bar_shown);
  PopKeyBar();
}

TEST_F(DialogTest, KeyBarOnTheBottomLine) {
  auto bar_row = [] { return ui::Screen().RowText(24); };
  PushKeyBar(276);
  EXPECT_EQ(bar_row().substr(0, 9), " F1-HELP ");
  EXPECT_EQ(bar_row().substr(70), " ESC-EXIT ");
  PushKeyBar(275);
  EXPECT_NE(bar_row().find("F8-STATUS"), std::string::npos);
  SetKeyBarsFrozen(true);
  PopKeyBar();  // a printout runs: nothing changes
  EXPECT_NE(bar_row().find("F8-STATUS"), std::string::npos);
  SetKeyBarsFrozen(false);
  PopKeyBar();
  EXPECT_EQ(bar_row().find("F8-STATUS"), std::string::npos);
  PopKeyBar();
  EXPECT_EQ(bar_row(), std::string(80, ' '));
}

TEST_F(DialogTest, GaugeInABox) {
  int width = 40;
  BoxHandle box = ShowTextBox(9, NoText, NoText, false, 0, 0, 0, width, "radio");  // 9 lines
  DrawPercentGauge(box, 2, 1, 0, 120, 100, 38, 100);
  EXPECT_EQ(ui::WindowCell(box, 2, 1).ch, '0');
  EXPECT_EQ(ui::WindowCell(box, 3, 1).ch, 0xDA);
  EXPECT_EQ(ui::WindowCell(box, 4, 1 + 30).ch, 0xDB);   // 30 blocks from column 1
  EXPECT_EQ(ui::WindowCell(box, 4, 1 + 31).ch, ' ');
  EXPECT_EQ(ui::WindowCell(box, 5, 1 + 31).ch, 0xC1);   // tick at 100 %
  CloseBox(box);
}

TEST_F(DialogTest, SuspendLeavesOnlyHelpAndResumeBringsAllBack) {
  int calls = 0;
  ui::BindKey(key::kMemoryStatus, [&] { ++calls; });
  ui::BindKey(key::kExit, [&] { ++calls; });
  SuspendHotKeys();
  EXPECT_TRUE(HotKeysSuspended());
  EXPECT_NE(ui::StateOfKey(key::kMemoryStatus), ui::KeyState::Bound);
  EXPECT_EQ(ui::StateOfKey(key::kHelp), ui::KeyState::Bound);
  SuspendHotKeys();  // a pop-up inside a pop-up
  ResumeHotKeys();
  EXPECT_NE(ui::StateOfKey(key::kMemoryStatus), ui::KeyState::Bound);
  ResumeHotKeys();
  EXPECT_FALSE(HotKeysSuspended());
  EXPECT_EQ(ui::StateOfKey(key::kMemoryStatus), ui::KeyState::Bound);
  EXPECT_EQ(ui::StateOfKey(key::kExit), ui::KeyState::Bound);
  EXPECT_EQ(calls, 0);
}

TEST_F(DialogTest, LookAheadReplaysTheStartupKeysInOrder) {
  ReplayStartupKeys("\x07R\x07X.DPC\x07" "D\x07");
  std::string seen;
  while (ui::LookAheadCount() > 0) {
    ui::Event e = ui::GetEvent();
    seen += e.IsKey(key::kEnter) ? '|' : static_cast<char>(e.value);
  }
  EXPECT_EQ(seen, "|R|X.DPC|D|");
}

TEST_F(DialogTest, ValidationReportsSuccessOnlyWhenAsked) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  TheCustomerData().WriteParameterValue(111, 0, 0, 0, 1);  // the Channel menu: nothing fails
  bool seen = false;
  WhenWaiting([&](const ui::CellGrid& g) { seen = g.Contains("Validation successful"); },
              [](ui::ScriptedBackend& t) { t.Type("x"); });
  EXPECT_EQ(RunValidation(true), 1);
  EXPECT_TRUE(seen);
  const int reads = term_.reads();
  EXPECT_EQ(RunValidation(false), 1);
  EXPECT_EQ(term_.reads(), reads);  // no box waited for a key
  ClearCustomerData();
}

TEST_F(DialogTest, FailedValidationSaysSoEvenWhenQuiet) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);  // no menu slot holds the Channel menu
  bool seen = false;
  WhenWaiting([&](const ui::CellGrid& g) { seen = g.Contains("Validation checking failed"); },
              [](ui::ScriptedBackend& t) { t.Type("x"); });
  EXPECT_EQ(RunValidation(false), 0);
  EXPECT_TRUE(seen);
  ClearCustomerData();
}

TEST_F(DialogTest, EepromGaugeShowsTheScale) {
  bool help = false, gauge = false;
  term_.Key(key::kHelp);
  WhenWaiting(
      [&](const ui::CellGrid& g) {
        help = g.Contains("help of topic 334");
      },
      [&](ui::ScriptedBackend& t) {
        t.Key(key::kEscape);
        t.OnEmpty([&](ui::ScriptedBackend& t2) {
          test::ExpectScreen(t2.screen(), "shell/eeprom_gauge");
          gauge = true;
          t2.OnEmpty({});
          t2.Key(key::kEscape);
        });
      });
  ui::SetHelpTopic(6);
  EepromGauge();
  EXPECT_TRUE(help);
  EXPECT_TRUE(gauge);
  EXPECT_EQ(ui::CurrentHelpTopic(), 6);
  EXPECT_FALSE(HotKeysSuspended());
}

// The heap and stack addresses are this process's own: the fixture shows
// each as 14 '#' (0x and the 12 digits of a user-space address).
ui::CellGrid WithoutAddresses(ui::CellGrid g) {
  for (int r = 0; r < ui::kScreenRows; ++r) {
    const std::string row = g.RowText(r);
    for (auto at = row.find("= 0x"); at != std::string::npos; at = row.find("= 0x", at + 1)) {
      const int from = static_cast<int>(at) + 2;
      for (int c = from; c < from + 14; ++c) g.Put(r, c, '#', g.at(r, c).attr);
    }
  }
  return g;
}

TEST_F(DialogTest, MemoryStatusShowsThePlatformFigures) {
  MemoryFigures figures;
  figures.total_bytes = 655360;
  figures.available_bytes = 200000;
  figures.heap_arena_bytes = 4096;
  figures.heap_free_bytes = 1000;
  InjectMemoryFigures(&figures);
  bool shown = false;
  WhenWaiting(
      [&](const ui::CellGrid& g) {
        test::ExpectScreen(WithoutAddresses(g), "shell/memory_status");
        shown = true;
      },
      [](ui::ScriptedBackend& t) { t.Key(key::kEscape); });
  MemoryStatusScreen();
  InjectMemoryFigures(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ui::Screen().Contains("MEMORY STATUS"));
}

TEST_F(DialogTest, DeclinedExitCarriesOnWithEveryKeyBound) {
  ui::BindKey(key::kMemoryStatus, [] {});
  ui::BindKey(key::kExit, [] { ExitProgram(); });
  ui::SetHelpTopic(5);
  bool asked = false;
  WhenWaiting([&](const ui::CellGrid& g) { asked = g.Contains("exit the programmer"); },
              [](ui::ScriptedBackend& t) { t.Type("n"); });
  ExitProgram();
  EXPECT_TRUE(asked);
  EXPECT_EQ(ui::StateOfKey(key::kExit), ui::KeyState::Bound);
  EXPECT_EQ(ui::StateOfKey(key::kMemoryStatus), ui::KeyState::Bound);
  EXPECT_EQ(ui::CurrentHelpTopic(), 5);
}

// A form of one field of `type` at row 1, column 1, with the program's
// field handlers installed.
std::unique_ptr<ui::Form> OneFieldForm(ui::FieldType type, int width) {
  InstallFieldTypeHandlers();
  auto form = ui::CreateForm({.title = "T", .rows = 3, .columns = 20, .row = 0, .column = 0,
                              .help_topic = -1, .border = true});
  ui::Field field;
  field.row = 1;
  field.column = 1;
  field.width = width;
  field.max_length = width;
  field.type = type;
  form->AddField(field);
  return form;
}

TEST_F(DialogTest, TextFieldOfOnlySpacesBecomesEmpty) {
  auto form = OneFieldForm(ui::FieldType::Text, 6);
  const int index = 0;
  form->field(index).text = "NAME";
  term_.Type("   ");
  term_.Keys({key::kEnter, key::kEscape});
  ui::RunForm(*form);
  EXPECT_EQ(form->field(index).text, "");
  ui::CloseForm(*form);
}

TEST_F(DialogTest, TwoWayChoiceAsksAgainWhenTheCheckSaysSo) {
  auto form = OneFieldForm(ui::FieldType::Toggle, 3);
  const int index = 0;
  int checks = 0;
  form->field(index).check = [&](ui::Form&, int, std::int32_t) { return ++checks == 1 ? -1 : 4; };
  form->AttachChoices(index, {{"No", 0}, {"Yes", 1}});
  form->SelectChoice(index, 0);
  // First pick refused by the check, the second one stored with its state.
  term_.Keys({key::kDown, key::kEnter, key::kDown, key::kEnter, key::kEscape});
  ui::RunForm(*form);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(form->field(index).value, 1);
  EXPECT_EQ(form->field(index).state, 4);
  ui::CloseForm(*form);
}

}  // namespace
}  // namespace kvx
