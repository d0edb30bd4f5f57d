#include "dialogs/dialogs.h"

#include <algorithm>

#include "dialogs/box_layout.h"
#include "dialogs/error_help.h"
#include "dialogs/percent_gauge_layout.h"
#include "text/text_table.h"
#include "dialogs/radio_wait.h"
#include "files/file_names.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/text_editor.h"

namespace kvx {

namespace {

// A message's text, or nothing when it has none (then no box is shown).
std::optional<std::string> TextOf(MessageNumber number) {
  auto text = FindMessage(number);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

void WriteLinesCentred(ui::WindowHandle w, int first_row, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ui::WindowWriteCentred(w, first_row + static_cast<int>(i), lines[i]);
  }
}

}  // namespace

bool AskYesNo(MessageNumber question) { return AskYesNo(question, 0, 0); }

bool AskYesNo(MessageNumber question, int row, int display_mode) {
  // Library texts end their lines with a backslash and n, as in message boxes.
  const std::vector<std::string> lines =
      FormatMessageLines(GetMessage(question), {}, kMessageBoxLimits);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  ui::YesNoOptions options;
  options.row = row;
  options.display_mode = display_mode;
  RadioWaitHold hold;
  return ui::YesNoBox(text, options) > 0;
}

bool AskYesNoPlain(std::string_view text) {
  const MessageArg as_is[] = {std::string(text)};
  const std::vector<std::string> lines = FormatMessageLines("%s", as_is, kMessageBoxLimits);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  RadioWaitHold hold;
  return ui::YesNoBox(joined) > 0;
}

void ShowMessageArgs(MessageNumber number, std::span<const MessageArg> args) {
  auto text = TextOf(number);
  if (!text) return;
  ShowMessageText(*text, args, ErrorHelpTopic(static_cast<Result>(number)));
}

void ShowPlainText(std::string_view text) {
  const MessageArg as_is[] = {std::string(text)};
  ShowMessageText("%s", as_is);
}

void ShowMessageText(std::string_view text, std::span<const MessageArg> args, HelpTopic topic) {
  const std::vector<std::string> lines = FormatMessageLines(text, args, kMessageBoxLimits);
  const std::string press_esc = GetMessage(TextPressEsc);
  const int line_count = static_cast<int>(lines.size());
  const BoxSize size =
      MessageBoxSize(LongestLine(lines), line_count, static_cast<int>(press_esc.size()));

  RadioWaitHold hold;
  ui::SaveCursor();
  ui::HideCursor();
  ui::WindowShape shape;
  shape.rows = size.rows;
  shape.columns = size.columns;
  ui::WindowHandle w = ui::OpenWindow(shape);
  WriteLinesCentred(w, 0, lines);
  ui::WindowWriteCentred(w, line_count + 1, press_esc);
  // F1 inside the box shows the error's own topic, or none.
  ui::PushHelpTopic(topic);
  ui::WaitEscape();
  ui::PopHelpTopic();
  ui::CloseWindow(w);
  ui::RestoreCursor();
  ui::RefreshScreen();
}

BoxHandle ShowTextBoxArgs(MessageNumber text_number, MessageNumber bottom, MessageNumber title,
                          bool wait, int row, int column, int display_mode, int& width,
                          std::span<const MessageArg> args) {
  auto text = TextOf(text_number);
  if (!text) return NoBox;
  const std::vector<std::string> lines = FormatMessageLines(*text, args, kTextBoxLimits);
  const std::optional<std::string> bottom_text =
      bottom == NoText ? std::nullopt : std::optional(FindMessage(bottom).value_or(""));
  const std::optional<std::string> title_text =
      title == NoText ? std::nullopt : std::optional(FindMessage(title).value_or(""));
  const int line_count = static_cast<int>(lines.size());
  // A title is never cut: the box is at least as wide as it.
  const int title_width = title_text ? static_cast<int>(title_text->size()) + 4 : 0;
  const BoxSize size =
      TextBoxSize(std::max(width, title_width), LongestLine(lines), line_count,
                  bottom_text ? static_cast<int>(bottom_text->size()) : -1, title_text.has_value());
  width = size.width;

  ui::WindowShape shape;
  shape.row = row;
  shape.column = column;
  shape.rows = size.rows;
  shape.columns = size.columns;
  shape.title = title_text.value_or("");
  shape.display_mode = display_mode;
  HoldRadioWait();
  ui::WindowHandle w = ui::OpenWindow(shape);
  // The title sits in the frame; its two rows give a blank row above and
  // below the text.
  const int first = title_text ? 1 : 0;
  WriteLinesCentred(w, first, lines);
  if (bottom_text) ui::WindowWriteCentred(w, first + line_count + 1, *bottom_text);
  ui::RefreshScreen();
  if (!wait && w != NoBox) {
    KeepHoldUntilClosed(w);
    return w;
  }
  if (wait) ui::WaitEscape();
  ui::CloseWindow(w);
  ui::RefreshScreen();
  ReleaseRadioWait();
  return NoBox;
}

void CloseBox(BoxHandle box) {
  if (box == NoBox) return;
  ui::CloseWindow(box);
  ui::RefreshScreen();
  ReleaseHoldOf(box);
}

BoxHandle ShowFlashErasureNotice() {
  int width = 0;
  return ShowTextBox(TextFlashErasure, NoText, TextDownloadSoftwareTitle, false, 0, 0, 4, width);
}

namespace {

bool IsDirectoryText(std::string_view text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

int EditEntry(MessageNumber title, std::string_view initial, int length, std::string_view mask,
              std::string& destination, HelpTopic help, FileListHandler list,
              std::string_view pattern, std::string* chosen_path) {
  const auto field = EntryFieldFor(length);
  if (!field) return 1;
  const std::string title_text = FindMessage(title).value_or("");
  SetTextSlot(TitleTextSlot, title_text);
  // `initial` may be the destination itself.
  const std::string original(initial.substr(0, static_cast<std::size_t>(length)));
  destination = original;

  RadioWaitHold hold;
  ui::SaveCursor();
  // Field inside a blank margin of one cell all round (none beside a field
  // as wide as the screen allows); the title is never cut.
  const int margin = field->columns + 4 <= ui::kScreenColumns ? 1 : 0;
  ui::WindowShape shape;
  shape.rows = field->lines + 4;
  shape.columns = std::min(
      std::max(field->columns + 2 * margin, static_cast<int>(title_text.size()) + 2) + 2,
      ui::kScreenColumns);
  shape.title = title_text;
  ui::WindowHandle w = ui::OpenWindow(shape);
  ui::TextEditOptions edit;
  edit.max_length = length;
  edit.width = field->columns;
  edit.lines = field->lines;
  edit.allowed = mask;
  edit.leave_at_ends = false;
  // A directory given is where the name goes: typing adds to it.
  edit.replace_on_first_key = !IsDirectoryText(original);
  ui::PushHelpTopic(help == NoHelpTopic ? ui::CurrentHelpTopic() : help);
  int result = 1;
  std::string listed_entry, listed_path;  // the file last chosen from the list
  for (;;) {
    ui::TextEditEnd end = ui::EditText(w, 1, margin, destination, edit);
    // Editing goes on where it stopped, as one edit.
    edit.start_position = end.position;
    edit.replace_on_first_key = false;
    if (end.event.IsKey(ui::key::kEnter)) {
      result = 0;
      break;
    }
    if (end.event.IsEscape()) break;
    if (end.event.IsKey(ui::key::kF2) && list) {
      if (auto chosen = list(destination, pattern)) {
        destination = ShownName(*chosen).substr(0, static_cast<std::size_t>(length));
        listed_entry = destination;
        listed_path = *chosen;
        edit.start_position = -1;
      }
    }
    // Any other key that ends the field edit is ignored.
  }
  if (result != 0) destination = original;
  if (chosen_path) {
    *chosen_path = result == 0 && !listed_path.empty() && destination == listed_entry ? listed_path
                                                                                      : std::string();
  }
  ui::PopHelpTopic();
  ui::CloseWindow(w);
  ui::RestoreCursor();
  ui::RefreshScreen();
  return result;
}

}  // namespace

int EnterText(MessageNumber title, std::string_view initial, int length, std::string_view mask,
              std::string& destination, HelpTopic help) {
  return EditEntry(title, initial, length, mask, destination, help, nullptr, {}, nullptr);
}

int EnterTextWithKeyBar(MessageNumber key_bar, MessageNumber f2_name,
                        MessageNumber f2_description, MessageNumber title,
                        std::string_view initial, int length, std::string_view mask,
                        std::string& destination, HelpTopic help, FileListHandler list,
                        std::string_view pattern, std::string* chosen_path) {
  if (chosen_path) chosen_path->clear();
  if (!EntryFieldFor(length)) return 1;
  PushKeyBar(key_bar);
  ui::SetKeyNames(ui::key::kF2, GetMessage(f2_name), GetMessage(f2_description));
  // F2 must reach the field editor, which hands it back to the list.
  const ui::KeyBindings saved = ui::SaveAllKeys();
  ui::PassKey(ui::key::kF2);
  int result = EditEntry(title, initial, length, mask, destination, help, list, pattern, chosen_path);
  ui::RestoreKeys(saved);
  ui::ResetKeyNames(ui::key::kF2);
  PopKeyBar();
  return result;
}

void DrawPercentGauge(BoxHandle box, int row, int column, int low, int high, int value, int width,
                      int mark) {
  const PercentGauge gauge = LayOutPercentGauge(low, high, value, width, mark);
  for (std::size_t i = 0; i < gauge.rows.size(); ++i) {
    ui::WindowWrite(box, row + static_cast<int>(i), column, gauge.rows[i]);
  }
  ui::RefreshScreen();
}

}  // namespace kvx
