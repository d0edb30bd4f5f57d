// The simulated radio's behaviour without a line: frames in, bursts out.
#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/radio_command_codes.h"
#include "sim/radio_engine.h"
#include "sim/radio_state.h"

namespace kvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Frame {
  ReceiverEventKind kind;
  std::uint8_t seq;
  Payload payload;
};

// Parses a burst the way the programmer would.
std::vector<Frame> Frames(const Bytes& burst) {
  FrameReceiver rx;
  std::vector<Frame> out;
  for (auto b : burst) {
    const ReceiverEvent e = rx.Feed(b);
    if (e.kind == ReceiverEventKind::kNone) continue;
    Frame f{e.kind, e.seq, {}};
    if (e.kind == ReceiverEventKind::kDataFrame) DecodePayload(rx.Data(), f.payload);
    out.push_back(f);
  }
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  void Make(Faults faults = {}) { engine_ = std::make_unique<RadioEngine>(state_, faults); }
  std::vector<std::vector<Frame>> Command(std::uint8_t seq, std::uint8_t code, std::uint16_t param = 0,
                                          const Bytes& data = {}) {
    const Bytes f = EncodeFrame(seq, kCtrlData, EncodePayload(code, param, data));
    engine_->Receive(f.data(), f.size(), now_);
    return Bursts();
  }
  std::vector<std::vector<Frame>> Supervisory(bool ack, std::uint8_t seq) {
    const Bytes f = EncodeFrame(seq, ack ? kCtrlAck : kCtrlNak, {});
    engine_->Receive(f.data(), f.size(), now_);
    return Bursts();
  }
  std::vector<std::vector<Frame>> Bursts() {
    std::vector<std::vector<Frame>> out;
    for (const auto& b : engine_->TakeOutput()) out.push_back(Frames(b));
    return out;
  }

  RadioState state_ = DefaultRadioState();
  std::unique_ptr<RadioEngine> engine_;
  std::int64_t now_ = 1000;
};

TEST_F(EngineTest, RefusalTravelsRightBehindTheAckOfThePreviousBlock) {
  Faults f;
  f.refuse_block = 2;
  f.refuse_reason = 4;
  Make(f);
  auto out = Command(0, 0x9A, 0, {3, 0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), 1u) << "the start frame is only acknowledged";
  out = Command(1, 0x9A, 1, Bytes(256, 1));
  ASSERT_EQ(out.size(), 1u) << "one burst";
  ASSERT_EQ(out[0].size(), 2u);
  EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kAck);
  EXPECT_EQ(out[0][0].seq, 1);
  EXPECT_EQ(out[0][1].kind, ReceiverEventKind::kDataFrame);
  EXPECT_EQ(out[0][1].payload.code, 0xD6);
  EXPECT_EQ(out[0][1].payload.data, (Bytes{0, 4}));
  EXPECT_TRUE(Command(2, 0x9A, 2, Bytes(256, 2)).empty()) << "the refused block is not answered";
  Supervisory(true, out[0][1].seq);
  out = Command(2, 0x9A, 0);  // end frame
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kAck);
  EXPECT_FALSE(engine_->TakeStateChanged()) << "a refused download changes nothing";
}

TEST_F(EngineTest, UploadIsStopAndWaitWithResends) {
  Make();
  state_.customer_data = Bytes(600, 0x42);  // 3 blocks
  auto out = Command(7, 0x13);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 2u) << "ACK and the block count";
  EXPECT_EQ(out[0][1].payload.data, (Bytes{3, 0}));
  const std::uint8_t count_seq = out[0][1].seq;
  EXPECT_TRUE(Supervisory(true, static_cast<std::uint8_t>(count_seq + 9)).empty()) << "a stray ACK moves nothing";
  out = Supervisory(false, count_seq);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0].seq, count_seq) << "NAK: the same frame again";
  out = Supervisory(true, count_seq);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0].payload.param, 1);
  EXPECT_NE(out[0][0].seq, count_seq) << "each new frame has its own SEQ";
  // Not acknowledged: sent again after the resend time, then given up.
  const std::uint8_t block_seq = out[0][0].seq;
  int resends = 0;
  for (int i = 0; i < 20; ++i) {
    now_ += 1000;
    engine_->Advance(now_);
    for (const auto& burst : Bursts()) {
      ASSERT_EQ(burst[0].seq, block_seq);
      ++resends;
    }
  }
  EXPECT_EQ(resends, 10);
}

