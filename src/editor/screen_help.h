// The help topics of the edit screens, named for the screen table's help
// column: F1 on a screen shows its text from the help file. The screens of
// one kind share a topic: the channel data, search group and rotary menu
// screens of every bank, the four encode and the four decode identity
// screens.
#pragma once
#include "editor/screen_table.h"
#include "text/message_file.h"

namespace kvx::help {

inline constexpr HelpTopic kNotes = 400;
inline constexpr HelpTopic kHardware = 401;
inline constexpr HelpTopic kSoftware = 402;
inline constexpr HelpTopic kPassword = 403;
inline constexpr HelpTopic kKeyFunctions = 404;
inline constexpr HelpTopic kKeypadKeys = 405;
inline constexpr HelpTopic kFistMicKeys = 406;
inline constexpr HelpTopic kMenuFunctions = 407;
inline constexpr HelpTopic kAnalogueEncryption = 408;
inline constexpr HelpTopic kDigitalEncryption = 409;
inline constexpr HelpTopic kChannelData = 410;
inline constexpr HelpTopic kSearchGroups = 411;
inline constexpr HelpTopic kRotaryMenu = 412;
inline constexpr HelpTopic kGeneral1 = 440;
inline constexpr HelpTopic kGeneral2 = 441;
inline constexpr HelpTopic kSelcallSystem = 442;
inline constexpr HelpTopic kEncode = 443;
inline constexpr HelpTopic kChannelIdentities = 447;
inline constexpr HelpTopic kDecode = 448;
inline constexpr HelpTopic kAlarmDecode = 452;
inline constexpr HelpTopic kUserTone = 453;
inline constexpr HelpTopic kGeneralSignalling = 454;
inline constexpr HelpTopic kSearchDualWatch = 455;
inline constexpr HelpTopic kDtmfMenu = 456;
inline constexpr HelpTopic kSend1Menu = 457;
inline constexpr HelpTopic kCtcssMenu = 458;
inline constexpr HelpTopic kStatusMessages = 459;
inline constexpr HelpTopic kDisplays = 460;

// The topic of a screen (its row's help); none for a number outside the
// table.
inline HelpTopic ScreenHelpTopic(int screen) {
  const ScreenDescriptor* row = ScreenRow(screen);
  return row ? row->help : NoHelpTopic;
}

}  // namespace kvx::help
