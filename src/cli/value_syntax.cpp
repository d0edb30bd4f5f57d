#include "cli/value_syntax.h"

#include <cstdio>

namespace kvx::cli {
namespace {

// Code page 437 bytes 0x80..0xFF.
constexpr char32_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Next code point of UTF-8 text; U+FFFF... (invalid) as 0xFFFFFFFF.
char32_t PopUtf8(std::string_view& text) {
  const auto b = static_cast<unsigned char>(text[0]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || text.size() < static_cast<std::size_t>(extra) + 1) {
    text.remove_prefix(1);
    return 0xFFFFFFFF;
  }
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const auto cont = static_cast<unsigned char>(text[static_cast<std::size_t>(k)]);
    if ((cont & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return 0xFFFFFFFF;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  text.remove_prefix(static_cast<std::size_t>(extra) + 1);
  return c;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of a quoted value, with the JSON escapes that get prints
// (\" \\ \/ \b \f \n \r \t \uXXXX) undone; UTF-8 as typed.
std::optional<std::string> Unquote(std::string_view typed, std::string& error) {
  std::string out;
  for (std::size_t i = 1; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '"') {
      if (i + 1 != typed.size()) {
        error = "a double quote inside a text is written \\\"";
        return std::nullopt;
      }
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= typed.size()) break;
    switch (typed[i]) {
      case '"': case '\\': case '/': out += typed[i]; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        char32_t code = 0;
        for (int k = 0; k < 4; ++k) {
          const int digit = i + 1 < typed.size() ? HexDigit(typed[++i]) : -1;
          if (digit < 0) {
            error = "\\u takes four hex digits";
            return std::nullopt;
          }
          code = code * 16 + static_cast<char32_t>(digit);
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
          error = "a character of the text has no code page 437 form";
          return std::nullopt;
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        error = std::string("unknown escape \\") + typed[i] + " in a text";
        return std::nullopt;
    }
  }
  error = "a text must end with a double quote";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Utf8ToText(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const char32_t c = PopUtf8(utf8);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    bool found = false;
    for (int k = 0; k < 128 && !found; ++k) {
      if (kHighHalf[k] == c) {
        out += static_cast<char>(0x80 + k);
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return out;
}

namespace {

// A JSON string literal of UTF-8 text.
std::string JsonEscaped(std::string_view utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

std::string JsonString(std::string_view cp437) { return JsonEscaped(TextToUtf8(cp437)); }

std::string JsonPathString(std::string_view path) {
  for (std::string_view rest = path; !rest.empty();) {
    if (PopUtf8(rest) == 0xFFFFFFFF) return JsonString(path);  // not UTF-8: shown byte by byte
  }
  return JsonEscaped(path);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string out = "0x";
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    out += pair;
  }
  return out;
}

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) value |= static_cast<std::uint32_t>(bytes[k]) << (8 * k);
  return value;
}

std::optional<std::vector<std::uint8_t>> ParseValue(std::string_view typed, const ElementShape& shape,
                                                    std::string& error) {
  std::vector<std::uint8_t> bytes(shape.size, 0);
  if (typed.size() >= 2 && typed[0] == '0' && (typed[1] == 'x' || typed[1] == 'X')) {
    const std::string_view digits = typed.substr(2);
    if (digits.empty() || digits.size() % 2 != 0) {
      error = "hex bytes need an even number of hex digits after 0x";
      return std::nullopt;
    }
    if (digits.size() / 2 > shape.size) {
      error = "more than " + std::to_string(shape.size) + " bytes";
      return std::nullopt;
    }
    for (std::size_t k = 0; k < digits.size(); k += 2) {
      const int hi = HexDigit(digits[k]);
      const int lo = HexDigit(digits[k + 1]);
      if (hi < 0 || lo < 0) {
        error = "not a hex digit in " + std::string(typed);
        return std::nullopt;
      }
      bytes[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return bytes;
  }
  if (!typed.empty() && typed.front() == '"') {
    if (shape.kind != ValueKind::kText && shape.kind != ValueKind::kHardwareCode) {
      error = "this parameter holds a number, not a text";
      return std::nullopt;
    }
    const auto unquoted = Unquote(typed, error);
    if (!unquoted) return std::nullopt;
    const auto text = Utf8ToText(*unquoted);
    if (!text) {
      error = "a character of the text has no code page 437 form";
      return std::nullopt;
    }
    if (text->size() > shape.size) {
      error = "the text is longer than " + std::to_string(shape.size) + " characters";
      return std::nullopt;
    }
    std::copy(text->begin(), text->end(), bytes.begin());
    return bytes;
  }
  if (shape.kind == ValueKind::kText) {
    error = "a text value must be given in double quotes";
    return std::nullopt;
  }
  if (shape.kind == ValueKind::kBytes) {
    error = "this parameter takes hex bytes (0x..)";
    return std::nullopt;
  }
  if (typed.empty() || typed.size() > 10 ||
      typed.find_first_not_of("0123456789") != std::string_view::npos) {
    error = "not a decimal number: " + std::string(typed);
    return std::nullopt;
  }
  const unsigned long long value = std::stoull(std::string(typed));
  const unsigned long long limit = shape.size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * shape.size)) - 1;
  if (value > limit) {
    error = std::string(typed) + " is above " + std::to_string(limit);
    return std::nullopt;
  }
  for (std::size_t k = 0; k < bytes.size() && k < 4; ++k) {
    bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  return bytes;
}

std::string FormatValue(std::span<const std::uint8_t> bytes, const ElementShape& shape) {
  switch (shape.kind) {
    case ValueKind::kNumber:
      return std::to_string(LittleEndian(bytes));
    case ValueKind::kText:
    case ValueKind::kHardwareCode: {
      std::size_t n = bytes.size();
      while (n > 0 && bytes[n - 1] == 0) --n;
      return JsonString(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
    }
    case ValueKind::kBytes:
      break;
  }
  return HexBytes(bytes);
}

}  // namespace kvx::cli
