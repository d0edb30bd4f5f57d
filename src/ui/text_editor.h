// The single-field text editor: edits a code page 437 text in place inside a
// window, one or more lines, until a key that it does not use arrives.
//   std::string s = "COM1";
//   TextEditEnd end = EditText(win, 2, 5, s, {.max_length = 8, .width = 8});
//   if (end.event.IsKey(key::kEscape)) ...   // s is back to "COM1"
// Keys used: typed characters (insert, or overwrite after Insert), Left and
// Right (leaving the field at its ends: Left at the first and Right after the
// last character end the edit), Home, End, Backspace, Delete, Insert,
// Ctrl-Left/Right (words), and Up/Down between the lines of a multi-line
// field. Every other key, and a mouse click, ends the edit and is returned.
// Esc puts the text back as it was (unless told to keep it). The first typed character replaces the
// whole text unless a movement key came first.
#pragma once
#include <string>
#include <string_view>

#include "ui/attributes.h"
#include "ui/input.h"
#include "ui/window.h"

namespace kvx::ui {

struct TextEditOptions {
  int max_length = 1;        // characters
  int width = 1;             // columns of each line on screen
  int lines = 1;             // lines; text wraps at `width`
  std::string_view allowed{};  // characters accepted; empty = every byte 32..254
  bool upper_case = false;   // letters typed are made upper case
  bool replace_on_first_key = true;
  bool leave_at_ends = true;   // Left at the start / Right at the end end the edit
  int start_position = -1;     // cursor at the start; -1 = after the text
  bool escape_restores = true;  // Esc puts the text back; false: Esc keeps it, as a form's field does
  Attribute attr = attr::kEditing;
};

struct TextEditEnd {
  Event event{};           // the key or click that ended the edit
  bool changed = false;  // text differs from the text at the start
  int position = 0;      // cursor position when the edit ended
};

TextEditEnd EditText(WindowHandle w, int row, int column, std::string& text,
                     const TextEditOptions& options);

// Character set helpers for `allowed`.
inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kSignedDigits = "-0123456789";
inline constexpr std::string_view kDecimalDigits = ".0123456789";
inline constexpr std::string_view kHexDigits = "0123456789ABCDEFabcdef";

}  // namespace kvx::ui
