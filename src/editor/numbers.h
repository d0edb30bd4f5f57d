// The numbers the editor and its screens use, named once for the whole
// area: parameters, texts of the text table, messages and help topics.
#pragma once
#include "custdata/key_functions.h"
#include "custdata/parameter_catalogue.h"
#include "platform/result_codes.h"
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

// ---- Texts of the text table
namespace text {
inline constexpr MessageNumber kGotoMenuTitle = 173;        // "Goto"
inline constexpr MessageNumber kEditorKeyBar = 277;         // F1-HELP F5-GOTO F8-STATUS ... ESC-EXIT
inline constexpr MessageNumber kGotoKeyName = 795;          // "GOTO"
inline constexpr MessageNumber kGotoKeyDescription = 801;   // "Displays a menu of screens"
inline constexpr MessageNumber kValidationDataTitle = 362;  // "Field Validation Data"
inline constexpr MessageNumber kFieldNo = 363;
inline constexpr MessageNumber kParamNo = 364;
inline constexpr MessageNumber kIndexDot = 365;             // "."
inline constexpr MessageNumber kRangeString = 369;
inline constexpr MessageNumber kBankName = 720;
inline constexpr MessageNumber kDualWatchChannel1 = 721;
inline constexpr MessageNumber kDualWatchChannel2 = 722;
inline constexpr MessageNumber kAlarmChannel = 723;
// Key function names: code 128 + k is text kKeyFunctionNames + k - 1.
inline constexpr MessageNumber kKeyFunctionNone = 411;      // "none" = code 0
inline constexpr MessageNumber kKeyFunctionNames = 412;     // "Send 1" = code 129
inline constexpr MessageNumber kKeyFunctionLast = 467;      // "Force Download" = code 184
inline constexpr MessageNumber kKeyHash = 489;              // "#"
inline constexpr MessageNumber kKeyStar = 490;              // "*"
inline constexpr MessageNumber kKeyDigit0 = 491;            // "0" .. "9" = 491..500
}  // namespace text

// ---- Help topics
inline constexpr HelpTopic kGotoMenuHelp = 344;

}  // namespace kvx::editor
