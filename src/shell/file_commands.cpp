#include "shell/file_commands.h"

#include <cstring>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "files/customer_data_file.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "setup/setup.h"
#include "text/text_table.h"
#include "shell/help_topics.h"
#include "transfer/transfer_state.h"
#include "ui/input.h"
#include "ui/menu.h"

namespace kvx {
namespace {

constexpr int kNameLength = 64;
constexpr int kDescriptionLength = 44;
constexpr std::string_view kDefaultExtension = ".DPC";

int EnterFileName(MessageNumber title, const std::string& initial, std::string_view pattern,
                  std::string& out, HelpTopic help, std::string& chosen_path) {
  return EnterTextWithKeyBar(TextFileListKeyBar, TextListFilesName, TextListFilesDescription, title, initial,
                             kNameLength, "", out, help, &FileListForEntry, pattern, &chosen_path);
}

// `path` is a path on disk; the box shows it as the screen can.
void ShowFileFailure(Result code, const std::string& path) {
  ShowMessage(MessageOf(code), ShownName(path));
}

// The file an accepted entry names, on disk: the file chosen from the list,
// or the pre-filled current file left as it was, under its real name (the
// screen may not show every character of it); otherwise the typed name,
// checked, with the default extension and in UTF-8.
std::optional<std::string> EntryPath(const std::string& typed, const std::string& chosen_path,
                                     const std::string& prefilled_path, FileNameParts& parts) {
  std::string known = chosen_path;
  if (known.empty() && !prefilled_path.empty() && typed == ShownName(prefilled_path)) {
    known = prefilled_path;
  }
  if (!known.empty()) {
    (void)CheckFileName(ShownName(known, '_'), parts);
    return known;
  }
  const auto checked = CheckFileNameShown(typed, kDefaultExtension, parts);
  if (!checked) return std::nullopt;
  return DiskName(*checked);
}

// Parameters 205 and 190 as they were before a write, to put back on failure.
struct KeptIdentity {
  std::uint8_t p205[12];
  std::uint8_t p190[8];
};

void ShowFileMessage(Result code, const char* path) { ShowMessage(MessageOf(code), ShownName(path)); }

}  // namespace

void InstallFileMessageDialogs() { SetFileMessageHook(&ShowFileMessage); }

std::optional<std::string> CheckFileNameShown(std::string_view text, std::string_view default_extension,
                                              FileNameParts& parts) {
  const Result r = CheckFileName(text, parts);
  if (r == ErrInvalidCharacter) {
    ShowMessage(MessageOf(r), parts.bad_character);
    return std::nullopt;
  }
  if (r != ResultOk && r != ResultFileNameEmpty) {
    ShowMessage(MessageOf(r), std::string(text));
    return std::nullopt;
  }
  if (r == ResultFileNameEmpty || parts.name.empty()) {
    ui::Beep();
    return std::nullopt;
  }
  return PathFromParts(parts, default_extension);
}

std::optional<std::string> FileListForEntry(std::string_view entry, std::string_view pattern) {
  const std::string directory = DiskName(DirectoryOfName(entry));
  std::vector<DataFileListEntry> files;
  const Result r = ListDataFiles(directory, std::string(pattern), files);
  if (r == ErrFileNotFound) {
    ShowMessage(TextNoFilesFound);
    return std::nullopt;
  }
  if (r != ResultOk) {
    ShowMessage(MessageOf(r), ShownFullPath(directory));
    return std::nullopt;
  }
  // The directory in full; a path too long for the title keeps its end.
  constexpr std::size_t kTitleWidth = 76;
  const std::string heading = GetMessage(TextDirectoryTitle);
  std::string shown = ShownFullPath(directory);
  if (heading.size() + shown.size() > kTitleWidth && kTitleWidth > heading.size() + 3) {
    shown = "..." + shown.substr(shown.size() - (kTitleWidth - heading.size() - 3));
  }
  std::string title = heading + shown;
  if (title.size() < kTitleWidth) title.resize(kTitleWidth, ' ');
  std::vector<ui::MenuItem> items;
  for (std::size_t k = 0; k < files.size() && k < 0x7FFF; ++k) {
    items.push_back({files[k].line, static_cast<std::int16_t>(k)});
  }
  const int chosen = ui::ShowMenu(items, {.title = title, .max_rows = 15});
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= files.size()) return std::nullopt;
  return directory + files[static_cast<std::size_t>(chosen)].file_name;
}

