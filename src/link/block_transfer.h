// The block-transfer conversations of customer data (0x13 up, 0x9A down) and
// radio software (0x16 up, 0x9C down), and the FLASH erase exchange. The
// procedures around them (progress, image, files, refusal codes) belong to
// the transfer code; these are the wire steps.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "link/radio_command_codes.h"
#include "platform/result.h"

namespace kvx {

// Upload. The first reply carries the block count N in its first two data
// bytes; reply code 0xD6 means the radio refuses (block_count is then 0).
struct UploadStart {
  std::uint8_t reply_code = 0;
  std::uint16_t block_count = 0;
};
Result CmdUploadCustomerData(UploadStart& start);
Result CmdUploadSoftware(UploadStart& start);

// One block frame: number = parameter word (0 ends the upload).
struct UploadBlock {
  std::uint8_t reply_code = 0;
  std::uint16_t number = 0;
  std::uint16_t count = 0;  // data bytes, at most 256
  std::array<std::uint8_t, 256> data{};
};
Result ReceiveUploadBlock(UploadBlock& block);
// Stop taking blocks when the number reaches or passes N, or is 0.
constexpr bool UploadBlocksDone(std::uint16_t number, std::uint16_t block_count) {
  return number == 0 || number >= block_count;
}
// After stopping at a nonzero block number: receive until a frame with
// parameter word 0 has arrived. A radio that sends more than
// kUploadClosingFrames further frames without it gets ErrBadResponse, so
// an upload that never ends cannot hold the programmer.
inline constexpr int kUploadClosingFrames = 16;
Result FinishUpload(std::uint16_t last_number);

// True when an upload that announced `block_count` blocks must stop taking
// them after `frames` frames: when block `number` ends it, or when as many
// frames as blocks have come without reaching the last (a radio repeating
// blocks; FinishUpload then bounds what follows).
bool UploadStopsAfter(int frames, std::uint16_t number, std::uint16_t block_count);

// Download. The radio ACKs each frame or refuses with a data frame of its
// own; then the result is ErrDataInsteadOfAck and `refusal` holds that frame
// (collected = false when collecting it failed; its failure is returned).
struct DownloadRefusal {
  bool collected = false;
  std::uint8_t reply_code = 0;  // 0xD6 = refused
  std::uint8_t reason = 0;      // second data byte of the refusal
};
// Start frame: parameter word 0, data = N as a word.
Result StartDownload(std::uint8_t command, std::uint16_t block_count, DownloadRefusal& refusal);
// Block k (1..N) with its bytes.
Result DownloadBlock(std::uint8_t command, std::uint16_t number, const std::uint8_t* data,
                     std::size_t n, DownloadRefusal& refusal);
// End frame (parameter word 0, no data; its result is ignored), then
// LastDeliveredSequence = 0xFF. Send it whenever the start was acknowledged.
void EndDownload(std::uint8_t command);

// The catalogue's names for the download frames: param 0 with N = start,
// param k = block, param 0 without data = end.
Result CmdDownloadCustomerData(std::uint16_t param, const std::uint8_t* data, std::size_t n,
                               DownloadRefusal& refusal);
Result CmdDownloadSoftware(std::uint16_t param, const std::uint8_t* data, std::size_t n,
                           DownloadRefusal& refusal);

// FLASH erase: the command is ACKed, then the radio sends reply code 0xD4
// once erased. CmdEraseFlash sends only; the caller shows its notice, then
// ReceiveFlashErased waits (ResponseTimeoutLong). erased = 0xD4 arrived.
Result CmdEraseFlash();
Result ReceiveFlashErased(bool& erased);

}  // namespace kvx
