#include "custdata/parameter_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

namespace kvx {
namespace {

// Parameters 337..358 have their base entries after the per-index block.
constexpr ParameterNumber kFirstLateParameter = kParamGroupProtect;
constexpr int kLateEntryShift = 223;
constexpr int kPerIndexBase = 336;   // entry = 336 + k + index1 for attribute -k
constexpr int kFirstPerIndexEntry = 337;
constexpr int kTableInfoEntry = 224;  // its range string names the table's extent

// Per-index descriptor blocks set after every install: parameters first..last
// get k = first_k + stride * (p - first).
struct PerIndexBlock {
  ParameterNumber first;
  ParameterNumber last;
  int first_k;
  int stride;
  int entries;  // index1 0..entries-1 of each parameter
};
constexpr std::array<PerIndexBlock, 3> kPerIndexBlocks = {{
    {.first = 247, .last = 253, .first_k = 1, .stride = 10, .entries = 10},   // entries 337..406
    {.first = 254, .last = 261, .first_k = 71, .stride = 16, .entries = 16},  // entries 407..534
    {.first = 219, .last = 219, .first_k = 199, .stride = 0, .entries = 13},  // entries 535..547
}};
static_assert(kPerIndexBase + 1 + 10 * 7 == 407);
static_assert(kPerIndexBase + 71 + 16 * 8 == 535);

// Selcall encode records: index1 10 has an entry of its own.
constexpr std::uint8_t kEncodeExtraIndex = 10;
constexpr int kEncodeExtraShift = 306;  // 553..559

constexpr const char* kFillerRange = "0..65535";
constexpr std::int16_t kFillerAttribute = 34;
constexpr std::int16_t kDefaultAttribute = 3;

std::int16_t AttributeAt(std::span<const std::uint8_t> table, int entry) {
  std::size_t at = static_cast<std::size_t>(entry) * kDescriptorSize + kRangeStringSize;
  if (entry < 0 || at + 2 > table.size()) return 0;
  return static_cast<std::int16_t>(table[at] | (table[at + 1] << 8));
}

void PutEntry(std::vector<std::uint8_t>& table, int entry, std::string_view range,
              std::int16_t attribute) {
  std::uint8_t* e = table.data() + static_cast<std::size_t>(entry) * kDescriptorSize;
  std::memset(e, 0, kDescriptorSize);
  std::copy_n(range.data(), std::min(range.size(), kRangeStringSize - 1), e);
  e[kRangeStringSize] = static_cast<std::uint8_t>(attribute & 0xFF);
  e[kRangeStringSize + 1] = static_cast<std::uint8_t>((attribute >> 8) & 0xFF);
}

void SetAttribute(std::vector<std::uint8_t>& table, int entry, std::int16_t attribute) {
  std::uint8_t* e = table.data() + static_cast<std::size_t>(entry) * kDescriptorSize;
  e[kRangeStringSize] = static_cast<std::uint8_t>(attribute & 0xFF);
  e[kRangeStringSize + 1] = static_cast<std::uint8_t>((attribute >> 8) & 0xFF);
}

void SetPerIndexBases(std::vector<std::uint8_t>& table) {
  for (const PerIndexBlock& b : kPerIndexBlocks) {
    for (ParameterNumber p = b.first; p <= b.last; ++p) {
      SetAttribute(table, p, static_cast<std::int16_t>(-(b.first_k + b.stride * (p - b.first))));
    }
  }
  char text[kRangeStringSize];
  std::snprintf(text, sizeof text, "%u, %u", static_cast<unsigned>(kHighestParameter),
                static_cast<unsigned>(kDescriptorCount));
  std::int16_t attribute = AttributeAt(table, kTableInfoEntry);
  PutEntry(table, kTableInfoEntry, text, attribute);
}

// Highest parameter number of an old table: the number before the comma of
// entry 224. A missing or unusable number means every old entry up to the
// per-index block is a base entry.
int OldHighestParameter(const std::vector<std::uint8_t>& entries, int old_count) {
  int fallback = std::min(old_count, kFirstPerIndexEntry) - 1;
  if (old_count <= kTableInfoEntry) return fallback;
  const char* text = reinterpret_cast<const char*>(entries.data() +
                                                   static_cast<std::size_t>(kTableInfoEntry) * kDescriptorSize);
  std::size_t len = strnlen(text, kRangeStringSize);
  std::string_view s(text, len);
  s = s.substr(0, s.find(','));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end == s.data()) return fallback;
  if (value < kTableInfoEntry || value >= old_count || value > kPerIndexBase) return fallback;
  return value;
}

// Widens an old table to the current layout: base entries 0..H stay, the
// entries after H (the old per-index block) move to 337 onwards, and every
// entry without an old counterpart gets the filler descriptor.
std::vector<std::uint8_t> ConvertLegacy(std::span<const std::uint8_t> supplied) {
  bool narrow = supplied.size() < kLegacyNarrowTableLimit;
  std::size_t entry_size = narrow ? kLegacyNarrowEntrySize : kDescriptorSize;
  int old_count = static_cast<int>(supplied.size() / entry_size);

  std::vector<std::uint8_t> old(static_cast<std::size_t>(old_count) * kDescriptorSize, 0);
  for (int e = 0; e < old_count; ++e) {
    const std::uint8_t* src = supplied.data() + static_cast<std::size_t>(e) * entry_size;
    std::uint8_t* dst = old.data() + static_cast<std::size_t>(e) * kDescriptorSize;
    if (narrow) {
      std::size_t len = 0;
      while (len < kLegacyNarrowRangeSize && src[len] != 0) ++len;
      std::memcpy(dst, src, len);
      dst[kRangeStringSize] = src[kLegacyNarrowRangeSize];
      dst[kRangeStringSize + 1] = src[kLegacyNarrowRangeSize + 1];
    } else {
      std::memcpy(dst, src, kDescriptorSize);
      dst[kRangeStringSize - 1] = 0;
    }
  }

  std::vector<std::uint8_t> table(kDescriptorTableSize, 0);
  for (int e = 0; e < kDescriptorCount; ++e) PutEntry(table, e, kFillerRange, kFillerAttribute);
  int highest = OldHighestParameter(old, old_count);
  auto copy = [&](int from, int to) {
    std::memcpy(table.data() + static_cast<std::size_t>(to) * kDescriptorSize,
                old.data() + static_cast<std::size_t>(from) * kDescriptorSize, kDescriptorSize);
  };
  for (int e = 0; e <= highest; ++e) copy(e, e);
  for (int e = highest + 1, to = kFirstPerIndexEntry; e < old_count && to < kDescriptorCount; ++e, ++to) {
    copy(e, to);
  }
  return table;
}

}  // namespace