void ReadFileCommand() {
  InstallFileMessageDialogs();
  if (DataModifiedFlag() && !AskYesNo(TextUnsavedChanges)) return;
  for (;;) {
    const std::string current = CurrentFileName();
    std::string typed, chosen;
    if (EnterFileName(TextEnterSource, ShownName(current), "*.DPC", typed, help::kReadFile, chosen) != 0) {
      return;
    }
    FileNameParts parts;
    const auto path = EntryPath(typed, chosen, current, parts);
    if (!path) continue;
    if (QueryFileState(*path) == ErrFileNotFound) {
      ShowFileFailure(ErrFileNotFound, *path);
      continue;
    }
    if (const Result r = LoadCustomerDataFile(*path); r != ResultOk) {
      ui::Beep();
      ShowFileFailure(r, *path);
      continue;
    }
    NoteCustomerDataFileLoaded();
    return;
  }
}

void WriteFileCommand() {
  InstallFileMessageDialogs();
  for (;;) {
    const std::string current = CurrentFileName();
    std::string typed;
    if (EnterText(TextEnterDestination, ShownName(current), kNameLength, "", typed, help::kWriteFile) != 0) {
      return;
    }
    FileNameParts parts;
    const auto checked = EntryPath(typed, {}, current, parts);
    if (!checked) continue;
    const std::string path = FindExistingFileNoCase(*checked);
    SetCurrentFileName(path);

    std::string description;
    const Result state = QueryFileState(path);
    if (state == ErrFileAccessDenied || state == ErrNotARegularFile) {
      ShowFileFailure(state, path);
      continue;
    }
    if (state == ResultFileExists) {
      if (!AskYesNoPlain(ShownFullPath(path) + "\n" + GetMessage(TextOverwriteQuestion))) continue;
      (void)ReadFileDescription(path, description);
    } else {
      const std::string directory = DirectoryOfName(path);
      if (!directory.empty() && !DirectoryExists(directory)) {
        ShowMessage(TextDirectoryMissing);
        if (!AskYesNoPlain(ShownFullPath(directory) + "\n" + GetMessage(TextCreateDirectoryQuestion))) continue;
        if (MakeDirectory(directory) != ResultOk) {
          ShowMessage(MessageOf(ErrDirectoryNotCreated), ShownFullPath(directory));
          continue;
        }
      }
    }
    std::string entered;
    if (EnterText(TextFileDescription, description, kDescriptionLength, "", entered, help::kDescription) != 0) {
      return;
    }

    // The data carry the identity of the programmer that wrote them, and
    // the file's name as package number when they have none.
    CustomerDataImage& image = TheCustomerData();
    KeptIdentity kept{};
    image.ReadParameterRaw(kParamProgrammerSerial, 0, 0, 0, kept.p205, sizeof kept.p205);
    image.ReadParameterRaw(kParamPackageNumber, 0, 0, 0, kept.p190, sizeof kept.p190);
    (void)image.WriteParameter(kParamProgrammerSerial, 0, 0, 0,
                               &TheSetupRecord().bytes[SetupRecord::kProgrammerIdentity],
                               SetupRecord::kProgrammerIdentitySize);
    if (kept.p190[0] == 0) {
      std::uint8_t package[8] = {};
      std::memcpy(package, parts.name.data(), std::min<std::size_t>(parts.name.size(), sizeof package));
      (void)image.WriteParameter(kParamPackageNumber, 0, 0, 0, package, sizeof package);
    }
    const Result r = WriteCustomerDataFile(path, entered);
    if (r != ResultOk) {
      (void)image.WriteParameter(kParamProgrammerSerial, 0, 0, 0, kept.p205, sizeof kept.p205);
      (void)image.WriteParameter(kParamPackageNumber, 0, 0, 0, kept.p190, sizeof kept.p190);
      ui::Beep();
      ShowFileFailure(r, path);
      continue;
    }
    image.SetDataModifiedFlag(false);
    return;
  }
}

void DeleteFileCommand() {
  for (;;) {
    std::string typed, chosen;
    if (EnterFileName(TextEnterDelete, ShownName(DirectoryOfName(CurrentFileName())), "*.dpc", typed,
                      help::kDeleteFile, chosen) != 0) {
      return;
    }
    FileNameParts parts;
    const auto checked = EntryPath(typed, chosen, {}, parts);
    if (!checked) continue;
    const std::string path = FindExistingFileNoCase(*checked);
    const Result state = QueryFileState(path);
    if (state == ErrFileAccessDenied || state == ErrFileNotFound) {
      ShowFileFailure(state, path);
      continue;
    }
    if (!AskYesNoPlain(GetMessage(TextDeleteFile) + " " + ShownFullPath(path) + " ?")) continue;
    const Result r = DeleteFile(path);
    if (r != ResultOk) {
      ShowFileFailure(r, path);
      continue;
    }
    ui::Beep();
    return;
  }
}

}  // namespace kvx
