// Analogue measure calibration: the radio's eleven analogue inputs, one
// screen each, as the radio measures them: the raw A/D reading as a bar
// graph and, for the inputs the radio also decodes, the decoded result in a
// text line. Nothing is adjusted here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "alignment/page_set.h"
#include "platform/result.h"

namespace kvx {

inline constexpr int kAnalogueScreenCount = 11;
inline constexpr int kAnalogueSignalScreen = 2;  // the squelch follows the 30 dB SINAD threshold
inline constexpr int kAnalogueBarRow = 9;
inline constexpr int kAnalogueBarColumn = 4;
inline constexpr int kAnalogueLineRow = 16;
inline constexpr int kAnalogueLineColumn = 14;
inline constexpr int kAnalogueLineWidth = 60;

// What a reading command answers: byte 0 the raw reading, bytes 1 and 2
// what the radio decoded (missing bytes read as 0).
struct AnalogueReading {
  std::array<std::uint8_t, 3> bytes{};
};

// How the text line of a screen is made from the reading.
enum class AnalogueLine : std::uint8_t {
  kNone,          // no text line
  kSpeech,        // byte 1 not 0: Yes
  kSquelch,       // byte 1 not 0: Open
  kBatteryType,   // byte 1: the battery type
  kUnderVoltage,  // byte 1 = 0: Yes
  kPosition,      // byte 1 in decimal
  kMicKey,        // byte 1 in decimal when byte 2 is not 0
  kAccessory,     // the accessory of byte 1 when byte 2 is not 0
};

struct AnalogueScreen {
  MessageNumber title;  // padded with blanks to 76 characters
  int help_topic;
  std::uint8_t command;
  Result (*read)(AnalogueReading& reading);
  AnalogueLine line;
};
extern const std::array<AnalogueScreen, kAnalogueScreenCount> kAnalogueScreens;

// The decoded texts (code page 437). Battery types 0..5 and accessories
// 0..8 have texts of their own; every other value reads as "None".
std::string BatteryTypeText(std::uint8_t type);
std::string AccessoryText(std::uint8_t accessory);
// The text line of `screen` for `reading`; empty for a screen without one.
std::string AnalogueTextLine(int screen, const AnalogueReading& reading);
// A screen title without its trailing blanks (the Goto menu's items).
std::string AnalogueScreenName(int screen);

// The item: ResultOk, or ErrNoMemory when the window cannot be built.
Result AnalogueMeasureCalibration();
// As the Alignment Menu runs it: a failure is shown.
void RunAnalogueMeasureCalibration();

}  // namespace kvx
