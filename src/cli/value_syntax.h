// How kvx40-cli writes and reads parameter values on the command line and
// in JSON: decimal numbers, "quoted text", or 0x hex bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/parameter_shapes.h"
#include "text/cp437.h"

namespace kvx::cli {

// Code page 437 text (as stored) to UTF-8 (the text layer's TextToUtf8) and
// back. Bytes below 0x20 and 0x7F are kept as the same code points; a
// character that code page 437 lacks gives no value.
using ui::TextToUtf8;
std::optional<std::string> Utf8ToText(std::string_view utf8);

// A JSON string literal of a code page 437 text, quotes included.
std::string JsonString(std::string_view cp437);
// The same of a Linux path, which is UTF-8 (a path that is not is shown as
// code page 437, so the JSON stays valid).
std::string JsonPathString(std::string_view path);

// The stored bytes of a value typed for an element of `shape`:
// - "0x" followed by an even number of hex digits: those bytes in storage
//   order, at most `size` of them, zero padded;
// - a text in double quotes: only for text elements, at most `size`
//   characters, NUL padded; the JSON escapes that FormatValue prints
//   (\" \\ \t \u0000 ...) stand for their characters;
// - a decimal number: for number elements, 0 .. 2^(8 x size) - 1.
// On a bad value, `error` says why and nothing is returned.
std::optional<std::vector<std::uint8_t>> ParseValue(std::string_view typed, const ElementShape& shape,
                                                    std::string& error);

// The value as `get` prints it and `set` accepts it back: a decimal number,
// a quoted text (JSON escapes, trailing NULs left out) or 0x hex bytes.
std::string FormatValue(std::span<const std::uint8_t> bytes, const ElementShape& shape);

std::string HexBytes(std::span<const std::uint8_t> bytes);  // "0x0a1b..."
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes);

}  // namespace kvx::cli
