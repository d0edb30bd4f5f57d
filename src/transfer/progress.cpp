#include "transfer/progress.h"

#include <array>

#include "text/text_table.h"
#include "transfer/transfer_user.h"

namespace kvx {
namespace {

struct KindRow {
  MessageNumber text;  // text table entry of the window
  int gauge_row;       // window row of the gauge
  int scale;           // shown = p * scale / 2 + offset
  int offset;
};

// One row per TransferKind, in its order.
constexpr std::array<KindRow, kTransferKindCount> kKinds{{
    {.text = TextUploadingCustomerData, .gauge_row = 2, .scale = 2, .offset = 0},
    {.text = TextDownloadingCustomerData, .gauge_row = 6, .scale = 2, .offset = 0},
    {.text = TextUploadingSoftware, .gauge_row = 4, .scale = 2, .offset = 0},
    {.text = TextDownloadingSoftware, .gauge_row = 4, .scale = 2, .offset = 0},
    {.text = TextPreparingForAlignment, .gauge_row = 2, .scale = 1, .offset = 0},
    {.text = TextPreparingForAlignment, .gauge_row = 2, .scale = 1, .offset = 50},
    {.text = TextRestoringAfterAlignment, .gauge_row = 2, .scale = 2, .offset = 0},
}};

const KindRow& Row(TransferKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return kKinds[index < kKinds.size() ? index : 0];
}

}  // namespace

int BlockProgress(std::uint32_t block, std::uint32_t count) {
  if (count == 0 || block >= count) return 100;  // a block past the count shows as complete
  return static_cast<int>(static_cast<std::uint32_t>(block * 100u) / count);
}

int ShownPercent(TransferKind kind, int p) {
  const KindRow& row = Row(kind);
  return p * row.scale / 2 + row.offset;
}

MessageNumber ProgressWindowText(TransferKind kind) { return Row(kind).text; }
int ProgressGaugeRow(TransferKind kind) { return Row(kind).gauge_row; }

bool ShowTransferProgress(int p) {
  TransferKind kind = CurrentTransferKind();
  if (TransferUser* user = CurrentTransferUser()) user->ShowProgress(kind, ShownPercent(kind, p));
  return false;
}

}  // namespace kvx
