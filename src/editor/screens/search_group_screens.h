// The search group screens (11, 14 .. 38): four search groups of the
// screen's bank at a time, one per row, from the screen's top group on; the
// row after the last group takes the number of a new group. A row holds
// "No." (281), the name (282), the ten search list entries and "Pr1",
// "Pr2" (283, entries 0..11) and "Protected" (337). "Protected" is shown on
// the transceiver model with five extra rotary banks, "Pr2" on every other.
//
// Every cell is of kind Custom: the screen loads and stores it for the group
// of its row. Keys: Ctrl-Up/Ctrl-Down, and Up/Down past the first or last
// row, scroll by one group; F2 offers the channel list on the entries (the
// channels and groups, for Pr1 and Pr2 the channels); F4 deletes the group
// of the cursor's row after a question.
#pragma once
#include <array>
#include <cstdint>

#include "custdata/parameter_catalogue.h"
#include "editor/screen_field.h"
#include "editor/screen_table.h"
#include "ui/form.h"

namespace kvx {

namespace search_group_layout {
inline constexpr int kRows = 4;            // groups shown at once
inline constexpr int kCells = 15;          // No., name, 12 entries, Protected
inline constexpr int kHeaderItems = 5;     // title line, headings
inline constexpr int kCellNumber = 0;
inline constexpr int kCellName = 1;
inline constexpr int kCellFirstEntry = 2;  // entry e is cell 2 + e
inline constexpr int kCellProtected = 14;
inline constexpr int kItemProtectedHeading = 2;
inline constexpr int kItemPr2Heading = 4;
inline constexpr int kFirstRow = 4;        // screen row of the first group; rows two apart

constexpr int CellItem(int row, int cell) { return kHeaderItems + row * kCells + cell; }
// The row of groups an item belongs to; -1 for the header.
constexpr int GroupRowOfItem(int item) { return item < kHeaderItems ? -1 : (item - kHeaderItems) / kCells; }
}  // namespace search_group_layout

bool SearchGroupProtectedShown(int screen);  // hardware-code field 10 is 8
bool SearchGroupPr2Shown(int screen);        // it is not

namespace search_group_layout {
constexpr ScreenField Cell(int row, int cell) {
  const auto screen_row = static_cast<std::uint8_t>(kFirstRow + 2 * row);
  ScreenField f{.kind = ItemKind::Custom, .row = screen_row, .width = 3, .per_bank = true};
  if (cell == kCellNumber) {
    f.parameter = kParamGroupNumber;
    f.column = 1;
  } else if (cell == kCellName) {
    f.parameter = kParamGroupName;
    f.column = 5;
    f.width = 12;
  } else if (cell == kCellProtected) {
    f.parameter = kParamGroupProtect;
    f.column = 68;
    f.shown = SearchGroupProtectedShown;
  } else {
    const int entry = cell - kCellFirstEntry;
    f.parameter = kParamGroupEntry;
    f.column = static_cast<std::uint8_t>(entry < 10 ? 19 + 4 * entry : 60 + 4 * (entry - 10));
    if (entry == 11) f.shown = SearchGroupPr2Shown;
  }
  return f;
}

constexpr std::array<ScreenField, kHeaderItems + kRows * kCells> Fields() {
  std::array<ScreenField, kHeaderItems + kRows * kCells> rows{};
  rows[0] = {.kind = ItemKind::Display};  // the title line, set by the screen
  rows[1] = {.label = TextNoNameSearchList, .label_row = 2, .label_column = 1};
  rows[2] = {.label = TextProtectedLabel, .label_row = 2, .label_column = 68};
  rows[3] = {.label = TextPr1, .label_row = 2, .label_column = 60};
  rows[4] = {.label = TextPr2, .label_row = 2, .label_column = 64};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCells; ++c) rows[static_cast<std::size_t>(CellItem(r, c))] = Cell(r, c);
  return rows;
}
}  // namespace search_group_layout

inline constexpr auto kSearchGroupFields = search_group_layout::Fields();
static_assert(FieldsFit(kSearchGroupFields));

// Builds the form, sets the title line, the key bar (text 715) and the
// cells of the top group's rows.
std::unique_ptr<ui::Form> CreateSearchGroupScreen(const ScreenDescriptor& descriptor, int screen);
// 9999: the top group is 0. A field of a group (281, 282, 283 with the
// entry as index3, 337; index1 the bank, index2 the group) makes that group
// the top group and answers its cell in the first row; kNotOnScreen for
// another bank, a group the bank does not have or a cell not shown.
int SearchGroupHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                    std::uint16_t index2, std::uint8_t index3);
ui::KeyResult SearchGroupKeys(ui::Form& form, int screen, const ui::Event& event);

// The group the screen shows in its first row.
int SearchGroupTop();
// The printout's load: group `first` on (at most the bank's count) in the
// first row; answers the group of the first row.
int ShowSearchGroupsFrom(ui::Form& form, int first);

}  // namespace kvx
