// The alignment against kvx40-radio on a pseudo-terminal (10 ms ticks), its
// screens on the in-memory terminal: preparing and restoring the radio,
// the pending-restore mark after a failure, the menu's ways out, the adjust
// loop's send-then-store order and the readout rate.
#include "alignment_radio_fixture.h"

#include "alignment/alignment_printout.h"
#include "print_file.h"

namespace kvx {
namespace {

TEST_F(AlignmentRadioTest, PrepareSavesTheRadioAndRestorePutsItsDataBack) {
  StartRadio();
  ASSERT_EQ(PrepareTransceiver(), ResultOk);
  std::string description;
  ASSERT_EQ(ReadFileDescription(Saved(), description), ResultOk);
  EXPECT_EQ(description, "Align Cust Data");
  EXPECT_TRUE(fs::exists(Pending()));
  EXPECT_TRUE(EarlierRestorePending());
  // The alignment data went in with the radio's own hardware code; the
  // radio's alignment values are in the image although a file was read.
  ASSERT_EQ(Sent(0x9A).size() >= 3, true);
  EXPECT_EQ(TheCustomerData().ReadHardwareCode().substr(0, 16), state_.hardware_code);
  EXPECT_EQ(ReadAdjustedValue(23, 0), kRadioTcxo);
  EXPECT_EQ(TheAlignmentState().transfer_window_open, false);

  ASSERT_EQ(RestoreTransceiver(), ResultOk);
  EXPECT_FALSE(fs::exists(Pending()));
  EXPECT_TRUE(fs::exists(Saved())) << "the saved data stay on disk";
  EXPECT_EQ(ReadAdjustedValue(23, 0), kRadioTcxo);
  const sim::RadioState after = StopRadio();
  EXPECT_EQ(after.customer_data, original_);
}

TEST_F(AlignmentRadioTest, AFailedPreparationLeavesTheSavedDataAndTheMark) {
  // 0x18, 0x18, 0x13 (upload), 0x14, 0x18: the alignment data download then
  // gets no answer.
  StartRadio({"--silent-after", "5"});
  EXPECT_NE(PrepareTransceiver(), ResultOk);
  EXPECT_TRUE(fs::exists(Saved()));
  EXPECT_TRUE(EarlierRestorePending());
}

TEST_F(AlignmentRadioTest, UndecodableHardwareCodeIsRefusedBeforeAnythingChanges) {
  state_.hardware_code = "01H1111#A91AZ001";  // no channel spacing
  StartRadio();
  EXPECT_EQ(PrepareTransceiver(), ErrAlignmentHardwareCode);
  EXPECT_EQ(TheAlignmentState().pending_argument, "channel spacing");
  EXPECT_FALSE(TheAlignmentState().prepared);
  EXPECT_FALSE(fs::exists(Saved()));
  EXPECT_TRUE(Sent(0x13).empty());
}

TEST_F(AlignmentRadioTest, RestoreRefusesAnotherModelAndReturnsToTheMenu) {
  StartRadio();
  ASSERT_EQ(PrepareTransceiver(), ResultOk);
  // Another model now answers on the line.
  state_.hardware_code = "01H1111SA91AL001";
  ASSERT_TRUE(DecodeHardwareCodeField(state_.hardware_code, kFieldTransceiverModel));
  ASSERT_NE(DecodeHardwareCodeField(state_.hardware_code, kFieldTransceiverModel),
            DecodeHardwareCodeField(sim::DefaultRadioState().hardware_code, kFieldTransceiverModel));
  StopRadio();
  StartRadio();
  RestoreFailure failure = RestoreFailure::kNone;
  EXPECT_EQ(RestoreTransceiver(&failure), ErrModelMismatch);
  EXPECT_EQ(failure, RestoreFailure::kBackToMenu);
  EXPECT_TRUE(Sent(0x9A).empty());
  EXPECT_TRUE(EarlierRestorePending());
}

// The ways into and out of the module, from the Initial Menu's Alt-A.
TEST_F(AlignmentRadioTest, EnterAndLeaveCases) {
  struct Case {
    const char* what;
    bool modified;
    std::vector<std::function<void(ui::ScriptedBackend&)>> steps;
    bool prepared;  // the alignment data went to the radio
  } cases[] = {
      {"unsaved data, no", true, {[](auto& t) { t.Type("n"); }}, false},
      {"Esc on the menu", false, {[](auto& t) { t.Key(key::kEscape); }}, true},
      {"the Exit item", false, {[](auto& t) { t.Key(key::kEnd); t.Key(key::kEnter); }}, true},
      {"unsaved data, yes, then Esc", true, {[](auto& t) { t.Type("y"); }, [](auto& t) { t.Key(key::kEscape); }},
       true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Saved());
    fs::remove(Pending());
    StartRadio();
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    SetDataModifiedFlag(c.modified);
    steps_ = c.steps;
    seen_.clear();
    Run(EnterAlignment);
    const std::size_t downloads = Sent(0x9A).size();
    const sim::RadioState after = StopRadio();
    EXPECT_EQ(after.customer_data, original_);
    if (!c.prepared) {
      EXPECT_TRUE(Received().empty()) << "nothing is sent";
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(dir_.path())) files.push_back(e.path().filename().string());
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, (std::vector<std::string>{"KVXALIGN.DPC", "KVXSETUP.DAT"})) << "nothing is written";
      EXPECT_TRUE(DataModifiedFlag()) << "the unsaved data stay as they were";
      continue;
    }
    // Alignment data in, the radio's own data back.
    EXPECT_GE(downloads, 6u);
    EXPECT_TRUE(fs::exists(Saved()));
    EXPECT_FALSE(fs::exists(Pending()));
    EXPECT_EQ(ui::StateOfKey(key::kExit), ui::KeyState::Bound) << "the exit key is back";
    EXPECT_TRUE(CurrentFileName().empty());
  }
}

