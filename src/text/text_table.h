// The program's built-in message catalogue: entry n is always the same text.
// Texts are code page 437 bytes (0xE6 = µ, 0xAB = ½), may hold newline
// characters and formatting directives, and keep their padding spaces.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/result.h"
#include "text/text_table_data.h"  // generated from text/text_table.txt

namespace kvx {

inline constexpr std::size_t TextTableSize = 1209;
static_assert(TextTable.size() == TextTableSize, "text table must hold 1209 entries");

// Entries drawn on the bottom line as key bars.
inline constexpr std::array<MessageNumber, 11> KeyBarTexts = {
    TextBarHelpStatusExit, TextBarHelpExit, TextBarEditor, TextBarAlignment, TextBarRotaryMenu,
    TextBarSearchGroups, TextBarChannelData, TextFileListKeyBar, TextBarHelpDeleteGoto, TextBarEscExit,
    TextBarModifyHardwareCode};

// Rows of tables that may have no text hold 0 for none.
inline constexpr MessageNumber NoTableText = 0;

constexpr bool IsTextTableNumber(MessageNumber number) {
  return number >= 0 && static_cast<std::size_t>(number) < TextTableSize;
}

// Entry `number`; an empty view when the number is not a table entry.
// The view's data() is NUL-terminated.
constexpr std::string_view TextTableEntry(MessageNumber number) {
  return IsTextTableNumber(number) ? TextTable[static_cast<std::size_t>(number)] : std::string_view{};
}

}  // namespace kvx
