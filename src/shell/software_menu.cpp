// The Radio Software Programming Menu's two file transfers: ask for the
// file with the programmer's dialogs, then run the transfer.
#include <unistd.h>

#include <string>
#include <vector>

#include "dialogs/dialog_transfer_user.h"
#include "dialogs/dialogs.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "shell/help_topics.h"
#include "transfer/customer_transfer.h"
#include "transfer/software_transfer.h"
#include "transfer/transfer_state.h"
#include "ui/input.h"

namespace kvx {
namespace {

constexpr MessageNumber kEnterDestination = 14;
constexpr MessageNumber kEnterSource = 35;
constexpr MessageNumber kFileListKeyBar = 789;
constexpr MessageNumber kListFilesName = 802;
constexpr MessageNumber kListFilesDescription = 803;
constexpr MessageNumber kDirectoryMissing = 78;
constexpr MessageNumber kCreateDirectoryQuestion = 251;
constexpr MessageNumber kOverwriteQuestion = 53;
constexpr MessageNumber kDownloadAborted = 87;
constexpr int kEntryLength = 64;
constexpr const char* kSoftwareExtension = ".DPS";

// The current directory as the entry shows it (code page 437).
std::string CurrentDirectoryEntry() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  std::string dir = ShownName(buffer.data());
  if (dir.size() + 1 > kEntryLength) return {};
  return dir == "/" ? dir : dir + "/";
}

// Asks for a software file name until one passes the name rules; false on
// Esc. `path` is the file on disk: one chosen from the list keeps its name.
bool EnterSoftwareFile(MessageNumber title, HelpTopic help, FileListHandler list,
                       std::string& initial, std::string& path) {
  for (;;) {
    std::string entry, chosen;
    if (EnterTextWithKeyBar(kFileListKeyBar, kListFilesName, kListFilesDescription, title, initial,
                            kEntryLength, "", entry, help, list, "*.DPS", &chosen) != 0) {
      return false;
    }
    initial = entry;
    if (!chosen.empty()) {
      path = chosen;
      return true;
    }
    FileNameParts parts;
    Result check = CheckFileName(entry, parts);
    if (check != ResultOk && check != kFileNameEmpty) {
      if (check == ErrInvalidCharacter) {
        ShowMessage(static_cast<MessageNumber>(check), parts.bad_character);
      } else {
        ShowMessage(static_cast<MessageNumber>(check));
      }
      continue;
    }
    if (check == kFileNameEmpty || parts.name.empty()) {
      ui::Beep();
      continue;
    }
    path = FindExistingFileNoCase(DiskName(PathFromParts(parts, kSoftwareExtension)));
    return true;
  }
}

void ReadPartNumberAfterTransfer() {
  Result r = ReadSoftwarePartNumber();
  ui::Beep();
  ShowKeyBarNote(MessageOf(MsgTransferComplete));
  if (r != ResultOk) ShowMessage(static_cast<MessageNumber>(r));
}

}  // namespace

void UploadSoftwareCommand() {
  std::string initial = CurrentDirectoryEntry();
  std::string path;
  for (;;) {
    if (!EnterSoftwareFile(kEnterDestination, help::kUploadSoftware, nullptr, initial, path)) return;
    Result state = QueryFileState(path);
    if (state == ErrFileAccessDenied) {
      ShowMessage(static_cast<MessageNumber>(state), ShownName(path));
      continue;
    }
    if (state == ResultFileExists) {
      if (AskYesNoPlain(ShownFullPath(path) + "\n" + GetMessage(kOverwriteQuestion))) break;
      initial.clear();
      continue;
    }
    std::string dir = DirectoryOfName(path);
    if (dir.empty() || DirectoryExists(dir)) break;
    ShowMessage(kDirectoryMissing);
    if (AskYesNoPlain(ShownFullPath(dir) + "\n" + GetMessage(kCreateDirectoryQuestion)) &&
        MakeDirectory(dir) == ResultOk) {
      break;
    }
  }
  SetTransferKind(TransferKind::kSoftwareUpload);
  SetTransferFileName(path);
  if (Result r = UploadSoftwareToFile(path)) {
    ShowMessage(static_cast<MessageNumber>(r), ShownName(path));
    return;
  }
  ReadPartNumberAfterTransfer();
}

void DownloadSoftwareCommand() {
  std::string initial = CurrentDirectoryEntry();
  std::string path;
  for (;;) {
    if (!EnterSoftwareFile(kEnterSource, help::kDownloadSoftware, SoftwareFileList(), initial, path)) {
      return;
    }
    if (QueryFileState(path) != ErrFileNotFound) break;
    ShowMessage(static_cast<MessageNumber>(ErrFileNotFound), ShownName(path));
  }
  SetTransferKind(TransferKind::kSoftwareDownload);
  SetTransferFileName(path);
  if (Result r = DownloadSoftwareFromFile(path)) {
    ShowMessage(static_cast<MessageNumber>(r));
    ShowMessage(kDownloadAborted);
    return;
  }
  ReadPartNumberAfterTransfer();
}

}  // namespace kvx
