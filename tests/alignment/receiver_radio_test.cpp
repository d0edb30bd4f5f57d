// The receiver pages against kvx40-radio on a pseudo-terminal, the screens
// on the in-memory terminal: the bytes of every receiver set command, the
// image written only after the radio's acknowledgement, limits that beep
// and send nothing, the search threshold from the ring, and a radio that
// stops answering or refuses a command in the middle of a page.
#include <gtest/gtest.h>

#include <thread>

#include "alignment/adjust.h"
#include "alignment/page_set.h"
#include "alignment/procedures.h"
#include "alignment/readout.h"
#include "alignment_radio_fixture.h"
#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "setup/setup.h"
#include "sim_radio.h"
#include "text/message_file.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ReceiverRadioTest : public AlignmentRadioBase {
 protected:
  void SetUp() override {
    StartTicks();
    StartScreens();
    TheSetupRecord().bytes[SetupRecord::kReadoutRate] = 10;
    state_ = sim::DefaultRadioState();
  }
  // A radio of 25 kHz channels; `narrowband` puts 0xEA into parameter 352.
  void StartRadio(bool narrowband, const std::vector<std::string>& args = {}) {
    std::string code = state_.hardware_code;
    ASSERT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), kFieldChannelSpacing, 2));
    state_.hardware_code = code;
    state_.radio_information[72] = narrowband ? 0xEA : 0x00;
    ASSERT_NO_FATAL_FAILURE(AlignmentRadioBase::StartRadio(args));
    ClearCustomerData(true);
    TheCustomerData() = MakeDefaultImage(code);
    RadioInformationBytes info{};
    std::copy(state_.radio_information.begin(), state_.radio_information.end(), info.begin());
    TheCustomerData().InstallRadioInformation(info);
    SetWorkingHardwareCode(code);
  }
  // Distinct data of the frames of `code`, in order (retries folded).
  std::vector<Bytes> SentData(std::uint8_t code) const {
    std::vector<Bytes> out;
    for (const LoggedCommand& c : Sent(code))
      if (out.empty() || out.back() != c.data) out.push_back(c.data);
    return out;
  }
  void RunOn(int page, const std::array<std::uint8_t, 5>& counters, bool narrowband) {
    PageSetState state;
    state.page = page;
    for (std::size_t i = 0; i < counters.size(); ++i) state.counters[i] = counters[i];
    EXPECT_EQ(RunPageSet(ReceiverPageSet(narrowband), state), ResultOk);
    ui::ClearIdleHook();
  }
};

