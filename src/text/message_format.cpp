#include "text/message_format.h"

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

class LineBuilder {
 public:
  explicit LineBuilder(const LineLimits& limits) : limits_(limits) {}

  bool Full() const { return static_cast<int>(lines_.size()) >= limits_.max_lines; }

  void EndLine() {
    if (!Full()) lines_.push_back(current_);
    current_.clear();
    counted_ = 0;
  }

  // One unit of text: an ordinary character or the whole expansion of a
  // directive, which counts as one towards the counted limit.
  void Put(std::string_view unit) {
    if (limits_.max_counted_chars > 0 && counted_ >= limits_.max_counted_chars) EndLine();
    for (char c : unit) {
      if (c == '\n') {
        EndLine();
        continue;
      }
      if (static_cast<int>(current_.size()) >= limits_.max_line_width) EndLine();
      current_ += c;
    }
    ++counted_;
  }

  std::vector<std::string> Finish() {
    if (!current_.empty()) EndLine();
    return std::move(lines_);
  }

 private:
  const LineLimits& limits_;
  std::vector<std::string> lines_;
  std::string current_;
  int counted_ = 0;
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
    case Kind::kReal:
      return Printed("%d", static_cast<int>(static_cast<std::int16_t>(static_cast<long long>(real_))));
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

std::vector<std::string> FormatMessageLines(std::string_view text, std::span<const MessageArg> args,
                                            const LineLimits& limits) {
  LineBuilder out(limits);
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
      out.EndLine();
    } else if (c == '\\') {
      if (i >= text.size()) break;
      char e = text[i++];
      if (e == 'n') out.EndLine();
      else out.Put(std::string_view(&e, 1));
    } else if (c == '%') {
      if (i >= text.size()) {
        out.Put("%");
        break;
      }
      char d = static_cast<char>(text[i] | 0x20);  // letters without regard to case
      const MessageArg* arg = nullptr;
      switch (d) {
        case 's': ++i; if ((arg = take())) out.Put(arg->AsText()); break;
        case 'c': ++i; if ((arg = take())) out.Put(arg->AsChar()); break;
        case 'd': ++i; if ((arg = take())) out.Put(arg->AsInteger()); break;
        case 'f': ++i; if ((arg = take())) out.Put(arg->AsReal()); break;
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

}  // namespace kvx
