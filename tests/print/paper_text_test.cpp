// What a reader sees on paper for the printer's bytes.
#include <gtest/gtest.h>

#include "print/paper_text.h"

namespace kvx {
namespace {

const std::string kRule = std::string(kPaperRuleWidth, '-') + "\n";

TEST(PaperText, OverprintsFormFeedsAndControlBytes) {
  struct Case {
    const char* what;
    std::string printed;
    std::string paper;
  };
  const Case cases[] = {
      {"plain lines", "ab\ncd\n", "ab\ncd\n"},
      {"an unfinished last line is ended", "ab", "ab\n"},
      {"a second label reached by backspaces", "Power" + std::string(15, ' ') + "High" + std::string(14, '\b') + "Lo",
       "Power     Lo        High\n"},
      {"blanks printed over text leave it", "abcdef\b\b\b\b   ", "abcdef\n"},
      {"backspaces into a gap fill it", "a     z\b\b\b\bmid", "a  midz\n"},
      {"backspaces stop at the margin", "ab\b\b\b\bX", "Xb\n"},
      {"trailing blanks dropped", "title     \n", "title\n"},
      {"a form feed after a line", "page 1\n\fpage 2\n", "page 1\n" + kRule + "page 2\n"},
      {"a form feed ends an unfinished line", "page 1\fpage 2", "page 1\n" + kRule + "page 2\n"},
      {"a carriage return goes back to the margin", "abc\rX", "Xbc\n"},
      {"other control bytes are not ink", std::string("a\x01\x1b") + "b", "ab\n"},
      {"code page 437 as UTF-8", "12\xAB kHz", "12\xC2\xBD kHz\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PaperText(c.printed), c.paper) << c.what;
}

}  // namespace
}  // namespace kvx
