// The dialogs every screen uses: yes/no questions, message boxes, text
// entry, text boxes that stay open behind long work, the percentage gauge,
// the key bar on the bottom line and the suspension of hot keys.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "text/message_file.h"
#include "text/message_format.h"
#include "ui/window.h"

namespace kvx {

// An open text box, a window of the interface layer; NoBox = nothing shown.
using BoxHandle = ui::WindowHandle;
inline constexpr BoxHandle NoBox = ui::kNoWindow;
// "No bottom text" / "no title" for ShowTextBox.
inline constexpr MessageNumber NoText = -1;

// Shows `question` as a yes/no question; true = yes.
bool AskYesNo(MessageNumber question);
// The same for a text from outside (one naming a path), shown as it stands;
// long lines are wrapped as in message boxes.
bool AskYesNoPlain(std::string_view text);

// The same with the box's top edge on screen row `row` (0 = centred) in a
// display mode of WindowShape, where the question belongs beside a box
// that stays open above it.
bool AskYesNo(MessageNumber question, int row, int display_mode);

// Message box ending in "Press Esc to continue"; returns when the user
// presses Esc. A result code is shown by passing it as the number
// (ShowMessage(code, ...)); F1 then shows its paired help topic. A number
// without a text shows nothing.
void ShowMessageArgs(MessageNumber number, std::span<const MessageArg> args);
template <typename... Args>
void ShowMessage(MessageNumber number, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  ShowMessageArgs(number, list);
}
// The same box for a text that is no message number, with a help topic.
void ShowMessageText(std::string_view text, std::span<const MessageArg> args,
                     HelpTopic topic = NoHelpTopic);
// The same box for a text from outside (a device name, a system reason):
// shown as it stands, its '%' and backslashes never read as directives;
// its line ends still end lines.
void ShowPlainText(std::string_view text);

// General box. `bottom` and `title` may be NoText. Row and column 0 centre
// the box. `width` is the minimum interior width and receives the width
// used. With `wait` the box waits for Esc, closes and NoBox is returned;
// otherwise it stays open and its handle is returned for CloseBox.
BoxHandle ShowTextBoxArgs(MessageNumber text, MessageNumber bottom, MessageNumber title, bool wait,
                          int row, int column, int display_mode, int& width,
                          std::span<const MessageArg> args);
template <typename... Args>
BoxHandle ShowTextBox(MessageNumber text, MessageNumber bottom, MessageNumber title, bool wait,
                      int row, int column, int display_mode, int& width, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  return ShowTextBoxArgs(text, bottom, title, wait, row, column, display_mode, width, list);
}
void CloseBox(BoxHandle box);

// "FLASH erasure in progress..." titled "Download radio software", left open.
BoxHandle ShowFlashErasureNotice();

// Single- or multi-line text entry titled `title`, starting from `initial`,
// at most `length` characters (above 253 is refused). `mask` restricts the
// characters typed (empty: any). Returns 1 when left with Esc, 0 when
// accepted; the accepted text is then in `destination`. The first typed
// character replaces the initial text, unless that is a directory (ends
// with '/' or '\\'): then typing goes on after it.
int EnterText(MessageNumber title, std::string_view initial, int length, std::string_view mask,
              std::string& destination, HelpTopic help = NoHelpTopic);

// Offers the files matching `pattern` in the directory of `entry` (the text
// typed so far) and returns the path on disk (UTF-8) of the file chosen, or
// nothing.
using FileListHandler = std::optional<std::string> (*)(std::string_view entry,
                                                       std::string_view pattern);

// EnterText with its own key bar and F2 (short name and description given)
// calling `list` (nullptr: F2 offers nothing); the chosen file's name as the
// screen shows it replaces the entry. `chosen_path` (may be null) receives
// the chosen file's path on disk when the accepted entry is still that
// name, and is emptied otherwise: a name with characters the screen cannot
// show is still read under its real name.
int EnterTextWithKeyBar(MessageNumber key_bar, MessageNumber f2_name,
                        MessageNumber f2_description, MessageNumber title,
                        std::string_view initial, int length, std::string_view mask,
                        std::string& destination, HelpTopic help, FileListHandler list,
                        std::string_view pattern, std::string* chosen_path = nullptr);

// Gauge of four rows drawn at (row, column) of an open box: "low%" .. "high%"
// with "mark%" above a tick, and a bar filled in proportion to value.
void DrawPercentGauge(BoxHandle box, int row, int column, int low, int high, int value,
                      int width, int mark);

// The key bar on screen row 24: a stack of 19. While frozen (a printout
// runs) push and pop do nothing. Both show the new bar at once.
void PushKeyBar(MessageNumber bar);
void PopKeyBar();
void SetKeyBarsFrozen(bool frozen);
int KeyBarDepth();
// A note in place of the key bar (a transfer went well: the bell is often
// off), until the next key or kKeyBarNoteMs; key bars pushed or popped
// meanwhile show after it.
inline constexpr int kKeyBarNoteMs = 3000;
void ShowKeyBarNote(MessageNumber note);

// While an operation that talks to the radio runs, and none of its windows
// (any box of these dialogs) is open, a wait for the radio of more than
// kRadioWaitNoticeMs shows the one-line notice "Waiting for the radio..."
// until a window of the operation opens or the operation ends.
inline constexpr int kRadioWaitNoticeMs = 1000;
class RadioWaitScope {
 public:
  RadioWaitScope();
  ~RadioWaitScope();
  RadioWaitScope(const RadioWaitScope&) = delete;
  RadioWaitScope& operator=(const RadioWaitScope&) = delete;
};

// Puts the program's handlers of text fields and two-way choices, and the
// wrapper around every field handler, into the form layer's table.
void InstallFieldTypeHandlers();

// Around pop-up screens: keep all hot-key bindings aside and leave only F1.
void SuspendHotKeys();
void ResumeHotKeys();
bool HotKeysSuspended();

// The global F1 handler: the help text of the current help topic.
void ShowHelp();

}  // namespace kvx
