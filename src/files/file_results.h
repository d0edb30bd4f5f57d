// The data file operations' result codes (their names are in the list of
// platform/result_codes.h) and the hook for messages they show on their own.
#pragma once
#include "platform/result_codes.h"

namespace kvx {

// Messages that a file operation shows on its own (the read-back check).
// The programmer routes them to ShowMessage, kvx40-cli to stderr; without a
// hook they are dropped. `argument` fills the text's %s.
using FileMessageHook = void (*)(Result code, const char* argument);
void SetFileMessageHook(FileMessageHook hook);
void ReportFileMessage(Result code, const char* argument);

}  // namespace kvx
