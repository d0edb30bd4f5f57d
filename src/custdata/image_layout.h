// Internal: the storage layout tables of the customer data image.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "custdata/customer_data_image.h"

namespace kvx::layout {

// General area (and radio information block): consecutive groups of
// parameters, each taking `size` bytes per parameter.
struct AreaGroup {
  ParameterNumber first;
  ParameterNumber last;
  std::uint8_t size;
};

inline constexpr std::array<AreaGroup, 20> kGeneralAreaGroups = {{
    {52, 143, 1},   {144, 150, 2},  {151, 181, 3},  {182, 185, 4}, {186, 186, 5},
    {187, 187, 6},  {188, 190, 8},  {191, 191, 8},  {192, 193, 10}, {194, 194, 10},
    {195, 195, 11}, {196, 218, 12}, {219, 219, 17}, {339, 341, 3}, {15, 15, 38},
    {351, 351, 1},  {354, 354, 1},  {356, 356, 76}, {357, 357, 12}, {358, 358, 1},
}};

inline constexpr std::array<AreaGroup, 7> kRadioInformationGroups = {{
    {23, 40, 1}, {41, 41, 2}, {42, 45, 3}, {46, 49, 6}, {50, 51, 8}, {352, 352, 18}, {355, 355, 11},
}};

template <std::size_t N>
constexpr std::uint32_t AreaSize(const std::array<AreaGroup, N>& groups) {
  std::uint32_t total = 0;
  for (const AreaGroup& g : groups) total += static_cast<std::uint32_t>(g.last - g.first + 1) * g.size;
  return total;
}
static_assert(AreaSize(kGeneralAreaGroups) == 730);  // the last 10 of 740 bytes are spare
static_assert(AreaSize(kRadioInformationGroups) == kRadioInformationSize);

// Offset of element `index1` of p from the start of its area, or -1 when p
// is not in the area.
template <std::size_t N>
constexpr std::int32_t AreaOffset(const std::array<AreaGroup, N>& groups, ParameterNumber p,
                                  std::uint8_t index1) {
  std::int32_t before = 0;
  for (const AreaGroup& g : groups) {
    // Parameter 15 is the one general-area parameter found only in its own group.
    bool own_group_only = g.first == kParamTxInhibit && g.last == kParamTxInhibit;
    bool candidate = (p == kParamTxInhibit) == own_group_only;
    if (candidate && g.last >= p) {
      if (p < g.first) return -1;
      return before + (p - g.first) * g.size + index1;
    }
    before += (g.last - g.first + 1) * g.size;
  }
  return -1;
}
static_assert(AreaOffset(kGeneralAreaGroups, 219, 0) == 575);
static_assert(AreaOffset(kGeneralAreaGroups, 15, 0) == 601);
static_assert(AreaOffset(kGeneralAreaGroups, 356, 0) == 641);
static_assert(AreaOffset(kGeneralAreaGroups, 358, 0) == 729);
static_assert(AreaOffset(kGeneralAreaGroups, 220, 0) == -1);

// Channel record fields (24-byte records).
struct ChannelField {
  std::uint8_t offset;
  Packing packing;
  std::uint8_t shift;  // Bits / SplitBit15
  std::uint8_t width;  // Bits: bits; Bytes: bytes
};
inline constexpr std::array<ChannelField, 23> kChannelFields = {{
    {0, Packing::Word10, 0, 2},  // 0 channel number
    {2, Packing::Bytes, 0, 12},  // 1 name
    {14, Packing::Word, 0, 2},   // 2 transmit frequency code
    {16, Packing::Word, 0, 2},   // 3 receive frequency code
    {18, Packing::Bits, 0, 4},   // 4 selcall identity
    {18, Packing::Bits, 4, 1},   // 5 mode
    {18, Packing::Bits, 5, 1},   // 6 clock pulling
    {18, Packing::Bits, 6, 1},   // 7 transmit raster
    {18, Packing::Bits, 7, 1},   // 8 receive raster
    {19, Packing::Bits, 0, 1},   // 9 power
    {19, Packing::Bits, 1, 1},   // 10 squelch
    {19, Packing::Bits, 2, 1},   // 11 protected
    {19, Packing::Bits, 3, 1},   // 12 DTMF
    {19, Packing::Bits, 4, 1},   // 13 transmit selcall
    {19, Packing::Bits, 5, 1},   // 14 receive selcall
    {19, Packing::SplitBit15, 6, 1},  // 15 TX inhibit, bit 1 in the general area
    {19, Packing::Bits, 7, 1},   // 16 locked
    {20, Packing::Bits, 0, 2},   // 17 transmit CTCSS
    {20, Packing::Bits, 2, 2},   // 18 receive CTCSS
    {20, Packing::Bits, 4, 4},   // 19 security
    {21, Packing::Bytes, 0, 1},  // 20 LET
    {22, Packing::Bytes, 0, 1},  // 21 transmit CTCSS tone
    {23, Packing::Bytes, 0, 1},  // 22 receive CTCSS tone
}};

// Search group record fields (38-byte records).
struct GroupField {
  ParameterNumber parameter;
  std::uint8_t offset;
  std::uint8_t per_index3;  // 283: 16-bit list entries
  std::uint8_t index3_count;
};
inline constexpr std::array<GroupField, 3> kGroupFields = {{
    {281, 0, 0, 0},    // number, 2 bytes
    {282, 2, 0, 0},    // name, 12 characters
    {283, 14, 2, 12},  // search list entries 0..11
}};

// Elements of the optional sections. Offset = base + per_parameter * (p -
// first) + index1 part + index2 part, where the index parts come from the
// offset lists when given, else from the strides. A count of 0 sets no
// limit (the section's extent does). A row with only_index1 >= 0 applies
// to that index1 only (and index1 then adds nothing).
struct SectionField {
  ParameterNumber first;
  ParameterNumber last;
  std::uint8_t section;
  std::uint16_t base;
  std::uint16_t per_parameter = 0;
  std::uint16_t per_index1 = 1;  // index1 is a byte offset unless stated
  std::uint8_t index1_count = 0;
  std::uint16_t per_index2 = 0;
  std::uint8_t index2_count = 0;
  std::span<const std::uint8_t> index1_offsets = {};
  std::span<const std::uint8_t> index2_offsets = {};
  std::int16_t only_index1 = -1;
};

// Tone table 244: per tone two words and two bytes, by index2.
inline constexpr std::array<std::uint8_t, 4> kToneTableColumns = {0, 2, 4, 5};
// Encode records 247..253 by index1 0..9.
inline constexpr std::array<std::uint8_t, 10> kEncodeRecordFields = {18, 0, 1, 2, 3, 6, 4, 5, 18, 18};
// Decode records 254..261 by index1 0..16.
inline constexpr std::array<std::uint8_t, 17> kDecodeRecordFields = {26, 0, 1, 2,  3,  4,  5,  6, 7,
                                                                     14, 8, 9, 10, 11, 12, 13, 26};

inline constexpr auto kSectionFields = std::to_array<SectionField>({
    // Section 1: digital encryption.
    {.first = 220, .last = 224, .section = 1, .base = 0, .per_parameter = 1},
    {.first = 225, .last = 231, .section = 1, .base = 6, .per_parameter = 1},
    // Section 3: selcall system.
    {.first = 232, .last = 240, .section = 3, .base = 0, .per_parameter = 1},
    {.first = 241, .last = 241, .section = 3, .base = 9},
    {.first = 242, .last = 242, .section = 3, .base = 11},
    {.first = 243, .last = 243, .section = 3, .base = 13, .per_index1 = 1, .index1_count = 4},
    {.first = 244, .last = 244, .section = 3, .base = 17, .per_index1 = 6, .index1_count = 16,
     .index2_offsets = kToneTableColumns},
    {.first = 245, .last = 245, .section = 3, .base = 113, .per_index1 = 2, .index1_count = 16},
    {.first = 246, .last = 246, .section = 3, .base = 145, .per_index1 = 2, .index1_count = 16},
    {.first = 347, .last = 347, .section = 3, .base = 177},
    {.first = 348, .last = 348, .section = 3, .base = 178},
    {.first = 349, .last = 349, .section = 3, .base = 179, .per_index1 = 2, .index1_count = 16},
    // Section 4: selcall encode records; index1 10 is one byte per record at 245..251.
    {.first = 247, .last = 253, .section = 4, .base = 245, .per_parameter = 1, .only_index1 = 10},
    {.first = 247, .last = 253, .section = 4, .base = 0, .per_parameter = 35,
     .index1_offsets = kEncodeRecordFields},
    {.first = 350, .last = 350, .section = 4, .base = 252},
    // Section 5: selcall decode identity records.
    {.first = 254, .last = 261, .section = 5, .base = 0, .per_parameter = 43,
     .index1_offsets = kDecodeRecordFields},
    // Section 6: general signalling.
    {.first = 262, .last = 267, .section = 6, .base = 0, .per_parameter = 1},
    // Section 7: channel dependant selcall identities.
    {.first = 268, .last = 275, .section = 7, .base = 0, .per_parameter = 17},
    // Section 8: rotary control channel menu, bank index1, position index2.
    {.first = 276, .last = 276, .section = 8, .base = 0, .per_index1 = 20, .per_index2 = 2,
     .index2_count = 10},
    // Section 9: per bank.
    {.first = 277, .last = 277, .section = 9, .base = 0, .per_index1 = 17},
    {.first = 278, .last = 278, .section = 9, .base = 1, .per_index1 = 17},
    {.first = 279, .last = 279, .section = 9, .base = 3, .per_index1 = 17},
    {.first = 280, .last = 280, .section = 9, .base = 5, .per_index1 = 17},
    // Section 11: searching (337's bit array is at 11).
    {.first = 284, .last = 294, .section = 11, .base = 0, .per_parameter = 1},
    // Section 12: status messages by entry.
    {.first = 295, .last = 295, .section = 12, .base = 0, .per_index1 = 20},
    {.first = 296, .last = 296, .section = 12, .base = 8, .per_index1 = 20},
    // Section 13: dual watch channels per bank.
    {.first = 297, .last = 297, .section = 13, .base = 0, .per_index1 = 4},
    {.first = 298, .last = 298, .section = 13, .base = 2, .per_index1 = 4},
    // Section 14: dual watch.
    {.first = 299, .last = 302, .section = 14, .base = 0, .per_parameter = 1},
    {.first = 338, .last = 338, .section = 14, .base = 4},
    // Section 15: DTMF menu.
    {.first = 303, .last = 303, .section = 15, .base = 0},
    {.first = 304, .last = 304, .section = 15, .base = 1, .per_index1 = 29, .index1_count = 10},
    {.first = 305, .last = 305, .section = 15, .base = 13, .per_index1 = 29, .index1_count = 10},
    // Section 16: CTCSS menu.
    {.first = 306, .last = 306, .section = 16, .base = 0},
    {.first = 307, .last = 309, .section = 16, .base = 1, .per_parameter = 1, .per_index1 = 14,
     .index1_count = 18},
    // Section 17: password prompts.
    {.first = 310, .last = 310, .section = 17, .base = 0},
    {.first = 313, .last = 313, .section = 17, .base = 12},
    {.first = 311, .last = 311, .section = 17, .base = 24},
    {.first = 312, .last = 312, .section = 17, .base = 36},
    {.first = 322, .last = 322, .section = 17, .base = 48},
    // Section 18: SEND 1 menu.
    {.first = 314, .last = 314, .section = 18, .base = 0, .per_index1 = 29, .index1_count = 10},
    {.first = 315, .last = 315, .section = 18, .base = 12, .per_index1 = 29, .index1_count = 10},
    // Section 19: encryption (analogue or digital).
    {.first = 316, .last = 316, .section = 19, .base = 0},
    {.first = 317, .last = 317, .section = 19, .base = 1, .per_index1 = 12, .index1_count = 3},
    {.first = 318, .last = 318, .section = 19, .base = 37},
    {.first = 323, .last = 323, .section = 19, .base = 38},
    {.first = 324, .last = 324, .section = 19, .base = 39},
    {.first = 325, .last = 325, .section = 19, .base = 40},
    {.first = 326, .last = 336, .section = 19, .base = 41, .per_parameter = 12},
    {.first = 342, .last = 342, .section = 19, .base = 173},
    {.first = 343, .last = 343, .section = 19, .base = 174},
    {.first = 344, .last = 344, .section = 19, .base = 176},
    {.first = 345, .last = 345, .section = 19, .base = 178},
    {.first = 346, .last = 346, .section = 19, .base = 180},
    {.first = 353, .last = 353, .section = 19, .base = 182},
});

// Search group protection bits (kParamGroupProtect): section 11 from byte 11.
inline constexpr std::uint8_t kGroupProtectSection = 11;
inline constexpr std::uint16_t kGroupProtectOffset = 11;

// Sizes of the sections with a fixed size, and element sizes for resizing.
inline constexpr std::array<std::uint16_t, kHighestSection + 1> kSectionSize = {
    0, 23, 0, 211, 253, 344, 6, 136, 0, 0, 0, 18, 0, 0, 8, 291, 253, 60, 290, 183, 0};
inline constexpr std::uint32_t SectionElementSize(int section) {
  switch (section) {
    case 8: case 12: return 20;
    case 9: return 17;
    case 13: return 4;
    default: return 1;
  }
}

// Highest offset an element of a fixed-size section's table can start at
// must lie inside the section.
constexpr bool SectionFieldsInside() {
  for (const SectionField& f : kSectionFields) {
    std::uint16_t size = kSectionSize[f.section];
    if (size == 0) continue;  // sized per bank or entry
    std::uint32_t top = f.base + f.per_parameter * static_cast<std::uint32_t>(f.last - f.first);
    if (!f.index1_offsets.empty()) {
      std::uint8_t m = 0;
      for (std::uint8_t o : f.index1_offsets) m = o > m ? o : m;
      top += m;
    } else if (f.index1_count != 0) {
      top += f.per_index1 * (f.index1_count - 1u);
    }
    if (!f.index2_offsets.empty()) top += f.index2_offsets.back();
    if (top >= size) return false;
  }
  return true;
}
static_assert(SectionFieldsInside());

}  // namespace kvx::layout
