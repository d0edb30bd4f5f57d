#include "validate/identity_checks.h"

#include <algorithm>

namespace kvx::validate {

std::span<const std::uint8_t> Identity::Digits() const {
  const auto end = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= kIdentityEnd; });
  return {bytes.data(), static_cast<std::size_t>(end - bytes.begin())};
}

bool Identity::HasTone(std::uint8_t tone) const {
  const auto digits = Digits();
  return std::any_of(digits.begin(), digits.end(), [tone](std::uint8_t d) { return DigitTone(d) == tone; });
}

Identity ReadIdentity(const CustomerDataImage& image, ParameterNumber p, std::uint8_t index1) {
  Identity identity;
  // Storage that is not there reads as zeros: an identity of tone 0; an
  // absent section leaves nothing to check, so it reads as undefined.
  identity.bytes.fill(0xFF);
  if (image.ParameterAddress(p, index1, 0, 0).Valid()) {
    identity.bytes.fill(0);
    image.ReadParameter(p, index1, 0, 0, identity.bytes.data(), kIdentitySize);
  }
  return identity;
}

bool ToneContext::ToneExists(char table, std::uint8_t system, std::uint8_t tone) const {
  if (system == kUserDefinedSystem) return true;
  if (tone == kToneStatusDigits || tone == kToneRepeat) return true;
  // Systems 0..8 have 16 tones each; "none" (10) and damaged values have none.
  if (system >= kToneSystems || tone >= kTonesPerSystem) return false;
  return setup.ToneWord(table, system, tone) != 0;
}

bool ToneContext::EncodeTonesExist(const Identity& identity) const {
  if (model_skips_tone_checks) return true;
  const std::uint8_t systems[2] = {static_cast<std::uint8_t>(image.ReadParameterValue(kParamEncodeSystem1)),
                                   static_cast<std::uint8_t>(image.ReadParameterValue(kParamEncodeSystem2))};
  for (std::uint8_t d : identity.Digits()) {
    if (!ToneExists('A', systems[DigitSystem(d)], DigitTone(d))) return false;
  }
  return true;
}

bool ToneContext::DecodeTonesExist(const Identity& identity) const {
  if (model_skips_tone_checks) return true;
  const auto system = static_cast<std::uint8_t>(image.ReadParameterValue(kParamDecodeSystem));
  for (std::uint8_t d : identity.Digits()) {
    if (!ToneExists('B', system, DigitTone(d))) return false;
  }
  return true;
}

bool ToneContext::SingleToneExists(std::uint8_t digit) const {
  if (digit == kNoTone) return true;
  // Group and remote reset tone hold a tone digit (tone x 8), as their screen
  // stores them; the table is looked up by the tone.
  const std::uint8_t tone = DigitTone(digit);
  const auto system = static_cast<std::uint8_t>(image.ReadParameterValue(kParamDecodeSystem));
  if (system == kUserDefinedSystem) return true;
  if (system >= kToneSystems || tone >= kTonesPerSystem) return false;
  return setup.ToneWord('B', system, tone) != 0;
}

bool ToneContext::DurationsLongEnough(const Identity& identity) const {
  for (std::uint8_t d : identity.Digits()) {
    if (DigitTone(d) != kToneRepeat) continue;
    if (image.ReadParameterValue(kParamToneDurations, DigitDuration(d)) < kShortestRepeatMs) return false;
  }
  return true;
}

}  // namespace kvx::validate
