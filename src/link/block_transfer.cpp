#include "link/block_transfer.h"

#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "platform/stop_signals.h"

namespace kvx {
namespace {

Result StartUpload(std::uint8_t command, UploadStart& start) {
  if (const Result r = SendCommand(command, nullptr, 0, 0); r != ResultOk) return r;
  RadioResponse& rr = SharedRadioResponse();
  const Result r = ReceiveResponse(rr.code, rr.data.data(), rr.count, rr.param, ResponseTimeoutLong);
  if (r != ResultOk) return r;
  start.reply_code = rr.code;
  start.block_count = rr.count >= 2 ? static_cast<std::uint16_t>(rr.data[0] | rr.data[1] << 8) : 0;
  if (rr.code == kReplyRefused) start.block_count = 0;
  return ResultOk;
}

// A download frame; a data frame instead of the ACK is collected as the refusal.
Result DownloadFrame(std::uint8_t command, std::uint16_t param, const std::uint8_t* data, std::size_t n,
                     DownloadRefusal& refusal) {
  refusal = {};
  const Result r = SendCommand(command, data, n, param);
  if (r != ErrDataInsteadOfAck) return r;
  RadioResponse& rr = SharedRadioResponse();
  if (const Result got = ReceiveResponse(rr.code, rr.data.data(), rr.count, rr.param, ResponseTimeoutLong);
      got != ResultOk)
    return got;
  refusal.collected = true;
  refusal.reply_code = rr.code;
  refusal.reason = rr.count >= 2 ? rr.data[1] : 0;
  return ErrDataInsteadOfAck;
}

}  // namespace

Result CmdUploadCustomerData(UploadStart& start) { return StartUpload(kCmdUploadCustomerData, start); }
Result CmdUploadSoftware(UploadStart& start) { return StartUpload(kCmdUploadSoftware, start); }

Result ReceiveUploadBlock(UploadBlock& block) {
  return ReceiveResponse(block.reply_code, block.data.data(), block.count, block.number, ResponseTimeoutLong);
}

Result FinishUpload(std::uint16_t last_number) {
  UploadBlock block;
  block.number = last_number;
  for (int frames = 0; block.number != 0; ++frames) {
    if (frames == kUploadClosingFrames) return ErrBadResponse;
    if (const Result r = ReceiveUploadBlock(block); r != ResultOk) return r;
  }
  return ResultOk;
}

bool UploadStopsAfter(int frames, std::uint16_t number, std::uint16_t block_count) {
  return UploadBlocksDone(number, block_count) || frames >= block_count;
}

Result StartDownload(std::uint8_t command, std::uint16_t block_count, DownloadRefusal& refusal) {
  const std::uint8_t n[2] = {static_cast<std::uint8_t>(block_count & 0xFF),
                             static_cast<std::uint8_t>(block_count >> 8)};
  return DownloadFrame(command, 0, n, 2, refusal);
}

Result DownloadBlock(std::uint8_t command, std::uint16_t number, const std::uint8_t* data, std::size_t n,
                     DownloadRefusal& refusal) {
  return DownloadFrame(command, number, data, n, refusal);
}

void EndDownload(std::uint8_t command) {
  // A stop request waits for this frame: it finishes the download safely.
  StopDeferral deferral;
  DownloadRefusal ignored;
  DownloadFrame(command, 0, nullptr, 0, ignored);
  SetLastDeliveredSequence(0xFF);
}

Result CmdDownloadCustomerData(std::uint16_t param, const std::uint8_t* data, std::size_t n,
                               DownloadRefusal& refusal) {
  return DownloadFrame(kCmdDownloadCustomerData, param, data, n, refusal);
}

Result CmdDownloadSoftware(std::uint16_t param, const std::uint8_t* data, std::size_t n,
                           DownloadRefusal& refusal) {
  return DownloadFrame(kCmdDownloadSoftware, param, data, n, refusal);
}

Result CmdEraseFlash() { return SendCommand(kCmdEraseFlash, nullptr, 0, 0); }

Result ReceiveFlashErased(bool& erased) {
  RadioResponse& rr = SharedRadioResponse();
  erased = false;
  const Result r = ReceiveResponse(rr.code, rr.data.data(), rr.count, rr.param, ResponseTimeoutLong);
  if (r == ResultOk) erased = rr.code == kReplyErased;
  return r;
}

}  // namespace kvx
