#include "print/paper_text.h"

#include <algorithm>

#include "print/printer.h"
#include "text/cp437.h"

namespace kvx {

namespace {

// One line of paper: what is printed at each column. Ink stays: a blank
// printed over a character leaves the character.
class PaperLine {
 public:
  void Print(char c) {
    const auto at = static_cast<std::size_t>(column_);
    if (at >= cells_.size()) cells_.resize(at + 1, ' ');
    if (c != ' ') cells_[at] = c;
    ++column_;
  }
  void Back() { column_ = std::max(0, column_ - 1); }
  void Return() { column_ = 0; }
  bool Empty() const { return cells_.empty(); }
  // The line as UTF-8 without trailing blanks, and a fresh line.
  std::string Take() {
    while (!cells_.empty() && cells_.back() == ' ') cells_.pop_back();
    std::string text = ui::Cp437ToUtf8(std::string_view(cells_.data(), cells_.size()));
    cells_.clear();
    column_ = 0;
    return text;
  }

 private:
  std::string cells_;
  int column_ = 0;
};

}  // namespace

std::string PaperText(std::string_view printed) {
  std::string out;
  PaperLine line;
  for (const char c : printed) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\n') {
      out += line.Take() + "\n";
    } else if (byte == kFormFeed) {
      // A form feed ends an unfinished line first.
      if (!line.Empty()) out += line.Take() + "\n";
      out.append(kPaperRuleWidth, '-');
      out += '\n';
    } else if (byte == kBackspace) {
      line.Back();
    } else if (c == '\r') {
      line.Return();
    } else if (byte >= 0x20 && byte != 0x7F) {
      line.Print(c);
    }
  }
  if (!line.Empty()) out += line.Take() + "\n";
  return out;
}

}  // namespace kvx
