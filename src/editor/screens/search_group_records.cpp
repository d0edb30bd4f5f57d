#include "editor/screens/search_group_records.h"

#include <array>
#include <cstdio>
#include <vector>

#include "custdata/parameter_catalogue.h"

namespace kvx {

namespace {

constexpr ParameterNumber kChannelNumber = 0;
constexpr std::uint8_t kModelWithExtraBanks = 8;
constexpr std::uint8_t kExtraRotaryBanks = 5;
constexpr std::uint8_t kMostGroupsInABank = 255;  // the count is a byte
constexpr std::uint8_t kRefusedUsagePercent = 120;

using GroupRecord = std::array<std::uint8_t, kSearchGroupRecordSize>;

std::uint16_t Entry(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group, int entry) {
  return static_cast<std::uint16_t>(
      image.ReadParameterValue(kParamGroupEntry, bank, group, static_cast<std::uint8_t>(entry), 2));
}

// The "Protected" bits are one array by global group index (bank 0 reaches
// every bit).
std::uint8_t ProtectBit(const CustomerDataImage& image, std::uint32_t global) {
  return static_cast<std::uint8_t>(image.ReadParameterRawValue(kParamGroupProtect, 0, static_cast<std::uint16_t>(global)));
}
void SetProtectBit(CustomerDataImage& image, std::uint32_t global, std::uint8_t bit) {
  image.WriteParameterRawValue(kParamGroupProtect, 0, static_cast<std::uint16_t>(global), 0, bit);
}

std::uint32_t FirstGlobalGroup(const CustomerDataImage& image, std::uint8_t bank) {
  std::uint32_t first = 0;
  for (std::uint8_t b = 0; b < bank; ++b) first += image.SearchGroupCount(b);
  return first;
}

// A count write that did not take leaves the flags as they were, so a
// refused growth is no change at all.
struct SavedFlags {
  explicit SavedFlags(const CustomerDataImage& image)
      : modified(image.DataModifiedFlag()), touched(image.DataTouchedFlag()) {}
  void Restore(CustomerDataImage& image) const {
    image.SetDataModifiedFlag(modified);
    image.SetDataTouchedFlag(touched);
  }
  bool modified, touched;
};

Result WriteCount(CustomerDataImage& image, std::uint8_t bank, std::uint32_t count) {
  return image.WriteParameterValue(kParamSearchGroupCount, bank, 0, 0, count, 1);
}

}  // namespace

std::uint32_t TotalSearchGroupCount(const CustomerDataImage& image) {
  return FirstGlobalGroup(image, image.BankCount());
}

std::uint16_t SearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group) {
  return static_cast<std::uint16_t>(image.ReadParameterValue(kParamGroupNumber, bank, group, 0, 2));
}

bool IsSearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t number) {
  const std::uint8_t count = image.SearchGroupCount(bank);
  for (std::uint16_t g = 0; g < count; ++g) {
    if (SearchGroupNumber(image, bank, g) == number) return true;
  }
  return false;
}

Result CheckSearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group,
                              std::uint16_t number) {
  const std::uint8_t count = image.SearchGroupCount(bank);
  for (std::uint16_t g = 0; g < count; ++g) {
    if (Entry(image, bank, g, kPriorityEntry1) == number || Entry(image, bank, g, kPriorityEntry2) == number)
      return ErrNumberIsPriorityEntry;
    if (g != group && SearchGroupNumber(image, bank, g) == number) return ErrSearchGroupNumberUsed;
  }
  const std::uint16_t channels = image.ChannelCount(bank);
  for (std::uint16_t c = 0; c < channels; ++c) {
    if (image.ReadParameterValue(kChannelNumber, bank, c, 0, 2) == number) return ErrNumberUsedByChannel;
  }
  return ResultOk;
}

Result SetSearchGroupNumber(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group,
                            std::uint16_t number) {
  if (group >= image.SearchGroupCount(bank)) return ResultOk;  // no storage: ignored, as every such write
  if (const Result r = CheckSearchGroupNumber(image, bank, group, number); r != ResultOk) return r;
  return image.WriteParameterValue(kParamGroupNumber, bank, group, 0, number, 2);
}

