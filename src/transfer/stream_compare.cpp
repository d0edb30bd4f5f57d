#include "transfer/stream_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace kvx {
namespace {

std::string Name(ParameterNumber p, int i1, int i2, int i3) {
  char text[64];
  std::snprintf(text, sizeof text, "parameter %d (%d, %d, %d)", p, i1, i2, i3);
  return text;
}

bool Covers(const ParameterLocation& loc, ImageBlock block, std::uint32_t offset) {
  return loc.Valid() && loc.block == block && offset >= loc.offset &&
         offset < loc.offset + std::max<std::uint32_t>(loc.length, 1);
}

// Channel and search group records: the bank and position are found from
// the per-bank counts, the parameter from the image's own addressing.
std::string DescribeRecord(const CustomerDataImage& image, ImageBlock block, std::uint32_t offset) {
  bool channels = block == ImageBlock::Channel;
  std::uint32_t size = channels ? kChannelRecordSize : kSearchGroupRecordSize;
  std::uint32_t record = offset / size;
  for (int bank = 0, first = 0; bank < image.BankCount(); ++bank) {
    auto b = static_cast<std::uint8_t>(bank);
    std::uint32_t count = channels ? image.ChannelCount(b) : image.SearchGroupCount(b);
    if (record < first + count) {
      auto position = static_cast<std::uint16_t>(record - first);
      ParameterNumber low = channels ? 0 : 281, high = channels ? 22 : 283;
      std::string best;
      std::uint32_t best_distance = UINT32_MAX;
      for (ParameterNumber p = low; p <= high; ++p) {
        for (int i3 = 0; i3 < (p == 283 ? 12 : 1); ++i3) {
          ParameterLocation loc = image.ParameterAddress(p, b, position, static_cast<std::uint8_t>(i3));
          if (Covers(loc, block, offset) && offset - loc.offset < best_distance) {
            best_distance = offset - loc.offset;
            best = Name(p, bank, position, i3);
          }
        }
      }
      if (!best.empty()) return best;
      return std::string(channels ? "channel" : "search group") + " record (" +
             std::to_string(bank) + ", " + std::to_string(position) + ")";
    }
    first += static_cast<int>(count);
  }
  return std::string(channels ? "channel block" : "search group block") + " offset " +
         std::to_string(offset);
}

// Parameters whose index1 (and for 244 index2) selects an entry, a bank or
// a sub-field with a place of its own; for every other parameter index1 is
// a byte offset inside the one value found at index1 0.
constexpr std::pair<ParameterNumber, ParameterNumber> kIndexedParameters[] = {
    {243, 261}, {276, 280}, {295, 298}, {304, 305}, {307, 309}, {314, 315}, {317, 317}, {349, 349}};

// The element whose place starts nearest below `offset` holds it (a
// location reports the bytes available from its start, not its own size).
std::string DescribeMain(const CustomerDataImage& image, std::uint32_t offset) {
  if (offset < kDirectorySize) return "section directory word " + std::to_string(offset / 2);
  std::string best;
  std::uint32_t best_distance = UINT32_MAX;
  auto consider = [&](ParameterNumber p, int i1, int i2) {
    ParameterLocation loc =
        image.ParameterAddress(p, static_cast<std::uint8_t>(i1), static_cast<std::uint16_t>(i2), 0);
    if (!Covers(loc, ImageBlock::Main, offset) || offset - loc.offset >= best_distance) return;
    best_distance = offset - loc.offset;
    best = Name(p, i1, i2, 0);
  };
  // Every parameter after the channel record but the search group records.
  for (ParameterNumber p = kParamTcxo; p <= kHighestParameter; ++p) {
    if (p < kParamGroupNumber || p > kParamGroupEntry) consider(p, 0, 0);
  }
  for (auto [low, high] : kIndexedParameters) {
    for (ParameterNumber p = low; p <= high; ++p) {
      for (int i1 = 0; i1 < 64; ++i1) {
        for (int i2 = 0; i2 < (p == 244 || p == 276 ? 10 : 1); ++i2) consider(p, i1, i2);
      }
    }
  }
  return best.empty() ? "main block offset " + std::to_string(offset) : best;
}

}  // namespace

std::string DescribeStreamOffset(const CustomerDataImage& layout, std::uint32_t offset) {
  std::uint32_t main = layout.MainBlockSize();
  std::uint32_t channels = layout.ChannelBlockSize();
  if (offset < main) return DescribeMain(layout, offset);
  if (offset < main + channels) return DescribeRecord(layout, ImageBlock::Channel, offset - main);
  if (offset < layout.TransferSize()) {
    return DescribeRecord(layout, ImageBlock::SearchGroup, offset - main - channels);
  }
  return "beyond the end of the data (offset " + std::to_string(offset) + ")";
}

std::vector<StreamDifference> CompareStreams(std::span<const std::uint8_t> expected,
                                             std::span<const std::uint8_t> actual,
                                             const CustomerDataImage& layout,
                                             std::size_t max_places) {
  std::vector<StreamDifference> found;
  std::size_t end = std::max(expected.size(), actual.size());
  for (std::size_t i = 0; i < end && found.size() < max_places; ++i) {
    int e = i < expected.size() ? expected[i] : -1;
    int a = i < actual.size() ? actual[i] : -1;
    if (e == a) continue;
    std::string where = DescribeStreamOffset(layout, static_cast<std::uint32_t>(i));
    bool known = std::any_of(found.begin(), found.end(),
                             [&](const StreamDifference& d) { return d.where == where; });
    if (!known) found.push_back({static_cast<std::uint32_t>(i), e, a, std::move(where)});
  }
  return found;
}

}  // namespace kvx
