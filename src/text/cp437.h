// Code page 437 <-> Unicode. Every text inside the program is code page 437;
// only the terminal backend (and tests that compare screens) see UTF-8.
//   Cp437ToUnicode(0xC4) == U'─';  Cp437ToUtf8(0xB3) == "│";
//   Utf8ToCp437("┌─┐") == "\xDA\xC4\xBF".
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx::ui {

// The glyph of each byte as the PC's text screen shows it (0x00 blank,
// 0x01..0x1F the symbols, 0x7F the house, 0xFF a no-break space).
extern const std::array<char32_t, 256> kCp437ToUnicode;

char32_t Cp437ToUnicode(std::uint8_t byte);
// UTF-8 of one byte's glyph (1..3 bytes, static storage).
std::string_view Cp437ToUtf8(std::uint8_t byte);
// A whole code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// A text of the program (a message, a name) as UTF-8 for a file or an error
// output: ASCII stays as it is, line ends included; the upper half becomes
// its glyph.
std::string TextToUtf8(std::string_view cp437);

// The byte showing code point `c`, or nothing when code page 437 lacks it.
// Plain ASCII maps to itself (so 0x18 is ↑ on screen but a typed ↑ is 0x18).
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);
// UTF-8 text to code page 437; characters the code page lacks (and
// malformed bytes) become `replacement`.
std::string Utf8ToCp437(std::string_view utf8, char replacement = '?');

// Decodes one UTF-8 character from the front of `text` and removes it;
// malformed bytes give U+FFFD and consume one byte.
char32_t PopUtf8(std::string_view& text);
void AppendUtf8(std::string& out, char32_t c);

// Line-drawing and block characters used by frames, gauges and graphs.
namespace glyph {
inline constexpr std::uint8_t kHorizontal = 0xC4;    // ─
inline constexpr std::uint8_t kVertical = 0xB3;      // │
inline constexpr std::uint8_t kTopLeft = 0xDA;       // ┌
inline constexpr std::uint8_t kTopRight = 0xBF;      // ┐
inline constexpr std::uint8_t kBottomLeft = 0xC0;    // └
inline constexpr std::uint8_t kBottomRight = 0xD9;   // ┘
inline constexpr std::uint8_t kTeeLeft = 0xC3;       // ├
inline constexpr std::uint8_t kTeeRight = 0xB4;      // ┤
inline constexpr std::uint8_t kTeeDown = 0xC2;       // ┬
inline constexpr std::uint8_t kTeeUp = 0xC1;         // ┴
inline constexpr std::uint8_t kCross = 0xC5;         // ┼
inline constexpr std::uint8_t kDoubleHorizontal = 0xCD;   // ═
inline constexpr std::uint8_t kDoubleVertical = 0xBA;     // ║
inline constexpr std::uint8_t kDoubleTopLeft = 0xC9;      // ╔
inline constexpr std::uint8_t kDoubleTopRight = 0xBB;     // ╗
inline constexpr std::uint8_t kDoubleBottomLeft = 0xC8;   // ╚
inline constexpr std::uint8_t kDoubleBottomRight = 0xBC;  // ╝
inline constexpr std::uint8_t kFullBlock = 0xDB;     // █
inline constexpr std::uint8_t kLightShade = 0xB0;    // ░
inline constexpr std::uint8_t kUpArrow = 0x18;       // ↑
inline constexpr std::uint8_t kDownArrow = 0x19;     // ↓
inline constexpr std::uint8_t kRightArrow = 0x1A;    // →
inline constexpr std::uint8_t kLeftArrow = 0x1B;     // ←
inline constexpr std::uint8_t kTriangleUp = 0x1E;    // ▲
inline constexpr std::uint8_t kTriangleDown = 0x1F;  // ▼
inline constexpr std::uint8_t kHalf = 0xAB;          // ½
inline constexpr std::uint8_t kMicro = 0xE6;         // µ
inline constexpr std::uint8_t kPlusMinus = 0xF1;     // ±
}  // namespace glyph

}  // namespace kvx::ui
