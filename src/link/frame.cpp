#include "link/frame.h"

#include <algorithm>

namespace kvx {

std::vector<std::uint8_t> EncodePayload(std::uint8_t code, std::uint16_t param,
                                        std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(kPayloadHeader + data.size());
  const auto count = static_cast<std::uint16_t>(data.size());
  out.push_back(code);
  out.push_back(static_cast<std::uint8_t>(param & 0xFF));
  out.push_back(static_cast<std::uint8_t>(param >> 8));
  out.push_back(static_cast<std::uint8_t>(count & 0xFF));
  out.push_back(static_cast<std::uint8_t>(count >> 8));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

bool DecodePayload(std::span<const std::uint8_t> frame_data, Payload& out) {
  auto at = [&](std::size_t i) -> std::uint8_t { return i < frame_data.size() ? frame_data[i] : 0; };
  out.code = at(0);
  out.param = static_cast<std::uint16_t>(at(1) | at(2) << 8);
  std::size_t count = static_cast<std::uint16_t>(at(3) | at(4) << 8);
  const std::size_t present = frame_data.size() > kPayloadHeader ? frame_data.size() - kPayloadHeader : 0;
  // A count beyond the bytes that came would hand on stale buffer contents.
  count = std::min({count, kMaxReplyData, present});
  out.data.assign(frame_data.begin() + static_cast<std::ptrdiff_t>(std::min(kPayloadHeader, frame_data.size())),
                  frame_data.begin() + static_cast<std::ptrdiff_t>(std::min(kPayloadHeader, frame_data.size()) + count));
  return frame_data.size() >= kPayloadHeader;
}

std::uint8_t FrameCheck(std::uint8_t ctrl, std::uint16_t len, std::span<const std::uint8_t> frame_data) {
  std::uint8_t chk = static_cast<std::uint8_t>(ctrl ^ (len & 0xFF) ^ (len >> 8));
  for (auto b : frame_data) chk ^= b;
  return chk;
}

std::vector<std::uint8_t> EncodeFrame(std::uint8_t seq, std::uint8_t ctrl,
                                      std::span<const std::uint8_t> frame_data) {
  const auto len = static_cast<std::uint16_t>(frame_data.size() + kMinFrameLen);
  std::vector<std::uint8_t> out(frame_data.size() + kFrameOverhead);
  out[0] = 0x00;
  out[1] = 0x00;
  out[2] = kStx;
  out[3] = seq;
  out[4] = static_cast<std::uint8_t>(~seq);
  out[5] = ctrl;
  out[6] = static_cast<std::uint8_t>(len & 0xFF);
  out[7] = static_cast<std::uint8_t>(len >> 8);
  std::copy(frame_data.begin(), frame_data.end(), out.begin() + 8);
  out[out.size() - 2] = FrameCheck(ctrl, len, frame_data);
  out[out.size() - 1] = kEtx;
  return out;
}

const char* FrameFaultName(FrameFault fault) {
  switch (fault) {
    case FrameFault::kNone: return "ok";
    case FrameFault::kComplement: return "bad SEQ complement";
    case FrameFault::kCtrlCopies: return "bad CTRL copies";
    case FrameFault::kLength: return "bad LEN";
    case FrameFault::kCheck: return "bad CHK";
    case FrameFault::kEtx: return "bad ETX";
    case FrameFault::kTruncated: return "truncated";
  }
  return "?";
}

static bool CtrlCopiesValid(std::uint8_t ctrl) {
  return ((ctrl >> 5) & 1) == ((ctrl >> 7) & 1) && ((ctrl >> 4) & 1) == ((ctrl >> 6) & 1);
}

FrameFault CheckFrame(std::span<const std::uint8_t> f) {
  if (f.size() < 6) {
    if (f.size() >= 3 && f[2] != static_cast<std::uint8_t>(~f[1])) return FrameFault::kComplement;
    if (f.size() >= 4 && !CtrlCopiesValid(f[3])) return FrameFault::kCtrlCopies;
    return FrameFault::kTruncated;
  }
  if (f[2] != static_cast<std::uint8_t>(~f[1])) return FrameFault::kComplement;
  if (!CtrlCopiesValid(f[3])) return FrameFault::kCtrlCopies;
  const std::uint16_t len = static_cast<std::uint16_t>(f[4] | f[5] << 8);
  if (len < kMinFrameLen || len > kMaxFrameLen) return FrameFault::kLength;
  if (f.size() < len) return FrameFault::kTruncated;
  std::uint8_t running = 0;
  for (std::size_t i = 1; i + 1 < len; ++i) running ^= f[i];
  if (running != 0xFF) return FrameFault::kCheck;
  if (f[len - 1] != kEtx) return FrameFault::kEtx;
  return FrameFault::kNone;
}

std::size_t FrameReceiver::BytesToEnd() const {
  if (!synchronised_) return 0;
  const std::size_t len = byte_index_ >= 5 ? len_ : kMinFrameLen;  // ETX at byte index len - 1
  return len - 1 > byte_index_ ? len - 1 - byte_index_ : 0;
}

void FrameReceiver::Reset() {
  synchronised_ = false;
  running_ = 0;
  byte_index_ = 0;
  data_index_ = 0;
}

ReceiverEvent FrameReceiver::Finish(ReceiverEvent event) {
  if (event.kind == ReceiverEventKind::kError) {
    event.nak_wanted = byte_index_ > 2 && !supervisory_;
    event.seq = seq_;
  }
  if (event.kind == ReceiverEventKind::kDataFrame) completed_ = data_index_;
  Reset();
  return event;
}

ReceiverEvent FrameReceiver::Feed(std::uint8_t byte) {
  if (!synchronised_) {
    // The supervisory flag is not part of a reset: until this frame's CTRL
    // is read it still holds the last frame's kind, which decides whether a
    // bad CTRL is answered with a NAK.
    synchronised_ = byte == kStx;
    return {};
  }
  running_ ^= byte;
  ++byte_index_;
  auto error = [&](FrameFault fault) {
    ReceiverEvent e;
    e.kind = ReceiverEventKind::kError;
    e.fault = fault;
    return Finish(e);
  };
  switch (byte_index_) {
    case 1:
      seq_ = byte;
      return {};
    case 2:
      if (byte != static_cast<std::uint8_t>(~seq_)) return error(FrameFault::kComplement);
      return {};
    case 3:
      if (!CtrlCopiesValid(byte)) return error(FrameFault::kCtrlCopies);
      supervisory_ = (byte & 0x80) != 0;
      acknowledge_ = supervisory_ && (byte & 0x40) != 0;
      return {};
    case 4:
      len_ = byte;
      return {};
    case 5:
      len_ = static_cast<std::uint16_t>(len_ | byte << 8);
      if (len_ > kMaxFrameLen || len_ < kMinFrameLen) return error(FrameFault::kLength);
      return {};
    default:
      break;
  }
  const std::size_t left = len_ - byte_index_;
  if (left == 2) {
    if (running_ != 0xFF) return error(FrameFault::kCheck);
    return {};
  }
  if (left == 1) {
    if (byte != kEtx) return error(FrameFault::kEtx);
    ReceiverEvent e;
    e.seq = seq_;
    e.kind = !supervisory_ ? ReceiverEventKind::kDataFrame
             : acknowledge_ ? ReceiverEventKind::kAck
                            : ReceiverEventKind::kNak;
    return Finish(e);
  }
  // LEN <= 269 keeps the data index below 262.
  if (data_index_ < data_.size()) data_[data_index_++] = byte;
  return {};
}

}  // namespace kvx
