// Sections, bank record lists, sizes, flags and installation of the image.
#include <algorithm>
#include <cstring>
#include <new>

#include "custdata/customer_data_image.h"
#include "custdata/image_access.h"
#include "custdata/image_layout.h"
#include "custdata/parameter_shapes.h"

namespace kvx {

namespace {

// Every size and offset of the stream travels in a 16-bit word.
constexpr std::uint32_t kLargestStream = 0xFFFF;

bool IsSectionWord(int section) {
  return section >= 1 && section <= kHighestSection && ImageAccess::IsOffsetWord(section);
}

std::uint16_t WordAt(std::span<const std::uint8_t> bytes, int word) {
  return static_cast<std::uint16_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8));
}

// Words 2, 10 and 21 of a directory: main <= main + channels <= total.
bool StreamSizesAgree(std::span<const std::uint8_t> directory) {
  std::uint32_t main_size = WordAt(directory, kWordMainSize);
  std::uint32_t with_channels = WordAt(directory, kWordMainPlusChannels);
  std::uint32_t total = WordAt(directory, kWordTotalSize);
  return main_size >= kDirectorySize && with_channels >= main_size && total >= with_channels;
}

// A main block's region offsets must lie inside it and outside the directory.
bool DirectoryConsistent(std::span<const std::uint8_t> main) {
  if (main.size() < kDirectorySize) return false;
  std::uint32_t size = static_cast<std::uint32_t>(main.size());
  std::uint32_t ga = WordAt(main, kWordGeneralArea);
  if (ga < kDirectorySize || ga >= size) return false;
  for (int s = 1; s <= kHighestSection; ++s) {
    if (!IsSectionWord(s)) continue;
    std::uint32_t o = WordAt(main, s);
    if (o != 0 && (o < kDirectorySize || o > size)) return false;
  }
  return true;
}

// Moves every region offset above `above` (other than `except`) by `delta`.
void ShiftOffsets(CustomerDataImage& image, std::uint32_t above, std::int64_t delta, int except) {
  for (int w = 0; w < kDirectoryWords; ++w) {
    if (w == except || !ImageAccess::IsOffsetWord(w)) continue;
    std::uint32_t o = image.DirectoryWord(w);
    if (o != 0 && o > above) ImageAccess::SetWord(image, w, static_cast<std::uint16_t>(o + delta));
  }
}

}  // namespace

// ---- Sections

