// The numbers the editor and its screens use, named once for the whole
// area: parameters, messages and help topics.
#pragma once
#include "custdata/key_functions.h"
#include "custdata/parameter_catalogue.h"
#include "platform/result.h"
#include "text/message_file.h"

namespace kvx::editor {

// ---- Parameters
namespace param {
inline constexpr ParameterNumber kSwitchOnFunction = 62;
inline constexpr ParameterNumber kMaxDecodeIdents = 53;
inline constexpr ParameterNumber kRotaryControl = 110;
inline constexpr ParameterNumber kFirstMenuSlot = 111;
inline constexpr ParameterNumber kLastMenuSlot = 123;
inline constexpr ParameterNumber kBankCount = 131;
inline constexpr ParameterNumber kSearching = 132;
inline constexpr ParameterNumber kDualWatch = 133;
inline constexpr ParameterNumber kSelcall = 134;
inline constexpr ParameterNumber kDigitalEncryption = 135;
inline constexpr ParameterNumber kAnalogueEncryption = 137;
inline constexpr ParameterNumber kDtmf = 138;
inline constexpr ParameterNumber kAlarm = 139;
inline constexpr ParameterNumber kChannelIdentities = 140;
inline constexpr ParameterNumber kBeaconChannel = 146;
inline constexpr ParameterNumber kFirstSoftKey = 153;
inline constexpr ParameterNumber kLastSoftKey = 181;
inline constexpr ParameterNumber kHardwareCode = 219;
inline constexpr ParameterNumber kEncodeSystem1 = 232;
inline constexpr ParameterNumber kEncodeSystem2 = 233;
inline constexpr ParameterNumber kDecodeSystem = 234;
inline constexpr ParameterNumber kAlarmChannel = 278;
inline constexpr ParameterNumber kBankName = 280;
inline constexpr ParameterNumber kDualWatchChannel1 = 297;
inline constexpr ParameterNumber kDualWatchChannel2 = 298;
inline constexpr ParameterNumber kBeaconOperation = 318;
}  // namespace param

// Values of those parameters that the screen tests look for.
inline constexpr std::uint8_t kUserDefinedToneSet = 9;     // 232..234
inline constexpr std::uint8_t kMenuDtmf = menu_value::kDtmf;  // menu slots 111..123
inline constexpr std::uint8_t kMenuSend1 = menu_value::kSend1;
inline constexpr std::uint8_t kMenuCtcss = menu_value::kCtcss;
inline constexpr std::uint8_t kKeySend1 = key_code::kSend1;      // key function codes
inline constexpr std::uint8_t kKeySend2 = key_code::kSend2;
inline constexpr std::uint8_t kKeyToneburst = key_code::kToneburst;

// ---- Messages and result codes
inline constexpr Result ErrRangeStringDots = 0x80D8;    // a "." that is not part of ".."
inline constexpr Result ErrScreenNoMemory = 0x80DA;     // a form could not be built
inline constexpr Result ErrTextCharacter = 0x816D;      // a text character outside 32..122

// ---- Help topics
inline constexpr HelpTopic kGotoMenuHelp = 344;

}  // namespace kvx::editor