std::string_view ParameterDescriptor::RangeText() const {
  return std::string_view(range.data(), strnlen(range.data(), range.size()));
}

void ParameterDescriptor::SetRangeText(std::string_view text) {
  range.fill(0);
  std::copy_n(text.data(), std::min(text.size(), range.size() - 1), range.data());
}

int DescriptorEntryNumber(std::span<const std::uint8_t> table, ParameterNumber p, std::uint8_t index1) {
  if (p < 0 || p > kHighestParameter) return -1;
  if (p >= kParamFirstEncodeRecord && p <= kParamLastEncodeRecord && index1 == kEncodeExtraIndex) {
    return p + kEncodeExtraShift;
  }
  int base = p < kFirstLateParameter ? p : p + kLateEntryShift;
  std::int16_t attribute = AttributeAt(table, base);
  if (attribute >= 0) return base;
  int entry = kPerIndexBase - attribute + index1;
  return entry < kDescriptorCount ? entry : -1;
}

Result DescriptorTable::Install(std::span<const std::uint8_t> supplied) {
  if (supplied.empty()) {
    Release();
    return ResultOk;
  }
  try {
    std::vector<std::uint8_t> table;
    if (supplied.size() >= kLegacyWideTableLimit) {
      table.assign(supplied.begin(), supplied.end());
      if (table.size() < kDescriptorTableSize) table.resize(kDescriptorTableSize, 0);
    } else {
      table = ConvertLegacy(supplied);
    }
    SetPerIndexBases(table);
    bytes_ = std::move(table);
    return ResultOk;
  } catch (const std::bad_alloc&) {
    try {
      bytes_.assign(supplied.begin(), supplied.end());
    } catch (const std::bad_alloc&) {
      bytes_.clear();
    }
    return ErrNoMemory;
  }
}