Result CustomerDataImage::AddSection(int section, std::uint32_t length) {
  if (!ImageAccess::HasDirectory(*this) || !IsSectionWord(section)) return ResultOk;
  if (DirectoryWord(section) != 0) return ResultOk;
  // A section of no bytes would share its offset with the next section added.
  if (length == 0) return ResultOk;
  std::uint32_t old_size = MainBlockSize();
  if (TransferSize() + length > kLargestStream) return ErrNoMemory;
  try {
    main_.resize(old_size + length, 0);
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
  ImageAccess::SetWord(*this, section, static_cast<std::uint16_t>(old_size));
  return ResultOk;
}

Result CustomerDataImage::RemoveSection(int section, std::uint32_t length) {
  if (!ImageAccess::HasDirectory(*this) || !IsSectionWord(section)) return ResultOk;
  std::uint32_t offset = DirectoryWord(section);
  if (offset == 0) return ResultOk;
  ImageAccess::SetWord(*this, section, 0);
  if (offset < kDirectorySize || offset > MainBlockSize()) return ResultOk;
  // Never more than the section holds: older data have shorter sections.
  std::uint32_t end = ImageAccess::RegionEnd(*this, offset);
  std::uint32_t n = std::min(length, end - offset);
  main_.erase(main_.begin() + offset, main_.begin() + offset + n);
  ShiftOffsets(*this, offset, -static_cast<std::int64_t>(n), section);
  return ResultOk;
}

Result CustomerDataImage::ResizeSection(int section, std::uint32_t old_count, std::uint32_t new_count) {
  if (!ImageAccess::HasDirectory(*this)) return ResultOk;
  if (section != kWordGeneralArea && !IsSectionWord(section)) return ResultOk;
  std::uint32_t element = layout::SectionElementSize(section);
  std::uint32_t old_bytes = element * old_count;
  std::uint32_t new_bytes = element * new_count;
  std::uint32_t offset = DirectoryWord(section);
  if (offset == 0) {
    // An absent section: resizing it would move the directory itself.
    return new_bytes > 0 ? AddSection(section, new_bytes) : ResultOk;
  }
  if (offset < kDirectorySize || offset > MainBlockSize()) return ResultOk;
  old_bytes = std::min(old_bytes, ImageAccess::RegionEnd(*this, offset) - offset);
  std::uint32_t old_end = offset + old_bytes;
  if (new_bytes > old_bytes) {
    std::uint32_t grow = new_bytes - old_bytes;
    if (TransferSize() + grow > kLargestStream) return ErrNoMemory;
    try {
      main_.insert(main_.begin() + old_end, grow, 0);
    } catch (const std::bad_alloc&) {
      return ErrNoMemory;
    }
    ShiftOffsets(*this, offset, grow, section);
  } else if (new_bytes < old_bytes) {
    std::uint32_t shrink = old_bytes - new_bytes;
    main_.erase(main_.begin() + offset + new_bytes, main_.begin() + old_end);
    ShiftOffsets(*this, offset, -static_cast<std::int64_t>(shrink), section);
    if (new_count == 0 && section != kWordGeneralArea) ImageAccess::SetWord(*this, section, 0);
  }
  return ResultOk;
}

// ---- Bank record lists

Result CustomerDataImage::ResizeBank(std::uint8_t kind, std::uint8_t bank, std::uint16_t old_count,
                                     std::uint16_t new_count) {
  if (kind != kBankChannels && kind != kBankSearchGroups) return ResultOk;
  std::vector<std::uint8_t>& block = kind == kBankChannels ? channels_ : groups_;
  std::size_t record = kind == kBankChannels ? kChannelRecordSize : kSearchGroupRecordSize;
  std::size_t before = ImageAccess::RecordsBefore(*this, kind, bank);
  // Counts that disagree with the block never move bytes outside it.
  std::size_t start = std::min(before * record, block.size());
  std::size_t end = std::min(start + old_count * record, block.size());
  if (new_count > old_count) {
    std::size_t grow = static_cast<std::size_t>(new_count - old_count) * record;
    if (TransferSize() + grow > kLargestStream) return ErrNoMemory;
    try {
      block.insert(block.begin() + static_cast<std::ptrdiff_t>(end), grow, 0);
    } catch (const std::bad_alloc&) {
      return ErrNoMemory;
    }
  } else if (new_count < old_count) {
    std::size_t cut = static_cast<std::size_t>(old_count - new_count) * record;
    std::size_t from = end >= start + cut ? end - cut : start;
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(from),
                block.begin() + static_cast<std::ptrdiff_t>(end));
    if (block.empty()) std::vector<std::uint8_t>().swap(block);
  }
  return ResultOk;
}

// ---- Sizes, flags, header

std::uint32_t CustomerDataImage::TransferSize() const {
  return MainBlockSize() + ChannelBlockSize() + SearchGroupBlockSize();
}

std::uint8_t CustomerDataImage::EepromUsagePercent(std::uint32_t extra_bytes) const {
  std::uint32_t n = TransferSize() + extra_bytes + kEepromOverhead;
  std::uint32_t percent = n * 100 / kEepromSize;
  if (n > kEepromSize && percent == 100) percent = 101;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(percent, 255));
}

void CustomerDataImage::ClearCustomerData(bool also_radio_information) {
  std::vector<std::uint8_t>().swap(main_);
  std::vector<std::uint8_t>().swap(channels_);
  std::vector<std::uint8_t>().swap(groups_);
  if (also_radio_information) std::vector<std::uint8_t>().swap(radio_info_);
  std::vector<std::uint8_t>().swap(staging_);
  staging_seen_.clear();
  staging_sized_ = false;
  loaded_ = modified_ = touched_ = false;
}

