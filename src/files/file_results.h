// Result codes of the data file operations; the texts are messages
// (code & 0x7FFF) of the message library file.
#pragma once
#include "platform/result.h"

namespace kvx {

inline constexpr Result ErrBadDrivePart = 0x80BF;          // a drive part ("A:") in a name
inline constexpr Result ErrExtensionTooLong = 0x80C0;      // more than 3 characters after '.'
inline constexpr Result ErrFileCannotBeCreated = 0x80C1;
inline constexpr Result ResultFileExists = 0x80C5;         // file state: exists, may be written
inline constexpr Result ErrFileNotFound = 0x80C9;          // file state: does not exist
inline constexpr Result ErrFileCannotBeOpened = 0x80CA;    // open for reading failed
inline constexpr Result ErrFileReadError = 0x80CB;         // read error or file too short
inline constexpr Result ErrFileAccessDenied = 0x80CC;      // file state: read-only
inline constexpr Result ErrFileWriteError = 0x80CE;
inline constexpr Result ErrInvalidCharacter = 0x80CF;      // shown with the character
inline constexpr Result ErrFileNameTooLong = 0x80D0;       // name part over 8 characters
inline constexpr Result ErrDirectoryNotCreated = 0x80D1;
inline constexpr Result ErrNotADataFile = 0x80D9;          // header of another program
inline constexpr Result ErrFileNoMemory = 0x80DA;          // same code as the image's ErrNoMemory
inline constexpr Result ErrDirectoryTooLong = 0x80DC;      // directory part over 52 characters
inline constexpr Result ErrWrongFileType = 0x80E6;         // valid header, other type letter
inline constexpr Result ErrSeekFailed = 0x817D;
inline constexpr Result ErrSeekPosition = 0x817E;
inline constexpr Result ErrReadBackFailed = 0x817F;        // shown with the path
inline constexpr Result ErrNotARegularFile = 0x81B0;       // a device, FIFO or directory: left alone
inline constexpr Result ErrFileInUse = 0x81B1;             // another program holds its lock

// Messages that a file operation shows on its own (the read-back check).
// The programmer routes them to ShowMessage, kvx40-cli to stderr; without a
// hook they are dropped. `argument` fills the text's %s.
using FileMessageHook = void (*)(Result code, const char* argument);
void SetFileMessageHook(FileMessageHook hook);
void ReportFileMessage(Result code, const char* argument);

}  // namespace kvx
