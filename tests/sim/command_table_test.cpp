// The simulated radio against the command table the programmer's wrappers
// use: every command is acknowledged, and exactly the information requests
// (codes below 0x80) are answered with a data frame.
#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/radio_command_codes.h"
#include "sim/radio_engine.h"
#include "sim/radio_state.h"

namespace kvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Answer {
  bool acked = false;
  std::vector<Payload> replies;
};

// Sends one command and takes everything the radio sends until it falls
// silent, acknowledging each data frame as the programmer would.
Answer Exchange(RadioEngine& engine, std::uint8_t code, std::int64_t& now) {
  const Bytes command = EncodeFrame(0, kCtrlData, EncodePayload(code, 0, Bytes(3, 0)));
  engine.Receive(command.data(), command.size(), now);
  Answer answer;
  FrameReceiver rx;
  for (int round = 0; round < 600; ++round) {
    std::vector<std::uint8_t> acks;
    for (const auto& burst : engine.TakeOutput()) {
      for (std::uint8_t b : burst) {
        const ReceiverEvent e = rx.Feed(b);
        if (e.kind == ReceiverEventKind::kAck) answer.acked = true;
        if (e.kind != ReceiverEventKind::kDataFrame) continue;
        Payload p;
        if (DecodePayload(rx.Data(), p)) answer.replies.push_back(p);
        acks.push_back(e.seq);
      }
    }
    for (std::uint8_t seq : acks) {
      const Bytes ack = EncodeFrame(seq, kCtrlAck, {});
      engine.Receive(ack.data(), ack.size(), now);
    }
    const auto due = engine.NextDue();
    if (acks.empty() && !due) break;
    if (acks.empty()) now = *due;
    engine.Advance(now);
  }
  return answer;
}

TEST(SimulatedRadioCommands, EveryTableCommandIsAnsweredAsTheTableSays) {
  for (const RadioCommandInfo& c : RadioCommandTable) {
    RadioState state = DefaultRadioState();
    state.software = Bytes(300, 0x5A);
    RadioEngine engine(state, {});
    std::int64_t now = 1000;
    const Answer a = Exchange(engine, c.code, now);
    EXPECT_TRUE(a.acked) << c.name;
    if (c.code >= 0x80) {
      EXPECT_TRUE(a.replies.empty()) << c.name << " is only acknowledged";
      continue;
    }
    ASSERT_FALSE(a.replies.empty()) << c.name << " has no reply";
    const std::uint8_t expected = c.code == kCmdEraseFlash ? kReplyErased : c.code;
    EXPECT_EQ(a.replies.front().code, expected) << c.name;
  }
}

}  // namespace
}  // namespace kvx::sim
