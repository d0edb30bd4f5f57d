// The numbers the editor and its screens use, named once for the whole
// area: values of parameters, texts of the text table, messages and help topics.
#pragma once
#include "custdata/key_functions.h"
#include "custdata/parameter_catalogue.h"
#include "platform/result.h"
#include "text/message_file.h"

namespace kvx::editor {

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

// ---- Messages and result codes
inline constexpr Result ErrRangeStringDots = 0x80D8;    // a "." that is not part of ".."
inline constexpr Result ErrScreenNoMemory = 0x80DA;     // a form could not be built
inline constexpr Result ErrTextCharacter = 0x816D;      // a text character outside 32..122

// ---- Help topics
inline constexpr HelpTopic kGotoMenuHelp = 344;

}  // namespace kvx::editor
