// Every screen's layout: a label never runs into its own value. A label
// may hold blanks for its value ("Tone duration code 0          ms"); its
// words before such a gap must end before the value starts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/screen_table.h"
#include "text/text_table.h"

namespace kvx {
namespace {

std::size_t WordsBeforeGap(std::string_view text) {
  const std::size_t gap = text.find("  ");
  std::string_view words = text.substr(0, gap);
  while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
  return words.size();
}

TEST(ScreenLayout, NoLabelRunsIntoItsValue) {
  for (int s = 0; s < kScreenCount; ++s) {
    for (const ScreenField& f : ScreenTable[static_cast<std::size_t>(s)].fields) {
      if (f.kind == ItemKind::Heading || f.label == kNoLabel || f.label_row != f.row) continue;
      if (f.label_column >= f.column) continue;
      const std::string_view label = TextTableEntry(f.label);
      EXPECT_LE(f.label_column + WordsBeforeGap(label), f.column)
          << "screen " << s << ", parameter " << f.parameter << ": \"" << label << "\" at column "
          << int(f.label_column) << ", value at " << int(f.column);
    }
  }
}

}  // namespace
}  // namespace kvx