Result AddSearchGroup(CustomerDataImage& image, std::uint8_t bank, std::uint16_t number) {
  if (bank >= image.BankCount()) return ErrNoMemory;  // no bank to grow
  const std::uint8_t count = image.SearchGroupCount(bank);
  if (const Result r = CheckSearchGroupNumber(image, bank, count, number); r != ResultOk) return r;
  const std::uint32_t total = TotalSearchGroupCount(image);
  if (total >= image.ReadParameterValue(kParamMaxSearchGroups) || count >= kMostGroupsInABank)
    return ErrSearchGroupLimit;

  // Grown first, so that a refusal has only the count to undo; the count's
  // write moves the later banks' "Protected" bits with their groups.
  const SavedFlags flags(image);
  std::vector<std::uint8_t> bits;
  for (std::uint32_t g = 0; g <= total; ++g) bits.push_back(ProtectBit(image, g));
  if (const Result r = WriteCount(image, bank, count + 1u); r != ResultOk) {
    flags.Restore(image);
    return r;
  }
  if (image.EepromUsagePercent() >= kRefusedUsagePercent) {
    WriteCount(image, bank, count);  // a shrink back to what it was
    for (std::uint32_t g = 0; g < bits.size(); ++g) SetProtectBit(image, g, bits[g]);
    flags.Restore(image);
    return ErrSearchGroupEeprom;
  }
  SetProtectBit(image, FirstGlobalGroup(image, bank) + count, 0);
  image.WriteParameterValue(kParamGroupNumber, bank, count, 0, number, 2);
  for (int e = 0; e < kSearchListEntries; ++e)
    image.WriteParameterValue(kParamGroupEntry, bank, count, static_cast<std::uint8_t>(e), kNoEntry, 2);
  return ResultOk;
}

Result DeleteSearchGroup(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group) {
  const std::uint8_t count = image.SearchGroupCount(bank);
  if (group >= count) return ResultOk;
  const std::uint32_t global = FirstGlobalGroup(image, bank) + group;
  const std::uint32_t end = FirstGlobalGroup(image, bank) + count;
  // The later records are kept aside, so that a count write that fails
  // leaves every record where it was.
  std::vector<GroupRecord> later(static_cast<std::size_t>(count - group - 1));
  for (std::size_t k = 0; k < later.size(); ++k)
    image.ReadSearchGroupRecord(bank, static_cast<std::uint16_t>(group + 1 + k), later[k]);
  std::vector<std::uint8_t> bits;  // the bank's later groups' bits, down one with them
  for (std::uint32_t g = global + 1; g < end; ++g) bits.push_back(ProtectBit(image, g));
  // The count's write moves the later banks' bits down one.
  if (const Result r = WriteCount(image, bank, count - 1u); r != ResultOk) return r;
  for (std::size_t k = 0; k < later.size(); ++k)
    image.WriteSearchGroupRecord(bank, static_cast<std::uint16_t>(group + k), later[k]);
  for (std::size_t k = 0; k < bits.size(); ++k) SetProtectBit(image, global + static_cast<std::uint32_t>(k), bits[k]);
  return ResultOk;
}

Result SetSearchListEntry(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group, int entry,
                          std::uint16_t value) {
  if (entry < 0 || entry >= kSearchListEntries || group >= image.SearchGroupCount(bank)) return ResultOk;
  const bool priority = entry == kPriorityEntry1 || entry == kPriorityEntry2;
  if (priority && value != kNoEntry && IsSearchGroupNumber(image, bank, value)) return ErrNumberIsPriorityEntry;
  return image.WriteParameterValue(kParamGroupEntry, bank, group, static_cast<std::uint8_t>(entry), value, 2);
}

bool HasExtraRotaryBanks(const CustomerDataImage& image) {
  std::uint8_t model = 0xFF;
  image.ReadParameter(kParamHardwareCode, kFieldTransceiverModel, 0, 0, &model, 1);
  return model == kModelWithExtraBanks;
}

std::optional<std::uint8_t> SearchModeRecord(const CustomerDataImage& image, std::uint8_t bank) {
  if (!HasExtraRotaryBanks(image) || bank >= image.BankCount()) return std::nullopt;
  const auto record = static_cast<std::uint8_t>(bank + kExtraRotaryBanks);
  if (record < image.BankCount()) return std::nullopt;  // another bank's Channel Mode
  if (!image.ParameterAddress(kParamRotaryMenu, record, 0, 0).Valid()) return std::nullopt;
  return record;
}

}  // namespace kvx
