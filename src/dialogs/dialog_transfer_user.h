// The programmer's TransferUser: the shell's dialogs and the progress window.
#pragma once
#include "dialogs/dialogs.h"
#include "transfer/transfer_user.h"

namespace kvx {

// Installs the dialog user and the setup's programmer identity for the
// transfers. The programmer calls it once after the interface has started,
// and installs its validation action with SetValidationHook (RunValidation).
void InstallDialogTransferUser();

// The F2 file list of "Download radio software" (pattern "*.DPS"); the
// program sets the data file list handler here. nullptr: F2 offers nothing.
void SetSoftwareFileListHandler(FileListHandler handler);
FileListHandler SoftwareFileList();

}  // namespace kvx