// ↑ once on each page with a value: the stored value goes first, then the
// new one, in the command's own bytes; the image and the radio hold it.
TEST_F(ReceiverRadioTest, EveryReceiverSetCommandOnTheWire) {
  struct Case {
    const char* what;
    int page;
    std::array<std::uint8_t, 5> counters;  // filter, frequency, squelch, 12.5 kHz squelch, search
    ParameterNumber parameter;
    std::uint8_t element;
    std::uint8_t code;
    Bytes first, second;  // the stored value sent, then the stepped one
    std::size_t radio_at;  // where the radio information holds it
  } cases[] = {
      {"audio attenuator", 2, {1, 1, 1, 1, 1}, 25, 0, 0x85, {3}, {4}, 2},
      {"audio 12.5 kHz", 3, {1, 1, 1, 1, 1}, 355, 0, 0xB5, {0, 3}, {0, 4}, 90},
      {"discriminator", 4, {1, 1, 1, 1, 1}, 24, 0, 0x86, {32}, {33}, 1},
      {"front end 1 at Low", 5, {1, 1, 1, 1, 1}, 44, 0, 0x84, {0, 0, 12}, {0, 0, 13}, 26},
      {"front end 2 at High", 5, {2, 3, 1, 1, 1}, 45, 2, 0x84, {2, 1, 12}, {2, 1, 13}, 31},
      {"squelch level 3", 6, {1, 1, 3, 1, 1}, 28, 0, 0x87, {2, 20}, {2, 21}, 5},
      {"squelch 12.5 kHz level 4", 7, {1, 1, 1, 4, 1}, 355, 4, 0xB5, {4, 20}, {4, 21}, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.radio_information = sim::DefaultRadioState().radio_information;
    state_.radio_information[c.radio_at] = c.first.back();
    StartRadio(true);
    ASSERT_EQ(ReadAdjustedValue(c.parameter, c.element), c.first.back());
    term_.Keys({key::kUp, key::kEscape});
    RunOn(c.page, c.counters, true);
    EXPECT_EQ(SentData(c.code), (std::vector<Bytes>{c.first, c.second}));
    EXPECT_EQ(ReadAdjustedValue(c.parameter, c.element), c.second.back());
    EXPECT_EQ(Sent(0x95).size() >= 1, true) << "tuned to the test frequency";
    const sim::RadioState after = radio_.Stop();
    EXPECT_EQ(after.radio_information[c.radio_at], c.second.back());
  }
}

// At 0 and at the maximum the arrows beep and nothing more goes out; the
// AFC range does not stop the discriminator DAC below 63.
TEST_F(ReceiverRadioTest, LimitsBeepAndSendNothing) {
  struct Case {
    const char* what;
    int page;
    std::size_t radio_at;
    std::uint8_t value;
    ui::LogicalKey k;
    std::uint8_t code;
  } cases[] = {
      {"attenuator at 7", 2, 2, 7, key::kUp, 0x85},
      {"attenuator at 0", 2, 2, 0, key::kDown, 0x85},
      {"discriminator at 63", 4, 1, 63, key::kUp, 0x86},
      {"squelch at 63", 6, 3, 63, key::kUp, 0x87},
      {"front end at 31", 5, 26, 31, key::kUp, 0x84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.radio_information = sim::DefaultRadioState().radio_information;
    state_.radio_information[c.radio_at] = c.value;
    StartRadio(false);
    const int beeps = term_.beeps();
    term_.Keys({c.k, c.k, key::kEscape});
    RunOn(c.page, {1, 1, 1, 1, 1}, false);
    EXPECT_EQ(term_.beeps() - beeps, 2);
    EXPECT_EQ(SentData(c.code).size(), 1u) << "only the stored value";
    radio_.Stop();
  }
}

// The space bar stores the mean of the ring, zeros of places not yet read
// included; arrows beep there.
TEST_F(ReceiverRadioTest, SearchThresholdFromTheRing) {
  StartRadio(false);
  TheSignalRing() = SignalRing{};
  TheSignalRing().Add(200);
  TheSignalRing().Add(100);
  term_.Keys({key::kUp});
  term_.Type(" ");
  term_.Key(key::kEscape);
  const int beeps = term_.beeps();
  RunOn(8, {1, 1, 1, 1, 2}, false);
  EXPECT_EQ(term_.beeps() - beeps, 1);
  const std::vector<Bytes> sent = SentData(0x88);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (Bytes{1, state_.radio_information[9]})) << "the stored level 2 value first";
  // 300 / 10 at once; readings taken before the key would add to the ring.
  const std::uint8_t stored = ReadAdjustedValue(32, 0);
  EXPECT_EQ(sent[1], (Bytes{1, stored}));
  EXPECT_GE(stored, 30);
  EXPECT_EQ(radio_.Stop().radio_information[9], stored);
}

// A radio that refuses the command or stops answering: the page set closes,
// the image keeps what the radio last took.
TEST_F(ReceiverRadioTest, TheImageChangesOnlyAfterTheAck) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::uint8_t kept;
  } cases[] = {
      {"refused", {"--refuse-command", "0x86"}, 40},
      // 0x95, 0x86 40, 0x86 41 answered; the second step gets nothing.
      {"stops answering", {"--silent-after", "3"}, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_.radio_information = sim::DefaultRadioState().radio_information;
    state_.radio_information[1] = 40;
    StartRadio(false, c.args);
    term_.Keys({key::kUp, key::kUp, key::kEnter});
    RunOn(4, {1, 1, 1, 1, 1}, false);
    EXPECT_EQ(ReadAdjustedValue(24, 0), c.kept);
    EXPECT_EQ(radio_.Stop().radio_information[1], c.kept);
  }
}

// On page 4 the bar graph shows the AFC voltage, read at the rate while no
// key comes, and moving with the offset.
TEST_F(ReceiverRadioTest, AfcReadoutAtTheRateWithoutKeys) {
  state_.afc = {128, 0, 5};
  StartRadio(false);
  DriveReadoutClock(1000);
  RunOn(4, {1, 1, 1, 1, 1}, false);
  term_.OnEmpty(nullptr);
  const std::size_t readings = Sent(0x04).size();
  // Rate 10: a reading once more than 100 ms have passed, at 105, 210 ... 945.
  EXPECT_EQ(readings, 9u);
  // 128 at the default offset 32: within 119..135, no verdict.
  EXPECT_FALSE(term_.screen().Contains("OUT OF RANGE")) << term_.screen().ToUtf8();
  radio_.Stop();
}

}  // namespace
}  // namespace kvx
