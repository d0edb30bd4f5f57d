// The receiver's live readings against the alignment values the radio was
// sent, through the engine as the programmer sees them.
#include <gtest/gtest.h>

#include <set>

#include "link/frame.h"
#include "link/radio_command_codes.h"
#include "sim/radio_engine.h"
#include "sim/radio_state.h"

namespace kvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No drift: the readings show the model alone.
    state_.afc = {128, 0, 5};
    state_.signal = {60, 0, 8};
    engine_ = std::make_unique<RadioEngine>(state_, faults_);
  }
  // Sends a command, acknowledges its replies; the data of the first reply.
  Bytes Send(std::uint8_t code, const Bytes& data = {}) {
    const Bytes f = EncodeFrame(seq_++, kCtrlData, EncodePayload(code, 0, data));
    engine_->Receive(f.data(), f.size(), now_);
    Bytes reply;
    for (const auto& burst : engine_->TakeOutput()) {
      FrameReceiver rx;
      for (auto b : burst) {
        const ReceiverEvent e = rx.Feed(b);
        if (e.kind == ReceiverEventKind::kNak) naks_++;
        if (e.kind != ReceiverEventKind::kDataFrame) continue;
        Payload p;
        DecodePayload(rx.Data(), p);
        reply = p.data;
        const Bytes ack = EncodeFrame(e.seq, kCtrlAck, {});
        engine_->Receive(ack.data(), ack.size(), now_);
      }
    }
    now_ += 100;
    return reply;
  }
  std::uint8_t Afc() { return Send(kCmdReadAfcVoltage).at(0); }
  Bytes Status() { return Send(kCmdReadReceiverStatus); }

  RadioState state_ = DefaultRadioState();
  Faults faults_;
  std::unique_ptr<RadioEngine> engine_;
  std::int64_t now_ = 1000;
  std::uint8_t seq_ = 1;
  int naks_ = 0;
};

TEST_F(BenchTest, AfcFollowsTheDiscriminatorOffset) {
  struct Case {
    std::uint8_t offset;
    std::uint8_t afc;
  } cases[] = {{32, 128}, {33, 131}, {31, 125}, {0, 32}, {63, 221}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.offset});
    Send(kCmdSetDiscriminatorOffset, {c.offset});
    EXPECT_EQ(state_.radio_information[1], c.offset);
    EXPECT_EQ(Afc(), c.afc);
  }
}

TEST_F(BenchTest, AfcDriftsAroundItsValue) {
  state_.afc = {128, 6, 2};
  engine_ = std::make_unique<RadioEngine>(state_, faults_);
  Send(kCmdSetDiscriminatorOffset, {32});
  std::set<int> seen;
  for (int i = 0; i < 20; ++i) seen.insert(Afc());
  EXPECT_GT(seen.size(), 3u);
  EXPECT_GE(*seen.begin(), 122);
  EXPECT_LE(*seen.rbegin(), 134);
}

// The front-end values of the test frequency last tuned decide the signal.
TEST_F(BenchTest, SignalPeaksAtTheBestFrontEndTuning) {
  struct Case {
    std::uint8_t frequency, filter1, filter2;
    std::uint8_t signal;
  } cases[] = {
      {0, 16, 18, 100},  // both at their best: 60 + 40
      {0, 17, 18, 97},
      {0, 10, 18, 82},
      {2, 16, 20, 94},
      {1, 0, 0, 0},      // far off: no signal at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.frequency});
    Send(kCmdSetFrontEndFilter, {c.frequency, 0, c.filter1});
    Send(kCmdSetFrontEndFilter, {c.frequency, 1, c.filter2});
    EXPECT_EQ(state_.radio_information[26 + c.frequency], c.filter1);
    EXPECT_EQ(state_.radio_information[29 + c.frequency], c.filter2);
    EXPECT_EQ(Status().at(0), c.signal);
  }
}

// Signal 100 is level 25: the squelch opens at the threshold of the level
// last set and closes only the hysteresis below it.
TEST_F(BenchTest, SquelchOpensAtTheThresholdWithHysteresis) {
  Send(kCmdSetFrontEndFilter, {0, 0, 16});
  Send(kCmdSetFrontEndFilter, {0, 1, 18});
  Send(kCmdSetSquelchHysteresis, {3});
  struct Step {
    std::uint8_t code;
    Bytes data;
    std::uint8_t open;
  } steps[] = {
      {kCmdSetSquelchThreshold, {1, 30}, 0},  // level 2 above the signal
      {kCmdSetSquelchThreshold, {1, 25}, 1},  // reached: opens
      {kCmdSetSquelchThreshold, {1, 27}, 1},  // within the hysteresis: stays open
      {kCmdSetSquelchThreshold, {1, 29}, 0},  // beyond it: closes
      {kCmdSetSquelchThreshold, {1, 27}, 0},  // closed stays closed until 25
      {kCmdSetNarrowbandValue, {2, 20}, 1},   // the 12.5 kHz level 2 now counts
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(int{s.data[1]});
    Send(s.code, s.data);
    EXPECT_EQ(Status().at(1), s.open);
  }
}

TEST_F(BenchTest, ARefusedCommandIsNakedAtEveryTryAndNotStored) {
  faults_.refuse_command = kCmdSetDiscriminatorOffset;
  engine_ = std::make_unique<RadioEngine>(state_, faults_);
  const std::uint8_t before = state_.radio_information[1];
  for (int i = 0; i < 3; ++i) {
    const Bytes f = EncodeFrame(7, kCtrlData, EncodePayload(kCmdSetDiscriminatorOffset, 0, Bytes{9}));
    engine_->Receive(f.data(), f.size(), now_);
    for (const auto& burst : engine_->TakeOutput()) {
      FrameReceiver rx;
      for (auto b : burst)
        if (rx.Feed(b).kind == ReceiverEventKind::kNak) ++naks_;
    }
  }
  EXPECT_EQ(naks_, 3);
  EXPECT_EQ(state_.radio_information[1], before);
  Send(kCmdSetAudioAttenuator, {5});
  EXPECT_EQ(state_.radio_information[2], 5) << "other commands go through";
}

}  // namespace
}  // namespace kvx::sim
