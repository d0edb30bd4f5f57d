#include "link/radio_protocol.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/stop_signals.h"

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
TraceRecorder g_trace;
bool g_trace_chosen = false;  // set by SetFrameTrace or after the port map was consulted
bool g_header_due = false;    // a new trace starts with its header line
std::string g_trace_error;

// What the link's own failures mean, for the trace; their names come from
// the one list of result codes.
struct ResultMeaning {
  Result code;
  const char* text;
};
constexpr ResultMeaning kResultMeanings[] = {
    {ErrProductNotSupported, "the radio is of another product"},
    {ErrDataInsteadOfAck, "the radio sent a data frame instead of the ACK"},
    {ErrFrameRejected, "the radio rejected the frame (NAK)"},
    {ErrNoResponse, "no response, not a byte received"},
    {ErrBadResponse, "bytes received that made no valid frame"},
    {ErrLinkLost, "the line hung up: the lead or the radio's port went away"},
    {ErrStoppedBySignal, "a stop request ended the wait"},
};

// "result 0x80F3 ErrNoResponse: no response, not a byte received"
std::string ResultText(Result r) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(r) & 0xFFFF);
  // Appended piece by piece: GCC 12's -Wrestrict misreads "a" + string.
  std::string text = "result ";
  text += code;
  for (const ResultCodeName& n : ResultCodeTable) {
    if (n.code != r) continue;
    text += ' ';
    text += n.name;
  }
  for (const ResultMeaning& m : kResultMeanings) {
    if (m.code != r) continue;
    text += ": ";
    text += m.text;
  }
  return text;
}

std::string Hex2(std::uint8_t v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

// "COM1 /dev/pts/3, 9600 baud", and why it is not open.
std::string PortText() {
  const std::uint8_t port = RadioPortNumber();
  std::string text = std::string(port == 0 ? "COM1" : "COM2") + " " + SerialDeviceName(port) + ", " +
                     std::to_string(RadioPortBaud()) + " baud";
  if (!RadioPortOpen()) {
    const std::string why = RadioPortFailureText();
    text += why.empty() ? ", not open" : ", not open: " + why;
  }
  return text;
}

// A "TRACE=FILE" line of the port map starts the trace unless the program
// chose one itself.
void UsePortMapTrace() {
  if (g_trace_chosen) return;
  g_trace_chosen = true;
  const std::string& file = SerialPortMap().trace;
  TraceSink sink;
  std::string error;
  if (!file.empty() && !OpenTraceFile(file, sink, error)) g_trace_error = error;
  g_trace.SetSink(sink);
  g_header_due = g_trace.On();
}

// Every new trace begins with a header line, written when it is first used.
void BeginExchange() {
  UsePortMapTrace();
  if (g_header_due && g_trace.On()) {
    g_trace.Header(std::string(program_invocation_short_name) + " " KVX_VERSION ", " + PortText());
    g_header_due = false;
  }
}

void Transmit(const std::vector<std::uint8_t>& frame, const std::string& note) {
  for (auto b : frame) WriteLinkByte(b);
  g_trace.Sent(frame, note);
}

// Resets the port after a failed exchange and says so in the trace.
void ResetPortAfter(Result failure, const std::string& what) {
  ResetRadioPort();
  if (!g_trace.On()) return;
  g_trace.Note("port reset: " + PortText());
  g_trace.Note(what + ": " + ResultText(failure));
}

// Elapsed ticks as the signed difference of two readings.
bool MoreThan(std::uint32_t since, std::uint32_t ticks) {
  return static_cast<std::int32_t>(TickNow() - since) > static_cast<std::int32_t>(ticks);
}

bool IsDownloadCode(std::uint8_t code) { return code == kCmdDownloadCustomerData || code == kCmdDownloadSoftware; }

// Bytes worth waiting for before the line is looked at again, after bytes
// came (`came`): the rest of the frame in progress, or of the shortest
// frame after its first lead-in byte when none has started yet. Nothing
// came: 0, the wait watches the line.
std::size_t BytesExpected(bool came) {
  if (!came) return 0;
  const std::size_t rest = g_receiver.BytesToEnd();
  return rest > 0 ? rest : kFrameOverhead - 1;
}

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
    WaitLinkInput(last + kByteGapTicks + 1, wire.size() - checked);
  }
}

