// The Radio Software Programming Menu's two file transfers: ask for the
// file with the programmer's dialogs, then run the transfer.
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "shell/dialogs.h"
#include "transfer/customer_transfer.h"
#include "transfer/dialog_transfer_user.h"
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

std::string CurrentDirectoryEntry() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  std::string dir = buffer.data();
  if (dir.size() + 1 > kEntryLength) return {};
  return dir == "/" ? dir : dir + "/";
}

// Asks for a software file name until one passes the name rules; false on Esc.
bool EnterSoftwareFile(MessageNumber title, FileListHandler list, std::string& initial,
                       std::string& path) {
  for (;;) {
    std::string entry;
    if (EnterTextWithKeyBar(kFileListKeyBar, kListFilesName, kListFilesDescription, title, initial,
                            kEntryLength, "", entry, NoHelpTopic, list, "*.DPS") != 0) {
      return false;
    }
    initial = entry;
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
    path = FindExistingFileNoCase(PathFromParts(parts, kSoftwareExtension));
    return true;
  }
}

void ReadPartNumberAfterTransfer() {
  Result r = ReadSoftwarePartNumber();
  ui::Beep();
  if (r != ResultOk) ShowMessage(static_cast<MessageNumber>(r));
}

}  // namespace

void UploadSoftwareCommand() {
  std::string initial = CurrentDirectoryEntry();
  std::string path;
  for (;;) {
    if (!EnterSoftwareFile(kEnterDestination, nullptr, initial, path)) return;
    Result state = QueryFileState(path);
    if (state == ErrFileAccessDenied || state == ErrNotARegularFile) {
      ShowMessage(static_cast<MessageNumber>(state), path);
      continue;
    }
    if (state == ResultFileExists) {
      if (AskYesNo(kOverwriteQuestion)) break;
      initial.clear();
      continue;
    }
    std::string dir = DirectoryOfName(path);
    if (dir.empty() || DirectoryExists(dir)) break;
    ShowMessage(kDirectoryMissing);
    if (AskYesNo(kCreateDirectoryQuestion) && MakeDirectory(dir) == ResultOk) break;
  }
  SetTransferKind(TransferKind::kSoftwareUpload);
  SetTransferFileName(path);
  if (Result r = UploadSoftwareToFile(path)) {
    ShowMessage(static_cast<MessageNumber>(r), path);
    return;
  }
  ReadPartNumberAfterTransfer();
}

void DownloadSoftwareCommand() {
  std::string initial = CurrentDirectoryEntry();
  std::string path;
  for (;;) {
    if (!EnterSoftwareFile(kEnterSource, SoftwareFileList(), initial, path)) return;
    const Result state = QueryFileState(path);
    if (state != ErrFileNotFound && state != ErrNotARegularFile) break;
    ShowMessage(static_cast<MessageNumber>(state), path);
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
