// The numbers the editor and its screens use, named once for the whole
// area: values of parameters, messages and help topics.
#pragma once
#include "custdata/key_functions.h"
#include "custdata/parameter_catalogue.h"
#include "platform/result_codes.h"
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

// ---- Help topics
inline constexpr HelpTopic kGotoMenuHelp = 344;

}  // namespace kvx::editor
