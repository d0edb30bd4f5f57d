#include "text/cp437.h"

#include <gtest/gtest.h>

namespace kvx::ui {
namespace {

TEST(Cp437, FixedPoints) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xC4, "─"}, {0xB3, "│"}, {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xAB, "½"}, {0xE6, "µ"}, {0x18, "↑"}, {0x19, "↓"}, {0xF1, "±"}, {0xDB, "█"},
      {0xCD, "═"}, {0xBA, "║"}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0xE1, "ß"}, {0xF8, "°"}, {0x00, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << std::hex << int(c.byte);
}

// Every byte that a screen can show comes back from its glyph, so typed or
// pasted characters land on the same byte that is displayed.
TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20) continue;
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    if (b < 0x20) continue;  // control glyphs: the glyph maps back, but ASCII controls stay controls
    EXPECT_EQ(*back, b) << std::hex << b;
  }
}

TEST(Cp437, Utf8TextBothWays) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF 0.35\xE6V \xF1" "2dB"), "┌─┐ 0.35µV ±2dB");
  EXPECT_EQ(Utf8ToCp437("┌─┐ ½ µ"), "\xDA\xC4\xBF \xAB \xE6");
  EXPECT_EQ(Utf8ToCp437("Greek μ"), "Greek \xE6");   // mu typed for micro
  EXPECT_EQ(Utf8ToCp437("€"), "?");                  // not in the code page
  EXPECT_EQ(Utf8ToCp437("a\xFF" "b"), "a?b");        // malformed byte
  EXPECT_EQ(Utf8ToCp437("\xE2\x94"), "??");          // cut-off sequence
}

}  // namespace
}  // namespace kvx::ui
