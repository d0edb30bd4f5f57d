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
#include "shell/file_commands.h"
#include "shell/help_topics.h"
#include "text/text_table.h"
#include "transfer/customer_transfer.h"
#include "transfer/software_transfer.h"
#include "transfer/transfer_state.h"
#include "ui/input.h"

namespace kvx {
namespace {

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

// Whether a name that passed the name rules is the one: false asks again,
// showing `initial`.
using FileAcceptance = bool (*)(const std::string& path, std::string& initial);

// The destination of an upload: a file that may be replaced, in a directory
// that exists or is made.
bool AcceptDestination(const std::string& path, std::string& initial) {
  const Result state = QueryFileState(path);
  if (state == ErrFileAccessDenied || state == ErrNotARegularFile) {
    ShowMessage(static_cast<MessageNumber>(state), ShownName(path));
    return false;
  }
  if (state == ResultFileExists) {
    if (AskYesNoPlain(ShownFullPath(path) + "\n" + GetMessage(TextOverwriteQuestion))) return true;
    initial.clear();
    return false;
  }
  const std::string dir = DirectoryOfName(path);
  if (dir.empty() || DirectoryExists(dir)) return true;
  ShowMessage(TextDirectoryMissing);
  return AskYesNoPlain(ShownFullPath(dir) + "\n" + GetMessage(TextCreateDirectoryQuestion)) &&
         MakeDirectory(dir) == ResultOk;
}

// The source of a download: any file that exists, read-only ones too.
bool AcceptSource(const std::string& path, std::string&) {
  const Result state = QueryFileState(path);
  if (state != ErrFileNotFound && state != ErrNotARegularFile) return true;
  ShowMessage(static_cast<MessageNumber>(state), ShownName(path));
  return false;
}

// Asks for a software file, starting in the current directory, until
// `accept` takes one; false on Esc. `path` is the file on disk: one chosen
// from the list keeps its name.
bool EnterSoftwareFile(MessageNumber title, HelpTopic help, FileListHandler list, FileAcceptance accept,
                       std::string& path) {
  std::string initial = CurrentDirectoryEntry();
  for (;;) {
    std::string entry, chosen;
    if (EnterTextWithKeyBar(TextFileListKeyBar, TextListFilesName, TextListFilesDescription, title, initial,
                            kEntryLength, "", entry, help, list, "*.DPS", &chosen) != 0) {
      return false;
    }
    initial = entry;
    if (!chosen.empty()) {
      path = chosen;
      if (accept(path, initial)) return true;
      continue;
    }
    FileNameParts parts;
    const auto checked = CheckFileNameShown(entry, kSoftwareExtension, parts);
    if (!checked) continue;
    path = FindExistingFileNoCase(DiskName(*checked));
    if (accept(path, initial)) return true;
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
  std::string path;
  if (!EnterSoftwareFile(TextEnterDestination, help::kUploadSoftware, nullptr, &AcceptDestination, path)) return;
  SetTransferKind(TransferKind::kSoftwareUpload);
  SetTransferFileName(path);
  if (Result r = UploadSoftwareToFile(path)) {
    ShowMessage(static_cast<MessageNumber>(r), ShownName(path));
    return;
  }
  ReadPartNumberAfterTransfer();
}

void DownloadSoftwareCommand() {
  std::string path;
  if (!EnterSoftwareFile(TextEnterSource, help::kDownloadSoftware, SoftwareFileList(), &AcceptSource, path)) return;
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
