#include "custdata/selcall_identity.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "custdata/customer_data_image.h"
#include "platform/result_codes.h"

namespace kvx {

namespace {

constexpr std::uint8_t kSend1MenuEntries = 10;
constexpr std::uint8_t kMenuSend1 = 4;
constexpr std::uint8_t kUserDefinedSystem = 9;

constexpr std::string_view kDtmfCharacters = "0123456789ABCD\x01\x01#*";

std::string_view TrimRight(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : ' '; }

// Position of a tone character; a "." position is no tone.
std::optional<std::uint8_t> ToneIndex(char c, std::string_view tones) {
  if (c == '.' || c == ' ') return std::nullopt;
  const auto at = tones.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint8_t>(at);
}

char ToneCharacter(std::uint8_t tone, std::string_view tones) {
  return tone < tones.size() && tones[tone] != '.' ? tones[tone] : '?';
}

std::size_t DigitCount(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] < kIdentityEnd) ++n;
  return n;
}

std::uint8_t Byte(const CustomerDataImage& image, ParameterNumber p, std::uint8_t i1 = 0) {
  return static_cast<std::uint8_t>(image.ReadParameterValue(p, i1, 0, 0, 1));
}

bool Encodes(const CustomerDataImage& image) { const std::uint8_t s = Byte(image, 134); return s == 1 || s == 3; }
bool Decodes(const CustomerDataImage& image) { const std::uint8_t s = Byte(image, 134); return s == 2 || s == 3; }

bool AnyMenuSlotIs(const CustomerDataImage& image, std::uint8_t value) {
  for (ParameterNumber p = kParamFirstMenuSlot; p <= kParamLastMenuSlot; ++p) {
    if (Byte(image, p) == value) return true;
  }
  return false;
}

using Identity = std::array<std::uint8_t, kIdentityDigits>;

Identity ReadIdentity(const CustomerDataImage& image, ParameterNumber p, std::uint8_t i1) {
  Identity bytes{};
  image.ReadParameter(p, i1, 0, 0, bytes.data(), kIdentityDigits);
  return bytes;
}

Result WriteIdentity(CustomerDataImage& image, ParameterNumber p, std::uint8_t i1, const Identity& bytes) {
  return image.WriteParameter(p, i1, 0, 0, bytes.data(), kIdentityDigits);
}

// The identities of a family: (parameter, index1) pairs.
struct IdentityRef {
  ParameterNumber parameter;
  std::uint8_t index1;
};

template <typename F>
Result ForEncodeIdentities(const CustomerDataImage& image, F&& each) {
  Result first = ResultOk;
  const auto run = [&](ParameterNumber p, std::uint8_t i1) {
    const Result r = each(IdentityRef{p, i1});
    if (first == ResultOk) first = r;
  };
  for (ParameterNumber p = kParamFirstEncodeRecord; p <= kParamLastEncodeRecord; ++p) run(p, 0);
  if (Byte(image, 140) == 1) {
    for (ParameterNumber p = kParamFirstChannelIdentity; p <= kParamLastChannelIdentity; ++p) run(p, 0);
  }
  if (AnyMenuSlotIs(image, kMenuSend1)) {
    for (std::uint8_t e = 0; e < kSend1MenuEntries; ++e) run(kParamSend1MenuIdentity, e);
  }
  return first;
}

template <typename F>
Result ForDecodeIdentities(F&& each) {
  Result first = ResultOk;
  for (ParameterNumber p = kParamFirstDecodeRecord; p <= kParamLastDecodeRecord; ++p) {
    const Result r = each(IdentityRef{p, 0});
    if (first == ResultOk) first = r;
  }
  return first;
}

}  // namespace

