// Locating and copying parameter values in the customer data image.
#include <algorithm>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "custdata/image_access.h"
#include "custdata/image_layout.h"

namespace kvx {

using namespace layout;

namespace {

constexpr std::uint32_t kTxInhibitArrayBytes = 38;
constexpr std::uint32_t kSpacingArrayBytes = 76;

ParameterLocation BytesAt(ImageBlock block, std::uint32_t offset, std::uint32_t end) {
  ParameterLocation loc;
  if (offset >= end) return loc;
  loc.block = block;
  loc.offset = offset;
  loc.length = end - offset;
  loc.packing = Packing::Bytes;
  return loc;
}

const SectionField* FindSectionField(ParameterNumber p, std::uint8_t i1) {
  for (const SectionField& f : kSectionFields) {
    if (p >= f.first && p <= f.last && (f.only_index1 < 0 || f.only_index1 == i1)) return &f;
  }
  return nullptr;
}

// Offset of an element inside its section, or -1 when the indices name no element.
std::int32_t SectionElementOffset(const SectionField& f, ParameterNumber p, std::uint8_t i1,
                                  std::uint16_t i2) {
  std::int32_t offset = f.base + f.per_parameter * (p - f.first);
  if (f.only_index1 < 0) {
    if (!f.index1_offsets.empty()) {
      if (i1 >= f.index1_offsets.size()) return -1;
      offset += f.index1_offsets[i1];
    } else {
      if (f.index1_count != 0 && i1 >= f.index1_count) return -1;
      offset += f.per_index1 * i1;
    }
  }
  if (!f.index2_offsets.empty()) {
    if (i2 >= f.index2_offsets.size()) return -1;
    offset += f.index2_offsets[i2];
  } else if (f.per_index2 != 0) {
    if (f.index2_count != 0 && i2 >= f.index2_count) return -1;
    offset += f.per_index2 * i2;
  }
  return offset;
}

std::uint32_t LoadLittleEndian(const std::uint8_t* bytes, std::uint8_t size) {
  std::uint32_t v = 0;
  for (std::uint8_t k = 0; k < size && k < 4; ++k) v |= static_cast<std::uint32_t>(bytes[k]) << (8 * k);
  return v;
}

void StoreLittleEndian(std::uint32_t v, std::uint8_t* bytes, std::uint8_t size) {
  for (std::uint8_t k = 0; k < size; ++k) bytes[k] = k < 4 ? static_cast<std::uint8_t>(v >> (8 * k)) : 0;
}

}  // namespace

// ---- Directory and regions

std::vector<std::uint8_t>& ImageAccess::Block(CustomerDataImage& image, ImageBlock block) {
  return const_cast<std::vector<std::uint8_t>&>(Block(static_cast<const CustomerDataImage&>(image), block));
}

const std::vector<std::uint8_t>& ImageAccess::Block(const CustomerDataImage& image, ImageBlock block) {
  static const std::vector<std::uint8_t> kNone;
  switch (block) {
    case ImageBlock::Main: return image.main_;
    case ImageBlock::Channel: return image.channels_;
    case ImageBlock::SearchGroup: return image.groups_;
    case ImageBlock::RadioInformation: return image.radio_info_;
    case ImageBlock::None: break;
  }
  return kNone;
}

void ImageAccess::SetWord(CustomerDataImage& image, int word, std::uint16_t value) {
  if (!HasDirectory(image) || word < 0 || word >= kDirectoryWords) return;
  image.main_[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
  image.main_[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t ImageAccess::RegionEnd(const CustomerDataImage& image, std::uint32_t offset) {
  std::uint32_t end = image.MainBlockSize();
  for (int w = 0; w < kDirectoryWords; ++w) {
    if (!IsOffsetWord(w)) continue;
    std::uint32_t o = image.DirectoryWord(w);
    if (o > offset && o < end) end = o;
  }
  return end;
}

bool ImageAccess::Region(const CustomerDataImage& image, int word, std::uint32_t& start,
                         std::uint32_t& end) {
  if (!HasDirectory(image) || !IsOffsetWord(word)) return false;
  start = image.DirectoryWord(word);
  // A zero word means absent; anything inside the directory cannot be a region.
  if (start < kDirectorySize || start >= image.MainBlockSize()) return false;
  end = RegionEnd(image, start);
  return true;
}

std::uint16_t CustomerDataImage::DirectoryWord(int word) const {
  if (main_.size() < kDirectorySize || word < 0 || word >= kDirectoryWords) return 0;
  return static_cast<std::uint16_t>(main_[2 * word] | (main_[2 * word + 1] << 8));
}

// ---- Counts

namespace {
// Per-bank entries of section 9: 277 (byte) at +0, 279 (word) at +3.
constexpr std::uint32_t kBankEntrySize = 17;
constexpr std::uint32_t kGroupCountAt = 0;
constexpr std::uint32_t kChannelCountAt = 3;
constexpr int kBankSection = 9;
}  // namespace

std::uint32_t ImageAccess::BankRecordCount(const CustomerDataImage& image, std::uint8_t kind,
                                           std::uint32_t bank) {
  std::uint32_t start = 0, end = 0;
  if (!Region(image, kBankSection, start, end)) return 0;
  std::uint32_t at = start + kBankEntrySize * bank + (kind == kBankChannels ? kChannelCountAt : kGroupCountAt);
  if (at >= end) return 0;
  std::uint32_t count = image.main_[at];
  if (kind == kBankChannels && at + 1 < end) count |= static_cast<std::uint32_t>(image.main_[at + 1]) << 8;
  return count;
}

std::uint32_t ImageAccess::RecordsBefore(const CustomerDataImage& image, std::uint8_t kind,
                                         std::uint32_t bank) {
  std::uint32_t start = 0, end = 0;
  if (!Region(image, kBankSection, start, end)) return 0;
  std::uint32_t total = 0;
  for (std::uint32_t b = 0; b < bank; ++b) {
    std::uint32_t at = start + kBankEntrySize * b + (kind == kBankChannels ? kChannelCountAt : kGroupCountAt);
    if (at >= end) break;  // no storage for this bank or any later one
    total += image.main_[at];
    if (kind == kBankChannels && at + 1 < end) total += static_cast<std::uint32_t>(image.main_[at + 1]) << 8;
  }
  return total;
}

std::uint8_t CustomerDataImage::BankCount() const {
  return static_cast<std::uint8_t>(ReadParameterRawValue(kParamBankCount));
}

std::uint16_t CustomerDataImage::ChannelCount(std::uint8_t bank) const {
  return static_cast<std::uint16_t>(ImageAccess::BankRecordCount(*this, kBankChannels, bank));
}

std::uint8_t CustomerDataImage::SearchGroupCount(std::uint8_t bank) const {
  return static_cast<std::uint8_t>(ImageAccess::BankRecordCount(*this, kBankSearchGroups, bank));
}

std::uint32_t CustomerDataImage::GlobalChannelIndex(std::uint8_t bank, std::uint16_t channel) const {
  return ImageAccess::RecordsBefore(*this, kBankChannels, bank) + channel;
}

std::uint32_t CustomerDataImage::TotalChannelCount() const {
  std::uint32_t total = 0;
  std::uint32_t banks = BankCount();
  for (std::uint32_t b = 0; b < banks; ++b) total += ChannelCount(static_cast<std::uint8_t>(b));
  return total;
}

std::optional<std::uint32_t> ImageAccess::ArrayByte(const CustomerDataImage& image, ParameterNumber array,
                                                    std::uint32_t byte) {
  std::uint32_t start = 0, end = 0;
  if (!Region(image, kWordGeneralArea, start, end)) return std::nullopt;
  std::uint32_t bytes = array == kParamTxInhibit ? kTxInhibitArrayBytes : kSpacingArrayBytes;
  if (byte >= bytes) return std::nullopt;
  std::uint32_t offset = start + static_cast<std::uint32_t>(AreaOffset(kGeneralAreaGroups, array, 0)) + byte;
  if (offset >= end) return std::nullopt;
  return offset;
}

CustomerDataImage::ChannelArrayBits CustomerDataImage::ReadChannelArrayBits(std::uint32_t global) const {
  ChannelArrayBits bits;
  if (auto at = ImageAccess::ArrayByte(*this, kParamTxInhibit, global / 8)) {
    bits.tx_inhibit_high = (main_[*at] >> (global % 8)) & 1;
  }
  if (auto at = ImageAccess::ArrayByte(*this, kParamSpacing, global / 4)) {
    bits.spacing = (main_[*at] >> (2 * (global % 4))) & 3;
  }
  return bits;
}

void CustomerDataImage::WriteChannelArrayBits(std::uint32_t global, ChannelArrayBits bits) {
  if (auto at = ImageAccess::ArrayByte(*this, kParamTxInhibit, global / 8)) {
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (global % 8));
    main_[*at] = static_cast<std::uint8_t>((main_[*at] & ~mask) | ((bits.tx_inhibit_high & 1) ? mask : 0));
  }
  if (auto at = ImageAccess::ArrayByte(*this, kParamSpacing, global / 4)) {
    std::uint8_t shift = static_cast<std::uint8_t>(2 * (global % 4));
    main_[*at] = static_cast<std::uint8_t>((main_[*at] & ~(3u << shift)) | ((bits.spacing & 3u) << shift));
  }
}

namespace {

// Offset of record `index` of `bank` in its block, or no value when it does not exist.
std::optional<std::size_t> RecordOffset(const CustomerDataImage& image, std::uint8_t kind,
                                        std::uint8_t bank, std::uint16_t index) {
  if (index >= ImageAccess::BankRecordCount(image, kind, bank)) return std::nullopt;
  std::size_t size = kind == kBankChannels ? kChannelRecordSize : kSearchGroupRecordSize;
  std::size_t offset = (ImageAccess::RecordsBefore(image, kind, bank) + index) * size;
  std::size_t block = kind == kBankChannels ? image.ChannelBlockSize() : image.SearchGroupBlockSize();
  if (offset + size > block) return std::nullopt;
  return offset;
}

// Copies a whole record between `bytes` and its block; false when it does not exist.
bool CopyRecord(const CustomerDataImage& image, std::uint8_t kind, std::uint8_t bank,
                std::uint16_t index, std::uint8_t* bytes, bool to_image) {
  auto at = RecordOffset(image, kind, bank, index);
  if (!at) return false;
  auto& self = const_cast<CustomerDataImage&>(image);
  std::vector<std::uint8_t>& block = kind == kBankChannels ? ImageAccess::Channels(self) : ImageAccess::Groups(self);
  std::size_t size = kind == kBankChannels ? kChannelRecordSize : kSearchGroupRecordSize;
  std::uint8_t* record = block.data() + *at;
  if (to_image) {
    std::copy_n(bytes, size, record);
  } else {
    std::copy_n(record, size, bytes);
  }
  return true;
}

}  // namespace

bool CustomerDataImage::ReadChannelRecord(std::uint8_t bank, std::uint16_t channel,
                                          std::span<std::uint8_t, kChannelRecordSize> out) const {
  return CopyRecord(*this, kBankChannels, bank, channel, out.data(), false);
}

bool CustomerDataImage::WriteChannelRecord(std::uint8_t bank, std::uint16_t channel,
                                           std::span<const std::uint8_t, kChannelRecordSize> record) {
  return CopyRecord(*this, kBankChannels, bank, channel, const_cast<std::uint8_t*>(record.data()), true);
}

bool CustomerDataImage::ReadSearchGroupRecord(std::uint8_t bank, std::uint16_t group,
                                              std::span<std::uint8_t, kSearchGroupRecordSize> out) const {
  return CopyRecord(*this, kBankSearchGroups, bank, group, out.data(), false);
}

bool CustomerDataImage::WriteSearchGroupRecord(std::uint8_t bank, std::uint16_t group,
                                               std::span<const std::uint8_t, kSearchGroupRecordSize> record) {
  return CopyRecord(*this, kBankSearchGroups, bank, group, const_cast<std::uint8_t*>(record.data()), true);
}

// ---- Locations

namespace {

// One bit of the general area's flag byte; i1 is the bit.
ParameterLocation FlagBitAddress(const CustomerDataImage& image, ParameterNumber p, std::uint8_t bit) {
  std::uint32_t start = 0, end = 0;
  if (bit > 7 || !ImageAccess::Region(image, kWordGeneralArea, start, end)) return {};
  std::uint32_t offset = start + static_cast<std::uint32_t>(AreaOffset(kGeneralAreaGroups, p, 0));
  if (offset >= end) return {};
  ParameterLocation loc;
  loc.block = ImageBlock::Main;
  loc.offset = offset;
  loc.length = 1;
  loc.packing = Packing::Bits;
  loc.shift = bit;
  loc.width = 1;
  return loc;
}

// The protect bit of a search group, by its global index.
ParameterLocation GroupProtectAddress(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group) {
  std::uint32_t start = 0, end = 0;
  if (!ImageAccess::Region(image, kGroupProtectSection, start, end)) return {};
  std::uint32_t n = ImageAccess::RecordsBefore(image, kBankSearchGroups, bank) + group;
  n &= 0xFF;  // the radio keeps the global group index in a byte
  ParameterLocation loc;
  loc.offset = start + kGroupProtectOffset + n / 8;
  if (loc.offset >= end) return {};
  loc.block = ImageBlock::Main;
  loc.length = 1;
  loc.packing = Packing::Bits;
  loc.shift = static_cast<std::uint8_t>(n % 8);
  loc.width = 1;
  return loc;
}

// A field of a search group record.
ParameterLocation GroupFieldAddress(const CustomerDataImage& image, const GroupField& f, std::uint8_t bank,
                                    std::uint16_t group, std::uint8_t i3) {
  if (group >= image.SearchGroupCount(bank)) return {};
  if (f.index3_count != 0 && i3 >= f.index3_count) return {};
  std::uint32_t n = ImageAccess::RecordsBefore(image, kBankSearchGroups, bank) + group;
  std::uint32_t record = n * kSearchGroupRecordSize;
  if (record + kSearchGroupRecordSize > ImageAccess::Block(image, ImageBlock::SearchGroup).size()) return {};
  return BytesAt(ImageBlock::SearchGroup, record + f.offset + f.per_index3 * i3,
                 record + static_cast<std::uint32_t>(kSearchGroupRecordSize));
}

ParameterLocation SectionFieldAddress(const CustomerDataImage& image, const SectionField& f, ParameterNumber p,
                                      std::uint8_t i1, std::uint16_t i2) {
  std::int32_t element = SectionElementOffset(f, p, i1, i2);
  std::uint32_t start = 0, end = 0;
  if (element < 0 || !ImageAccess::Region(image, f.section, start, end)) return {};
  return BytesAt(ImageBlock::Main, start + static_cast<std::uint32_t>(element), end);
}

const GroupField* FindGroupField(ParameterNumber p) {
  for (const GroupField& f : kGroupFields) {
    if (f.parameter == p) return &f;
  }
  return nullptr;
}

// A field of a channel record; a split bit 15 has its other half in the
// transmit inhibit array.
ParameterLocation ChannelFieldAddress(const CustomerDataImage& image, ParameterNumber p, std::uint8_t bank,
                                      std::uint16_t channel) {
  if (channel >= image.ChannelCount(bank)) return {};
  std::uint32_t g = image.GlobalChannelIndex(bank, channel);
  std::uint32_t record = g * kChannelRecordSize;
  if (record + kChannelRecordSize > ImageAccess::Block(image, ImageBlock::Channel).size()) return {};
  const ChannelField& f = kChannelFields[static_cast<std::size_t>(p)];
  ParameterLocation loc;
  loc.block = ImageBlock::Channel;
  loc.offset = record + f.offset;
  loc.packing = f.packing;
  loc.shift = f.shift;
  loc.width = f.width;
  loc.length = f.packing == Packing::Bytes ? static_cast<std::uint32_t>(kChannelRecordSize - f.offset)
               : (f.packing == Packing::Word || f.packing == Packing::Word10) ? 2u : 1u;
  if (f.packing == Packing::SplitBit15) {
    auto at = ImageAccess::ArrayByte(image, kParamTxInhibit, g / 8);
    loc.extra_valid = at.has_value();
    if (at) loc.extra_offset = *at;
    loc.extra_shift = static_cast<std::uint8_t>(g % 8);
  }
  return loc;
}

// Addressed by global channel index alone: the array covers 304 channels
// whether or not the channel exists yet.
ParameterLocation SpacingAddress(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t channel) {
  std::uint32_t g = image.GlobalChannelIndex(bank, channel);
  auto at = ImageAccess::ArrayByte(image, kParamSpacing, g / 4);
  if (!at) return {};
  ParameterLocation loc;
  loc.offset = *at;
  loc.block = ImageBlock::Main;
  loc.length = 1;
  loc.packing = Packing::Pair356;
  loc.shift = static_cast<std::uint8_t>(2 * (g % 4));
  loc.width = 2;
  return loc;
}

}  // namespace

ParameterLocation CustomerDataImage::ParameterAddress(ParameterNumber p, std::uint8_t i1,
                                                      std::uint16_t i2, std::uint8_t i3) const {
  if (p >= 0 && p < static_cast<ParameterNumber>(kChannelFields.size())) return ChannelFieldAddress(*this, p, i1, i2);
  if (p == kParamSpacing) return SpacingAddress(*this, i1, i2);
  if (std::int32_t ri = AreaOffset(kRadioInformationGroups, p, i1); ri >= 0) {
    return BytesAt(ImageBlock::RadioInformation, static_cast<std::uint32_t>(ri),
                   static_cast<std::uint32_t>(radio_info_.size()));
  }
  if (p == kParamFlagBits) return FlagBitAddress(*this, p, i1);
  if (p != kParamTxInhibit) {
    if (std::int32_t a = AreaOffset(kGeneralAreaGroups, p, i1); a >= 0) {
      std::uint32_t start = 0, end = 0;
      if (!ImageAccess::Region(*this, kWordGeneralArea, start, end)) return {};
      return BytesAt(ImageBlock::Main, start + static_cast<std::uint32_t>(a), end);
    }
  }
  if (const GroupField* f = FindGroupField(p)) return GroupFieldAddress(*this, *f, i1, i2, i3);
  if (p == kParamGroupProtect) return GroupProtectAddress(*this, i1, i2);
  if (const SectionField* f = FindSectionField(p, i1)) return SectionFieldAddress(*this, *f, p, i1, i2);
  return {};
}

// ---- Copying

void CustomerDataImage::ReadParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                         std::uint8_t i3, std::uint8_t* buffer,
                                         std::uint8_t size) const {
  if (buffer == nullptr || size == 0) return;
  std::memset(buffer, 0, size);
  ParameterLocation loc = ParameterAddress(p, i1, i2, i3);
  if (!loc.Valid()) return;
  const std::vector<std::uint8_t>& block = ImageAccess::Block(*this, loc.block);
  const std::uint8_t* at = block.data() + loc.offset;
  switch (loc.packing) {
    case Packing::Bytes:
      std::memcpy(buffer, at, std::min<std::uint32_t>(size, loc.length));
      break;
    case Packing::Word:
    case Packing::Word10: {
      std::uint32_t word = at[0] | (at[1] << 8);
      if (loc.packing == Packing::Word10) word &= 0x3FF;
      StoreLittleEndian(word, buffer, std::min<std::uint8_t>(size, 2));
      break;
    }
    case Packing::Bits:
    case Packing::Pair356:
      buffer[0] = static_cast<std::uint8_t>((at[0] >> loc.shift) & ((1u << loc.width) - 1));
      break;
    case Packing::SplitBit15: {
      std::uint8_t v = (at[0] >> loc.shift) & 1;
      if (loc.extra_valid) v |= static_cast<std::uint8_t>(((main_[loc.extra_offset] >> loc.extra_shift) & 1) << 1);
      buffer[0] = v;
      break;
    }
    case Packing::None:
      break;
  }
}

void CustomerDataImage::WriteParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                          std::uint8_t i3, const std::uint8_t* value,
                                          std::uint8_t size) {
  if (value == nullptr || size == 0) return;
  ParameterLocation loc = ParameterAddress(p, i1, i2, i3);
  if (!loc.Valid()) return;
  std::vector<std::uint8_t>& block = ImageAccess::Block(*this, loc.block);
  std::uint8_t* at = block.data() + loc.offset;
  auto put_bits = [](std::uint8_t& byte, std::uint8_t shift, std::uint8_t width, std::uint8_t v) {
    std::uint8_t mask = static_cast<std::uint8_t>(((1u << width) - 1) << shift);
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((v << shift) & mask));
  };
  switch (loc.packing) {
    case Packing::Bytes:
      std::memcpy(at, value, std::min<std::uint32_t>(size, loc.length));
      break;
    case Packing::Word:
    case Packing::Word10: {
      // A one-byte value is stored zero-extended; the channel number's whole
      // word is stored, not only its 10 bits.
      std::uint32_t word = LoadLittleEndian(value, std::min<std::uint8_t>(size, 2));
      at[0] = static_cast<std::uint8_t>(word & 0xFF);
      at[1] = static_cast<std::uint8_t>(word >> 8);
      break;
    }
    case Packing::Bits:
    case Packing::Pair356:
      put_bits(at[0], loc.shift, loc.width, value[0]);
      break;
    case Packing::SplitBit15:
      put_bits(at[0], loc.shift, 1, value[0] & 1);
      if (loc.extra_valid) put_bits(main_[loc.extra_offset], loc.extra_shift, 1, (value[0] >> 1) & 1);
      break;
    case Packing::None:
      break;
  }
}

