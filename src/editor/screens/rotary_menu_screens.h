// The rotary control channel menu screens (12, 15 .. 39): what each of the
// ten positions of the rotary switch selects in the screen's bank, a
// channel or search group number (276) in the "Channel Mode" column, and on
// the transceiver model with five more rotary banks a search group in the
// "Search Mode" column. Channel Mode is record `bank` of parameter 276,
// Search Mode record `bank` + 5 (SearchModeRecord: a bank whose record
// bank + 5 is another bank's Channel Mode has no Search Mode column).
// F2 offers the channel list: channels and groups for Channel Mode, groups
// for Search Mode.
#pragma once
#include <array>
#include <cstdint>

#include "custdata/parameter_catalogue.h"
#include "editor/screen_field.h"
#include "editor/screen_table.h"
#include "ui/form.h"

namespace kvx {

bool RotarySearchModeShown(int screen);  // the bank has a Search Mode record

namespace rotary_layout {
inline constexpr int kPositions = 10;
inline constexpr int kHeaderItems = 4;  // title line, two column headings, the note
inline constexpr int kItemSearchModeHeading = 2;
inline constexpr int kFirstRow = 5;
inline constexpr std::uint8_t kChannelColumn = 24;
inline constexpr std::uint8_t kSearchColumn = 42;

// Position p (0..9) of the Channel Mode (column 0) or Search Mode column.
constexpr int CellItem(int column, int position) { return kHeaderItems + column * kPositions + position; }

constexpr MessageNumber PositionLabel(int position) {  // "Position 1", "Position 2" .. "Position 10"
  return position == 0 ? TextRotaryPosition1 : TextRotaryPosition2 + position - 1;
}

constexpr std::array<ScreenField, kHeaderItems + 2 * kPositions> Fields() {
  std::array<ScreenField, kHeaderItems + 2 * kPositions> rows{};
  rows[0] = {.kind = ItemKind::Display};  // the title line, set by the screen
  rows[1] = {.label = TextChannelMode, .label_row = 3, .label_column = 20};
  rows[2] = {.label = TextSearchMode, .label_row = 3, .label_column = 38};
  rows[3] = {.label = TextNoteRotaryPosition0Has, .label_row = 17, .label_column = 4};
  for (int p = 0; p < kPositions; ++p) {
    const auto row = static_cast<std::uint8_t>(kFirstRow + p);
    rows[static_cast<std::size_t>(CellItem(0, p))] = {
        .parameter = kParamRotaryMenu, .kind = ItemKind::Custom, .label = PositionLabel(p), .label_row = row,
        .label_column = 4, .row = row, .column = kChannelColumn, .width = 3, .per_bank = true};
    rows[static_cast<std::size_t>(CellItem(1, p))] = {
        .parameter = kParamRotaryMenu, .kind = ItemKind::Custom, .row = row, .column = kSearchColumn,
        .width = 3, .shown = RotarySearchModeShown, .per_bank = true};
  }
  return rows;
}
}  // namespace rotary_layout

inline constexpr auto kRotaryMenuFields = rotary_layout::Fields();
static_assert(FieldsFit(kRotaryMenuFields));

// Builds the form, sets the title line, the key bar (text 667) and loads
// the positions.
std::unique_ptr<ui::Form> CreateRotaryMenuScreen(const ScreenDescriptor& descriptor, int screen);
// A field of the rotary menu as the validation names it: 276, index1 the
// bank, index2 2 x (position + 1) for a Channel Mode position and
// 2 x position + 3 for a Search Mode position (positions from 0). The
// position's cell, or kNotOnScreen for another bank or a cell not shown.
int RotaryMenuHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                   std::uint16_t index2, std::uint8_t index3);
ui::KeyResult RotaryMenuKeys(ui::Form& form, int screen, const ui::Event& event);

}  // namespace kvx
