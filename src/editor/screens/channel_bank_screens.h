// The three screens of each bank: channel data (10, 13 .. 37), search groups
// (11, 14 .. 38) and the rotary control channel menu (12, 15 .. 39). The bank
// a screen edits is its row's place (ScreenBank); every bank shares its
// family's field list, whose per-bank rows take the screen's bank as index1.
//
// The channel data screen has its header so far: "Bank Name", the two dual
// watch channels and the alarm channel. The channel blocks (two channels at
// a time, scrolling, the channel operations on the function keys) are added
// here as rows of kind Custom with the screen's own create, hook and keys.
#pragma once
#include <cstdint>

#include "editor/numbers.h"
#include "editor/screen_field.h"
#include "ui/form.h"

namespace kvx {

bool ChannelDataAvailable(int screen);   // the screen's bank exists
bool SearchGroupsAvailable(int screen);  // searching is on and the bank exists
bool RotaryMenuAvailable(int screen);    // "Rotary control" is 1 and the bank exists

// Row rules of the channel data header.
bool DualWatchChannelsShown(int screen);  // dual watch (133) is 1
bool AlarmChannelShown(int screen);

inline constexpr ScreenField kChannelDataFields[] = {
    {.parameter = kParamBankName, .kind = ItemKind::Text, .label = TextBankName,
     .label_row = 1, .label_column = 2, .row = 1, .column = 25, .width = 12, .per_bank = true},
    {.parameter = kParamDualWatchChannel1, .kind = ItemKind::EntryNumber,
     .label = TextDualWatchChannel1, .label_row = 2, .label_column = 2, .row = 2,
     .column = 25, .width = 3, .shown = DualWatchChannelsShown, .per_bank = true},
    {.parameter = kParamDualWatchChannel2, .kind = ItemKind::EntryNumber,
     .label = TextDualWatchChannel2, .label_row = 3, .label_column = 2, .row = 3,
     .column = 25, .width = 3, .shown = DualWatchChannelsShown, .per_bank = true},
    {.parameter = kParamAlarmChannel, .kind = ItemKind::EntryNumber,
     .label = TextAlarmChannel, .label_row = 4, .label_column = 2, .row = 4,
     .column = 25, .width = 3, .shown = AlarmChannelShown, .per_bank = true},
};
static_assert(FieldsFit(kChannelDataFields));

// Parameter 9999 resets the screen; a field of another bank is not on it.
int ChannelDataHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                    std::uint16_t index2, std::uint8_t index3);

}  // namespace kvx
