// The channel data screen of a bank (screens 10, 13 .. 37): the header
// (bank name, dual watch channels, alarm channel) and two blocks of channel
// cells, the top channel and the next one, with scrolling, the empty row for
// a new channel and the channel operations on the function keys.
//
// The cells of the blocks are rows of kind Custom: the screen loads and
// stores them itself for the channel its block shows, decides per channel
// which cells are shown and editable, and reloads both blocks after every
// store and operation. The bank operations themselves are in
// custdata/channel_bank.h.
#pragma once
#include <array>
#include <cstdint>

#include "custdata/channel_bank.h"
#include "editor/numbers.h"
#include "editor/screen_field.h"
#include "editor/screen_table.h"
#include "editor/screens/channel_bank_screens.h"
#include "ui/form.h"

namespace kvx {

namespace channel_screen {

// The cells of one block in field-list order.
enum Cell : std::uint8_t {
  kProtected, kNumber, kName, kTxFrequency, kTxSelcall, kTxCtcss, kTxTone, kPower, kRxFrequency,
  kRxSelcall, kRxCtcss, kRxTone, kSquelch, kMascLet, kSelcallId, kMode, kLet, kSecurity, kDtmf,
  kLocked, kSpacing, kTxInhibit, kClockPulling, kCellCount
};
// The column headings of a block, after its cells.
enum Heading : std::uint8_t {
  kHeadNo, kHeadName, kHeadFreq, kHeadSelcall, kHeadCtcss, kHeadPower, kHeadSquelch, kHeadSpacing,
  kHeadingCount
};

inline constexpr int kHeaderItems = 4;  // bank name, dual watch 1 and 2, alarm channel
inline constexpr int kBlocks = 2;
inline constexpr int kBlockItems = int{kCellCount} + int{kHeadingCount};
inline constexpr int kBlockRows[kBlocks] = {3, 12};
inline constexpr int kItemCount = kHeaderItems + kBlocks * kBlockItems;

constexpr int CellItem(int block, int cell) { return kHeaderItems + block * kBlockItems + cell; }
constexpr int HeadingItem(int block, int heading) { return CellItem(block, kCellCount) + heading; }
// The block an item belongs to; -1 for the header.
constexpr int BlockOfItem(int item) { return item < kHeaderItems ? -1 : (item - kHeaderItems) / kBlockItems; }

struct CellPlace {
  ParameterNumber parameter;
  MessageNumber label;  // kNoLabel: under a column heading
  std::uint8_t label_row, label_column, row, column, width;  // rows from the block's first
};

inline constexpr std::array<CellPlace, kCellCount> kCells = {{
    {channel::kProtected, TextProtected, 5, 1, 5, 12, 3},
    {channel::kNumber, kNoLabel, 0, 0, 1, 1, 3},
    {channel::kName, kNoLabel, 0, 0, 1, 5, 12},
    {channel::kTxFrequency, TextTx, 1, 18, 1, 21, 9},
    {channel::kTxSelcall, kNoLabel, 0, 0, 1, 32, 8},
    {channel::kTxCtcss, kNoLabel, 0, 0, 1, 42, 3},
    {channel::kTxTone, kNoLabel, 0, 0, 1, 46, 3},
    {channel::kPower, kNoLabel, 0, 0, 1, 52, 4},
    {channel::kRxFrequency, TextRx, 2, 18, 2, 21, 9},
    {channel::kRxSelcall, kNoLabel, 0, 0, 2, 32, 8},
    {channel::kRxCtcss, kNoLabel, 0, 0, 2, 42, 3},
    {channel::kRxTone, kNoLabel, 0, 0, 2, 46, 3},
    {channel::kSquelch, kNoLabel, 0, 0, 2, 59, 4},
    {channel::kLet, TextMascLetMs, 3, 52, 3, 61, 4},
    {channel::kSelcallId, TextSelcallId, 3, 1, 3, 12, 2},
    {channel::kMode, TextMode, 3, 18, 3, 23, 6},
    {channel::kLet, TextLetMs, 3, 32, 3, 41, 4},
    {channel::kSecurity, TextSecurity, 4, 1, 4, 12, 6},
    {channel::kDtmf, TextDtmfLabel, 4, 20, 4, 25, 3},
    {channel::kLocked, TextLockedLabel, 4, 32, 4, 39, 3},
    {channel::kSpacing, kNoLabel, 0, 0, 1, 68, 7},
    {channel::kTxInhibit, TextTxInhibit, 4, 52, 4, 63, 8},
    {channel::kClockPulling, TextClockPulling, 5, 20, 5, 34, 3},
}};

struct HeadingPlace {
  MessageNumber label;
  std::uint8_t column;
};
inline constexpr std::array<HeadingPlace, kHeadingCount> kHeadings = {{
    {TextNoHeading, 1},    {TextName, 5},   {TextFrequencyHeading, 22}, {TextSelcallHeading, 32},
    {TextCtcssHeading, 42}, {TextPower, 52}, {TextSquelchHeading, 59},   {TextSpacing, 68},
}};

constexpr std::array<ScreenField, kItemCount> MakeFields() {
  std::array<ScreenField, kItemCount> rows{};
  rows[0] = {.parameter = editor::param::kBankName, .kind = ItemKind::Text, .label = TextBankName,
             .label_row = 0, .label_column = 1, .row = 0, .column = 12, .width = 12, .per_bank = true};
  rows[1] = {.parameter = editor::param::kDualWatchChannel1, .kind = ItemKind::EntryNumber,
             .label = TextDualWatchChannel1, .label_row = 1, .label_column = 1, .row = 1,
             .column = 22, .width = 3, .shown = DualWatchChannelsShown, .per_bank = true};
  rows[2] = {.parameter = editor::param::kDualWatchChannel2, .kind = ItemKind::EntryNumber,
             .label = TextDualWatchChannel2, .label_row = 1, .label_column = 32, .row = 1,
             .column = 53, .width = 3, .shown = DualWatchChannelsShown, .per_bank = true};
  rows[3] = {.parameter = editor::param::kAlarmChannel, .kind = ItemKind::EntryNumber,
             .label = TextAlarmChannel, .label_row = 0, .label_column = 52, .row = 0,
             .column = 66, .width = 3, .shown = AlarmChannelShown, .per_bank = true};
  for (int block = 0; block < kBlocks; ++block) {
    const auto top = static_cast<std::uint8_t>(kBlockRows[block]);
    for (int c = 0; c < kCellCount; ++c) {
      const CellPlace& p = kCells[static_cast<std::size_t>(c)];
      rows[static_cast<std::size_t>(CellItem(block, c))] = {
          .parameter = p.parameter, .kind = ItemKind::Custom, .label = p.label,
          .label_row = static_cast<std::uint8_t>(top + p.label_row), .label_column = p.label_column,
          .row = static_cast<std::uint8_t>(top + p.row), .column = p.column, .width = p.width, .per_bank = true};
    }
    for (int h = 0; h < kHeadingCount; ++h) {
      const HeadingPlace& p = kHeadings[static_cast<std::size_t>(h)];
      rows[static_cast<std::size_t>(HeadingItem(block, h))] = {
          .kind = ItemKind::Heading, .label = p.label, .label_row = top, .label_column = p.column,
          .row = top, .column = p.column};
    }
  }
  return rows;
}

}  // namespace channel_screen

inline constexpr std::array<ScreenField, channel_screen::kItemCount> kChannelScreenFields =
    channel_screen::MakeFields();
static_assert(FieldsFit(kChannelScreenFields));

std::unique_ptr<ui::Form> CreateChannelDataScreen(const ScreenDescriptor& descriptor, int screen);
// Parameter 9999: the top channel is 0. A channel field (index1 the bank,
// index2 the channel) makes that channel the top one and answers the place
// of its cell in the first block.
int ChannelDataScreenHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                          std::uint16_t index2, std::uint8_t index3);
ui::KeyResult ChannelDataScreenKeys(ui::Form& form, int screen, const ui::Event& event);
// The printout's load: channel `first` on (at most the bank's count) in the
// first block; answers the channel the first block shows.
int ShowChannelsFrom(ui::Form& form, int first);

// Forgets the frequency step of the last confirmed duplicate, which the
// next duplicate offers (for tests; the program keeps it for its run).
void ResetDuplicateStep();

}  // namespace kvx
