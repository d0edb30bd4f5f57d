#include "custdata/parameter_shapes.h"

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

std::uint16_t StatusEntries(const CustomerDataImage& image) {
  return static_cast<std::uint16_t>(image.ReadParameterRawValue(130));
}

// Calls visit(i1, i2, i3) for every index combination of a row.
template <typename F>
void ForEachIndex(const CustomerDataImage& image, const ParameterShape& s, F visit) {
  switch (s.rule) {
    case R::kNone:
      visit(0, 0, 0);
      break;
    case R::kByteOffset:
    case R::kEntries:
      for (int i = 0; i < s.count; ++i) visit(i, 0, 0);
      break;
    case R::kEntryColumn:
      for (int i = 0; i < s.count; ++i) {
        for (int j = 0; j < 4; ++j) visit(i, j, 0);
      }
      break;
    case R::kChannel:
      for (int b = 0; b < image.BankCount(); ++b) {
        for (int c = 0; c < image.ChannelCount(static_cast<std::uint8_t>(b)); ++c) visit(b, c, 0);
      }
      break;
    case R::kBank:
      for (int b = 0; b < image.BankCount(); ++b) visit(b, 0, 0);
      break;
    case R::kBankPosition:
      for (int b = 0; b < image.BankCount(); ++b) {
        for (int j = 0; j < s.count; ++j) visit(b, j, 0);
      }
      break;
    case R::kSearchGroup:
      for (int b = 0; b < image.BankCount(); ++b) {
        for (int g = 0; g < image.SearchGroupCount(static_cast<std::uint8_t>(b)); ++g) {
          if (s.count3 == 0) {
            visit(b, g, 0);
          } else {
            for (int k = 0; k < s.count3; ++k) visit(b, g, k);
          }
        }
      }
      break;
    case R::kStatusEntry:
      for (int i = 0; i < StatusEntries(image) && i < 256; ++i) visit(i, 0, 0);
      break;
    default:  // kRecordField
      for (int i = s.only_index1; i <= s.count; ++i) visit(i, 0, 0);
      break;
  }
}

ElementShape ElementOf(const ParameterShape& s, int i2) {
  if (s.first == 244) return {s.kind, kToneColumnSizes[static_cast<std::size_t>(i2 & 3)]};
  return {s.kind, s.size};
}

}  // namespace

std::optional<ElementShape> ShapeOf(const CustomerDataImage& image, ParameterNumber p,
                                    std::uint8_t i1, std::uint16_t i2, std::uint8_t i3) {
  for (const ParameterShape& s : kShapes) {
    if (p < s.first || p > s.last || !Present(image, s)) continue;
    if (s.kind == V::kHardwareCode) {
      if (i2 != 0 || i3 != 0 || i1 > 12) return std::nullopt;
      return ElementShape{V::kHardwareCode, 17};
    }
    bool found = false;
    ForEachIndex(image, s, [&](int a, int b, int c) {
      found = found || (a == i1 && b == i2 && c == i3);
    });
    if (found) return ElementOf(s, i2);
  }
  return std::nullopt;
}

void ForEachElement(const CustomerDataImage& image, const std::function<void(const ElementName&)>& visit) {
  for (ParameterNumber p = 0; p <= kHighestParameter; ++p) {
    for (const ParameterShape& s : kShapes) {
      if (p < s.first || p > s.last || !Present(image, s)) continue;
      ForEachIndex(image, s, [&](int a, int b, int c) {
        visit(ElementName{p, static_cast<std::uint8_t>(a), static_cast<std::uint16_t>(b),
                          static_cast<std::uint8_t>(c), ElementOf(s, b)});
      });
    }
  }
}

}  // namespace kvx
