// File name rules of the data files, kept from DOS so that files move
// between installations: 8-character names, 3-character extensions, no
// drive parts. '/' and '\' both separate directories.
#pragma once
#include <string>
#include <string_view>

#include "platform/result_codes.h"

namespace kvx {

inline constexpr std::size_t kMaxDirectoryPart = 52;
inline constexpr std::size_t kMaxNamePart = 8;
inline constexpr std::size_t kMaxExtensionPart = 4;  // including the '.'
inline constexpr std::size_t kMaxFileNameEntry = 64;

struct FileNameParts {
  std::string drive;      // always empty on Linux (a drive part is refused)
  std::string directory;  // as typed, up to and including the last separator
  std::string name;       // empty when the text names an existing directory
  std::string extension;  // with its '.', or empty
  char bad_character = 0; // the character of a 0x80CF verdict
};

// Splits and checks a typed file name. Returns 0 when accepted; otherwise
// the code to show (0x80CF with parts.bad_character, 0x80BF, 0x80DC, 0x80D0,
// 0x80C0), or ResultFileNameEmpty for an empty text (rejected, no message).
// When drive, directory and name denote an existing directory,
// the name moves into the directory and the name is left empty.
Result CheckFileName(std::string_view text, FileNameParts& parts);

// The Linux path of checked parts: separators as '/', `default_extension`
// (".DPC") appended when the extension is empty.
std::string PathFromParts(const FileNameParts& parts, std::string_view default_extension);

// Directory of a typed name (up to the last separator), "" when none.
std::string DirectoryOfName(std::string_view text);

// Names on the screen are code page 437; the file system's are UTF-8.
// A typed name (or path) as the file system spells it.
std::string DiskName(std::string_view cp437);
// A name from the file system as the screen shows it: a character code page
// 437 lacks, or a byte that is no UTF-8, becomes `replacement`.
inline constexpr char kUnshownCharacter = '?';
std::string ShownName(std::string_view disk, char replacement = kUnshownCharacter);
// The absolute path of `disk_path` ("" = the current directory) as the
// screen shows it, for the questions that name the file they act on; no
// trailing separator except for "/".
std::string ShownFullPath(const std::string& disk_path);

// The path of an existing file whose name matches the last component of
// `path` without regard to case (the exact name wins); `path` unchanged
// when there is none.
std::string FindExistingFileNoCase(const std::string& path);

}  // namespace kvx
