// Choice lists of screen items, filtered by the item's range string. Value
// i has text texts[i]; a value is offered when its text is not 65535, the
// range string allows it and the filter (if any) accepts it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "editor/screen_field.h"
#include "ui/form.h"

namespace kvx {

// Value i with text i.
std::vector<ui::Choice> BuildChoiceList(std::string_view range, ValueFilter filter,
                                        std::span<const std::uint16_t> texts);
// Value i with text i, kept in the entry as the byte i - 128 (the range
// string and the filter see i).
std::vector<ui::Choice> BuildOffsetChoiceList(std::string_view range, ValueFilter filter,
                                              std::span<const std::uint16_t> texts);
// Key functions: each text names a key function ("none", "#", "*", "0".."9"
// or a function name) whose code is offered; the range string and the
// filter see the code. Texts that name no key function are skipped.
std::vector<ui::Choice> BuildKeyFunctionList(std::string_view range, ValueFilter filter,
                                             std::span<const std::uint16_t> texts);

// The code of the key function a text names: "none" 0, "#" 35, "*" 42,
// "0".."9" 48..57, a function name 128 + k; -1 for any other text (among
// them the texts of the codes 142, 165 and 166, which are never offered).
int KeyFunctionCode(std::uint16_t text);

// The list of a choice row as its source says, with the row's range string.
std::vector<ui::Choice> ChoicesOfRow(const ScreenField& row, int screen);

}  // namespace kvx