void CustomerDataImage::RefreshImageHeader() {
  ImageAccess::SetWord(*this, kWordMainSize, static_cast<std::uint16_t>(MainBlockSize()));
  ImageAccess::SetWord(*this, kWordMainPlusChannels,
                       static_cast<std::uint16_t>(MainBlockSize() + ChannelBlockSize()));
  ImageAccess::SetWord(*this, kWordTotalSize, static_cast<std::uint16_t>(TransferSize()));
}

// ---- The transferred stream

std::vector<std::uint8_t> CustomerDataImage::TransferStream() {
  RefreshImageHeader();
  std::vector<std::uint8_t> stream;
  stream.reserve(TransferSize());
  stream.insert(stream.end(), main_.begin(), main_.end());
  stream.insert(stream.end(), channels_.begin(), channels_.end());
  stream.insert(stream.end(), groups_.begin(), groups_.end());
  return stream;
}

std::uint16_t CustomerDataImage::TransferBlockCount() const {
  return static_cast<std::uint16_t>(TransferSize() / kTransferBlockSize + 1);
}

std::vector<std::uint8_t> CustomerDataImage::TransferBlock(std::uint16_t k) {
  if (k == 0 || k > TransferBlockCount()) return {};
  if (k == 1) RefreshImageHeader();
  std::size_t offset = static_cast<std::size_t>(k - 1) * kTransferBlockSize;
  std::size_t length = std::min<std::size_t>(kTransferBlockSize, TransferSize() - offset);
  std::vector<std::uint8_t> out;
  out.reserve(length);
  std::size_t base = 0;
  for (const std::vector<std::uint8_t>* part : {&main_, &channels_, &groups_}) {
    std::size_t from = std::max(offset, base), to = std::min(offset + length, base + part->size());
    if (from < to) out.insert(out.end(), part->begin() + (from - base), part->begin() + (to - base));
    base += part->size();
  }
  return out;
}

void CustomerDataImage::BeginStreamInstall() {
  std::vector<std::uint8_t>().swap(staging_);
  staging_seen_.clear();
  staging_sized_ = false;
}

Result CustomerDataImage::InstallStreamBlock(std::uint16_t k, std::span<const std::uint8_t> data) {
  if (k == 0) return ErrBadCustomerData;
  if (!staging_sized_) {
    // Block 1 carries the directory, whose sizes must agree with each other.
    if (k != 1 || data.size() < kDirectorySize || !StreamSizesAgree(data)) return ErrBadCustomerData;
    std::uint32_t total = WordAt(data, kWordTotalSize);
    try {
      staging_.assign(total, 0);
      staging_seen_.assign(total / kTransferBlockSize + 1, false);
    } catch (const std::bad_alloc&) {
      return ErrNoMemory;
    }
    staging_sized_ = true;
  }
  std::size_t offset = static_cast<std::size_t>(k - 1) * kTransferBlockSize;
  if (k > staging_seen_.size()) return ErrBadCustomerData;
  std::size_t expected = std::min<std::size_t>(kTransferBlockSize, staging_.size() - offset);
  // Bytes beyond the stream's length are ignored; a short block leaves a gap.
  std::size_t n = std::min(expected, data.size());
  std::copy_n(data.data(), n, staging_.data() + offset);
  if (n == expected) staging_seen_[k - 1] = true;
  return ResultOk;
}

