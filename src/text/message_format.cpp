#include "text/message_format.h"

#include "text/cp437.h"
#include "text/message_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kvx {

namespace {

std::string Printed(const char* format, auto value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) >= sizeof buffer) n = sizeof buffer - 1;
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Collects the lines of a box. A line that reaches a limit is broken at
// its last blank, which is dropped; a word longer than a whole line is
// broken after its last separator ('/' or '\\') that fits, or else at the
// limit.
class LineBuilder {
 public:
  explicit LineBuilder(const LineLimits& limits) : limits_(limits) {}

  bool Full() const { return static_cast<int>(lines_.size()) >= limits_.max_lines; }

  // `by_text`: the text's own line end, not a break or one inside an argument.
  void EndLine(bool by_text = false) {
    if (!Full()) {
      lines_.push_back(current_);
      after_argument_.push_back(by_text && last_was_argument_);
    }
    current_.clear();
    unit_starts_.clear();
    last_was_argument_ = false;
  }

  // One unit of text: an ordinary character or the whole expansion of a
  // directive (`argument`), which counts as one towards the counted limit.
  void Put(std::string_view unit, bool argument = false) {
    bool first = true;
    for (char c : unit) {
      if (c == '\n') {
        EndLine();
        continue;
      }
      const bool at_counted_limit = first && limits_.max_counted_chars > 0 &&
                                    Counted() >= limits_.max_counted_chars;
      if (at_counted_limit || static_cast<int>(current_.size()) >= limits_.max_line_width) {
        if (c == ' ') {  // the break falls on a blank: it ends the line
          EndLine();
          first = false;
          continue;
        }
        Break();
      }
      current_ += c;
      unit_starts_.push_back(first);
      first = false;
    }
    if (!unit.empty()) last_was_argument_ = argument;
  }

  std::vector<std::string> Finish() {
    if (!current_.empty()) EndLine();
    return std::move(lines_);
  }
  // Per line of Finish(): the text's line end came right after an argument.
  const std::vector<bool>& AfterArgument() const { return after_argument_; }

 private:
  int Counted() const {
    return static_cast<int>(std::count(unit_starts_.begin(), unit_starts_.end(), true));
  }

  // Ends the current line where it may be broken and keeps the rest (the
  // start of the word that did not fit) for the next line.
  void Break() {
    std::size_t cut = current_.rfind(' ');
    std::size_t rest = cut + 1;
    if (cut == std::string::npos || current_.find_first_not_of(' ') > cut) {
      // One word fills the line: after its last separator, or at the limit.
      cut = current_.find_last_of("/\\");
      cut = cut == std::string::npos || cut + 1 == current_.size() ? current_.size() : cut + 1;
      rest = cut;
    }
    std::string carried = current_.substr(rest);
    std::vector<bool> carried_starts(unit_starts_.begin() + static_cast<std::ptrdiff_t>(rest),
                                     unit_starts_.end());
    current_.resize(cut);
    while (!current_.empty() && current_.back() == ' ') current_.pop_back();
    EndLine();
    current_ = std::move(carried);
    unit_starts_ = std::move(carried_starts);
  }

  const LineLimits& limits_;
  std::vector<std::string> lines_;
  std::string current_;
  std::vector<bool> unit_starts_;  // per character of current_: the first of its unit
  std::vector<bool> after_argument_;
  bool last_was_argument_ = false;
};

}  // namespace

std::string MessageArg::AsText() const {
  switch (kind_) {
    case Kind::kText: return text_;
    case Kind::kChar: return AsChar();
    case Kind::kInteger: return Printed("%lld", integer_);
    case Kind::kReal: return AsReal();
  }
  return {};
}

std::string MessageArg::AsChar() const {
  switch (kind_) {
    case Kind::kText: return text_.substr(0, 1);
    case Kind::kChar:
    case Kind::kInteger: {
      char c = static_cast<char>(integer_ & 0xFF);
      return c == '\0' ? std::string() : std::string(1, c);
    }
    case Kind::kReal: return AsReal();
  }
  return {};
}