Result ParseEncodeIdentity(const IdentityText& text, unsigned max_message_tones, std::span<std::uint8_t> out,
                           std::string_view tone_characters) {
  const std::string_view tones = TrimRight(text.tones), durations = TrimRight(text.durations),
                         systems = TrimRight(text.systems);
  for (char c : tones) {
    if (c != ' ' && !ToneIndex(c, tone_characters)) return ErrEncodeToneInvalid;
  }
  if (static_cast<unsigned>(std::count(tones.begin(), tones.end(), '*')) > max_message_tones)
    return ErrEncodeTooManyStatusDigits;
  if (std::count(tones.begin(), tones.end(), '#') > kMaxHashDigits) return ErrEncodeTooManyUserDigits;
  const std::size_t length = std::max({tones.size(), durations.size(), systems.size()});
  std::vector<std::uint8_t> digits;
  bool ended = false;
  for (std::size_t i = 0; i < length; ++i) {
    const char t = At(tones, i), d = At(durations, i), s = At(systems, i);
    const int blanks = (t == ' ') + (d == ' ') + (s == ' ');
    if (blanks == 3) {
      ended = true;
      continue;
    }
    // A digit after the end or with part of it missing.
    if (ended || blanks != 0) return ErrEncodeDigitIncomplete;
    const auto tone = ToneIndex(t, tone_characters);
    if (!tone) return ErrEncodeToneInvalid;
    if (d < '0' || d > '3') return ErrEncodeDurationInvalid;
    if (s != '1' && s != '2') return ErrEncodeSystemInvalid;
    digits.push_back(static_cast<std::uint8_t>(*tone * 8 + (d - '0') * 2 + (s - '1')));
  }
  if (digits.size() > out.size()) return ErrEncodeDigitIncomplete;
  std::fill(out.begin(), out.end(), kIdentityEnd);
  std::copy(digits.begin(), digits.end(), out.begin());
  return ResultOk;
}

IdentityText FormatEncodeIdentity(std::span<const std::uint8_t> bytes, std::string_view tone_characters) {
  IdentityText text;
  for (std::size_t i = 0; i < DigitCount(bytes); ++i) {
    text.tones += ToneCharacter(ToneOf(bytes[i]), tone_characters);
    text.durations += static_cast<char>('0' + DurationOf(bytes[i]));
    text.systems += static_cast<char>('1' + SystemBitOf(bytes[i]));
  }
  return text;
}

Result ParseDecodeIdentity(std::string_view tones_in, std::string_view durations, unsigned max_message_tones,
                           bool e_is_repeat_tone, std::span<std::uint8_t> out) {
  std::string_view tones = TrimRight(tones_in);
  while (!tones.empty() && tones.back() == '-') tones = TrimRight(tones.substr(0, tones.size() - 1));
  if (tones.size() > out.size()) return ErrDecodeToneInvalid;
  for (char c : tones) {
    if (!ToneIndex(c, kToneCharacters)) return ErrDecodeToneInvalid;
  }
  if (tones.find("--") != std::string_view::npos) return ErrDecodeRepeatTwice;
  if (std::count(tones.begin(), tones.end(), '#') > kMaxHashDigits) return ErrDecodeTooManyUserDigits;
  if (static_cast<unsigned>(std::count(tones.begin(), tones.end(), '*')) > max_message_tones)
    return ErrDecodeTooManyStatusDigits;
  if (e_is_repeat_tone && !tones.empty() && tones.front() == 'E') return ErrDecodeStartsWithE;
  std::vector<std::uint8_t> digits;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const char d = At(durations, i);
    if (d < '0' || d > '3') return ErrDecodeDurationInvalid;
    digits.push_back(static_cast<std::uint8_t>(*ToneIndex(tones[i], kToneCharacters) * 8 + (d - '0') * 2));
  }
  std::fill(out.begin(), out.end(), kIdentityEnd);
  std::copy(digits.begin(), digits.end(), out.begin());
  return ResultOk;
}

IdentityText FormatDecodeIdentity(std::span<const std::uint8_t> bytes) {
  IdentityText text = FormatEncodeIdentity(bytes);
  text.systems.clear();
  return text;
}

