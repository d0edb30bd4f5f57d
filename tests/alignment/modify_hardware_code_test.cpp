// Modify Hardware Code against kvx40-radio on a pseudo-terminal (10 ms
// ticks), the screens on the in-memory terminal: F7 with yes and with no,
// the read-back, the skip of the restore after a model change, the key bar
// and F7's names, a radio that stops answering.
#include "alignment/modify_hardware_code.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "alignment/alignment.h"
#include "alignment_radio_fixture.h"
#include "servicelog/service_log.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "golden_screen.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "temp_dir.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "transfer/transfer_user.h"
#include "ui/form.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

using Step = std::function<void(ui::ScriptedBackend&)>;

constexpr std::uint8_t kRead = 0x18;
constexpr std::uint8_t kWrite = 0xAB;
constexpr std::uint8_t kDownload = 0x9A;

// The radio's code with one field changed.
std::string WithField(std::string code, int field, std::uint8_t index) {
  code.resize(kHardwareCodeLength, '\0');
  EncodeHardwareCodeField(std::span<char>(code), field, index);
  return code.substr(0, 16);
}

// The screen's items: the model first, the market code next.
const Step kNextModel = [](ui::ScriptedBackend& t) {
  t.Type(" ");
  t.Key(key::kTab);
  t.Type("y");  // "... related parameters ?"
};
const Step kNextMarket = [](ui::ScriptedBackend& t) {
  t.Key(key::kTab);
  t.Type(" ");
  t.Key(key::kTab);
};
const Step kF7 = [](ui::ScriptedBackend& t) { t.Key(key::kF7); };
const Step kYes = [](ui::ScriptedBackend& t) { t.Type("y"); };
const Step kNo = [](ui::ScriptedBackend& t) { t.Type("n"); };
const Step kEscape = [](ui::ScriptedBackend& t) { t.Key(key::kEscape); };

class ModifyHardwareCodeTest : public AlignmentRadioBase {
 protected:
  void SetUp() override {
    StartTicks();
    ASSERT_NO_FATAL_FAILURE(UseOwnSetupFile({"KVXSETUP.DAT", "KVXALIGN.DPC"}));
    SetTransferUser(&user_);  // transfers run without windows of their own here
    StartScreens();
    state_ = sim::DefaultRadioState();
    original_ = MakeDefaultImage(state_.hardware_code).TransferStream();
    state_.customer_data = original_;
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    TheAlignmentState() = AlignmentState{};
  }

  std::vector<std::uint8_t> Codes() const {
    std::vector<std::uint8_t> codes;
    for (const LoggedCommand& c : Received()) codes.push_back(c.code);
    return codes;
  }
  // Each time the script runs dry the screen is kept and the next step
  // types; none left: Esc.
  void Run(std::vector<Step> steps, const std::function<void()>& run) {
    std::size_t next = 0;
    seen_.clear();
    term_.OnEmpty([this, next, steps = std::move(steps)](ui::ScriptedBackend& t) mutable {
      seen_.push_back(t.screen());
      on_empty_();
      if (next < steps.size()) steps[next++](t);
    });
    run();
    term_.OnEmpty(nullptr);
  }
  void RunItem(std::vector<Step> steps) {
    Run(std::move(steps), [this] { result_ = ModifyHardwareCode(); });
  }
  std::string ImageCode() const { return TheCustomerData().ReadHardwareCode().substr(0, 16); }

  std::vector<std::uint8_t> original_;
  std::vector<ui::CellGrid> seen_;
  std::function<void()> on_empty_ = [] {};
  Result result_ = ResultOk;
};

