#include "transfer/transfer_common.h"

#include "link/radio_protocol.h"
#include "servicelog/service_log.h"
#include "transfer/operation_log.h"
#include "transfer/progress.h"

namespace kvx {

void TellUser(MessageNumber message, std::string_view argument) {
  // A failure told during a radio operation is its result in the log.
  if (message < 0) servicelog::NoteFailure(static_cast<Result>(message), ResultText(static_cast<Result>(message), argument));
  if (TransferUser* user = CurrentTransferUser()) user->ShowMessage(message, argument);
}

bool AskUser(TransferQuestion question, std::string_view detail) {
  TransferUser* user = CurrentTransferUser();
  return user != nullptr && user->Confirm(question, detail);
}

void BeepUser() {
  if (TransferUser* user = CurrentTransferUser()) user->Beep();
}

Result RefusalResult(Result result, const DownloadRefusal& refusal, Result reason_one,
                     Result other) {
  if (result != ErrDataInsteadOfAck || !refusal.collected || refusal.reply_code != kReplyRefused) {
    return result;
  }
  return refusal.reason == 1 ? reason_one : other;
}

Result RunBlockDownload(std::uint8_t command, std::uint32_t count, const BlockSource& block,
                        Result reason_one, Result other) {
  DownloadRefusal refusal;
  Result r = StartDownload(command, static_cast<std::uint16_t>(count), refusal);
  if (r != ResultOk) return RefusalResult(r, refusal, reason_one, other);
  for (std::uint32_t k = 1; k <= count; ++k) {
    std::span<const std::uint8_t> data = block(k);
    r = DownloadBlock(command, static_cast<std::uint16_t>(k), data.data(), data.size(), refusal);
    if (r != ResultOk) {
      r = RefusalResult(r, refusal, reason_one, other);
      break;
    }
    ShowTransferProgress(BlockProgress(k, count));
  }
  EndDownload(command);
  ShowTransferProgress(100);
  return r;
}

}  // namespace kvx
