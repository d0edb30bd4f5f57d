#include "custdata/parameter_shapes.h"

#include <algorithm>
#include <array>

namespace kvx {
namespace {

using V = ValueKind;
using R = IndexRule;

// Index rule kRecordField: index1 runs from `only_index1` to `count`.
constexpr R kRecordField = static_cast<R>(100);

constexpr auto kShapes = std::to_array<ParameterShape>({
    // Channel records (and the per-channel bits kept in the general area).
    {0, 0, V::kNumber, 2, R::kChannel},
    {1, 1, V::kText, 12, R::kChannel},
    {2, 3, V::kNumber, 2, R::kChannel},
    {4, 22, V::kNumber, 1, R::kChannel},
    // Radio information (present after an upload).
    {23, 40, V::kNumber, 1, R::kNone, 0, 0, 0},
    {41, 41, V::kNumber, 2, R::kNone, 0, 0, 0},
    {42, 45, V::kNumber, 1, R::kByteOffset, 3, 0, 0},
    {46, 49, V::kNumber, 1, R::kByteOffset, 6, 0, 0},
    {50, 51, V::kText, 8, R::kNone, 0, 0, 0},
    // General area.
    {52, 142, V::kNumber, 1},
    {143, 143, V::kNumber, 1, R::kByteOffset, 8},
    {144, 150, V::kNumber, 2},
    {151, 181, V::kNumber, 1, R::kByteOffset, 3},
    {182, 184, V::kText, 4},
    {185, 185, V::kBytes, 4},
    {186, 186, V::kText, 5},
    {187, 187, V::kNumber, 1, R::kByteOffset, 6},
    {188, 190, V::kText, 8},
    {191, 191, V::kNumber, 1, R::kByteOffset, 8},
    {192, 193, V::kText, 10},
    {194, 194, V::kNumber, 1, R::kByteOffset, 10},
    {195, 195, V::kNumber, 1, R::kByteOffset, 11},
    {196, 218, V::kText, 12},
    {219, 219, V::kHardwareCode, 17},
    // Section 1: digital encryption.
    {220, 231, V::kNumber, 1, R::kNone, 0, 0, 1},
    // Section 3: selcall system.
    {232, 240, V::kNumber, 1, R::kNone, 0, 0, 3},
    {241, 242, V::kNumber, 2, R::kNone, 0, 0, 3},
    {243, 243, V::kNumber, 1, R::kEntries, 4, 0, 3},
    {244, 244, V::kNumber, 2, R::kEntryColumn, 16, 0, 3},
    {245, 246, V::kNumber, 2, R::kEntries, 16, 0, 3},
    // Section 4: encode records: identity, options, text message, options,
    // the single byte 10 (index1 8 and 9 name the identity again).
    {247, 253, V::kBytes, 17, kRecordField, 0, 0, 4, 0},
    {247, 253, V::kNumber, 1, kRecordField, 4, 0, 4, 1},
    {247, 253, V::kText, 12, kRecordField, 5, 0, 4, 5},
    {247, 253, V::kNumber, 1, kRecordField, 7, 0, 4, 6},
    {247, 253, V::kNumber, 1, kRecordField, 10, 0, 4, 10},
    // Section 5: decode records: identity, options, text, more options
    // (index1 16 names the identity again).
    {254, 261, V::kBytes, 17, kRecordField, 0, 0, 5, 0},
    {254, 261, V::kNumber, 1, kRecordField, 8, 0, 5, 1},
    {254, 261, V::kText, 12, kRecordField, 9, 0, 5, 9},
    {254, 261, V::kNumber, 1, kRecordField, 15, 0, 5, 10},
    {262, 267, V::kNumber, 1, R::kNone, 0, 0, 6},
    {268, 275, V::kBytes, 17, R::kNone, 0, 0, 7},
    {276, 276, V::kNumber, 2, R::kBankPosition, 10, 0, 8},
    {277, 277, V::kNumber, 1, R::kBank, 0, 0, 9},
    {278, 279, V::kNumber, 2, R::kBank, 0, 0, 9},
    {280, 280, V::kText, 12, R::kBank, 0, 0, 9},
    // Search group records.
    {281, 281, V::kNumber, 2, R::kSearchGroup},
    {282, 282, V::kText, 12, R::kSearchGroup},
    {283, 283, V::kNumber, 2, R::kSearchGroup, 0, 12},
    {284, 294, V::kNumber, 1, R::kNone, 0, 0, 11},
    {295, 295, V::kBytes, 8, R::kStatusEntry, 0, 0, 12},
    {296, 296, V::kText, 12, R::kStatusEntry, 0, 0, 12},
    {297, 298, V::kNumber, 2, R::kBank, 0, 0, 13},
    {299, 302, V::kNumber, 1, R::kNone, 0, 0, 14},
    {303, 303, V::kNumber, 1, R::kNone, 0, 0, 15},
    {304, 304, V::kText, 12, R::kEntries, 10, 0, 15},
    {305, 305, V::kBytes, 16, R::kEntries, 10, 0, 15},
    {306, 306, V::kNumber, 1, R::kNone, 0, 0, 16},
    {307, 308, V::kNumber, 1, R::kEntries, 18, 0, 16},
    {309, 309, V::kText, 11, R::kEntries, 18, 0, 16},
    {310, 313, V::kText, 12, R::kNone, 0, 0, 17},
    {314, 314, V::kText, 12, R::kEntries, 10, 0, 18},
    {315, 315, V::kBytes, 17, R::kEntries, 10, 0, 18},
    {316, 316, V::kNumber, 1, R::kNone, 0, 0, 19},
    {317, 317, V::kText, 12, R::kEntries, 3, 0, 19},
    {318, 318, V::kNumber, 1, R::kNone, 0, 0, 19},
    {322, 322, V::kText, 12, R::kNone, 0, 0, 17},
    {323, 325, V::kNumber, 1, R::kNone, 0, 0, 19},
    {326, 336, V::kText, 12, R::kNone, 0, 0, 19},
    {337, 337, V::kNumber, 1, R::kSearchGroup, 0, 0, 11},
    {338, 338, V::kText, 4, R::kNone, 0, 0, 14},
    {339, 341, V::kNumber, 1, R::kByteOffset, 3},
    {342, 342, V::kNumber, 1, R::kNone, 0, 0, 19},
    {343, 346, V::kNumber, 2, R::kNone, 0, 0, 19},
    {347, 348, V::kNumber, 1, R::kNone, 0, 0, 3},
    {349, 349, V::kNumber, 2, R::kEntries, 16, 0, 3},
    {350, 350, V::kNumber, 1, R::kNone, 0, 0, 4},
    {351, 351, V::kNumber, 1},
    {352, 352, V::kNumber, 1, R::kByteOffset, 18, 0, 0},
    {353, 353, V::kNumber, 1, R::kNone, 0, 0, 19},
    {354, 354, V::kNumber, 1},
    {355, 355, V::kBytes, 11, R::kNone, 0, 0, 0},
    {356, 356, V::kNumber, 1, R::kChannel},
    {357, 357, V::kText, 12},
    {358, 358, V::kNumber, 1},
});

constexpr std::array<std::uint8_t, 4> kToneColumnSizes = {2, 2, 1, 1};

bool Present(const CustomerDataImage& image, const ParameterShape& s) {
  if (s.section < 0) return image.MainBlockSize() > 0;
  if (s.section == 0) return !image.RadioInformationBlock().empty();
  return image.DirectoryWord(s.section) != 0;
}

// How far the indices of a row run, as the counts of the data claim them.
struct IndexRange {
  int i1_first = 0;
  int i1_end = 1;
};

IndexRange Index1Range(const CustomerDataImage& image, const ParameterShape& s) {
  switch (s.rule) {
    case R::kNone: return {};
    case R::kByteOffset:
    case R::kEntries:
    case R::kEntryColumn: return {0, s.count};
    case R::kChannel:
    case R::kBank:
    case R::kSearchGroup: return {0, image.BankCount()};
    case R::kBankPosition: return {0, image.RotaryMenuBanks()};
    case R::kStatusEntry: return {0, static_cast<int>(std::min<std::uint32_t>(image.ReadParameterRawValue(130), 256))};
    default: return {s.only_index1, s.count + 1};  // kRecordField
  }
}

int Index2Count(const CustomerDataImage& image, const ParameterShape& s, int i1) {
  switch (s.rule) {
    case R::kEntryColumn: return 4;
    case R::kChannel: return image.ChannelCount(static_cast<std::uint8_t>(i1));
    case R::kBankPosition: return s.count;
    case R::kSearchGroup: return image.SearchGroupCount(static_cast<std::uint8_t>(i1));
    default: return 1;
  }
}

int Index3Count(const ParameterShape& s) { return s.count3 == 0 ? 1 : s.count3; }

// The record an element of a channel or search group row lives in exists:
// a count may claim records the blocks do not hold.
bool RecordHeld(const CustomerDataImage& image, const ParameterShape& s, int i1, int i2) {
  const auto bank = static_cast<std::uint8_t>(i1);
  const auto index = static_cast<std::uint16_t>(i2);
  if (s.rule == R::kChannel) return image.ParameterAddress(0, bank, index, 0).Valid();
  if (s.rule == R::kSearchGroup) return image.ParameterAddress(281, bank, index, 0).Valid();
  return true;
}

bool StorageHeld(const CustomerDataImage& image, ParameterNumber p, int i1, int i2, int i3) {
  return image.ParameterAddress(p, static_cast<std::uint8_t>(i1), static_cast<std::uint16_t>(i2),
                                static_cast<std::uint8_t>(i3)).Valid();
}

// Calls visit(i1, i2, i3) for every index combination of parameter p in a
// row that the image holds storage for. Records are contiguous: the first
// one missing ends its bank, so a count far beyond the data costs nothing.
template <typename F>
void ForEachIndex(const CustomerDataImage& image, const ParameterShape& s, ParameterNumber p, F visit) {
  const IndexRange range = Index1Range(image, s);
  for (int a = range.i1_first; a < range.i1_end; ++a) {
    const int count2 = Index2Count(image, s, a);
    for (int b = 0; b < count2; ++b) {
      if (!RecordHeld(image, s, a, b)) break;
      for (int c = 0; c < Index3Count(s); ++c) {
        if (StorageHeld(image, p, a, b, c)) visit(a, b, c);
      }
    }
  }
}

ElementShape ElementOf(const ParameterShape& s, int i2) {
  if (s.first == 244) return {s.kind, kToneColumnSizes[static_cast<std::size_t>(i2 & 3)]};
  return {s.kind, s.size};
}

const ParameterShape* RowOf(ParameterNumber p, std::uint8_t i1) {
  for (const ParameterShape& s : kShapes) {
    if (p < s.first || p > s.last) continue;
    if (s.rule == kRecordField && (i1 < s.only_index1 || i1 > s.count)) continue;
    return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<ElementShape> ShapeOf(const CustomerDataImage& image, ParameterNumber p,
                                    std::uint8_t i1, std::uint16_t i2, std::uint8_t i3) {
  const ParameterShape* s = RowOf(p, i1);
  if (s == nullptr || !Present(image, *s)) return std::nullopt;
  if (s->kind == V::kHardwareCode) {
    if (i2 != 0 || i3 != 0 || i1 > 12) return std::nullopt;
    return ElementShape{V::kHardwareCode, 17};
  }
  const IndexRange range = Index1Range(image, *s);
  if (i1 < range.i1_first || i1 >= range.i1_end || i2 >= Index2Count(image, *s, i1) ||
      i3 >= Index3Count(*s) || !RecordHeld(image, *s, i1, i2) || !StorageHeld(image, p, i1, i2, i3)) {
    return std::nullopt;
  }
  return ElementOf(*s, i2);
}

bool IsChannelParameter(ParameterNumber p) {
  return std::any_of(kShapes.begin(), kShapes.end(),
                     [p](const ParameterShape& s) { return s.rule == R::kChannel && s.first <= p && p <= s.last; });
}

std::optional<ElementShape> ShapeForWrite(ParameterNumber p, std::uint8_t i1, std::uint16_t i2) {
  const ParameterShape* s = RowOf(p, i1);
  if (s == nullptr) return std::nullopt;
  return ElementOf(*s, i2);
}

void ForEachElement(const CustomerDataImage& image, const std::function<void(const ElementName&)>& visit) {
  for (ParameterNumber p = 0; p <= kHighestParameter; ++p) {
    for (const ParameterShape& s : kShapes) {
      if (p < s.first || p > s.last || !Present(image, s)) continue;
      ForEachIndex(image, s, p, [&](int a, int b, int c) {
        visit(ElementName{p, static_cast<std::uint8_t>(a), static_cast<std::uint16_t>(b),
                          static_cast<std::uint8_t>(c), ElementOf(s, b)});
      });
    }
  }
}

namespace {

// Records of a bank that the blocks hold, up to the count's claim.
int RecordsHeld(const CustomerDataImage& image, ParameterNumber record_parameter, int bank, int claimed) {
  int held = 0;
  while (held < claimed && StorageHeld(image, record_parameter, bank, held, 0)) ++held;
  return held;
}

struct RecordList {
  ParameterNumber count_parameter;
  ParameterNumber record_parameter;
  const char* records;  // "channels"
  const char* block;    // "channel block"
  std::uint32_t record_size;
};
constexpr RecordList kRecordLists[] = {
    {279, 0, "channels", "channel block", kChannelRecordSize},
    {277, 281, "search groups", "search group block", kSearchGroupRecordSize},
};

}  // namespace

bool TextCharactersAllowed(std::string_view text) {
  return std::all_of(text.begin(), text.end(), TextCharacterAllowed);
}

namespace {

// Walks the counts of the data: records(text) where a bank's channel or
// search group count claims records its block does not hold, other(text)
// for every other disagreement (banks or status entries beyond their
// sections, which validation reports; records no count names).
template <typename Records, typename Other>
void WalkCounts(const CustomerDataImage& image, Records say, Other extra) {
  if (image.MainBlockSize() == 0) return;
  const int banks = image.BankCount();
  int banks_held = 0;
  while (banks_held < banks && StorageHeld(image, 279, banks_held, 0, 0)) ++banks_held;
  if (banks_held < banks) {
    extra("parameter 131 counts " + std::to_string(banks) + " banks, section 9 holds " + std::to_string(banks_held));
  }
  for (const RecordList& list : kRecordLists) {
    const std::uint32_t block_bytes =
        list.record_parameter == 0 ? image.ChannelBlockSize() : image.SearchGroupBlockSize();
    std::uint64_t counted = 0;
    for (int b = 0; b < banks_held; ++b) {
      const int claimed = list.record_parameter == 0 ? image.ChannelCount(static_cast<std::uint8_t>(b))
                                                     : image.SearchGroupCount(static_cast<std::uint8_t>(b));
      counted += static_cast<std::uint64_t>(claimed);
      const int held = RecordsHeld(image, list.record_parameter, b, claimed);
      if (held < claimed) {
        say("bank " + std::to_string(b) + ": parameter " + std::to_string(list.count_parameter) + " counts " +
            std::to_string(claimed) + " " + list.records + ", the " + list.block + " holds " +
            std::to_string(held) + " of them");
      }
    }
    const std::uint32_t records = block_bytes / list.record_size;
    if (records > counted) {
      extra(std::string("the ") + list.block + " holds " + std::to_string(records - counted) +
            " records beyond the banks' counts");
    }
    if (block_bytes % list.record_size != 0) {
      extra(std::string("the ") + list.block + "'s " + std::to_string(block_bytes) +
            " bytes are no whole number of records");
    }
  }
  const int entries = static_cast<int>(std::min<std::uint32_t>(image.ReadParameterRawValue(130), 256));
  int entries_held = 0;
  while (entries_held < entries && StorageHeld(image, 295, entries_held, 0, 0)) ++entries_held;
  if (entries_held < entries) {
    extra("parameter 130 counts " + std::to_string(entries) + " status messages, section 12 holds " +
        std::to_string(entries_held));
  }
}

}  // namespace

std::vector<std::string> CountDisagreements(const CustomerDataImage& image) {
  std::vector<std::string> found;
  const auto say = [&found](std::string text) { found.push_back(std::move(text)); };
  WalkCounts(image, say, say);
  return found;
}

bool RecordCountsClaimMoreThanHeld(const CustomerDataImage& image) {
  bool claims = false;
  WalkCounts(image, [&claims](const std::string&) { claims = true; }, [](const std::string&) {});
  return claims;
}

}  // namespace kvx