// F7 answered yes writes the image's code and reads the radio's back; no
// writes nothing and reads the radio's code back over the edits.
TEST_F(ModifyHardwareCodeTest, F7WritesOnlyAfterYesAndReadsTheRadiosCodeBack) {
  const std::string radio_code = state_.hardware_code;
  const std::string france = WithField(radio_code, kFieldMarket, 1);
  const struct Case {
    const char* what;
    Step answer;
    std::string radio_after;
  } cases[] = {
      {"yes", kYes, france},
      {"no", kNo, radio_code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.hardware_code = radio_code;
    TheCustomerData() = MakeDefaultImage(WithField(radio_code, kFieldMarket, 5));  // not the radio's
    StartRadio();
    RunItem({kNextMarket, kF7, c.answer, kEscape});
    ASSERT_GE(seen_.size(), 4u);
    EXPECT_TRUE(seen_[0].Contains("Standard production")) << "the radio's code is shown";
    EXPECT_TRUE(seen_[1].Contains("France")) << seen_[1].ToUtf8();
    EXPECT_TRUE(seen_[2].Contains("WARNING")) << seen_[2].ToUtf8();
    EXPECT_TRUE(seen_[2].Contains("Continue to modify hardware code ?")) << seen_[2].ToUtf8();
    // After the answer: the radio's code on the screen.
    EXPECT_FALSE(seen_[3].Contains("WARNING"));
    EXPECT_TRUE(seen_[3].Contains(c.radio_after.c_str())) << seen_[3].ToUtf8();
    EXPECT_EQ(result_, ResultOk);
    EXPECT_EQ(ImageCode(), c.radio_after);

    const std::vector<LoggedCommand> writes = Sent(kWrite);
    std::vector<std::uint8_t> codes = Codes();
    if (c.radio_after == france) {
      ASSERT_EQ(writes.size(), 1u);
      std::string sent(writes[0].data.begin(), writes[0].data.end());
      EXPECT_EQ(sent.size(), 17u) << "16 characters and the NUL";
      EXPECT_EQ(sent.substr(0, 16), france);
      EXPECT_EQ(codes, (std::vector<std::uint8_t>{kRead, kWrite, kRead, kRead}));
    } else {
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(codes, (std::vector<std::uint8_t>{kRead, kRead, kRead}));
    }
    EXPECT_FALSE(TheAlignmentState().skip_restore) << "the model stayed";
    EXPECT_EQ(StopRadio().hardware_code, c.radio_after) << "the radio keeps what it took";
  }
}

// Only a model that differs between the code read before and after the
// screen marks the saved data as another model's.
TEST_F(ModifyHardwareCodeTest, AChangedModelSetsSkipRestore) {
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    bool skip;
  } cases[] = {
      {"market written", {kNextMarket, kF7, kYes, kEscape}, false},
      {"model written", {kNextModel, kF7, kYes, kEscape}, true},
      {"model edited, F7 no", {kNextModel, kF7, kNo, kEscape}, false},
      {"model edited, never written", {kNextModel, kEscape}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheAlignmentState() = AlignmentState{};
    state_.hardware_code = sim::DefaultRadioState().hardware_code;
    StartRadio();
    RunItem(c.steps);
    EXPECT_EQ(result_, ResultOk);
    EXPECT_EQ(TheAlignmentState().skip_restore, c.skip);
    StopRadio();
  }
}

// Through the Alignment Menu: a new model leaves the radio with the
// alignment data and its new code, and the saved data stay unused.
TEST_F(ModifyHardwareCodeTest, AModelChangeSkipsTheRestore) {
  StartRadio();
  const auto menu_item = [](ui::ScriptedBackend& t) {
    t.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
  };
  std::size_t downloads_before_exit = 0;
  on_empty_ = [&] { downloads_before_exit = Sent(kDownload).size(); };
  Run({menu_item, kNextModel, kF7, kYes, kEscape, kEscape}, EnterAlignment);
  const std::string koala = WithField(sim::DefaultRadioState().hardware_code, kFieldTransceiverModel, 1);
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_TRUE(seen_[1].Contains("Hardware System Data")) << seen_[1].ToUtf8();
  EXPECT_TRUE(TheAlignmentState().skip_restore);
  EXPECT_EQ(Sent(kDownload).size(), downloads_before_exit) << "nothing goes back to the radio";
  EXPECT_FALSE(fs::exists(dir_.path() + "/PALSAVED.PND")) << "nothing is left to restore";
  EXPECT_TRUE(fs::exists(dir_.path() + "/PALSAVED.DPK"));
  for (const ui::CellGrid& g : seen_) EXPECT_FALSE(g.Contains("Press Esc to continue")) << g.ToUtf8();
  const sim::RadioState after = StopRadio();
  EXPECT_EQ(after.hardware_code, koala);
  EXPECT_NE(after.customer_data, original_) << "the alignment data stay in the radio";
}

// The same in the service log: the entry, the code changed, and the
// restore that did not happen.
TEST_F(ModifyHardwareCodeTest, TheServiceLogHasTheEntryTheCodeChangedAndTheSkippedRestore) {
  const std::string log = dir_.path() + "/log/service.db";
  servicelog::Configure({log, "kvx40dp", true});
  StartRadio();
  const auto menu_item = [](ui::ScriptedBackend& t) {
    t.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
  };
  Run({menu_item, kNextModel, kF7, kYes, kEscape, kEscape}, EnterAlignment);
  servicelog::Configure({});
  StopRadio();
  const std::string code = sim::DefaultRadioState().hardware_code;
  const std::string koala = WithField(code, kFieldTransceiverModel, 1);
  std::vector<servicelog::Record> records;
  ASSERT_EQ(servicelog::ReadRecords(log, {}, records), "");
  ASSERT_EQ(records.size(), 3u);
  const servicelog::Record& restore = records[0];
  const servicelog::Record& modify = records[1];
  const servicelog::Record& entry = records[2];
  EXPECT_EQ(entry.operation, "alignment-entry");
  EXPECT_EQ(entry.result_code, 0);
  EXPECT_EQ(entry.hardware_code, code);
  EXPECT_EQ(entry.backup_file, dir_.path() + "/PALSAVED.DPK");
  EXPECT_EQ(entry.sha256.size(), 64u);
  EXPECT_EQ(modify.operation, "modify-hardware-code");
  EXPECT_EQ(modify.hardware_code, koala);
  ASSERT_EQ(modify.changes.size(), 1u);
  EXPECT_EQ(modify.changes[0].parameter, "hardware code");
  EXPECT_EQ(modify.changes[0].old_value, code);
  EXPECT_EQ(modify.changes[0].new_value, koala);
  EXPECT_EQ(restore.operation, "alignment-restore");
  EXPECT_EQ(restore.result_text, "not restored: the radio's model was changed");
  EXPECT_TRUE(restore.changes.empty());
  for (const servicelog::Record& r : records) EXPECT_EQ(r.program, "kvx40dp");
}

// The Alignment Menu names F5 "GOTO" for the procedures; the Hardware System
// Data screen has no Goto menu, so F5 keeps its own names there.
TEST_F(ModifyHardwareCodeTest, F5HasNoGotoNamesOnTheScreen) {
  const std::string name = ui::KeyShortName(key::kGoto);
  const std::string description = ui::KeyDescription(key::kGoto);
  ASSERT_NE(name, "GOTO");
  StartRadio();
  const auto menu_item = [](ui::ScriptedBackend& t) {
    t.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
  };
  std::vector<std::pair<std::string, std::string>> names_seen;
  on_empty_ = [&] { names_seen.emplace_back(ui::KeyShortName(key::kGoto), ui::KeyDescription(key::kGoto)); };
  Run({menu_item, kEscape, kEscape}, EnterAlignment);
  ASSERT_GE(seen_.size(), 2u);
  ASSERT_TRUE(seen_[1].Contains("Hardware System Data")) << seen_[1].ToUtf8();
  EXPECT_EQ(names_seen[0].first, "GOTO") << "the menu itself";
  EXPECT_EQ(names_seen[1], std::make_pair(name, description)) << "the screen";
  EXPECT_EQ(ui::KeyShortName(key::kGoto), name) << "after the module";
  StopRadio();
}

// The screen's own key bar and F7 names while it runs; the caller's after.
TEST_F(ModifyHardwareCodeTest, KeyBarAndF7NamesWhileTheScreenRuns) {
  PushKeyBar(TextBarAlignment);
  const int depth = KeyBarDepth();
  const std::string name = ui::KeyShortName(key::kF7);
  const std::string description = ui::KeyDescription(key::kF7);
  const ui::KeyState state = ui::StateOfKey(key::kF7);
  StartRadio();
  std::string bar_during, name_during, description_during;
  on_empty_ = [&] {
    if (!bar_during.empty()) return;
    bar_during = term_.screen().RowText(24);
    name_during = ui::KeyShortName(key::kF7);
    description_during = ui::KeyDescription(key::kF7);
  };
  RunItem({kEscape});
  const std::string_view bar = TextTableEntry(TextBarModifyHardwareCode);
  const std::string_view menu_bar = TextTableEntry(TextBarAlignment);
  EXPECT_EQ(bar_during.substr(0, bar.size()), bar);
  EXPECT_EQ(name_during, "WRITE HARDWARE CODE");
  EXPECT_EQ(description_during, "Writes hardware code displayed to connected radio");
  EXPECT_EQ(KeyBarDepth(), depth);
  EXPECT_EQ(term_.screen().RowText(24).substr(0, menu_bar.size()), menu_bar);
  EXPECT_EQ(ui::KeyShortName(key::kF7), name);
  EXPECT_EQ(ui::KeyDescription(key::kF7), description);
  EXPECT_EQ(ui::StateOfKey(key::kF7), state);
  StopRadio();
  PopKeyBar();
}

// A radio that stops answering: its failure is shown, no screen without a
// code read; a write that got no answer keeps the edits in the image.
TEST_F(ModifyHardwareCodeTest, RadioFailuresAreShown) {
  const std::string france = WithField(state_.hardware_code, kFieldMarket, 1);
  const struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Step> steps;
    std::string image_code;
    bool screen_shown;
  } cases[] = {
      {"no answer at all", {"--silent"}, {kEscape}, state_.hardware_code, false},
      {"no answer to the write", {"--silent-after", "1"}, {kNextMarket, kF7, kYes, kEscape, kEscape, kEscape},
       france, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    StartRadio(c.args);
    RunItem(c.steps);
    EXPECT_EQ(result_, ErrNoResponse);
    bool shown = false, failure = false;
    for (const ui::CellGrid& g : seen_) {
      shown = shown || g.Contains("Hardware System Data");
      failure = failure || g.Contains("Press Esc to continue");
    }
    EXPECT_EQ(shown, c.screen_shown);
    EXPECT_TRUE(failure) << "the failure is shown";
    EXPECT_EQ(ImageCode(), c.image_code);
    StopRadio();
  }
}

TEST_F(ModifyHardwareCodeTest, TheScreenAndTheWarningAsDrawn) {
  StartRadio();
  PushKeyBar(TextBarAlignment);
  RunItem({kF7, kNo, kEscape});
  ASSERT_GE(seen_.size(), 2u);
  test::ExpectScreen(seen_[0], "alignment/modify_hardware_code");
  test::ExpectScreen(seen_[1], "alignment/modify_hardware_code_warning");
  StopRadio();
  PopKeyBar();
}

}  // namespace
}  // namespace kvx
