// Any byte stream through the frame receiver: no crash, nothing stored past
// the receive buffer, every delivered frame passes the whole-frame check;
// the trace of it holds every byte exactly once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/frame.h"
#include "link/frame_trace.h"

namespace {

void FeedStream(const std::uint8_t* stream, std::size_t size) {
  kvx::FrameReceiver rx;
  kvx::TraceRecorder trace;
  std::size_t traced = 0;  // bytes on received lines: " XX" each, up to the note
  trace.SetSink([&](const std::string& line) {
    if (!kvx::IsTraceFrameLine(line) || line.compare(13, 2, "RX") != 0) return;
    traced += (std::min(line.find("  ("), line.size()) - 15) / 3;
  });
  std::vector<std::uint8_t> since_stx;
  for (std::size_t i = 0; i < size; ++i) {
    if (!rx.Synchronised()) since_stx.clear();
    since_stx.push_back(stream[i]);
    const bool was_synchronised = rx.Synchronised();
    const kvx::ReceiverEvent e = rx.Feed(stream[i]);
    trace.Received(stream[i], was_synchronised, e);
    if (e.kind == kvx::ReceiverEventKind::kError && e.nak_wanted)
      trace.Sent(kvx::EncodeFrame(e.seq, kvx::kCtrlNak, {}), "NAK");
    if (e.kind == kvx::ReceiverEventKind::kDataFrame) trace.FrameFate("delivered");
    if (e.kind == kvx::ReceiverEventKind::kNone) continue;
    if (rx.Data().size() > kvx::kReceiverBuffer) std::abort();
    if (e.kind == kvx::ReceiverEventKind::kDataFrame) {
      kvx::Payload p;
      kvx::DecodePayload(rx.Data(), p);
      if (p.data.size() > kvx::kMaxReplyData) std::abort();
      // The data handed on are the frame's own bytes between LEN and CHK.
      if (since_stx.size() < 8 || rx.Data().size() != since_stx.size() - 8 ||
          !std::equal(rx.Data().begin(), rx.Data().end(), since_stx.begin() + 6))
        std::abort();
    }
    if (e.kind != kvx::ReceiverEventKind::kError) {
      // since_stx starts at the STX that synchronised the receiver.
      if (kvx::CheckFrame(since_stx) != kvx::FrameFault::kNone) std::abort();
    }
    since_stx.clear();
  }
  trace.Gap(rx.Synchronised());
  if (traced != size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FeedStream(data, size);
  // Random bytes seldom get past the header, so the input is also wrapped in
  // a well-formed frame (up to the largest LEN and past it), one byte of it
  // changed as the input's first bytes say: this reaches CHK, ETX and the
  // data buffer's end.
  if (size >= 3) {
    const std::size_t n = std::min<std::size_t>(size - 3, kvx::kMaxSendData + 2);
    const std::uint8_t ctrl = (data[1] & 0x03) == 0 ? kvx::kCtrlData : (data[1] & 1) ? kvx::kCtrlAck : kvx::kCtrlNak;
    std::vector<std::uint8_t> frame = kvx::EncodeFrame(data[0], ctrl, {data + 3, n});
    if (data[1] & 0x80) frame[data[2] % frame.size()] ^= static_cast<std::uint8_t>(data[1] | 1);
    FeedStream(frame.data(), frame.size());
  }
  return 0;
}