Result CustomerDataImage::FinishStreamInstall() {
  bool complete = staging_sized_;
  for (std::size_t b = 0; complete && b < staging_seen_.size(); ++b) {
    bool empty_tail = b * kTransferBlockSize >= staging_.size();
    complete = staging_seen_[b] || empty_tail;
  }
  // Block 1 may have been sent again with other sizes: check them again.
  complete = complete && StreamSizesAgree(staging_) && WordAt(staging_, kWordTotalSize) == staging_.size();
  std::uint32_t main_size = complete ? WordAt(staging_, kWordMainSize) : 0;
  if (!complete || !DirectoryConsistent(std::span(staging_).first(main_size))) {
    BeginStreamInstall();
    return ErrBadCustomerData;
  }
  std::uint32_t with_channels = WordAt(staging_, kWordMainPlusChannels);
  std::vector<std::uint8_t> main, channels, groups;  // the image before, once swapped
  try {
    main.assign(staging_.begin(), staging_.begin() + main_size);
    channels.assign(staging_.begin() + main_size, staging_.begin() + with_channels);
    groups.assign(staging_.begin() + with_channels, staging_.end());
    main_.swap(main);
    channels_.swap(channels);
    groups_.swap(groups);
  } catch (const std::bad_alloc&) {
    BeginStreamInstall();
    return ErrNoMemory;
  }
  BeginStreamInstall();
  // Counts that claim records the blocks do not hold: refused like a bad
  // directory, and the image is given back as it was.
  if (RecordCountsClaimMoreThanHeld(*this)) {
    main_.swap(main);
    channels_.swap(channels);
    groups_.swap(groups);
    return ErrBadCustomerData;
  }
  loaded_ = true;
  modified_ = false;
  return ResultOk;
}

Result CustomerDataImage::InstallTransferStream(std::span<const std::uint8_t> stream) {
  BeginStreamInstall();
  if (stream.size() < kDirectorySize || WordAt(stream, kWordTotalSize) != stream.size()) {
    return ErrBadCustomerData;
  }
  for (std::size_t offset = 0, k = 1; offset <= stream.size(); offset += kTransferBlockSize, ++k) {
    std::size_t n = std::min<std::size_t>(kTransferBlockSize, stream.size() - offset);
    Result r = InstallStreamBlock(static_cast<std::uint16_t>(k), stream.subspan(offset, n));
    if (r != ResultOk) {
      BeginStreamInstall();
      return r;
    }
  }
  return FinishStreamInstall();
}

// ---- Groups of a customer data file

Result CustomerDataImage::InstallGroup(int group, std::span<const std::uint8_t> bytes) {
  try {
    switch (group) {
      case kGroupMain:
        ClearCustomerData(true);
        descriptors_.Release();
        if (!DirectoryConsistent(bytes)) return ErrBadCustomerData;
        main_.assign(bytes.begin(), bytes.end());
        loaded_ = true;
        return ResultOk;
      case kGroupChannel:
      case kGroupSearchGroup: {
        std::vector<std::uint8_t>& block = group == kGroupChannel ? channels_ : groups_;
        // The stream's sizes travel in 16-bit words: a larger stream would
        // be sent with wrapped sizes.
        if (TransferSize() - block.size() + bytes.size() > kLargestStream) {
          ClearCustomerData(true);
          descriptors_.Release();
          return ErrBadCustomerData;
        }
        block.assign(bytes.begin(), bytes.end());
        return ResultOk;
      }
      case kGroupDescriptorTable:
        return descriptors_.Install(bytes);
      default:
        return ResultOk;  // no further groups are defined
    }
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

std::span<const std::uint8_t> CustomerDataImage::GroupBytes(int group) const {
  switch (group) {
    case kGroupMain: return main_;
    case kGroupChannel: return channels_;
    case kGroupSearchGroup: return groups_;
    case kGroupDescriptorTable: return descriptors_.Bytes();
    default: return {};
  }
}

void CustomerDataImage::InstallRadioInformation(std::span<const std::uint8_t> bytes) {
  radio_info_.assign(kRadioInformationSize, 0);
  std::copy_n(bytes.data(), std::min(bytes.size(), kRadioInformationSize), radio_info_.data());
}

// ---- The image of the run

CustomerDataImage& TheCustomerData() {
  static CustomerDataImage image;
  return image;
}

DescriptorTable& TheDescriptorTable() { return TheCustomerData().Descriptors(); }

}  // namespace kvx
