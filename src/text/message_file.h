// Texts behind message numbers other than the built-in table: the interface
// text slots, the message library file "SYS$MSG.DAT" and the help file
// "pcwhelp.hlp". One library per run, as the program has one screen.
// All texts are code page 437 bytes; message texts keep their directives
// (%s, %d, "\n" ...) for the message box formatter.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kvx {

// Number of a help text in the help file; -1 means no help.
using HelpTopic = std::int16_t;
inline constexpr HelpTopic NoHelpTopic = -1;

inline constexpr std::string_view MessageLibraryFileName = "SYS$MSG.DAT";
inline constexpr std::string_view HelpFileName = "pcwhelp.hlp";
// First line of each file; another line means a file of another version.
inline constexpr std::string_view MessageLibraryVersionLine = "KVX40DP-MSG 1";
inline constexpr std::string_view HelpFileVersionLine = "KVX40DP-HELP 1";

// The library's own codes (messages 1..31 of the message file).
inline constexpr Result ErrMessageFileMissing = 0x8001;
inline constexpr Result ErrMessageFileUnreadable = 0x8002;
inline constexpr Result ErrMessageFileVersion = 0x8003;
inline constexpr Result ErrHelpFileMissing = 0x8004;
inline constexpr Result ErrHelpFileUnreadable = 0x8005;
inline constexpr Result ErrHelpFileVersion = 0x8006;

// Messages of the library's own dialogs (MessageOf(...) gives the number).
inline constexpr Result MsgExitQuestion = 0x8010;      // exit confirmation question
inline constexpr Result MsgNoHelpForTopic = 0x8011;    // %d = topic
inline constexpr Result MsgNoHelpFile = 0x8012;        // help display without a help file
inline constexpr Result MsgTerminalTooSmall = 0x8013;  // %d columns, %d rows needed
inline constexpr Result MsgHelpTitle = 0x8014;         // title of the help box
inline constexpr Result MsgYes = 0x8015;
inline constexpr Result MsgNo = 0x8016;
inline constexpr Result MsgFeatureNotAvailable = 0x8017;  // %s = what is not available
inline constexpr Result MsgNoHelpForScreen = 0x8018;      // F1 where no topic is set
inline constexpr Result MsgWaitingForRadio = 0x8019;      // a radio exchange takes long
inline constexpr Result MsgTransferComplete = 0x801A;     // key-bar note after a transfer

// How opening a library file went: result ResultOk, or one of the codes above
// with `reason` saying in words what is wrong (for the start-up failure print).
struct LibraryFileStatus {
  Result result = ResultOk;
  std::string reason;
  bool ok() const { return result == ResultOk; }
};

// Reads the whole message library file; on failure the previous library stays.
LibraryFileStatus OpenMessageLibrary(const std::filesystem::path& path);
// Reads the whole help file; on failure the previous help stays.
LibraryFileStatus OpenHelpFile(const std::filesystem::path& path);
// Forget the loaded texts (start-up retries and tests).
void CloseMessageLibrary();
void CloseHelpFile();

// The message number that shows a result code's text.
constexpr MessageNumber MessageOf(Result code) { return static_cast<MessageNumber>(code); }

// Text of any message number: table entry, text slot or library message.
// A number without a text gives a placeholder naming the number; never fails.
std::string GetMessage(MessageNumber number);
// As GetMessage, but nothing for a number without a text (an unused table
// entry, an empty slot, a message missing from the library file).
std::optional<std::string> FindMessage(MessageNumber number);

// Text slots -1..-11; other numbers are ignored.
inline constexpr MessageNumber TextSlotFirst = -1;
inline constexpr MessageNumber TextSlotLast = -11;
inline constexpr MessageNumber TitleTextSlot = -2;
constexpr bool IsTextSlot(MessageNumber n) { return n <= TextSlotFirst && n >= TextSlotLast; }
void SetTextSlot(MessageNumber slot, std::string_view text);
void FillTextSlot(MessageNumber slot, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Help text of a topic (lines separated by newline characters, at most 70
// columns and 17 lines), or a text saying there is no help for it.
std::string HelpTopicText(HelpTopic topic);
// Short title of a topic, empty when the help file has none.
std::string HelpTopicTitle(HelpTopic topic);
bool HasHelpTopic(HelpTopic topic);

}  // namespace kvx
