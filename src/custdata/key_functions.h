// Key functions and menu values, and what a change of a feature setting
// takes away with it. A soft key or menu slot must never keep a function the
// radio's settings no longer support, however the setting was changed (the
// editor's screens or a `set` of the command line), so the removals run
// inside WriteParameter.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "custdata/parameter_catalogue.h"
#include "platform/result.h"

namespace kvx {

class CustomerDataImage;

// Key function codes: 0 "none", the character codes of "#", "*", "0".."9",
// and 128 + k for the named functions.
namespace key_code {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kSend1 = 129;
inline constexpr std::uint8_t kSend2 = 130;
inline constexpr std::uint8_t kAlarm = 131;
inline constexpr std::uint8_t kSelcallDefeatReset = 132;
inline constexpr std::uint8_t kSelcallCtcssDefeat = 133;
inline constexpr std::uint8_t kSquelchDefeat = 134;
inline constexpr std::uint8_t kSelcallReset = 135;
inline constexpr std::uint8_t kCtcssDefeatEncode = 136;
inline constexpr std::uint8_t kCtcssDefeatDecode = 137;
inline constexpr std::uint8_t kCtcssDefeatBoth = 138;
inline constexpr std::uint8_t kSearchResume = 140;
inline constexpr std::uint8_t kSearchMessageClear = 141;
inline constexpr std::uint8_t kSimplexRx = 143;
inline constexpr std::uint8_t kDualWatch = 144;
inline constexpr std::uint8_t kMemoryChannel = 145;
inline constexpr std::uint8_t kPowerToggle = 146;
inline constexpr std::uint8_t kSquelchToggle = 147;
inline constexpr std::uint8_t kToneburst = 149;
inline constexpr std::uint8_t kVolumeUp = 150;
inline constexpr std::uint8_t kVolumeDown = 151;
inline constexpr std::uint8_t kDtmfRecall = 162;
inline constexpr std::uint8_t kRemoteAudio = 164;
inline constexpr std::uint8_t kSimplexTx = 167;
inline constexpr std::uint8_t kFunction = 170;
inline constexpr std::uint8_t kScan = 173;
inline constexpr std::uint8_t kVogadEnable = 181;
inline constexpr std::uint8_t kFirstNamed = 129;
inline constexpr std::uint8_t kLastNamed = 184;
}  // namespace key_code

// Menu values of the menu slots 111..123 and the rotary control 110.
namespace menu_value {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kChannel = 1;
inline constexpr std::uint8_t kStatus = 2;
inline constexpr std::uint8_t kDtmf = 3;
inline constexpr std::uint8_t kSend1 = 4;
inline constexpr std::uint8_t kCtcss = 5;
inline constexpr std::uint8_t kChannelBank = 6;
inline constexpr std::uint8_t kSearchGroup = 7;
inline constexpr std::uint8_t kUserId = 13;
inline constexpr std::uint8_t kDualWatch = 14;
}  // namespace menu_value

// The settings the key function rules read.
struct KeyFunctionSettings {
  std::uint8_t selcall = 0;             // 134
  std::uint8_t alarm = 0;               // 139
  std::uint8_t searching = 0;           // 132
  std::uint8_t dual_watch = 0;          // 133
  std::uint8_t dtmf = 0;                // 138
  std::uint8_t encryption = 0;          // 137, all bits
  std::uint8_t digital_encryption = 0;  // 135
  // Hardware-code fields 4, 10 and 12; none when the code matches no candidate.
  std::optional<std::uint8_t> major_options = std::nullopt;
  std::optional<std::uint8_t> model = std::nullopt;
  std::optional<std::uint8_t> lcd = std::nullopt;
};
KeyFunctionSettings KeyFunctionSettingsOf(const CustomerDataImage& image);

// Whether the settings support the function; codes outside 129..184 always.
bool KeyFunctionAvailable(const KeyFunctionSettings& settings, int code);
bool KeyFunctionAvailable(const CustomerDataImage& image, int code);

// Sets every column of every soft key and vehicle adapter function holding
// one of the codes to "none".
void RemoveKeyFunction(CustomerDataImage& image, std::initializer_list<std::uint8_t> codes);
// Sets every menu slot holding one of the values to "none" with an empty
// menu text, and the rotary control to "none" when it holds one of them.
// The slots are written through WriteParameter, so a menu's section goes
// with its last slot. ResultOk or the first failed write's result.
Result RemoveMenuValue(CustomerDataImage& image, std::initializer_list<std::uint8_t> values);

// The removals and resets that follow a changed feature setting (131..140,
// 52, 144, a hardware-code field of 219). WriteParameter runs this after
// the new value has been stored; `old_value` is the value before.
Result ApplyFeatureChange(CustomerDataImage& image, ParameterNumber p, std::uint8_t index1,
                          std::uint16_t old_value);

}  // namespace kvx
