// Golden screens of the alignment on the in-memory terminal against
// kvx40-radio: the Alignment Menu and one page of each kind. The radio's
// sensors do not drift here, so every live readout settles on one value
// and the fixtures hold it in place.
#include "alignment_radio_fixture.h"

#include "alignment/readout.h"
#include "custdata/value_conversions.h"
#include "golden_screen.h"

namespace kvx {
namespace {

class AlignmentGoldenTest : public AlignmentRadioTest {
 protected:
  void SetUp() override {
    AlignmentRadioTest::SetUp();
    state_.afc.swing = 0;
    state_.signal.swing = 0;
    TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 10;
    TheSignalRing() = {};
  }
  // The image holds the radio's alignment values, as after the preparation.
  void Prepare() {
    StartRadio();
    SetWorkingHardwareCode(state_.hardware_code);
    TheCustomerData() = MakeDefaultImage(state_.hardware_code);
    RadioInformationBytes info{};
    std::copy(state_.radio_information.begin(), state_.radio_information.end(), info.begin());
    TheCustomerData().InstallRadioInformation(info);
  }

  // One step of a script: once `ready` holds for the screen and the live
  // readouts had 400 ms to read (or after 3 s, which the golden then
  // shows), `act` looks at it and types.
  // Real time: the simulated radio's readings, which the goldens show, move
  // on its own clock.
  struct Step {
    std::function<bool(const ui::CellGrid&)> ready;
    std::function<void(ui::ScriptedBackend&)> act;
  };
  void RunSteps(std::vector<Step> steps, const std::function<void()>& run) {
    std::size_t next = 0;
    std::int64_t since = MonotonicMilliseconds();
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      if (next >= steps.size()) return;
      const std::int64_t waited = MonotonicMilliseconds() - since;
      if ((waited < 400 || !steps[next].ready(t.screen())) && waited < 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.Pause();
        return;
      }
      steps[next++].act(t);
      since = MonotonicMilliseconds();
    });
    run();
    term_.OnEmpty(nullptr);
    EXPECT_EQ(next, steps.size()) << "the script was not used up";
  }
  void RunPage(const PageSet& set, int page, std::array<std::uint8_t, 5> counters, std::vector<Step> steps) {
    PageSetState s;
    s.page = page;
    for (std::size_t i = 0; i < counters.size(); ++i) s.counters[i] = counters[i];
    RunSteps(std::move(steps), [&] { EXPECT_EQ(RunPageSet(set, s), ResultOk); });
    ui::ClearIdleHook();
  }
};

std::function<bool(const ui::CellGrid&)> Shows(std::string text) {
  return [text](const ui::CellGrid& g) { return g.Contains(text); };
}
auto Golden(std::string name, std::vector<ui::LogicalKey> keys = {key::kEscape}) {
  return [name, keys](ui::ScriptedBackend& t) {
    test::ExpectScreen(t.screen(), name);
    for (ui::LogicalKey k : keys) t.Key(k);
  };
}
TEST_F(AlignmentGoldenTest, AlignmentMenu) {
  StartRadio();
  TheCustomerData() = MakeDefaultImage(state_.hardware_code);
  SetDataModifiedFlag(false);
  RunSteps({{Shows("Alignment Menu"), Golden("alignment/alignment_menu")}}, EnterAlignment);
}

// Pages of the transmitter set: power (level 2, frequency 3), TCXO, the
// modulation page on the VCO attenuator (frequency 2).
TEST_F(AlignmentGoldenTest, TransmitterPages) {
  struct Case {
    const char* golden;
    int page;
    std::array<std::uint8_t, 5> counters;
    const char* value;  // the value row once the stored value is shown
  } cases[] = {
      {"alignment/transmitter_power", 2, {2, 3, 1, 1, 0}, "setting = 122"},
      {"alignment/tcxo", 3, {1, 1, 1, 1, 0}, "TCXO DAC setting = 100"},
      {"alignment/modulation_vco", 4, {1, 2, 2, 1, 0}, "VCO attenuator setting =  64"},
      // Both attenuators: an instruction broken over two lines.
      {"alignment/modulation_dual", 6, {1, 1, 1, 1, 0}, "TCXO attenuator setting ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Prepare();
    RunPage(TransmitterPageSet(), c.page, c.counters, {{Shows(c.value), Golden(c.golden)}});
    StopRadio();
  }
}

// The discriminator page: the AFC bar graph at the top of its range, then
// one step up past it with the verdict in the title.
TEST_F(AlignmentGoldenTest, DiscriminatorPageWithTheAfcBarGraph) {
  state_.radio_information[1] = 34;  // AFC 128 + 3 x 2 = 134
  Prepare();
  ASSERT_EQ(ReadAdjustedValue(24, 0), 34);
  RunPage(ReceiverPageSet(false), kReceiverDiscriminator, {1, 1, 1, 1, 1},
          {{Shows("AFC"), Golden("alignment/discriminator", {key::kUp})},
           {Shows("AFC"), Golden("alignment/discriminator_up")}});
  StopRadio();
}

// The audio attenuator page: instructions broken over lines.
TEST_F(AlignmentGoldenTest, AudioAttenuatorPage) {
  Prepare();
  RunPage(ReceiverPageSet(false), kReceiverAudio, {1, 1, 1, 1, 1},
          {{Shows("Attenuator setting"), Golden("alignment/audio_attenuator")}});
  StopRadio();
}

// The squelch page at level 2 with its indicator.
TEST_F(AlignmentGoldenTest, SquelchPage) {
  Prepare();
  RunPage(ReceiverPageSet(false), kReceiverSquelch, {1, 1, 2, 1, 1},
          {{Shows("Squelch"), Golden("alignment/squelch")}});
  StopRadio();
}

// Page 8: the space bar stores the mean of a full ring of readings.
TEST_F(AlignmentGoldenTest, SearchPageStoresTheMeanOfTheRing) {
  Prepare();
  const std::int64_t start = MonotonicMilliseconds();
  // At rate 10 the ring is full after a second.
  const auto ring_full = [&](const ui::CellGrid&) { return MonotonicMilliseconds() - start > 1500; };
  RunPage(ReceiverPageSet(false), kReceiverSearch, {1, 1, 1, 1, 2},
          {{ring_full, Golden("alignment/search", {})},
           {[](const ui::CellGrid&) { return true; }, [](ui::ScriptedBackend& t) { t.Type(" "); }},
           {Shows("Search"), Golden("alignment/search_stored")}});
  StopRadio();
}

}  // namespace
}  // namespace kvx
