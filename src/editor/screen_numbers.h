// The numbers of the customer data screens, in the order of the screen
// table's rows (each row names its own number, and the table checks that it
// stands in its place), and the kinds of screen the code tells apart.
#pragma once

namespace kvx {

enum ScreenNumber : int {
  kNotesScreen = 0,
  kHardwareScreen = 1,
  kSoftwareScreen = 2,
  kPasswordScreen = 3,
  kKeyFunctionsScreen = 4,
  kKeypadKeysScreen = 5,
  kFistMicKeysScreen = 6,
  kMenuFunctionsScreen = 7,
  kAnalogueEncryptionScreen = 8,
  kDigitalEncryptionScreen = 9,
  // Channel data, search groups and rotary menu of bank 1, then of each
  // further bank up to bank 10.
  kFirstBankScreen = 10,
  kGeneral1Screen = 40,
  kGeneral2Screen = 41,
  kSelcallSystemScreen = 42,
  kFirstEncodeScreen = 43,  // four screens of encode identities
  kChannelIdentitiesScreen = 47,
  kFirstDecodeScreen = 48,  // four screens of decode identities
  kAlarmDecodeScreen = 52,
  kUserToneScreen = 53,
  kGeneralSignallingScreen = 54,
  kSearchDualWatchScreen = 55,
  kDtmfMenuScreen = 56,
  kSend1MenuScreen = 57,
  kCtcssMenuScreen = 58,
  kStatusMessagesScreen = 59,
  kDisplaysScreen = 60,
};
inline constexpr int kScreenCount = kDisplaysScreen + 1;

// What the code does differently for a screen besides its row's
// operations: the printout's lists of entries, the labels and pages of the
// signalling screens, the bank of a bank screen.
enum class ScreenKind : unsigned char {
  kPlain,
  kChannelData,
  kSearchGroups,
  kRotaryMenu,
  kEncode,
  kChannelIdentities,
  kDecode,
  kUserTone,
  kStatusMessages,
};

}  // namespace kvx
