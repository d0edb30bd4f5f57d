// The help topic of each edit screen, by screen number: F1 on a screen
// shows its text from the help file. The screens of one kind share a topic:
// the channel data, search group and rotary menu screens of every bank, the
// four encode and the four decode identity screens.
#pragma once
#include <algorithm>
#include <iterator>

#include "editor/screen_table.h"
#include "text/message_file.h"

namespace kvx::help {

inline constexpr HelpTopic kNotesScreen = 400;
inline constexpr HelpTopic kHardwareScreen = 401;
inline constexpr HelpTopic kSoftwareScreen = 402;
inline constexpr HelpTopic kPasswordScreen = 403;
inline constexpr HelpTopic kKeyFunctionsScreen = 404;
inline constexpr HelpTopic kKeypadKeysScreen = 405;
inline constexpr HelpTopic kFistMicKeysScreen = 406;
inline constexpr HelpTopic kMenuFunctionsScreen = 407;
inline constexpr HelpTopic kAnalogueEncryptionScreen = 408;
inline constexpr HelpTopic kDigitalEncryptionScreen = 409;
inline constexpr HelpTopic kChannelDataScreen = 410;
inline constexpr HelpTopic kSearchGroupsScreen = 411;
inline constexpr HelpTopic kRotaryMenuScreen = 412;
inline constexpr HelpTopic kGeneral1Screen = 440;
inline constexpr HelpTopic kGeneral2Screen = 441;
inline constexpr HelpTopic kSelcallSystemScreen = 442;
inline constexpr HelpTopic kEncodeScreen = 443;
inline constexpr HelpTopic kChannelIdentitiesScreen = 447;
inline constexpr HelpTopic kDecodeScreen = 448;
inline constexpr HelpTopic kAlarmDecodeScreen = 452;
inline constexpr HelpTopic kUserToneScreen = 453;
inline constexpr HelpTopic kGeneralSignallingScreen = 454;
inline constexpr HelpTopic kSearchDualWatchScreen = 455;
inline constexpr HelpTopic kDtmfMenuScreen = 456;
inline constexpr HelpTopic kSend1MenuScreen = 457;
inline constexpr HelpTopic kCtcssMenuScreen = 458;
inline constexpr HelpTopic kStatusMessagesScreen = 459;
inline constexpr HelpTopic kDisplaysScreen = 460;

// Entry n is the topic of screen n.
inline constexpr HelpTopic kScreenHelpTopics[] = {
    kNotesScreen, kHardwareScreen, kSoftwareScreen, kPasswordScreen, kKeyFunctionsScreen,     // 0..4
    kKeypadKeysScreen, kFistMicKeysScreen, kMenuFunctionsScreen, kAnalogueEncryptionScreen,  // 5..8
    kDigitalEncryptionScreen,                                                                // 9
    // 10..39: channel data, search groups and rotary menu of banks 1..10
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kChannelDataScreen, kSearchGroupsScreen, kRotaryMenuScreen,
    kGeneral1Screen, kGeneral2Screen, kSelcallSystemScreen,                                  // 40..42
    kEncodeScreen, kEncodeScreen, kEncodeScreen, kEncodeScreen,                              // 43..46
    kChannelIdentitiesScreen,                                                                // 47
    kDecodeScreen, kDecodeScreen, kDecodeScreen, kDecodeScreen,                              // 48..51
    kAlarmDecodeScreen, kUserToneScreen, kGeneralSignallingScreen, kSearchDualWatchScreen,   // 52..55
    kDtmfMenuScreen, kSend1MenuScreen, kCtcssMenuScreen, kStatusMessagesScreen,              // 56..59
    kDisplaysScreen,                                                                         // 60
};
static_assert(std::size(kScreenHelpTopics) == kScreenCount, "one help topic for every screen");
static_assert(std::none_of(std::begin(kScreenHelpTopics), std::end(kScreenHelpTopics),
                           [](HelpTopic t) { return t <= 0; }),
              "every screen has help");

// The topic of a screen; no help for a number outside the table.
constexpr HelpTopic ScreenHelpTopic(int screen) {
  return screen >= 0 && screen < kScreenCount ? kScreenHelpTopics[screen] : NoHelpTopic;
}

}  // namespace kvx::help
