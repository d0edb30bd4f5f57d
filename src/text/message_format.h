// Formatting of message texts into the lines of a box: the % directives,
// backslash escapes and the line limits of message and text boxes.
#pragma once
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kvx {

// One argument of a % directive. Texts are code page 437 bytes.
class MessageArg {
 public:
  enum class Kind { kText, kChar, kInteger, kReal };

  MessageArg(std::string_view text) : kind_(Kind::kText), text_(text) {}
  MessageArg(const char* text) : kind_(Kind::kText), text_(text ? text : "") {}
  MessageArg(const std::string& text) : kind_(Kind::kText), text_(text) {}
  MessageArg(char c) : kind_(Kind::kChar), integer_(static_cast<unsigned char>(c)) {}
  template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
  MessageArg(T value) : kind_(Kind::kInteger), integer_(static_cast<long long>(value)) {}
  MessageArg(double value) : kind_(Kind::kReal), real_(value) {}

  Kind kind() const { return kind_; }
  // The argument as each directive inserts it; an argument of another kind
  // is converted rather than misread.
  std::string AsText() const;       // %S, %L
  std::string AsChar() const;       // %C
  std::string AsInteger() const;    // %D: signed 16-bit, "%d"
  std::string AsReal() const;       // %F: "%3.6f"

 private:
  Kind kind_;
  std::string text_;
  long long integer_ = 0;
  double real_ = 0.0;
};

struct LineLimits {
  int max_lines;          // lines beyond this are dropped
  int max_counted_chars;  // a line ends after this many characters of text, a directive counting one (0: no limit)
  int max_line_width;     // no line is ever wider than this (what fits a box on the screen)
};

// Message box: as many lines as fit the screen with the border, the empty
// row and "Press Esc to continue" (21 of the 23 a text may hold), and the
// widest line that still fits an 80-column screen.
inline constexpr LineLimits kMessageBoxLimits{21, 0, 74};
// Text box: 19 lines, 73 characters of text per line.
inline constexpr LineLimits kTextBoxLimits{19, 73, 74};

// Formats `text` with `args` into lines. A missing argument inserts nothing.
std::vector<std::string> FormatMessageLines(std::string_view text,
                                            std::span<const MessageArg> args,
                                            const LineLimits& limits);

// The same text on one line, for an error output: no line is broken, the
// text's line ends become blanks, and a line that ends with an argument (a
// path standing on its own line) is closed with ". " before a sentence
// that follows on the next line, so that the two never run together:
//   "Not found:\n%s\nCheck the name." with "x.DPC" ->
//   "Not found: x.DPC. Check the name."
std::string FormatMessageOneLine(std::string_view text, std::span<const MessageArg> args);

// Message `number` (a text or a result code's message) on one line of UTF-8
// for an error output or the service log. The text is made UTF-8 before the
// arguments go in, so that a name given as UTF-8 stays as it was given.
std::string MessageOneLineUtf8(MessageNumber number, std::span<const MessageArg> args = {});
std::string MessageOneLineUtf8(MessageNumber number, std::string_view argument);

}  // namespace kvx