Result ParseDtmfDigits(std::string_view text_in, std::span<std::uint8_t> out) {
  const std::string_view text = TrimRight(text_in);
  if (text.size() > out.size()) return ErrDtmfDigitInvalid;
  std::vector<std::uint8_t> digits;
  for (char c : text) {
    if (c >= 'a' && c <= 'd') c = static_cast<char>(c - 'a' + 'A');
    const auto at = c < ' ' ? std::string_view::npos : kDtmfCharacters.find(c);
    if (at == std::string_view::npos) return ErrDtmfDigitInvalid;
    digits.push_back(static_cast<std::uint8_t>(at));
  }
  std::fill(out.begin(), out.end(), kDtmfEnd);
  std::copy(digits.begin(), digits.end(), out.begin());
  return ResultOk;
}

std::string FormatDtmfDigits(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (b == kDtmfEnd) break;
    const char c = b < kDtmfCharacters.size() ? kDtmfCharacters[b] : '?';
    text += c < ' ' ? '?' : c;
  }
  return text;
}

Result ParseStatusDigits(std::string_view text_in, std::span<std::uint8_t> out) {
  const std::string_view text = TrimRight(text_in);
  if (text.size() > out.size()) return ErrEncodeToneInvalid;
  std::vector<std::uint8_t> digits;
  for (char c : text) {
    const auto tone = ToneIndex(c, kStatusToneCharacters);
    if (!tone) return ErrEncodeToneInvalid;
    digits.push_back(static_cast<std::uint8_t>(*tone * 8));
  }
  std::fill(out.begin(), out.end(), kIdentityEnd);
  if (digits.empty()) {
    if (!out.empty()) out[0] = kStatusEmpty;
  } else {
    std::copy(digits.begin(), digits.end(), out.begin());
  }
  return ResultOk;
}

std::string FormatStatusDigits(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] == kStatusEmpty) return {};
  return FormatEncodeIdentity(bytes, kStatusToneCharacters).tones;
}

int HashDigits(std::span<const std::uint8_t> bytes) {
  const auto digits = bytes.first(DigitCount(bytes));
  return static_cast<int>(
      std::count_if(digits.begin(), digits.end(), [](std::uint8_t b) { return ToneOf(b) == kToneHash; }));
}

unsigned LongestPause(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& durations_ms) {
  unsigned longest = 0, run = 0;
  for (std::size_t i = 0; i < DigitCount(bytes); ++i) {
    if (ToneOf(bytes[i]) == kTonePause) {
      run += durations_ms[DurationOf(bytes[i])];
    } else {
      longest = std::max(longest, run);
      run = 0;
    }
  }
  return longest;
}

Result UpdateSelcallDerivedValues(CustomerDataImage& image) {
  if (Byte(image, 134) == 0) return ResultOk;
  std::array<std::uint8_t, 4> durations{};
  for (std::uint8_t k = 0; k < durations.size(); ++k) durations[k] = Byte(image, kParamToneDurations, k);
  unsigned pause = 0;
  int hashes = 0;
  (void)ForDecodeIdentities([&](IdentityRef id) {
    const Identity bytes = ReadIdentity(image, id.parameter, id.index1);
    pause = std::max(pause, LongestPause(bytes, durations));
    if (Decodes(image)) hashes = std::max(hashes, HashDigits(bytes));
    return ResultOk;
  });
  if (Encodes(image)) {
    (void)ForEncodeIdentities(image, [&](IdentityRef id) {
      hashes = std::max(hashes, HashDigits(ReadIdentity(image, id.parameter, id.index1)));
      return ResultOk;
    });
  }
  const auto t = static_cast<std::uint32_t>(std::floor(static_cast<double>(pause) * 1.25 + 0.5));
  Result r = image.WriteParameterValue(kParamStatusDigitCount, 0, 0, 0, static_cast<std::uint32_t>(hashes), 1);
  const Result r242 = image.WriteParameterValue(kParamDecoderTiming2, 0, 0, 0, t < 17 ? 17 : t + 8, 2);
  const Result r241 = image.WriteParameterValue(kParamDecoderTiming1, 0, 0, 0, 9, 2);
  if (r == ResultOk) r = r242;
  return r == ResultOk ? r241 : r;
}
Result UpdateSelcallDerivedValues() { return UpdateSelcallDerivedValues(TheCustomerData()); }

