// The radio's frame format as values: building, checking and the byte-by-byte
// receiver. No I/O here; the programmer and the simulated radio share it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvx {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;

// CTRL: bit 7 supervisory, bit 6 ACK (in a supervisory frame), bits 5 and 4
// copies of 7 and 6, bits 3..0 sent as 0.
inline constexpr std::uint8_t kCtrlData = 0x00;
inline constexpr std::uint8_t kCtrlAck = 0xF0;
inline constexpr std::uint8_t kCtrlNak = 0xA0;

// LEN counts STX..ETX inclusive = n + 8.
inline constexpr std::uint16_t kMinFrameLen = 8;
inline constexpr std::uint16_t kMaxFrameLen = 269;
inline constexpr std::size_t kFrameOverhead = 10;       // lead-in, header, CHK, ETX
inline constexpr std::size_t kMaxSendData = 261;        // command data bytes sent at most
inline constexpr std::size_t kMaxReplyData = 256;       // data bytes delivered at most
inline constexpr std::size_t kPayloadHeader = 5;        // code, parameter word, count
inline constexpr std::size_t kReceiverBuffer = 262;     // frame data bytes stored at most

// Application payload of a data frame.
struct Payload {
  std::uint8_t code = 0;      // command code, or reply code from the radio
  std::uint16_t param = 0;    // block number in block transfers, else 0
  std::vector<std::uint8_t> data;  // c data bytes
};

// Frame data of a data frame: code, param, count, data (count = data size).
std::vector<std::uint8_t> EncodePayload(std::uint8_t code, std::uint16_t param,
                                        std::span<const std::uint8_t> data);

// Reads a payload back from frame data; the count is limited to the data
// bytes present and to 256 (false when fewer than 5 bytes).
bool DecodePayload(std::span<const std::uint8_t> frame_data, Payload& out);

// A whole frame on the wire: 0x00 0x00 STX SEQ ~SEQ CTRL LEN(2) data CHK ETX.
std::vector<std::uint8_t> EncodeFrame(std::uint8_t seq, std::uint8_t ctrl,
                                      std::span<const std::uint8_t> frame_data);

// CHK = CTRL ^ LEN low ^ LEN high ^ every data byte.
std::uint8_t FrameCheck(std::uint8_t ctrl, std::uint16_t len,
                        std::span<const std::uint8_t> frame_data);

// What is wrong with a frame, in the order the receiver finds it.
enum class FrameFault : std::uint8_t {
  kNone = 0,
  kComplement,   // byte after SEQ is not ~SEQ
  kCtrlCopies,   // CTRL bit 5 != bit 7 or bit 4 != bit 6
  kLength,       // LEN outside 8..269
  kCheck,        // running exclusive-or of SEQ..CHK is not 0xFF
  kEtx,          // last byte is not ETX
  kTruncated,    // the bytes end before the frame does (whole-frame check only)
};
const char* FrameFaultName(FrameFault fault);

// One check of a whole frame starting at STX (lead-in already skipped).
FrameFault CheckFrame(std::span<const std::uint8_t> from_stx);

enum class ReceiverEventKind : std::uint8_t { kNone, kDataFrame, kAck, kNak, kError };

struct ReceiverEvent {
  ReceiverEventKind kind = ReceiverEventKind::kNone;
  std::uint8_t seq = 0;      // with kDataFrame, kAck, kNak, and kError when nak_wanted
  FrameFault fault = FrameFault::kNone;  // with kError
  bool nak_wanted = false;   // kError of a non-supervisory frame past byte index 2
};

// The receiver's state machine, fed one byte at a time. Pure: the caller
// sends the NAK that an event asks for.
class FrameReceiver {
 public:
  ReceiverEvent Feed(std::uint8_t byte);
  void Reset();  // synchronised flag, running exclusive-or, byte and data index

  // Frame data of the last kDataFrame (valid until the next Feed).
  std::span<const std::uint8_t> Data() const { return {data_.data(), completed_}; }
  bool Synchronised() const { return synchronised_; }
  std::size_t ByteIndex() const { return byte_index_; }
  // Bytes of the frame in progress still to come, to its ETX: by its LEN
  // once that was read, before as if it were the shortest frame; 0 when no
  // frame is in progress.
  std::size_t BytesToEnd() const;

 private:
  ReceiverEvent Finish(ReceiverEvent event);

  bool synchronised_ = false;
  std::uint8_t running_ = 0;
  std::size_t byte_index_ = 0;
  std::size_t data_index_ = 0;
  std::size_t completed_ = 0;
  std::uint8_t seq_ = 0;
  bool supervisory_ = false;
  bool acknowledge_ = false;
  std::uint16_t len_ = 0;
  std::array<std::uint8_t, kReceiverBuffer> data_{};
};

}  // namespace kvx