TEST_F(AlignmentRadioTest, AnEarlierAlignmentIsRestoredFirstOrNothingHappens) {
  StartRadio({"--silent-after", "5"});
  EXPECT_NE(PrepareTransceiver(), ResultOk);
  ASSERT_TRUE(EarlierRestorePending());
  const auto saved_before = fs::last_write_time(Saved());

  // No: nothing is sent and PALSAVED.DPK is not touched.
  StopRadio();
  StartRadio();
  steps_ = {[](auto& t) { t.Type("n"); }};
  Run(EnterAlignment);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(fs::last_write_time(Saved()), saved_before);
  EXPECT_TRUE(EarlierRestorePending());
  ASSERT_FALSE(seen_.empty());
  EXPECT_TRUE(seen_[0].Contains("An earlier alignment did not restore")) << seen_[0].ToUtf8();

  // Yes: the saved data go back, then the alignment runs as usual.
  steps_ = {[](auto& t) { t.Type("y"); }, [](auto& t) { t.Key(key::kEscape); }};
  seen_.clear();
  Run(EnterAlignment);
  EXPECT_FALSE(EarlierRestorePending());
  const sim::RadioState after = StopRadio();
  EXPECT_EQ(after.customer_data, original_);
}

// AdjustValue on the TCXO value: the stored value goes first; every change
// is sent and reaches the image only once the radio acknowledged it.
TEST_F(AlignmentRadioTest, AdjustSendsFirstAndStoresOnlyWhatTheRadioTook) {
  struct Case {
    const char* what;
    std::uint8_t start;
    std::vector<ui::LogicalKey> keys;
    std::vector<std::string> radio_args;
    std::vector<std::uint8_t> sent;  // values of 0x80 in order
    std::uint8_t stored;
    int beeps;
    Result result;
  } cases[] = {
      {"up twice", 100, {key::kUp, key::kUp}, {}, {100, 101, 102}, 102, 0, ResultOk},
      {"down at 0", 0, {key::kDown}, {}, {0}, 0, 1, ResultOk},
      {"up at the maximum", 255, {key::kUp}, {}, {255}, 255, 1, ResultOk},
      {"other keys beep", 10, {key::kEnter, key::kLeft}, {}, {10}, 10, 2, ResultOk},
      {"no answer to the change", 100, {key::kUp}, {"--silent-after", "1"}, {100, 101}, 100, 0, ErrNoResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRadio(c.radio_args);
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    RadioInformationBytes info{};
    TheCustomerData().InstallRadioInformation(info);
    ASSERT_EQ(StoreAdjustedValue(23, 0, c.start), ResultOk);
    const int beeps = term_.beeps();
    for (ui::LogicalKey k : c.keys) term_.Key(k);
    term_.Key(key::kEscape);
    AdjustRequest request;
    request.parameter = 23;
    request.maximum = 255;
    request.send = [](std::uint8_t v) { return CmdSetTcxo(v); };
    const Result r = AdjustValue(request);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ReadAdjustedValue(23, 0), c.stored);
    EXPECT_EQ(term_.beeps() - beeps, c.beeps);
    if (r == ResultOk) {
      EXPECT_EQ(ui::GetKey(), key::kEscape) << "Escape is pushed back for the page set";
    }
    std::vector<std::uint8_t> sent;
    for (const LoggedCommand& cmd : Sent(0x80))
      if (sent.empty() || cmd.data.at(0) != sent.back()) sent.push_back(cmd.data.at(0));
    EXPECT_EQ(sent, c.sent);
    const sim::RadioState after = StopRadio();
    if (r == ResultOk) {
      EXPECT_EQ(after.radio_information[0], c.stored) << "the radio stores what it took";
    }
  }
}

// A readout at rate 10 reads about ten times a second while no key comes.
TEST_F(AlignmentRadioTest, ReadoutRunsAtTheRateWithoutKeys) {
  StartRadio();
  TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 10;
  int readings = 0;
  InstallReadout([&] {
    ReplyBytes reply;
    ++readings;
    return CmdReadAfcVoltage(reply);
  });
  DriveReadoutClock(1000);
  WaitForPageKey();
  term_.OnEmpty(nullptr);
  ui::ClearIdleHook();
  // Rate 10: a reading once more than 100 ms have passed, at 105, 210 ... 945.
  EXPECT_EQ(readings, 9);
  EXPECT_EQ(static_cast<int>(Sent(0x04).size()) >= readings, true);
}

// The menu item's printout of the simulated radio's default state: the
// same sheet kvx40-cli align-print gives (the golden its test checks too).
TEST_F(AlignmentRadioTest, PrintAlignmentParamsOfTheDefaultRadioIsTheArchivedSheet) {
  state_ = sim::DefaultRadioState();
  StartRadio();
  ASSERT_EQ(PrepareTransceiver(), ResultOk);
  {
    test::PrintFileScope print(dir_.path());
    ASSERT_EQ(PrintAlignmentParameters(), ResultOk);
    const std::string sheet = test::ReadPrintout(KVX_TESTS_DIR "/alignment/golden/sim_default_params.lst");
    EXPECT_FALSE(sheet.empty());
    EXPECT_TRUE(print.Printed() == sheet)
        << "the menu item's printout differs from tests/alignment/golden/sim_default_params.lst";
  }
  EXPECT_EQ(RestoreTransceiver(), ResultOk);
}

}  // namespace
}  // namespace kvx
