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
#include "text/text_table.h"
#include "transfer/customer_transfer.h"
#include "transfer/software_transfer.h"
#include "transfer/transfer_state.h"
#include "ui/input.h"

namespace kvx {
namespace {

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
    if (EnterTextWithKeyBar(TextFileListKeyBar, TextListFilesName, TextListFilesDescription, title, initial,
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
    if (!EnterSoftwareFile(TextEnterDestination, nullptr, initial, path)) return;
    Result state = QueryFileState(path);
    if (state == ErrFileAccessDenied) {
      ShowMessage(static_cast<MessageNumber>(state), path);
      continue;
    }
    if (state == ResultFileExists) {
      if (AskYesNo(TextOverwriteQuestion)) break;
      initial.clear();
      continue;
    }
    std::string dir = DirectoryOfName(path);
    if (dir.empty() || DirectoryExists(dir)) break;
    ShowMessage(TextDirectoryMissing);
    if (AskYesNo(TextCreateDirectoryQuestion) && MakeDirectory(dir) == ResultOk) break;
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
    if (!EnterSoftwareFile(TextEnterSource, SoftwareFileList(), initial, path)) return;
    if (QueryFileState(path) != ErrFileNotFound) break;
    ShowMessage(static_cast<MessageNumber>(ErrFileNotFound), path);
  }
  SetTransferKind(TransferKind::kSoftwareDownload);
  SetTransferFileName(path);
  if (Result r = DownloadSoftwareFromFile(path)) {
    ShowMessage(static_cast<MessageNumber>(r));
    ShowMessage(TextDownloadAborted);
    return;
  }
  ReadPartNumberAfterTransfer();
}

}  // namespace kvx
