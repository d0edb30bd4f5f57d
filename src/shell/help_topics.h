// The help topics of the programmer's screens, entries and questions: one
// list, so that the help file can be checked against every topic in use.
// Topics of error codes are paired in dialogs/error_help.h.
#pragma once
#include "text/message_file.h"

namespace kvx::help {

inline constexpr HelpTopic kReadFile = 2;          // "Read file": the name entry and its questions
inline constexpr HelpTopic kSetup = 3;             // the Setup form
inline constexpr HelpTopic kWriteFile = 4;         // "Write file": the name entry and its questions
inline constexpr HelpTopic kInitialMenu = 5;
inline constexpr HelpTopic kCustomerMenu = 6;
inline constexpr HelpTopic kDescription = 7;       // "Write file": the description entry
inline constexpr HelpTopic kDeleteFile = 8;        // "Delete file": the name entry and its question
inline constexpr HelpTopic kSoftwareMenu = 10;
inline constexpr HelpTopic kUploadSoftware = 15;   // "Upload radio software"
inline constexpr HelpTopic kDownloadSoftware = 19; // "Download radio software"
inline constexpr HelpTopic kReadVersion = 29;      // "Read version" and its version box
inline constexpr HelpTopic kMemoryStatus = 30;     // the memory status box
inline constexpr HelpTopic kRadioStatus = 31;      // the radio status box
inline constexpr HelpTopic kUploadCustomerData = 32;
inline constexpr HelpTopic kDownloadCustomerData = 33;
inline constexpr HelpTopic kEepromGauge = 334;
inline constexpr HelpTopic kExitConfirmation = 362;
inline constexpr HelpTopic kExitFlow = 363;

inline constexpr HelpTopic kShellTopics[] = {
    kReadFile,       kSetup,          kWriteFile,         kInitialMenu,        kCustomerMenu,
    kDescription,    kDeleteFile,     kSoftwareMenu,      kUploadSoftware,     kDownloadSoftware,
    kReadVersion,    kMemoryStatus,   kRadioStatus,       kUploadCustomerData, kDownloadCustomerData,
    kEepromGauge,    kExitConfirmation, kExitFlow,
};

}  // namespace kvx::help