void CustomerDataImage::ReadParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                      std::uint8_t i3, std::uint8_t* buffer,
                                      std::uint8_t size) const {
  if (p != kParamHardwareCode) {
    ReadParameterRaw(p, i1, i2, i3, buffer, size);
    return;
  }
  if (buffer == nullptr || size == 0 || i1 >= kHardwareCodeFieldCount) return;
  std::uint8_t code[kHardwareCodeSize];
  ReadParameterRaw(kParamHardwareCode, 0, 0, 0, code, sizeof code);
  if (auto index = DecodeHardwareCodeField(std::span<const std::uint8_t>(code), i1)) buffer[0] = *index;
}

// ---- Integer and text helpers

std::string CustomerDataImage::ReadHardwareCode() const {
  std::string code(kHardwareCodeSize, '\0');
  ReadParameterRaw(kParamHardwareCode, 0, 0, 0, reinterpret_cast<std::uint8_t*>(code.data()),
                   static_cast<std::uint8_t>(kHardwareCodeSize));
  return code;
}

void CustomerDataImage::WriteHardwareCode(std::string_view code) {
  std::uint8_t bytes[kHardwareCodeSize] = {};
  std::copy_n(code.data(), std::min(code.size(), kHardwareCodeSize), bytes);
  WriteParameterRaw(kParamHardwareCode, 0, 0, 0, bytes, sizeof bytes);
}

