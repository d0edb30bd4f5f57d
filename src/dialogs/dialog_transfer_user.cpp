#include "dialogs/dialog_transfer_user.h"

#include <string>

#include "dialogs/dialogs.h"
#include "files/file_names.h"
#include "setup/setup.h"
#include "text/text_table.h"
#include "transfer/progress.h"
#include "ui/backend.h"
#include "ui/input.h"
#include "ui/interface.h"

namespace kvx {
namespace {

// Keys pressed during a transfer are dropped: the transfer cannot be
// interrupted, and they must not act on the screen that follows. At most a
// screenful of input per call, so that a terminal that never stops sending
// cannot hold the transfer up.
void DropPendingKeys() {
  ui::ClearLookAhead();
  ui::TerminalBackend* backend = ui::Backend();
  if (backend == nullptr) return;
  for (int n = 0; n < 256; ++n) {
    ui::TerminalInput input = backend->ReadInput(0);
    if (input.kind == ui::TerminalInput::Kind::None || input.kind == ui::TerminalInput::Kind::Hangup) {
      return;
    }
  }
}

class DialogTransferUser final : public TransferUser {
 public:
  bool Confirm(TransferQuestion question, std::string_view detail) override {
    switch (question) {
      case TransferQuestion::kDiscardUnsavedChanges:
        return AskYesNo(TextUnsavedChanges);
      case TransferQuestion::kUploadWithoutApplication:
        ShowMessage(TextApplicationMissing, detail);
        return AskYesNo(TextContinueUpload);
      case TransferQuestion::kDownloadDespiteMismatch:
        ShowMessageText(detail, {});
        return !AskYesNo(TextAbortDownload);
      // The question names the file or directory it acts on, in full.
      case TransferQuestion::kOverwriteFile:
        return AskYesNoPlain(ShownFullPath(std::string(detail)) + "\n" + GetMessage(TextOverwriteQuestion));
      case TransferQuestion::kCreateDirectory:
        return AskYesNoPlain(ShownFullPath(std::string(detail)) + "\n" + GetMessage(TextCreateDirectoryQuestion));
    }
    return false;
  }

  void ShowMessage(MessageNumber message, std::string_view argument) override {
    if (argument.empty()) {
      kvx::ShowMessage(message);
    } else {
      kvx::ShowMessage(message, argument);
    }
  }

  void ShowProgress(TransferKind kind, int percent) override {
    if (percent >= 100) {
      if (box_ != NoBox) {
        CloseBox(box_);
        box_ = NoBox;
        PopKeyBar();
        ui::RefreshScreen();
      }
      return;
    }
    if (box_ == NoBox) {
      int width = kProgressWindowWidth;
      box_ = ShowTextBox(ProgressWindowText(kind), NoText, NoText, false, 0, 0, 0, width,
                         ShownName(TransferFileName()));
      if (box_ == NoBox) return;
      PushKeyBar(TextBlankKeyBar);
    }
    DrawPercentGauge(box_, ProgressGaugeRow(kind), kProgressGaugeColumn, 0, 100, percent,
                     kProgressGaugeWidth, 0);
    ui::RefreshScreen();
    DropPendingKeys();
  }

  void ShowErasureNotice(bool open) override {
    if (open && notice_ == NoBox) {
      notice_ = ShowFlashErasureNotice();
      ui::RefreshScreen();
    } else if (!open && notice_ != NoBox) {
      CloseBox(notice_);
      notice_ = NoBox;
      ui::RefreshScreen();
    }
  }

  void ShowSoftwareVersion(std::string_view part_number) override {
    int width = 0;
    std::string text(part_number);
    ShowTextBox(TextCurrentVersion, TextPressEsc, TextSoftwareVersionTitle, true, 0, 0, 0, width, text);
  }

  // The bell is often off: the key bar row says it as well.
  void Beep() override {
    ui::Beep();
    ShowKeyBarNote(MessageOf(MsgTransferComplete));
  }

 private:
  BoxHandle box_ = NoBox;
  BoxHandle notice_ = NoBox;
};

DialogTransferUser& TheDialogUser() {
  static DialogTransferUser user;
  return user;
}

std::string SetupProgrammerIdentity() {
  const SetupRecord& setup = TheSetupRecord();
  auto first = setup.bytes.begin() + SetupRecord::kProgrammerIdentity;
  return std::string(first, first + SetupRecord::kProgrammerIdentitySize);
}

FileListHandler g_software_file_list = nullptr;

}  // namespace

void SetSoftwareFileListHandler(FileListHandler handler) { g_software_file_list = handler; }
FileListHandler SoftwareFileList() { return g_software_file_list; }

void InstallDialogTransferUser() {
  SetTransferUser(&TheDialogUser());
  SetProgrammerIdentitySource(&SetupProgrammerIdentity);
}

}  // namespace kvx
