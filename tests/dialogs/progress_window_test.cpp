// The programmer's progress window on the in-memory terminal: opened with
// the kind's text at the first block, gauge moving, closed at 100 with the
// key bar restored.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/dialog_transfer_user.h"
#include "dialogs/dialogs.h"
#include "transfer/progress.h"
#include "transfer/transfer_state.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

// Block characters of the gauge's bar on the screen.
int BarCells(const ui::CellGrid& screen) {
  int n = 0;
  for (int row = 0; row < ui::kScreenRows; ++row) {
    std::string text = screen.RowText(row);
    n += static_cast<int>(std::count(text.begin(), text.end(), '\xDB'));
  }
  return n;
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::StartInterface(terminal_);
    InstallDialogTransferUser();
  }
  void TearDown() override {
    SetTransferUser(nullptr);
    ui::StopInterface();
  }
  ui::ScriptedBackend terminal_;
};

TEST_F(ProgressWindowTest, OpensAtTheFirstBlockFillsAndClosesAt100) {
  SetTransferKind(TransferKind::kCustomerDataUpload);
  int depth = KeyBarDepth();
  terminal_.Type("xyz");  // typed during the transfer: dropped
  ShowTransferProgress(25);
  ui::RefreshScreen();
  EXPECT_TRUE(ui::Screen().Contains("Uploading customer data from radio")) << ui::Screen().ToUtf8();
  EXPECT_EQ(KeyBarDepth(), depth + 1);
  EXPECT_TRUE(terminal_.empty()) << "keys typed meanwhile are taken away";
  int quarter = BarCells(ui::Screen());
  ShowTransferProgress(75);
  ui::RefreshScreen();
  int three_quarters = BarCells(ui::Screen());
  EXPECT_GT(three_quarters, quarter);
  EXPECT_LE(three_quarters, 42 - 2);
  ShowTransferProgress(100);
  ui::RefreshScreen();
  EXPECT_FALSE(ui::Screen().Contains("Uploading customer data")) << ui::Screen().ToUtf8();
  EXPECT_EQ(KeyBarDepth(), depth);
  ShowTransferProgress(100);  // no window open: the key bars stay as they are
  EXPECT_EQ(KeyBarDepth(), depth);
}

TEST_F(ProgressWindowTest, SoftwareWindowsNameTheFileAndAlignmentHalvesStayOpen) {
  SetTransferFileName("/tmp/RADIO.DPS");
  SetTransferKind(TransferKind::kSoftwareDownload);
  ShowTransferProgress(10);
  ui::RefreshScreen();
  EXPECT_TRUE(ui::Screen().Contains("/tmp/RADIO.DPS"));
  EXPECT_TRUE(ui::Screen().Contains("Downloading radio software"));
  ShowTransferProgress(100);

  SetTransferKind(TransferKind::kAlignmentPrepareFirstHalf);
  ShowTransferProgress(100);  // shows 50 %: the window stays for the second half
  ui::RefreshScreen();
  EXPECT_TRUE(ui::Screen().Contains("Preparing the transceiver for alignment"));
  SetTransferKind(TransferKind::kAlignmentPrepareSecondHalf);
  ShowTransferProgress(100);
  ui::RefreshScreen();
  EXPECT_FALSE(ui::Screen().Contains("Preparing the transceiver"));
}

}  // namespace
}  // namespace kvx
