#include "link/radio_protocol.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "link/serial_library.h"
#include "link/serial_link.h"

namespace kvx {
namespace {

std::uint8_t g_next_sequence = 0;
std::uint8_t g_last_sequence = 0xFF;
std::uint8_t g_last_code = 0xFF;
// Frame data of the last delivered frame, for telling its repetition from a
// new frame by every byte.
std::vector<std::uint8_t> g_last_frame;
bool g_last_frame_kept = false;
FrameReceiver g_receiver;
TraceSink g_trace;
bool g_trace_chosen = false;  // set by SetFrameTrace or after the port map was consulted
std::string g_trace_error;
std::vector<std::uint8_t> g_trace_rx;  // bytes fed since the last event, for the trace

constexpr std::size_t kTraceChunk = 1024;

std::string EventNote(const ReceiverEvent& e) {
  switch (e.kind) {
    case ReceiverEventKind::kAck: return "ACK " + std::to_string(e.seq);
    case ReceiverEventKind::kNak: return "NAK " + std::to_string(e.seq);
    case ReceiverEventKind::kDataFrame: return "data " + std::to_string(e.seq);
    case ReceiverEventKind::kError:
      return std::string("rejected: ") + FrameFaultName(e.fault) + (e.nak_wanted ? ", NAK sent" : "");
    case ReceiverEventKind::kNone: break;
  }
  return {};
}

// A "TRACE=FILE" line of the port map starts the trace unless the program
// chose one itself.
void UsePortMapTrace() {
  if (g_trace_chosen) return;
  g_trace_chosen = true;
  const std::string& file = SerialPortMap().trace;
  std::string error;
  if (!file.empty() && !OpenTraceFile(file, g_trace, error)) g_trace_error = error;
}

void FlushTrace(const std::string& note) {
  if (g_trace && !g_trace_rx.empty()) g_trace(FormatTraceLine(TraceDirection::kReceived, g_trace_rx, note));
  g_trace_rx.clear();
}

void Transmit(const std::vector<std::uint8_t>& frame, const std::string& note) {
  for (auto b : frame) WriteLinkByte(b);
  if (g_trace) g_trace(FormatTraceLine(TraceDirection::kSent, frame, note));
}

// Elapsed ticks as the signed difference of two readings.
bool MoreThan(std::uint32_t since, std::uint32_t ticks) {
  return static_cast<std::int32_t>(TickNow() - since) > static_cast<std::int32_t>(ticks);
}

bool IsDownloadCode(std::uint8_t code) { return code == 0x9A || code == 0x9C; }

// A data frame with the SEQ and the bytes of the last delivered one: the
// radio lost our ACK of it and sent it again.
bool IsRepetition(std::uint8_t seq, std::span<const std::uint8_t> frame_data) {
  return g_last_frame_kept && seq == g_last_sequence &&
         std::equal(frame_data.begin(), frame_data.end(), g_last_frame.begin(), g_last_frame.end());
}

// A data frame is arriving right after a download frame was queued. It is
// the last delivered frame again once all its bytes have come alike, and a
// new frame (a refusal) at the first byte that differs. One that stops part
// way (a gap of more than 2 ticks) is taken for that repetition, broken.
bool RepetitionArriving() {
  if (!g_last_frame_kept) return false;
  const std::vector<std::uint8_t> wire = EncodeFrame(g_last_sequence, kCtrlData, g_last_frame);
  std::size_t checked = 2;  // the lead-in is not looked at, as for an arriving frame
  std::size_t waiting = 0;
  std::uint32_t last = TickNow();
  for (;;) {
    const auto now_waiting = static_cast<std::size_t>(ReceiveQueueCount());
    if (now_waiting > waiting) last = TickNow();
    waiting = now_waiting;
    for (; checked < waiting && checked < wire.size(); ++checked)
      if (PeekReceived(static_cast<int>(checked)) != wire[checked]) return false;
    if (checked == wire.size() || MoreThan(last, kByteGapTicks)) return true;
    WaitLinkInput(last + kByteGapTicks + 1);
  }
}

// Waits for the ACK or NAK of `seq`, sent at tick `sent`. Data frames are
// neither delivered nor acknowledged here, except a repetition of the last
// delivered one while a download frame waits (`acknowledge_repetitions`).
Result AwaitAcknowledgement(std::uint8_t seq, std::uint32_t sent, bool acknowledge_repetitions) {
  bool seen = false;
  std::uint32_t last = 0;
  for (;;) {
    std::uint8_t byte;
    if (ReadLinkByte(byte)) {
      last = TickNow();
      seen = true;
      const ReceiverEvent e = FeedReceiver(byte);
      if (e.kind == ReceiverEventKind::kAck && e.seq == seq) return ResultOk;
      if (e.kind == ReceiverEventKind::kNak && e.seq == seq) return ErrFrameRejected;
      if (e.kind == ReceiverEventKind::kDataFrame && acknowledge_repetitions &&
          IsRepetition(e.seq, g_receiver.Data()))
        SendSupervisory(SupervisoryKind::kAck, e.seq);
      continue;
    }
    if (seen && MoreThan(last, kByteGapTicks)) {
      ResetReceiver();
      seen = false;
    }
    if (MoreThan(sent, kAckWaitTicks)) return seen ? ErrBadResponse : ErrNoResponse;
    std::uint32_t deadline = sent + kAckWaitTicks + 1;
    if (seen && static_cast<std::int32_t>(last + kByteGapTicks + 1 - deadline) < 0)
      deadline = last + kByteGapTicks + 1;
    WaitLinkInput(deadline);
  }
}

}  // namespace

std::uint8_t NextSequence() { return g_next_sequence; }
std::uint8_t LastDeliveredSequence() { return g_last_sequence; }
std::uint8_t LastDeliveredCode() { return g_last_code; }
void SetLastDeliveredSequence(std::uint8_t seq) {
  g_last_sequence = seq;
  g_last_frame_kept = false;
}

void ResetProtocolState() {
  g_next_sequence = 0;
  g_last_sequence = 0xFF;
  g_last_code = 0xFF;
  g_last_frame_kept = false;
  g_receiver.Reset();
  g_trace_rx.clear();
}

void SetFrameTrace(TraceSink sink) {
  g_trace = std::move(sink);
  g_trace_chosen = true;
}

std::string FrameTraceError() { return g_trace_error; }

void ResetFrameTraceChoice() {
  g_trace = {};
  g_trace_chosen = false;
  g_trace_error.clear();
}

void ResetReceiver() {
  if (!g_trace_rx.empty()) FlushTrace("incomplete, dropped");
  g_receiver.Reset();
}

ReceiverEvent FeedReceiver(std::uint8_t byte) {
  if (g_trace) {
    g_trace_rx.push_back(byte);
    if (g_trace_rx.size() >= kTraceChunk && !g_receiver.Synchronised()) FlushTrace("noise");
  }
  const ReceiverEvent e = g_receiver.Feed(byte);
  if (e.kind != ReceiverEventKind::kNone) {
    if (g_trace) FlushTrace(EventNote(e));
    if (e.kind == ReceiverEventKind::kError && e.nak_wanted) SendSupervisory(SupervisoryKind::kNak, e.seq);
  }
  return e;
}

void SendSupervisory(SupervisoryKind kind, std::uint8_t seq) {
  const bool ack = kind == SupervisoryKind::kAck;
  Transmit(EncodeFrame(seq, ack ? kCtrlAck : kCtrlNak, {}), (ack ? "ACK " : "NAK ") + std::to_string(seq));
}

bool DataFrameArriving() {
  if (ReceiveQueueCount() <= 5) return false;
  const std::uint16_t stx = PeekReceived(2);
  const std::uint16_t seq = PeekReceived(3);
  const std::uint16_t complement = PeekReceived(4);
  const std::uint16_t ctrl = PeekReceived(5);
  return stx == kStx && ((seq ^ complement) & 0xFF) == 0xFF && ctrl == 0x0000;
}

Result SendCommand(std::uint8_t code, const std::uint8_t* data, std::size_t n, std::uint16_t param) {
  UsePortMapTrace();
  n = std::min(n, kMaxSendData);
  const std::uint8_t seq = g_next_sequence;
  const std::vector<std::uint8_t> frame =
      EncodeFrame(seq, kCtrlData, EncodePayload(code, param, {data, data ? n : 0}));
  char note[48];
  for (int attempt = 0;; ++attempt) {
    std::snprintf(note, sizeof note, "command %02X seq %u param %u try %d", code, seq, param, attempt + 1);
    Transmit(frame, note);
    const std::uint32_t sent = TickNow();
    const bool download = IsDownloadCode(code);
    if (download && DataFrameArriving() && !RepetitionArriving()) return ErrDataInsteadOfAck;
    const Result r = AwaitAcknowledgement(seq, sent, download);
    if (r == ResultOk) {
      g_last_code = 0xFF;
      ++g_next_sequence;
      return ResultOk;
    }
    if (attempt == kCommandTransmissions - 1) {
      ResetRadioPort();
      return r;
    }
  }
}

Result ReceiveResponse(std::uint8_t& code, std::uint8_t* data, std::uint16_t& count,
                       std::uint16_t& param, std::uint32_t timeout) {
  UsePortMapTrace();
  const std::uint32_t start = TickNow();
  bool idle = true;
  bool anything = false;
  std::uint32_t last = start;
  for (;;) {
    std::uint8_t byte;
    if (!ReadLinkByte(byte)) {
      if (idle && MoreThan(start, timeout)) break;
      if (!idle && MoreThan(last, kByteGapTicks)) {
        idle = true;
        ResetReceiver();
        continue;
      }
      WaitLinkInput(idle ? start + timeout + 1 : last + kByteGapTicks + 1);
      continue;
    }
    anything = true;
    idle = false;
    const ReceiverEvent e = FeedReceiver(byte);
    if (e.kind == ReceiverEventKind::kNone) {
      // Only a frame in progress holds off the time-out; noise before STX
      // would otherwise keep a babbling line waiting for ever.
      if (g_receiver.Synchronised()) last = TickNow();
      continue;
    }
    idle = true;
    if (e.kind != ReceiverEventKind::kDataFrame) continue;
    Payload payload;
    DecodePayload(g_receiver.Data(), payload);
    const bool repeat = e.seq == g_last_sequence && payload.code == g_last_code;
    if (!repeat) {
      g_last_sequence = e.seq;
      g_last_code = payload.code;
      g_last_frame.assign(g_receiver.Data().begin(), g_receiver.Data().end());
      g_last_frame_kept = true;
      code = payload.code;
      param = payload.param;
      count = static_cast<std::uint16_t>(payload.data.size());
      std::copy(payload.data.begin(), payload.data.end(), data);
    }
    SendSupervisory(SupervisoryKind::kAck, e.seq);
    if (!repeat) return ResultOk;
  }
  ResetRadioPort();
  return anything ? ErrBadResponse : ErrNoResponse;
}

}  // namespace kvx
