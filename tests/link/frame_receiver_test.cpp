// The frame format and the receiver's state machine, byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/radio_command_codes.h"
#include "link/frame_trace.h"
#include "link/radio_commands.h"

namespace kvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Seen {
  std::size_t at;  // index of the byte that completed the event
  ReceiverEventKind kind;
  std::uint8_t seq;
  FrameFault fault;
  bool nak;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> FeedAll(FrameReceiver& rx, const Bytes& bytes) {
  std::vector<Seen> seen;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const ReceiverEvent e = rx.Feed(bytes[i]);
    if (e.kind != ReceiverEventKind::kNone) seen.push_back({i, e.kind, e.seq, e.fault, e.nak_wanted});
  }
  return seen;
}

Bytes Data(std::size_t n, std::uint8_t fill = 0x5A) { return Bytes(n, fill); }

Bytes WithLen(std::uint8_t ctrl, std::uint16_t len) {
  return {0x00, 0x00, 0x02, 0x07, 0xF8, ctrl, static_cast<std::uint8_t>(len & 0xFF),
          static_cast<std::uint8_t>(len >> 8), 0x11, 0x22, 0x33};
}

Bytes Joined(Bytes front, const Bytes& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

Bytes Patched(Bytes b, std::size_t at, std::uint8_t value) {
  b[at] = value;
  return b;
}

constexpr auto kData = ReceiverEventKind::kDataFrame;
constexpr auto kAck = ReceiverEventKind::kAck;
constexpr auto kNak = ReceiverEventKind::kNak;
constexpr auto kErr = ReceiverEventKind::kError;
constexpr auto kOk = FrameFault::kNone;

struct Case {
  const char* name;
  Bytes bytes;
  std::vector<Seen> expected;
};

TEST(FrameReceiver, Table) {
  const Bytes ack = EncodeFrame(5, kCtrlAck, {});
  const Bytes nak = EncodeFrame(0x80, kCtrlNak, {});
  const Bytes data = EncodeFrame(9, kCtrlData, EncodePayload(0x18, 0, Data(17)));
  const Bytes largest = EncodeFrame(3, kCtrlData, Data(261));
  const Case cases[] = {
      {"ACK, n = 0", ack, {{9, kAck, 5, kOk, false}}},
      {"NAK, n = 0", nak, {{9, kNak, 0x80, kOk, false}}},
      {"data frame", data, {{data.size() - 1, kData, 9, kOk, false}}},
      {"LEN 269 is the largest frame", largest, {{largest.size() - 1, kData, 3, kOk, false}}},
      {"garbage and a lone 0x03 before STX", Joined({0x03, 0xFF, 0x00, 0x41, 0xF0}, ack),
       {{14, kAck, 5, kOk, false}}},
      {"bad complement: error at SEQ's partner, no NAK", Patched(ack, 4, 0x00),
       {{4, kErr, 5, FrameFault::kComplement, false}}},
      {"bad complement of a data frame: no NAK either", Patched(data, 4, 0x00),
       {{4, kErr, 9, FrameFault::kComplement, false}}},
      {"CTRL bit 5 differs from bit 7: NAK", Patched(ack, 5, 0xD0),
       {{5, kErr, 5, FrameFault::kCtrlCopies, true}}},
      {"CTRL bit 4 differs from bit 6: NAK", Patched(data, 5, 0x10),
       {{5, kErr, 9, FrameFault::kCtrlCopies, true}}},
      {"LEN 7 of a supervisory frame: error at the 6th byte, no NAK", WithLen(kCtrlAck, 7),
       {{7, kErr, 7, FrameFault::kLength, false}}},
      {"LEN 270 of a supervisory frame: no NAK", WithLen(kCtrlNak, 270), {{7, kErr, 7, FrameFault::kLength, false}}},
      {"LEN 7 of a data frame: NAK", WithLen(kCtrlData, 7), {{7, kErr, 7, FrameFault::kLength, true}}},
      {"LEN 270 of a data frame: NAK", WithLen(kCtrlData, 270), {{7, kErr, 7, FrameFault::kLength, true}}},
      {"bad CHK of an ACK: no NAK", Patched(ack, 8, 0xF9), {{8, kErr, 5, FrameFault::kCheck, false}}},
      {"bad CHK of a data frame: NAK", Patched(data, data.size() - 2, 0x00),
       {{data.size() - 2, kErr, 9, FrameFault::kCheck, true}}},
      {"bad ETX of a data frame: NAK", Patched(data, data.size() - 1, 0x04),
       {{data.size() - 1, kErr, 9, FrameFault::kEtx, true}}},
      {"bad ETX of a NAK: no NAK", Patched(nak, 9, 0x00), {{9, kErr, 0x80, FrameFault::kEtx, false}}},
  };
  for (const Case& c : cases) {
    FrameReceiver rx;
    EXPECT_EQ(FeedAll(rx, c.bytes), c.expected) << c.name;
    EXPECT_FALSE(rx.Synchronised()) << c.name << ": reset after the event";
  }
}

TEST(FrameReceiver, RecoversOnTheNextFrameAfterAnError) {
  FrameReceiver rx;
  Bytes bytes = Patched(EncodeFrame(1, kCtrlData, EncodePayload(0x20, 0, Data(4))), 8, 0x00);
  const Bytes good = EncodeFrame(2, kCtrlData, EncodePayload(0x21, 0, Bytes{0x7E}));
  bytes.insert(bytes.end(), good.begin(), good.end());
  const auto seen = FeedAll(rx, bytes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, kErr);
  EXPECT_EQ(seen[1].kind, kData);
  EXPECT_EQ(seen[1].seq, 2);
  Payload p;
  ASSERT_TRUE(DecodePayload(rx.Data(), p));
  EXPECT_EQ(p.code, 0x21);
  EXPECT_EQ(p.data, Bytes{0x7E});
}

TEST(FrameReceiver, BadCtrlAfterASupervisoryFrameGetsNoNak) {
  // Until CTRL is read the receiver still holds the last frame's kind.
  FrameReceiver rx;
  Bytes bytes = EncodeFrame(1, kCtrlAck, {});
  const Bytes bad = Patched(EncodeFrame(2, kCtrlData, EncodePayload(0x14, 0, {})), 5, 0x20);
  bytes.insert(bytes.end(), bad.begin(), bad.end());
  const auto seen = FeedAll(rx, bytes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].fault, FrameFault::kCtrlCopies);
  EXPECT_FALSE(seen[1].nak);
  // After a data frame the same bad CTRL is answered with a NAK.
  FrameReceiver rx2;
  bytes = EncodeFrame(1, kCtrlData, EncodePayload(0x14, 0, {}));
  bytes.insert(bytes.end(), bad.begin(), bad.end());
  const auto seen2 = FeedAll(rx2, bytes);
  ASSERT_EQ(seen2.size(), 2u);
  EXPECT_TRUE(seen2[1].nak);
}

