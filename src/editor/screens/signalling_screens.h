// The signalling screens: selcall system data (42), the encode identities
// and options (43..46), the channel dependant identities (47), the decode
// identity options (48..51), the alarm and decode options (52), the user
// defined tone set (53), the general signalling options (54), the DTMF,
// SEND 1 and CTCSS menus (56..58) and the status messages (59).
//
// Every item of these screens is stored by the screen (CreateSignallingScreen
// gives each its own on_leave): identity, DTMF and status digit lines are
// grouped per value and stored when the cursor leaves the group; the other
// items are stored as the editor would, with the screens' questions and
// follow-ups (the "none" rewrite of encode system 2, the limits' question,
// the single-tone check, the derived selcall values, rows that show or hide).
#pragma once
#include <cstdint>

#include "custdata/parameter_catalogue.h"
#include "editor/screens/signalling_fields.h"
#include "ui/form.h"

namespace kvx {

struct ScreenDescriptor;

bool SelcallOn(int screen);                   // 42, 59: selcall (134) is not 0
bool SelcallEncodeScreenAvailable(int screen);  // 43..46
bool ChannelIdentitiesOn(int screen);         // 47: channel identities (140) is 1
bool SelcallDecodeScreenAvailable(int screen);  // 48..51
bool AlarmDecodeOptionsAvailable(int screen);   // 52
bool UserToneSetAvailable(int screen);          // 53
bool GeneralSignallingAvailable(int screen);    // 54
bool DtmfMenuAvailable(int screen);             // 56: a menu slot holds "DTMF menu"
bool Send1MenuAvailable(int screen);            // 57: ... "Send 1 menu"
bool CtcssMenuAvailable(int screen);            // 58: ... "CTCSS menu"

// Whether an encode record (247..253) is used by the data: SEND 1 and SEND 2
// by a soft key that sends them, ALARM by the alarm, TRANSPOND and
// AUTO-INTERROGATE by selcall decoding, PTT ON and PTT OFF always.
bool EncodeRecordInUse(ParameterNumber record);

// The form of a signalling screen with its own loading and storing.
std::unique_ptr<ui::Form> CreateSignallingScreen(const ScreenDescriptor& descriptor, int screen);
// Status messages (59): 9999 shows entries from 0; 295 or 296 with an
// entry scrolls it into view.
int StatusMessagesHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                       std::uint16_t index2, std::uint8_t index3);
// F4 deletes the entry under the cursor; Up on the first row, Down on the
// last and Ctrl-Up/Ctrl-Down scroll by one entry.
ui::KeyResult StatusMessagesKeys(ui::Form& form, int screen, const ui::Event& event);
// The first entry the status messages screen shows.
int StatusMessagesTop();
// The printout's load: entry `first` on in the first row, as far as the
// rows reach; answers the entry of the first row.
int ShowStatusMessagesFrom(ui::Form& form, int first);

}  // namespace kvx
