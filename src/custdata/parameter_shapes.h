// The shape of each parameter's elements (number, text or byte string, and
// its size) and which indices exist in a given image: what a printout, an
// editor or kvx40-cli shows and accepts for a parameter.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/customer_data_image.h"

namespace kvx {

enum class ValueKind : std::uint8_t {
  kNumber,        // little-endian unsigned of `size` bytes
  kText,          // `size` characters, NUL padded
  kBytes,         // `size` bytes shown as hex
  kHardwareCode,  // 219: 17 characters; index1 0..12 name a field
};

// The kind's name in the JSON of dump and diff.
constexpr std::string_view ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kNumber: return "number";
    case ValueKind::kText: return "text";
    case ValueKind::kBytes: return "bytes";
    case ValueKind::kHardwareCode: break;
  }
  return "hardware_code";
}

// The characters a stored text may hold, as the screens take them: codes 32
// (space) to 122 ("z").
constexpr bool TextCharacterAllowed(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 32 && u <= 122;
}
bool TextCharactersAllowed(std::string_view text);

// How the indices of a parameter run.
enum class IndexRule : std::uint8_t {
  kNone,          // all indices 0
  kByteOffset,    // index1 0..count-1
  kEntries,       // index1 0..count-1 (entries of a section)
  kChannel,       // index1 bank, index2 channel of the bank
  kBank,          // index1 bank
  kBankPosition,  // index1 bank, index2 0..count-1
  kSearchGroup,   // index1 bank, index2 search group; index3 0..count3-1
  kEntryColumn,   // index1 0..count-1, index2 column 0..3 (244)
  kStatusEntry,   // index1 0..parameter 130 - 1
};
// kBankPosition runs over the rotary menu's banks (RotaryMenuBanks), the
// other bank rules over parameter 131's.

struct ParameterShape {
  std::int16_t first;
  std::int16_t last;
  ValueKind kind;
  std::uint8_t size;
  IndexRule rule = IndexRule::kNone;
  std::uint8_t count = 0;    // index1 count (kByteOffset, kEntries, kEntryColumn), index2 (kBankPosition)
  std::uint8_t count3 = 0;   // index3 count (283)
  std::int8_t section = -1;  // -1: always present; 0: radio information; else section number
  std::int8_t only_index1 = -1;  // a row for one index1 only (record sub-fields)
};

struct ElementShape {
  ValueKind kind;
  std::uint8_t size;
};

// The shape of element (p, i1, i2, i3), or nothing when the image holds no
// such element: beyond the counts (banks, channels, search groups, status
// entries, the rotary menu's banks), in a section that is switched off, or
// outside the storage the data hold (records a damaged count claims, the
// protect bits beyond section 11's 56). Column sizes of 244 and record
// sub-fields are taken into account.
std::optional<ElementShape> ShapeOf(const CustomerDataImage& image, ParameterNumber p,
                                    std::uint8_t i1, std::uint16_t i2, std::uint8_t i3);

// The shape an element of p has wherever it lies, held or not: for a write
// whose consequential change creates its storage (a channel, search group
// or status entry beyond the count). Nothing for a parameter without storage.
std::optional<ElementShape> ShapeForWrite(ParameterNumber p, std::uint8_t i1, std::uint16_t i2);

// Whether p is kept per channel (index1 bank, index2 the channel's place in
// the bank).
bool IsChannelParameter(ParameterNumber p);

// Every element the image holds, in parameter order.
struct ElementName {
  ParameterNumber p;
  std::uint8_t i1;
  std::uint16_t i2;
  std::uint8_t i3;
  ElementShape shape;
};
// Only the elements whose storage the data hold: a damaged count costs
// nothing beyond the records that are there.
void ForEachElement(const CustomerDataImage& image, const std::function<void(const ElementName&)>& visit);

// Where a count of the data (131, 279, 277, 130) claims more than the data
// hold, or a block holds records no count names: one sentence each.
std::vector<std::string> CountDisagreements(const CustomerDataImage& image);
// Some bank's channel or search group count (279, 277) claims records that
// the channel or search group block does not hold: damaged data, which a
// file read and an upload refuse. Records beyond the counts are no claim
// (they are kept unseen); banks and status entries beyond their sections
// are left to validation.
bool RecordCountsClaimMoreThanHeld(const CustomerDataImage& image);

}  // namespace kvx