TEST(FrameReceiver, BytesStillToComeOfTheFrameInProgress) {
  const Bytes longest = EncodeFrame(3, kCtrlData, Data(261));
  FrameReceiver rx;
  std::vector<std::size_t> rest;
  for (auto b : longest) {
    rx.Feed(b);
    rest.push_back(rx.BytesToEnd());
  }
  EXPECT_EQ(rest[1], 0u) << "in the lead-in no frame is in progress";
  EXPECT_EQ(rest[2], 7u) << "after STX: the rest of the shortest frame";
  EXPECT_EQ(rest[6], 3u);
  EXPECT_EQ(rest[7], 263u) << "once LEN is read: to its ETX";
  EXPECT_EQ(rest[269], 1u);
  EXPECT_EQ(rest[270], 0u);
}

TEST(FrameReceiver, LargestFrameKeepsAllItsDataInsideTheBuffer) {
  FrameReceiver rx;
  Bytes data(261);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  FeedAll(rx, EncodeFrame(0, kCtrlData, data));
  ASSERT_EQ(rx.Data().size(), 261u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), rx.Data().begin()));
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  char b[4];
  for (auto v : bytes) {
    std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", v);
    out += b;
  }
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The trace lines (time stamps cut off) of `bytes` arriving, the NAKs they
// ask for sent back, and then a quiet line.
std::vector<std::string> TraceOf(const Bytes& bytes) {
  std::vector<std::string> lines;
  TraceRecorder trace;
  trace.SetSink([&](const std::string& line) { lines.push_back(line.substr(13)); });
  FrameReceiver rx;
  for (auto b : bytes) {
    const bool was = rx.Synchronised();
    const ReceiverEvent e = rx.Feed(b);
    trace.Received(b, was, e);
    if (e.kind == ReceiverEventKind::kError && e.nak_wanted)
      trace.Sent(EncodeFrame(e.seq, kCtrlNak, {}), "NAK " + std::to_string(e.seq));
  }
  trace.Gap(rx.Synchronised());
  return lines;
}