TEST_F(EngineTest, ACommandSentAgainIsAcknowledgedButNotRunAgain) {
  Make();
  auto out = Command(3, 0x18);
  ASSERT_EQ(out[0].size(), 2u);
  out = Command(3, 0x18);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), 1u) << "only the ACK";
  // The same SEQ with other bytes is a new command (after a failed one).
  out = Command(3, 0x21);
  ASSERT_EQ(out[0].size(), 2u);
  EXPECT_EQ(out[0][1].payload.code, 0x21);
}

TEST_F(EngineTest, ReplyWhoseAckIsLostGoesOutTwiceAndWaitsForTheSecondAck) {
  Faults f;
  f.lose_ack_code = kReplyErased;
  Make(f);
  Command(0, kCmdEraseFlash);
  now_ = *engine_->NextDue();
  engine_->Advance(now_);
  auto out = Bursts();
  ASSERT_EQ(out.size(), 1u) << "one burst";
  ASSERT_EQ(out[0].size(), 2u);
  EXPECT_EQ(out[0][0].payload.code, kReplyErased);
  EXPECT_EQ(out[0][1].seq, out[0][0].seq) << "the same frame again";
  EXPECT_EQ(out[0][1].payload.data, out[0][0].payload.data);
  Supervisory(true, out[0][0].seq);  // lost
  ASSERT_TRUE(engine_->NextDue().has_value()) << "still waiting for an ACK";
  Supervisory(true, out[0][0].seq);
  EXPECT_FALSE(engine_->NextDue().has_value());
  // Other replies are not touched.
  out = Command(1, kCmdReadStateByte);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), 2u) << "ACK and one reply";
}

// A new programmer run starts at SEQ 0 and may well send the command the
// last run ended with: that is no repetition.
TEST_F(EngineTest, SameCommandOfANewRunIsRunAgain) {
  const struct {
    const char* name;
    std::int64_t later_ms;
    bool line_opened;
    bool runs_again;
  } cases[] = {
      {"a try 0.6 s later", 600, false, false},
      {"after the line was opened again", 10, true, true},
      {"3 s later", 3000, false, true},
  };
  for (const auto& c : cases) {
    Make();
    ASSERT_EQ(Command(0, kCmdReadSoftwarePartNumber)[0].size(), 2u) << c.name;
    Supervisory(true, 0);
    now_ += c.later_ms;
    if (c.line_opened) engine_->LineOpened();
    const auto out = Command(0, kCmdReadSoftwarePartNumber);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].size(), c.runs_again ? 2u : 1u) << c.name;
    EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kAck) << c.name;
  }
}

TEST_F(EngineTest, TriesAreIgnoredThenNakedThenAckedWithTheWrongSequence) {
  Faults f;
  f.ignore_first = 1;
  f.nak_first = 1;
  f.wrong_seq_first = 1;
  Make(f);
  EXPECT_TRUE(Command(5, 0x80, 0, {9}).empty());
  auto out = Command(5, 0x80, 0, {9});
  EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kNak);
  out = Command(5, 0x80, 0, {9});
  EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kAck);
  EXPECT_EQ(out[0][0].seq, 4);
  out = Command(5, 0x80, 0, {9});
  EXPECT_EQ(out[0][0].seq, 5);
  EXPECT_EQ(state_.radio_information[0], 9);
}

TEST_F(EngineTest, SilentAfterSomeCommands) {
  Faults f;
  f.silent_after = 2;
  Make(f);
  EXPECT_FALSE(Command(0, 0x80, 0, {1}).empty());
  EXPECT_FALSE(Command(1, 0x80, 0, {2}).empty());
  EXPECT_TRUE(Command(2, 0x80, 0, {3}).empty());
}

TEST_F(EngineTest, BadFrameFromTheProgrammerIsNaked) {
  Make();
  Bytes f = EncodeFrame(6, kCtrlData, EncodePayload(0x18, 0, {}));
  f[f.size() - 2] ^= 1;
  engine_->Receive(f.data(), f.size(), now_);
  auto out = Bursts();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0].kind, ReceiverEventKind::kNak);
  EXPECT_EQ(out[0][0].seq, 6);
}

