// Selcall identities, DTMF digit strings and status digits as the screens
// and the command line show them, and the values kept in step with them.
//
// A stored identity is up to 17 digit bytes, tone x 8 + duration code x 2 +
// system bit; the byte 0xF8 ends a shorter one and an identity whose first
// byte is 0xF8 is empty. On screen it is three lines of one character per
// digit: the tone ("0123456789ABCDEF#*-", position = tone), the duration
// code "0".."3" and the encode system "1" or "2".
//
//   IdentityText t{"12*", "000", "121"};
//   std::array<std::uint8_t, kIdentityDigits> bytes;
//   ParseEncodeIdentity(t, 2, bytes);   // ResultOk: 08 11 88 F8 F8 ...
//   FormatEncodeIdentity(bytes);        // {"12*", "000", "121"}
//
// The image operations at the end work on the image of the run through
// ReadParameter and WriteParameter.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "custdata/parameter_catalogue.h"

namespace kvx {
class CustomerDataImage;
}
#include "platform/result.h"

namespace kvx {

inline constexpr std::size_t kIdentityDigits = 17;
inline constexpr std::size_t kDtmfDigits = 16;
inline constexpr std::size_t kStatusDigits = 8;
inline constexpr std::uint8_t kIdentityEnd = 0xF8;  // tone 31: ends an identity
inline constexpr std::uint8_t kDtmfEnd = 0x1F;      // ends a DTMF string
inline constexpr std::uint8_t kStatusEmpty = 31;    // first status byte of an empty entry

inline constexpr std::string_view kToneCharacters = "0123456789ABCDEF#*-";
// Status digits: "0".."9" and "*" (tone 17); a "." position is no digit.
inline constexpr std::string_view kStatusToneCharacters = "0123456789.......*";
inline constexpr std::uint8_t kToneHash = 16;    // "#"
inline constexpr std::uint8_t kToneStatus = 17;  // "*"
inline constexpr std::uint8_t kTonePause = 18;   // "-"
inline constexpr int kMaxHashDigits = 8;

constexpr std::uint8_t ToneOf(std::uint8_t digit) { return digit >> 3; }
constexpr std::uint8_t DurationOf(std::uint8_t digit) { return (digit & 6) >> 1; }
constexpr std::uint8_t SystemBitOf(std::uint8_t digit) { return digit & 1; }

struct IdentityText {
  std::string tones, durations, systems;
  friend bool operator==(const IdentityText&, const IdentityText&) = default;
};

// Encode identity (records 247..253, 268..275, SEND 1 menu 315): the three
// lines into bytes, checked in this order: the tone line as a whole (a
// character not a tone 0x80A7, more "*" than `max_message_tones` 0x80A8,
// more than eight "#" 0x817C), then digit by digit (some of the three
// characters blank 0x80A6, a tone not in the string 0x80A7, a duration not
// "0".."3" 0x80A5, a system not "1"/"2" 0x80A9). `out` is left alone on a
// refusal; otherwise every byte after the last digit is 0xF8. Trailing
// blanks of each line do not count.
Result ParseEncodeIdentity(const IdentityText& text, unsigned max_message_tones, std::span<std::uint8_t> out,
                           std::string_view tone_characters = kToneCharacters);
// Digits up to the end byte; a tone without a character shows as "?".
IdentityText FormatEncodeIdentity(std::span<const std::uint8_t> bytes,
                                  std::string_view tone_characters = kToneCharacters);

// Decode identity (records 254..261): a tone line and a duration line;
// trailing "-" are dropped. A character outside the string 0x809E, two "-"
// in a row 0x805A, more than eight "#" 0x80A1, more "*" than
// `max_message_tones` 0x80A0, a duration not "0".."3" (or missing) 0x8082;
// with `e_is_repeat_tone` an identity that starts with "E" 0x809F.
Result ParseDecodeIdentity(std::string_view tones, std::string_view durations, unsigned max_message_tones,
                           bool e_is_repeat_tone, std::span<std::uint8_t> out);
IdentityText FormatDecodeIdentity(std::span<const std::uint8_t> bytes);  // systems empty

// DTMF digits "0".."9", "A".."D", "#", "*" stored as their index in
// "0123456789ABCD", -, -, "#", "*"; fewer than 16 digits end with 0x1F.
// Any other character: 0x8166.
Result ParseDtmfDigits(std::string_view text, std::span<std::uint8_t> out);
std::string FormatDtmfDigits(std::span<const std::uint8_t> bytes);

// Status digits (295, 8 bytes): the tone line of the digit form with the
// tone table "0123456789.......*" (durations "0", system "1"); an empty line
// stores the empty entry (31, then 0xF8). A character not a status digit:
// 0x80A7.
Result ParseStatusDigits(std::string_view text, std::span<std::uint8_t> out);
std::string FormatStatusDigits(std::span<const std::uint8_t> bytes);

// Number of "#" digits and the longest pause (sum of the durations, in ms,
// of a run of "-" digits followed by a tone; a trailing run does not count).
int HashDigits(std::span<const std::uint8_t> bytes);
unsigned LongestPause(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& durations_ms);

// The kind of identity an element holds: encode (the identity of records
// 247..253, channel identities 268..275, the SEND 1 menu entries of 315),
// decode (the identity of records 254..261), or none.
enum class IdentityKind : std::uint8_t { kNone, kEncode, kDecode };
IdentityKind IdentityKindOf(ParameterNumber p, std::uint8_t index1);

// The one-word form of an identity, its three screen lines joined by "/":
// "TONES[/DURATIONS[/SYSTEMS]]" ("21013", "12*/000/121"). Left out, the
// durations are "0" and the systems "1" for every tone. nullopt for more
// than three parts or an empty tone line.
std::optional<IdentityText> SplitIdentityWord(std::string_view word);

// ---- On the image of the run

// The lines of an identity of element (p, index1) checked and stored into
// `out` as its screen checks them, with the image's limits: the most "*"
// (parameter 55) and, for a decode identity, "E" as the repeat tone unless
// the decode system (234) is the user defined one. ErrParameterRange for an
// element that holds no identity.
Result ParseImageIdentity(ParameterNumber p, std::uint8_t index1, const IdentityText& text,
                          std::span<std::uint8_t> out);

// Parameter 236 := most "#" in an identity in use (decode identities when
// selcall decodes; encode records, channel identities with 140 = 1 and the
// SEND 1 menu with a menu slot 4 when it encodes); 242 := from the longest
// pause of the decode identities: t = (pause x 1.25 + 0.5), 17 below 17,
// else t + 8; 241 := 9. Nothing when selcall (134) is 0. WriteParameter
// runs it after every write that can change them (see parameter_write).
Result UpdateSelcallDerivedValues(CustomerDataImage& image);
Result UpdateSelcallDerivedValues();

// A write of p can change what UpdateSelcallDerivedValues computes: the
// selcall and channel identity switches, the menu slots, the tone
// durations and the identities themselves.
bool AffectsSelcallDerivedValues(ParameterNumber p);

// Every encode identity gets system 1 on every digit ("Encode system 2"
// set to "none"): records 247..253, the SEND 1 menu when a slot is 4, the
// channel identities when 140 is 1. WriteParameter of 233 runs it.
Result RewriteEncodeIdentitiesToSystem1(CustomerDataImage& image);
Result RewriteEncodeIdentitiesToSystem1();

// Clears (first byte 0xF8) the identities governed by a lowered limit: 53
// the decode identities; 54 and 55 the encode identities (when selcall
// encodes) and the decode identities. Then updates the derived values.
// WriteParameter runs it when one of the limits is lowered.
Result ClearIdentitiesOfLimit(CustomerDataImage& image, ParameterNumber limit);
Result ClearIdentitiesOfLimit(ParameterNumber limit);

// Some menu slot 111..123 holds `value`.
bool AnyMenuSlotIs(std::uint8_t value);

}  // namespace kvx