TEST(TraceRecorder, EveryReceivedFrameKeepsItsBytesOnOneLine) {
  const Bytes ack = EncodeFrame(5, kCtrlAck, {});
  const Bytes data = EncodeFrame(9, kCtrlData, EncodePayload(kCmdReadHardwareCode, 0, Data(4)));
  const Bytes bad_chk = Patched(data, data.size() - 2, 0x00);
  const Bytes bad_complement = Patched(data, 4, 0x00);
  const Bytes bad_len = Patched(data, 7, 0x02);  // LEN 525
  const Bytes nak9 = EncodeFrame(9, kCtrlNak, {});
  const Bytes noise = {0x55, 0x41, 0x03};
  const struct {
    const char* name;
    Bytes bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a frame", data, {"RX " + Hex(data) + "  (data 9)"}},
      {"noise before a frame goes with it", Join({noise, ack}), {"RX " + Hex(Join({noise, ack})) + "  (ACK 5)"}},
      {"bad CHK: its ETX stays on the line, the NAK follows it",
       Join({bad_chk, ack}),
       {"RX " + Hex(bad_chk) + "  (rejected: bad CHK, NAK sent)", "TX " + Hex(nak9) + "  (NAK 9)",
        "RX " + Hex(ack) + "  (ACK 5)"}},
      {"bad complement: its LEN tells where it ends",
       Join({bad_complement, ack}),
       {"RX " + Hex(bad_complement) + "  (rejected: bad SEQ complement)", "RX " + Hex(ack) + "  (ACK 5)"}},
      {"bad LEN: the line ends where the next frame's lead-in begins",
       Join({bad_len, ack}),
       {"RX " + Hex(bad_len) + "  (rejected: bad LEN, NAK sent)", "TX " + Hex(nak9) + "  (NAK 9)",
        "RX " + Hex(ack) + "  (ACK 5)"}},
      {"a frame cut off by a gap", Bytes(data.begin(), data.begin() + 9),
       {"RX " + Hex(Bytes(data.begin(), data.begin() + 9)) + "  (incomplete, dropped)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TraceOf(c.bytes), c.lines) << c.name;
}

TEST(TraceRecorder, FateOfAFrameAndOutcomesInOrder) {
  std::vector<std::string> lines;
  TraceRecorder trace;
  trace.SetSink([&](const std::string& line) { lines.push_back(line); });
  trace.Header("kvx40-cli 0.1.0, COM1 /dev/ttyUSB0, 9600 baud");
  FrameReceiver rx;
  for (auto b : EncodeFrame(255, kCtrlAck, {})) {
    const bool was = rx.Synchronised();
    trace.Received(b, was, rx.Feed(b));
  }
  trace.FrameFate("not for seq 0: ignored");
  trace.Note("port reset: COM1 /dev/ttyUSB0, 9600 baud");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("=== 20", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(24), "kvx40-cli 0.1.0, COM1 /dev/ttyUSB0, 9600 baud") << lines[0];
  EXPECT_NE(lines[1].find(" RX 00 00 02 FF 00 F0 08 00 F8 03  (ACK 255; not for seq 0: ignored)"), std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2].substr(12), " -- port reset: COM1 /dev/ttyUSB0, 9600 baud");
  EXPECT_TRUE(IsTraceFrameLine(lines[1]));
  EXPECT_FALSE(IsTraceFrameLine(lines[0]));
  EXPECT_FALSE(IsTraceFrameLine(lines[2]));
}

TEST(FrameFormat, SupervisoryFramesAreTenBytesWithTheirKnownCheck) {
  EXPECT_EQ(EncodeFrame(0x42, kCtrlAck, {}), (Bytes{0x00, 0x00, 0x02, 0x42, 0xBD, 0xF0, 0x08, 0x00, 0xF8, 0x03}));
  EXPECT_EQ(EncodeFrame(0x42, kCtrlNak, {}), (Bytes{0x00, 0x00, 0x02, 0x42, 0xBD, 0xA0, 0x08, 0x00, 0xA8, 0x03}));
}

TEST(FrameFormat, CommandFrameLayout) {
  const Bytes f = EncodeFrame(0x10, kCtrlData, EncodePayload(0x9A, 0x0102, Bytes{0xAA, 0xBB}));
  // n = 7: code, param (2), count (2), data (2); LEN = 15.
  const Bytes expected = {0x00, 0x00, 0x02, 0x10, 0xEF, 0x00, 0x0F, 0x00, 0x9A, 0x02, 0x01,
                          0x02, 0x00, 0xAA, 0xBB,
                          static_cast<std::uint8_t>(0x00 ^ 0x0F ^ 0x9A ^ 0x02 ^ 0x01 ^ 0x02 ^ 0xAA ^ 0xBB), 0x03};
  EXPECT_EQ(f, expected);
  std::uint8_t all = 0;
  for (std::size_t i = 3; i < f.size() - 1; ++i) all ^= f[i];
  EXPECT_EQ(all, 0xFF) << "SEQ..CHK exclusive-or to 0xFF";
}

TEST(FrameFormat, OneCheckNamesEachFault) {
  const Bytes good = EncodeFrame(4, kCtrlData, EncodePayload(0x14, 0, Data(3)));
  const Bytes from_stx(good.begin() + 2, good.end());
  struct {
    const char* name;
    Bytes frame;
    FrameFault fault;
  } cases[] = {
      {"good", from_stx, FrameFault::kNone},
      {"complement", Patched(from_stx, 2, 0x00), FrameFault::kComplement},
      {"CTRL copies", Patched(from_stx, 3, 0x80), FrameFault::kCtrlCopies},
      {"LEN low", Patched(from_stx, 4, 0x07), FrameFault::kLength},
      {"LEN high", Patched(from_stx, 5, 0x01), FrameFault::kLength},
      {"CHK", Patched(from_stx, from_stx.size() - 2, 0x00), FrameFault::kCheck},
      {"ETX", Patched(from_stx, from_stx.size() - 1, 0x02), FrameFault::kEtx},
      {"cut short", Bytes(from_stx.begin(), from_stx.end() - 1), FrameFault::kTruncated},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckFrame(c.frame), c.fault) << c.name;
}

TEST(FrameFormat, ReceivedCountIsLimitedTo256AndToTheBytesPresent) {
  struct {
    std::uint16_t count;
    std::size_t present;
    std::size_t delivered;
  } cases[] = {{256, 256, 256}, {300, 257, 256}, {0xFFFF, 257, 256}, {40, 10, 10}, {3, 10, 3}};
  for (const auto& c : cases) {
    Bytes frame = {0x55, 0x01, 0x00, static_cast<std::uint8_t>(c.count & 0xFF), static_cast<std::uint8_t>(c.count >> 8)};
    frame.resize(5 + c.present, 0x33);
    Payload p;
    ASSERT_TRUE(DecodePayload(frame, p));
    EXPECT_EQ(p.data.size(), c.delivered) << c.count << " " << c.present;
    EXPECT_EQ(p.param, 1);
  }
  Payload p;
  EXPECT_FALSE(DecodePayload(Bytes{0x21, 0x00}, p)) << "shorter than the payload header";
  EXPECT_TRUE(p.data.empty());
}

TEST(BuildLabel, CompletionProductAndFormat) {
  struct {
    std::string received;
    std::string label;
    bool supported;
    int format;
  } cases[] = {
      {"R4.12.07", "R4.12.07:02:KVX40", true, 2},
      {"R4", "R4      :02:KVX40", true, 2},
      {"", "        :02:KVX40", true, 2},
      {"R4.12.07:03:KVX43", "R4.12.07:03:KVX43", true, 3},
      {"R4.12.07:11:KVX99", "R4.12.07:11:KVX99", false, 11},
      {"R4.12.07:1", "R4.12.07:1", false, 1},
      {"R4.12.07:xx:KVX40", "R4.12.07:xx:KVX40", true, 0},
      {std::string("R4.1\0junk", 9), "R4.1    :02:KVX40", true, 2},
  };
  for (const auto& c : cases) {
    const std::string label =
        CompleteBuildLabel(reinterpret_cast<const std::uint8_t*>(c.received.data()), c.received.size());
    EXPECT_EQ(label, c.label) << c.received;
    EXPECT_EQ(BuildLabelProductSupported(label), c.supported) << label;
    EXPECT_EQ(BuildLabelFormatNumber(label), c.format) << label;
  }
}

}  // namespace
}  // namespace kvx