TEST_F(EngineTest, EraseIsConfirmedWhenItsTimeHasPassed) {
  Make();
  ASSERT_EQ(Command(1, 0x15)[0].size(), 1u);
  EXPECT_TRUE(state_.software.empty());
  ASSERT_TRUE(engine_->NextDue().has_value());
  now_ = *engine_->NextDue();
  engine_->Advance(now_);
  auto out = Bursts();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][0].payload.code, kReplyErased);
}

// The serial line comes after the radio information block and overrides
// its bytes, so a state file can give a radio its own serial number.
TEST(RadioStateFile, SerialNumberLineSetsTheRadioInformationBlock) {
  RadioState s = DefaultRadioState();
  EXPECT_EQ(RadioSerialNumber(s), "40817732");
  ASSERT_TRUE(SetRadioSerialNumber(s, "FLT7"));
  EXPECT_EQ(std::string(s.radio_information.begin() + 64, s.radio_information.begin() + 72), "FLT7    ");
  const std::string text = FormatRadioState(s);
  EXPECT_NE(text.find("\nserial = FLT7\n"), std::string::npos);
  RadioState back;
  std::string error;
  ASSERT_TRUE(ParseRadioState(text + "serial = W2\n", back, error)) << error;
  EXPECT_EQ(RadioSerialNumber(back), "W2");
  // Bytes that are no such text stay in the block and get no line.
  s.radio_information[65] = 0;
  EXPECT_EQ(RadioSerialNumber(s), "");
  EXPECT_EQ(FormatRadioState(s).find("serial ="), std::string::npos);
  EXPECT_FALSE(SetRadioSerialNumber(s, ""));
}

TEST(RadioStateFile, RoundTripAndErrorsNameTheLine) {
  RadioState s = DefaultRadioState();
  s.build_label = "AB CD  ";
  s.customer_data = {1, 2, 3};
  s.signal = {10, 20, 30};
  RadioState back;
  std::string error;
  ASSERT_TRUE(ParseRadioState(FormatRadioState(s), back, error)) << error;
  EXPECT_TRUE(FormatRadioState(back) == FormatRadioState(s));
  EXPECT_EQ(back.build_label, "AB CD  ");

  struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"state_byte = 300\n", "line 1: state_byte must be 0..255"},
      {"# c\nradio_information = 00\n", "line 2: radio_information needs 101 hex bytes"},
      {"customer_data = 0G\n", "line 1: customer_data is not hex"},
      {"colour = blue\n", "line 1: unknown name colour"},
      {"sensor.signal = 1 2\n", "line 1: sensor needs base (0..255) swing (0..255) period (1..65535 s)"},
      {"no equals sign\n", "line 1: expected name = value"},
      {"serial = 123456789\n", "line 1: serial needs 1 to 8 printable characters"},
      {"serial = A B\n", "line 1: serial needs 1 to 8 printable characters"},
  };
  for (const auto& b : bad) {
    RadioState t;
    EXPECT_FALSE(ParseRadioState(b.text, t, error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
  // A text is one reply: more than 256 characters would make a frame the
  // programmer can only reject.
  RadioState t;
  EXPECT_TRUE(ParseRadioState("build_label = " + std::string(256, 'L') + "\n", t, error)) << error;
  EXPECT_FALSE(ParseRadioState("build_label = " + std::string(257, 'L') + "\n", t, error));
  EXPECT_EQ(error, "line 1: build_label longer than 256 characters");
  EXPECT_FALSE(ParseRadioState("software_part_number = " + std::string(300, 'P') + "\n", t, error));
  EXPECT_EQ(error, "line 1: software_part_number longer than 256 characters");
}

TEST(RadioStateFile, FallbackStreamIsConsistent) {
  const Bytes s = FallbackCustomerDataStream("01H1111SA91AZ001");
  auto word = [&](int w) { return s[2 * w] | s[2 * w + 1] << 8; };
  EXPECT_EQ(word(0), 44);
  EXPECT_EQ(word(2), static_cast<int>(s.size()));
  EXPECT_EQ(word(10), static_cast<int>(s.size()));
  EXPECT_EQ(word(21), static_cast<int>(s.size()));
  EXPECT_EQ(std::string(s.begin() + 44 + 575, s.begin() + 44 + 575 + 16), "01H1111SA91AZ001");
}

}  // namespace
}  // namespace kvx::sim
