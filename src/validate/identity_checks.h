// Checks of selcall identities and single tones against the tone systems
// of the setup: whether each digit's tone exists in its system, and whether
// a repeat tone is long enough to be decoded.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "custdata/customer_data_image.h"
#include "setup/setup.h"

namespace kvx::validate {

// An identity: up to 17 digit bytes, ended by the first byte of 248 or more.
inline constexpr std::size_t kIdentitySize = 17;
inline constexpr std::uint8_t kIdentityEnd = 248;
// In a digit byte: bits 3..7 the tone, bits 1..2 the duration code, bit 0
// encode system 1 or 2.
constexpr std::uint8_t DigitTone(std::uint8_t digit) { return digit >> 3; }
constexpr std::uint8_t DigitDuration(std::uint8_t digit) { return (digit >> 1) & 3; }
constexpr std::uint8_t DigitSystem(std::uint8_t digit) { return digit & 1; }
inline constexpr std::uint8_t kToneStatusDigits = 17;  // replaced by the status digits when sent
inline constexpr std::uint8_t kToneRepeat = 18;        // repeats the tone before it
inline constexpr std::uint8_t kUserDefinedSystem = 9;  // every tone exists
inline constexpr std::uint8_t kShortestRepeatMs = 7;
inline constexpr std::uint8_t kNoTone = 255;           // single tone: none

struct Identity {
  std::array<std::uint8_t, kIdentitySize> bytes{};
  bool Defined() const { return bytes[0] < kIdentityEnd; }
  // The digit bytes before the end byte.
  std::span<const std::uint8_t> Digits() const;
  bool HasTone(std::uint8_t tone) const;
};
Identity ReadIdentity(const CustomerDataImage& image, ParameterNumber p, std::uint8_t index1 = 0);

// What the checks need of the image and the setup.
struct ToneContext {
  const CustomerDataImage& image;
  const SetupRecord& setup;
  bool model_skips_tone_checks;  // transceiver model 12

  // Tone `tone` of system `system` in tone table 'A' (encode) or 'B'
  // (decode). The user-defined system has every tone; the status digits
  // and the repeat tone are no tones of a system and always pass.
  bool ToneExists(char table, std::uint8_t system, std::uint8_t tone) const;
  bool EncodeTonesExist(const Identity& identity) const;   // encode systems 232 / 233 by bit 0
  bool DecodeTonesExist(const Identity& identity) const;   // decode system 234
  bool SingleToneExists(std::uint8_t digit) const;         // a tone digit (tone x 8); 255 passes; decode system 234
  bool DurationsLongEnough(const Identity& identity) const;  // repeat tones against 243
};

}  // namespace kvx::validate
