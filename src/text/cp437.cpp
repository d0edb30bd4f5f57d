#include "text/cp437.h"

#include <algorithm>

namespace kvx::ui {

const std::array<char32_t, 256> kCp437ToUnicode = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

namespace {

struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
  Utf8Table() {
    for (int i = 0; i < 256; ++i) {
      std::string s;
      AppendUtf8(s, kCp437ToUnicode[i]);
      length[i] = static_cast<std::uint8_t>(s.size());
      std::copy(s.begin(), s.end(), bytes[i].begin());
    }
  }
};

const Utf8Table& Utf8() {
  static const Utf8Table table;
  return table;
}

// Look-alikes that a keyboard or a paste may send instead of the glyph.
struct Alias {
  char32_t c;
  std::uint8_t byte;
};
constexpr Alias kAliases[] = {
    {U'\u03BC', 0xE6},  // Greek mu for the micro sign
    {U'\u03B2', 0xE1},  // beta for sharp s
    {U'\u2126', 0xEA},  // ohm sign for omega
    {U'\u2211', 0xE4},  // n-ary sum for sigma
    {U'\u00A0', 0xFF},
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kCp437ToUnicode[byte]; }

std::string_view Cp437ToUtf8(std::uint8_t byte) {
  const Utf8Table& t = Utf8();
  return {t.bytes[byte].data(), t.length[byte]};
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char b : cp437) out.append(Cp437ToUtf8(b));
  return out;
}

std::string TextToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char b : cp437) {
    if (b < 0x80) out += static_cast<char>(b);
    else out.append(Cp437ToUtf8(b));
  }
  return out;
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (int i = 0x80; i < 256; ++i)
    if (kCp437ToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  for (int i = 1; i < 0x20; ++i)
    if (kCp437ToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  if (c == U'⌂') return 0x7F;
  for (const Alias& a : kAliases)
    if (a.c == c) return a.byte;
  return std::nullopt;
}

std::string Utf8ToCp437(std::string_view utf8, char replacement) {
  std::string out;
  while (!utf8.empty()) {
    auto b = UnicodeToCp437(PopUtf8(utf8));
    out.push_back(b ? static_cast<char>(*b) : replacement);
  }
  return out;
}

char32_t PopUtf8(std::string_view& text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    text.remove_prefix(1);
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07;
  } else {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  if (text.size() < static_cast<size_t>(extra) + 1) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return 0xFFFD;
    }
    c = c << 6 | (b & 0x3F);
  }
  text.remove_prefix(extra + 1);
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace kvx::ui