bool AffectsSelcallDerivedValues(ParameterNumber p) {
  return p == 134 || p == 140 || (p >= kParamFirstMenuSlot && p <= kParamLastMenuSlot) || p == kParamToneDurations ||
         (p >= kParamFirstEncodeRecord && p <= kParamLastDecodeRecord) ||
         (p >= kParamFirstChannelIdentity && p <= kParamLastChannelIdentity) || p == kParamSend1MenuIdentity;
}

Result RewriteEncodeIdentitiesToSystem1(CustomerDataImage& image) {
  return ForEncodeIdentities(image, [&image](IdentityRef id) {
    Identity bytes = ReadIdentity(image, id.parameter, id.index1);
    bool changed = false;
    for (std::size_t i = 0; i < DigitCount(bytes); ++i) {
      if (SystemBitOf(bytes[i])) {
        bytes[i] &= 0xFE;
        changed = true;
      }
    }
    return changed ? WriteIdentity(image, id.parameter, id.index1, bytes) : ResultOk;
  });
}
Result RewriteEncodeIdentitiesToSystem1() { return RewriteEncodeIdentitiesToSystem1(TheCustomerData()); }

Result ClearIdentitiesOfLimit(CustomerDataImage& image, ParameterNumber limit) {
  Result r = ResultOk;
  const auto keep_first = [&r](Result next) {
    if (r == ResultOk) r = next;
  };
  const auto clear = [&image](IdentityRef id) {
    Identity empty;
    empty.fill(kIdentityEnd);
    return WriteIdentity(image, id.parameter, id.index1, empty);
  };
  if (limit == kParamMaxTonesInIdent || limit == kParamMaxTonesInIdent + 1) {
    if (Encodes(image)) keep_first(ForEncodeIdentities(image, clear));
  }
  if (Decodes(image)) keep_first(ForDecodeIdentities(clear));
  keep_first(UpdateSelcallDerivedValues(image));
  return r;
}
Result ClearIdentitiesOfLimit(ParameterNumber limit) { return ClearIdentitiesOfLimit(TheCustomerData(), limit); }

IdentityKind IdentityKindOf(ParameterNumber p, std::uint8_t index1) {
  if (p >= kParamFirstDecodeRecord && p <= kParamLastDecodeRecord && index1 == 0) return IdentityKind::kDecode;
  if ((p >= kParamFirstEncodeRecord && p <= kParamLastEncodeRecord && index1 == 0) ||
      (p >= kParamFirstChannelIdentity && p <= kParamLastChannelIdentity && index1 == 0) ||
      (p == kParamSend1MenuIdentity && index1 < kSend1MenuEntries))
    return IdentityKind::kEncode;
  return IdentityKind::kNone;
}

std::optional<IdentityText> SplitIdentityWord(std::string_view word) {
  std::array<std::string, 3> parts;
  std::size_t n = 0;
  for (std::size_t start = 0;; ++n) {
    const std::size_t slash = word.find('/', start);
    if (n == parts.size()) return std::nullopt;
    parts[n] = std::string(word.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts[0].empty()) return std::nullopt;
  if (n < 1) parts[1].assign(parts[0].size(), '0');
  if (n < 2) parts[2].assign(parts[0].size(), '1');
  return IdentityText{parts[0], parts[1], parts[2]};
}

Result ParseImageIdentity(ParameterNumber p, std::uint8_t index1, const IdentityText& text,
                          std::span<std::uint8_t> out) {
  const unsigned max_message_tones = Byte(TheCustomerData(), kParamMaxMessageTones);
  switch (IdentityKindOf(p, index1)) {
    case IdentityKind::kEncode: return ParseEncodeIdentity(text, max_message_tones, out);
    case IdentityKind::kDecode:
      // In the tables of the standard systems E is the repeat tone, which
      // cannot begin an identity.
      return ParseDecodeIdentity(text.tones, text.durations, max_message_tones,
                                 Byte(TheCustomerData(), kParamDecodeSystem) != kUserDefinedSystem, out);
    case IdentityKind::kNone: break;
  }
  return ErrInvalidIdentity;
}

bool AnyMenuSlotIs(std::uint8_t value) { return AnyMenuSlotIs(TheCustomerData(), value); }

}  // namespace kvx
