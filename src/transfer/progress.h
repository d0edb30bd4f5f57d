// The progress window of all block transfers.
#pragma once
#include <cstdint>

#include "platform/result.h"
#include "transfer/transfer_state.h"

namespace kvx {

// Block progress p: block × 100 / count, in 32-bit arithmetic; 100 for
// 0 blocks and for a block at or past the count.
int BlockProgress(std::uint32_t block, std::uint32_t count);

// What the window of each kind shows for block progress p (0..100).
int ShownPercent(TransferKind kind, int p);

// Text table entry of the window of each kind.
MessageNumber ProgressWindowText(TransferKind kind);

// Window row of the gauge for each kind.
int ProgressGaugeRow(TransferKind kind);

// Geometry shared by every kind.
inline constexpr int kProgressWindowWidth = 50;
inline constexpr int kProgressGaugeWidth = 42;
inline constexpr int kProgressGaugeColumn = 4;

// Maps p through the current TransferKind and hands it to the current
// TransferUser. Always false: a transfer cannot be interrupted.
bool ShowTransferProgress(int p);

}  // namespace kvx
