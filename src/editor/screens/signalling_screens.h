// The signalling screens: selcall system data (42), the encode identities
// and options (43..46), the channel dependant identities (47), the decode
// identity options (48..51), the alarm and decode options (52), the user
// defined tone set (53), the general signalling options (54), the DTMF,
// SEND 1 and CTCSS menus (56..58) and the status messages (59). Their field
// lists are still empty, which keeps them unavailable; their tests are
// complete.
#pragma once
#include "custdata/parameter_catalogue.h"

namespace kvx {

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

}  // namespace kvx