Result DescriptorTable::InstallDefault() {
  try {
    std::vector<std::uint8_t> table(kDescriptorTableSize, 0);
    for (int e = 0; e < kDescriptorCount; ++e) PutEntry(table, e, kFillerRange, kDefaultAttribute);
    SetPerIndexBases(table);
    auto put = [&](ParameterNumber p, std::uint8_t index1) {
      const int entry = DescriptorEntryNumber(table, p, index1);
      PutEntry(table, entry, DefaultRangeString(p, index1), AttributeAt(table, entry));
    };
    for (ParameterNumber p = 0; p <= kHighestParameter; ++p) {
      if (p != kTableInfoEntry) put(p, 0);  // 224 names the table's extent
    }
    for (const PerIndexBlock& b : kPerIndexBlocks) {
      for (ParameterNumber p = b.first; p <= b.last; ++p) {
        for (int i = 0; i < b.entries; ++i) put(p, static_cast<std::uint8_t>(i));
      }
    }
    for (ParameterNumber p = kParamFirstEncodeRecord; p <= kParamLastEncodeRecord; ++p) put(p, kEncodeExtraIndex);
    bytes_ = std::move(table);
    return ResultOk;
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

Result DescriptorTable::InstallUniform() {
  try {
    std::vector<std::uint8_t> table(kDescriptorTableSize, 0);
    for (int e = 0; e < kDescriptorCount; ++e) PutEntry(table, e, kFillerRange, kDefaultAttribute);
    bytes_ = std::move(table);
    return ResultOk;
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

ParameterDescriptor DescriptorTable::Entry(int entry) const {
  ParameterDescriptor d;
  std::size_t at = static_cast<std::size_t>(entry) * kDescriptorSize;
  if (entry < 0 || entry >= kDescriptorCount || at + kDescriptorSize > bytes_.size()) return d;
  std::memcpy(d.range.data(), bytes_.data() + at, kRangeStringSize);
  d.range.back() = 0;
  d.attribute = AttributeAt(bytes_, entry);
  return d;
}

void DescriptorTable::SetEntry(int entry, const ParameterDescriptor& descriptor) {
  std::size_t at = static_cast<std::size_t>(entry) * kDescriptorSize;
  if (entry < 0 || entry >= kDescriptorCount || at + kDescriptorSize > bytes_.size()) return;
  PutEntry(bytes_, entry, descriptor.RangeText(), descriptor.attribute);
}

bool DescriptorTable::Lookup(ParameterNumber p, std::uint8_t index1, ParameterDescriptor& out) const {
  out = ParameterDescriptor{};
  if (!Present()) return false;
  int entry = DescriptorEntryNumber(bytes_, p, index1);
  if (entry < 0) return false;
  out = Entry(entry);
  return true;
}

bool DescriptorTable::Update(ParameterNumber p, std::uint8_t index1, const ParameterDescriptor& descriptor) {
  if (!Present()) return false;
  int entry = DescriptorEntryNumber(bytes_, p, index1);
  if (entry < 0) return false;
  SetEntry(entry, descriptor);
  return true;
}

}  // namespace kvx
