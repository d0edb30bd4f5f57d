// Radio software programming: FLASH image upload, download and version.
#pragma once
#include <string>

#include "platform/result_codes.h"

namespace kvx {

// Menu entries of the Radio Software Programming Menu. The two file
// transfers ask for a file name with the programmer's dialogs and live in
// kvx_transfer_dialogs; ReadVersionCommand talks through the TransferUser.
void UploadSoftwareCommand();
void DownloadSoftwareCommand();
void ReadVersionCommand();
Result RunReadVersion();  // the same, returning the failure (already shown)

// The transfers. An upload goes through a temporary file beside `path` that
// is renamed over it only when complete: a failed upload leaves no file and
// an older file of that name untouched.
Result UploadSoftwareToFile(const std::string& path);
Result DownloadSoftwareFromFile(const std::string& path);

}  // namespace kvx