std::string MessageArg::AsInteger() const {
  switch (kind_) {
    case Kind::kText: return text_;
    case Kind::kChar:
    case Kind::kInteger: return Printed("%d", static_cast<int>(static_cast<std::int16_t>(integer_)));
    case Kind::kReal: {
      // A real has no bits to wrap: it is held to the range %d shows (an
      // edited message file may pass anything, also beyond every integer).
      const double held = std::isnan(real_) ? 0.0 : std::clamp(real_, -32768.0, 32767.0);
      return Printed("%d", static_cast<int>(held));
    }
  }
  return {};
}

std::string MessageArg::AsReal() const {
  switch (kind_) {
    case Kind::kText: return text_;
    case Kind::kChar:
    case Kind::kInteger: return Printed("%3.6f", static_cast<double>(integer_));
    case Kind::kReal: return Printed("%3.6f", real_);
  }
  return {};
}

namespace {

std::vector<std::string> FormatInto(LineBuilder& out, std::string_view text, std::span<const MessageArg> args) {
  std::size_t next_arg = 0;
  auto take = [&]() -> const MessageArg* {
    return next_arg < args.size() ? &args[next_arg++] : nullptr;
  };
  // %L replaces the rest of the text with its argument; the argument is
  // kept alive here while it is read.
  std::string continued;
  std::size_t i = 0;
  while (i < text.size() && !out.Full()) {
    char c = text[i++];
    if (c == '\n') {
      out.EndLine(true);
    } else if (c == '\\') {
      if (i >= text.size()) break;
      char e = text[i++];
      if (e == 'n') out.EndLine(true);
      else out.Put(std::string_view(&e, 1));
    } else if (c == '%') {
      if (i >= text.size()) {
        out.Put("%");
        break;
      }
      char d = static_cast<char>(text[i] | 0x20);  // letters without regard to case
      const MessageArg* arg = nullptr;
      switch (d) {
        case 's': ++i; if ((arg = take())) out.Put(arg->AsText(), true); break;
        case 'c': ++i; if ((arg = take())) out.Put(arg->AsChar(), true); break;
        case 'd': ++i; if ((arg = take())) out.Put(arg->AsInteger(), true); break;
        case 'f': ++i; if ((arg = take())) out.Put(arg->AsReal(), true); break;
        case 'l':
          ++i;
          continued = (arg = take()) ? arg->AsText() : std::string();
          text = continued;
          i = 0;
          break;
        default:
          // "%%" is one percent sign; any other character stays ordinary text.
          if (text[i] == '%') ++i;
          out.Put("%");
          break;
      }
    } else {
      out.Put(std::string_view(&c, 1));
    }
  }
  return out.Finish();
}

bool EndsASentence(std::string_view line) {
  return !line.empty() && std::string_view(".:;!?").find(line.back()) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> FormatMessageLines(std::string_view text, std::span<const MessageArg> args,
                                            const LineLimits& limits) {
  LineBuilder out(limits);
  return FormatInto(out, text, args);
}

std::string FormatMessageOneLine(std::string_view text, std::span<const MessageArg> args) {
  constexpr LineLimits kUnlimited{1 << 20, 0, 1 << 30};
  LineBuilder out(kUnlimited);
  const std::vector<std::string> lines = FormatInto(out, text, args);
  const std::vector<bool>& after_argument = out.AfterArgument();
  std::string joined;
  bool sentence_open = false;  // the line before ended with an argument
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) continue;
    const bool new_sentence = sentence_open && line.front() >= 'A' && line.front() <= 'Z';
    if (!joined.empty()) joined += new_sentence && !EndsASentence(joined) ? ". " : " ";
    joined += line;
    sentence_open = after_argument[k];
  }
  return joined;
}

std::string MessageOneLineUtf8(MessageNumber number, std::span<const MessageArg> args) {
  return FormatMessageOneLine(ui::TextToUtf8(GetMessage(number)), args);
}

std::string MessageOneLineUtf8(MessageNumber number, std::string_view argument) {
  const MessageArg args[] = {MessageArg(argument)};
  return MessageOneLineUtf8(number, args);
}

}  // namespace kvx