std::uint32_t CustomerDataImage::ReadParameterValue(ParameterNumber p, std::uint8_t i1,
                                                    std::uint16_t i2, std::uint8_t i3,
                                                    std::uint8_t size) const {
  std::uint8_t bytes[4] = {};
  ReadParameter(p, i1, i2, i3, bytes, std::min<std::uint8_t>(size, 4));
  return LoadLittleEndian(bytes, 4);
}

std::uint32_t CustomerDataImage::ReadParameterRawValue(ParameterNumber p, std::uint8_t i1,
                                                       std::uint16_t i2, std::uint8_t i3,
                                                       std::uint8_t size) const {
  std::uint8_t bytes[4] = {};
  ReadParameterRaw(p, i1, i2, i3, bytes, std::min<std::uint8_t>(size, 4));
  return LoadLittleEndian(bytes, 4);
}

Result CustomerDataImage::WriteParameterValue(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                              std::uint8_t i3, std::uint32_t value,
                                              std::uint8_t size) {
  std::uint8_t bytes[4];
  std::uint8_t n = std::min<std::uint8_t>(size, 4);
  StoreLittleEndian(value, bytes, n);
  return WriteParameter(p, i1, i2, i3, bytes, n);
}

void CustomerDataImage::WriteParameterRawValue(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                               std::uint8_t i3, std::uint32_t value,
                                               std::uint8_t size) {
  std::uint8_t bytes[4];
  std::uint8_t n = std::min<std::uint8_t>(size, 4);
  StoreLittleEndian(value, bytes, n);
  WriteParameterRaw(p, i1, i2, i3, bytes, n);
}

std::string CustomerDataImage::ReadParameterText(ParameterNumber p, std::uint8_t i1,
                                                 std::uint16_t i2, std::uint8_t i3,
                                                 std::uint8_t size) const {
  std::string text(size, '\0');
  ReadParameter(p, i1, i2, i3, reinterpret_cast<std::uint8_t*>(text.data()), size);
  return text;
}

Result CustomerDataImage::WriteParameterText(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                             std::uint8_t i3, std::string_view text,
                                             std::uint8_t size) {
  std::string padded(size, '\0');
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), size), padded.data());
  return WriteParameter(p, i1, i2, i3, reinterpret_cast<const std::uint8_t*>(padded.data()), size);
}

}  // namespace kvx
