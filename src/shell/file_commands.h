// The file entries of the Customer Data Programming Menu ("Read file",
// "Write file", "Delete file") and the F2 file list of file name entries.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "files/file_names.h"

namespace kvx {

// Routes the messages that file operations show on their own (the
// read-back failure 0x817F) to ShowMessage; the commands below do it too.
void InstallFileMessageDialogs();

void ReadFileCommand();
void WriteFileCommand();
void DeleteFileCommand();

// The F2 list of a file name entry: the files of the entry's directory (the
// current directory when it names none) matching `pattern`; the name chosen,
// with the entry's directory in front, or nothing.
std::optional<std::string> FileListForEntry(std::string_view entry, std::string_view pattern);

// CheckFileName with its message shown; an empty name is refused with a
// beep. Returns the path to use (default extension added) or nothing.
std::optional<std::string> CheckFileNameShown(std::string_view text, std::string_view default_extension,
                                              FileNameParts& parts);

}  // namespace kvx