// Waits for the ACK or NAK of `seq`, sent at tick `sent`. Data frames are
// neither delivered nor acknowledged here, except a repetition of the last
// delivered one while a download frame waits (`acknowledge_repetitions`).
Result AwaitAcknowledgement(std::uint8_t seq, std::uint32_t sent, bool acknowledge_repetitions) {
  bool seen = false;
  bool came = false;  // bytes since the last wait
  std::uint32_t last = 0;
  for (;;) {
    std::uint8_t byte;
    if (ReadLinkByte(byte)) {
      last = TickNow();
      seen = came = true;
      const ReceiverEvent e = FeedReceiver(byte);
      const bool supervisory = e.kind == ReceiverEventKind::kAck || e.kind == ReceiverEventKind::kNak;
      if (supervisory && e.seq == seq) return e.kind == ReceiverEventKind::kAck ? ResultOk : ErrFrameRejected;
      if (supervisory) g_trace.FrameFate("not for seq " + std::to_string(seq) + ": ignored");
      if (e.kind != ReceiverEventKind::kDataFrame) continue;
      if (acknowledge_repetitions && IsRepetition(e.seq, g_receiver.Data())) {
        g_trace.FrameFate("repetition of the last delivered frame: ACKed again, not delivered");
        SendSupervisory(SupervisoryKind::kAck, e.seq);
      } else {
        g_trace.FrameFate("ignored while waiting for the ACK of seq " + std::to_string(seq));
      }
      continue;
    }
    if (seen && MoreThan(last, kByteGapTicks)) {
      ResetReceiver();
      seen = false;
    }
    if (RadioLineGone()) return ErrLinkLost;
    if (MoreThan(sent, kAckWaitTicks)) return seen ? ErrBadResponse : ErrNoResponse;
    if (StopPending()) return ErrStoppedBySignal;
    std::uint32_t deadline = sent + kAckWaitTicks + 1;
    if (seen && static_cast<std::int32_t>(last + kByteGapTicks + 1 - deadline) < 0)
      deadline = last + kByteGapTicks + 1;
    WaitLinkInput(deadline, BytesExpected(came));
    came = false;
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
}

void SetFrameTrace(TraceSink sink) {
  g_trace.SetSink(std::move(sink));
  g_trace_chosen = true;
  g_header_due = g_trace.On();
}

std::string FrameTraceError() { return g_trace_error; }

std::string StartPortMapTrace() {
  UsePortMapTrace();
  return g_trace_error;
}

void ResetFrameTraceChoice() {
  g_trace.SetSink({});
  g_trace_chosen = false;
  g_header_due = false;
  g_trace_error.clear();
}

void TraceNote(const std::string& text) {
  BeginExchange();
  g_trace.Note(text);
}

void ResetReceiver() {
  g_trace.Gap(g_receiver.Synchronised());
  g_receiver.Reset();
}

ReceiverEvent FeedReceiver(std::uint8_t byte) {
  const bool was_synchronised = g_receiver.Synchronised();
  const ReceiverEvent e = g_receiver.Feed(byte);
  g_trace.Received(byte, was_synchronised, e);
  if (e.kind == ReceiverEventKind::kError && e.nak_wanted) SendSupervisory(SupervisoryKind::kNak, e.seq);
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

// Why one try of a command failed, for the trace.
const char* TryFailure(Result r) {
  switch (r) {
    case ErrFrameRejected: return "rejected (NAK)";
    case ErrBadResponse: return "no ACK within 9 ticks; bytes came that made no ACK";
    case ErrLinkLost: return "the line hung up";
    default: return "no ACK within 9 ticks; nothing received";
  }
}

// Transmits `frame` up to 11 times until it is acknowledged.
Result SendFrame(std::uint8_t code, std::uint8_t seq, std::uint16_t param,
                 const std::vector<std::uint8_t>& frame) {
  char what[48];
  std::snprintf(what, sizeof what, "command %02X seq %u param %u", code, seq, param);
  for (int attempt = 0;; ++attempt) {
    Transmit(frame, std::string(what) + " try " + std::to_string(attempt + 1));
    const std::uint32_t sent = TickNow();
    const bool download = IsDownloadCode(code);
    if (download && DataFrameArriving() && !RepetitionArriving()) {
      g_trace.Note(std::string(what) + ": a data frame is arriving instead of the ACK, " +
                   ResultText(ErrDataInsteadOfAck));
      return ErrDataInsteadOfAck;
    }
    const Result r = AwaitAcknowledgement(seq, sent, download);
    if (r == ResultOk || r == ErrStoppedBySignal) {
      g_last_code = 0xFF;
      // A frame left unacknowledged may still have arrived: the next one
      // takes a new SEQ, so that the radio never mistakes it for a repeat.
      ++g_next_sequence;
      if (r != ResultOk) {
        TakeStop();
        g_trace.Note(std::string(what) + " try " + std::to_string(attempt + 1) + ": " + ResultText(r));
      }
      return r;
    }
    g_trace.Note(std::string(what) + " try " + std::to_string(attempt + 1) + ": " + TryFailure(r));
    // A line that hung up takes no retry.
    if (attempt == kCommandTransmissions - 1 || r == ErrLinkLost) {
      ResetPortAfter(r, std::string(what) + " failed after " + std::to_string(kCommandTransmissions) + " tries");
      return r;
    }
  }
}

namespace {
std::uint32_t g_commands_sent = 0;
}  // namespace

std::uint32_t CommandsSent() { return g_commands_sent; }

Result SendCommand(std::uint8_t code, const std::uint8_t* data, std::size_t n, std::uint16_t param) {
  BeginExchange();
  if (StopPending()) {
    TakeStop();
    g_trace.Note("command " + Hex2(code) + " not sent: " + ResultText(ErrStoppedBySignal));
    return ErrStoppedBySignal;
  }
  StartLinkCommand();
  ++g_commands_sent;
  n = std::min(n, kMaxSendData);
  const std::uint8_t seq = g_next_sequence;
  const std::vector<std::uint8_t> frame =
      EncodeFrame(seq, kCtrlData, EncodePayload(code, param, {data, data ? n : 0}));
  const Result r = SendFrame(code, seq, param, frame);
  g_trace.EndExchange();
  return r;
}

Result ReceiveResponse(std::uint8_t& code, std::uint8_t* data, std::uint16_t& count,
                       std::uint16_t& param, std::uint32_t timeout) {
  BeginExchange();
  const std::uint32_t start = TickNow();
  bool idle = true;
  bool anything = false;
  bool came = false;  // bytes since the last wait
  bool gone = false;
  std::uint32_t last = start;
  for (;;) {
    std::uint8_t byte;
    if (!ReadLinkByte(byte)) {
      if ((gone = RadioLineGone())) break;
      if (idle && MoreThan(start, timeout)) break;
      if (!idle && MoreThan(last, kByteGapTicks)) {
        idle = true;
        ResetReceiver();
        continue;
      }
      if (StopPending()) {
        TakeStop();
        ResetReceiver();
        g_trace.Note("reply: " + ResultText(ErrStoppedBySignal));
        g_trace.EndExchange();
        return ErrStoppedBySignal;
      }
      WaitLinkInput(idle ? start + timeout + 1 : last + kByteGapTicks + 1, BytesExpected(came));
      came = false;
      continue;
    }
    anything = came = true;
    idle = false;
    const ReceiverEvent e = FeedReceiver(byte);
    if (e.kind == ReceiverEventKind::kNone) {
      // Only a frame in progress holds off the time-out; noise before STX
      // would otherwise keep a babbling line waiting for ever.
      if (g_receiver.Synchronised()) last = TickNow();
      continue;
    }
    idle = true;
    if (e.kind == ReceiverEventKind::kAck || e.kind == ReceiverEventKind::kNak)
      g_trace.FrameFate("ignored while waiting for a data frame");
    if (e.kind != ReceiverEventKind::kDataFrame) continue;
    Payload payload;
    DecodePayload(g_receiver.Data(), payload);
    const bool repeat = e.seq == g_last_sequence && payload.code == g_last_code;
    if (repeat) {
      g_trace.FrameFate("repetition of the last delivered frame: ACKed again, not delivered");
    } else {
      g_last_sequence = e.seq;
      g_last_code = payload.code;
      g_last_frame.assign(g_receiver.Data().begin(), g_receiver.Data().end());
      g_last_frame_kept = true;
      code = payload.code;
      param = payload.param;
      count = static_cast<std::uint16_t>(payload.data.size());
      std::copy(payload.data.begin(), payload.data.end(), data);
      g_trace.FrameFate("reply " + Hex2(code) + " param " + std::to_string(param) + " count " +
                        std::to_string(count));
    }
    SendSupervisory(SupervisoryKind::kAck, e.seq);
    if (!repeat) {
      g_trace.EndExchange();
      return ResultOk;
    }
  }
  const Result failure = gone ? ErrLinkLost : anything ? ErrBadResponse : ErrNoResponse;
  if (gone) {
    g_trace.Note("the line hung up while waiting for a data frame");
  } else {
    g_trace.Note("time-out: no data frame within " + std::to_string(timeout) + " ticks" +
                 (anything ? "; bytes came that made no frame" : "; nothing received"));
  }
  ResetPortAfter(failure, "reply");
  g_trace.EndExchange();
  return failure;
}

}  // namespace kvx
