#include "custdata/channel_bank.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "custdata/frequency_checks.h"
#include "custdata/value_conversions.h"

namespace kvx {

namespace {

using namespace channel;

Result SetCount(CustomerDataImage& image, std::uint8_t bank, std::uint32_t count) {
  return image.WriteParameterValue(kChannelCount, bank, 0, 0, count, 2);
}

std::uint32_t Value(const CustomerDataImage& image, ParameterNumber p, std::uint8_t bank,
                    std::uint16_t channel, std::uint8_t size = 1) {
  return image.ReadParameterValue(p, bank, channel, 0, size);
}

// The channel's number as the image gives it (the low 10 bits).
std::uint32_t NumberOf(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t channel) {
  return Value(image, kNumber, bank, channel, 2);
}

// Widths of the raw channel parameters 9..22 (the bit fields and bytes).
constexpr std::uint8_t RawSize(ParameterNumber) { return 1; }

}  // namespace

Result CopyToFollowingChannels(CustomerDataImage& image, ParameterNumber parameter,
                               std::uint8_t bank, std::uint16_t channel) {
  const std::uint16_t count = image.ChannelCount(bank);
  if (channel >= count) return ErrCopyFromLastChannel;
  std::array<std::uint8_t, kChannelRecordSize> value{};
  const auto size = static_cast<std::uint8_t>(value.size());
  image.ReadParameterRaw(parameter, bank, channel, 0, value.data(), size);
  for (std::uint32_t c = channel + 1u; c < count; ++c)
    image.WriteParameterRaw(parameter, bank, static_cast<std::uint16_t>(c), 0, value.data(), size);
  return ResultOk;
}

void MoveChannelBitsGlobal(CustomerDataImage& image, std::uint32_t from, std::uint32_t to) {
  if (from == to) return;
  const std::uint32_t end = kBitArrayChannels;
  if (to < from) {
    // Down: walk upwards; what nothing moves into is cleared.
    for (std::uint32_t g = from; g < end; ++g) image.WriteChannelArrayBits(to + (g - from), image.ReadChannelArrayBits(g));
    for (std::uint32_t g = end - (from - to); g < end; ++g) image.WriteChannelArrayBits(g, {});
  } else {
    // Up: walk downwards; bits pushed beyond the arrays are lost.
    for (std::uint32_t g = end; g-- > from;) {
      const std::uint32_t target = to + (g - from);
      if (target < end) image.WriteChannelArrayBits(target, image.ReadChannelArrayBits(g));
    }
  }
}

void MoveChannelBits(CustomerDataImage& image, std::uint16_t from, std::uint16_t to, std::uint8_t bank) {
  MoveChannelBitsGlobal(image, image.GlobalChannelIndex(bank, from), image.GlobalChannelIndex(bank, to));
}

// The count's write moves the later banks' bits (parameter_write); the
// operations here move the bits of the bank's own channels.
Result AppendChannel(CustomerDataImage& image, std::uint8_t bank) {
  const std::uint16_t count = image.ChannelCount(bank);
  const std::uint32_t end = image.GlobalChannelIndex(bank, count);
  if (Result r = SetCount(image, bank, count + 1u); r != ResultOk) return r;
  if (image.ChannelCount(bank) != count + 1u) return ErrNoMemory;
  image.WriteChannelArrayBits(end, {});  // a blank channel
  return ResultOk;
}

namespace {

// What a new channel holds besides its number; every other value is 0.
struct NewChannelDefault {
  ParameterNumber p;
  std::uint32_t value;
  std::uint8_t size;
};
constexpr NewChannelDefault kNewChannelDefaults[] = {
    {kLet, 15, 1},     {kTxFrequency, 4000, 2}, {kRxFrequency, 4000, 2}, {kTxRaster, 1, 1},
    {kRxRaster, 1, 1}, {kMode, 1, 1},           {kSecurity, 1, 1}};

}  // namespace

std::uint32_t NewChannelValue(ParameterNumber parameter) {
  for (const NewChannelDefault& d : kNewChannelDefaults) {
    if (d.p == parameter) return d.value;
  }
  return 0;
}

Result AddChannel(CustomerDataImage& image, std::uint8_t bank, std::uint16_t number) {
  if (Result r = AppendChannel(image, bank); r != ResultOk) return r;
  const auto c = static_cast<std::uint16_t>(image.ChannelCount(bank) - 1);
  if (Result r = image.WriteParameterValue(kNumber, bank, c, 0, number, 2); r != ResultOk) return r;
  for (const NewChannelDefault& d : kNewChannelDefaults) {
    if (Result r = image.WriteParameterValue(d.p, bank, c, 0, d.value, d.size); r != ResultOk) return r;
  }
  return ResultOk;
}

Result DuplicateChannel(CustomerDataImage& image, std::uint16_t source, std::uint8_t bank) {
  if (source >= image.ChannelCount(bank)) return ErrNotOnChannel;
  if (Result r = AppendChannel(image, bank); r != ResultOk) return r;
  const auto target = static_cast<std::uint16_t>(image.ChannelCount(bank) - 1);
  std::array<std::uint8_t, 12> name{};
  image.ReadParameter(kName, bank, source, 0, name.data(), static_cast<std::uint8_t>(name.size()));
  Result r = image.WriteParameter(kName, bank, target, 0, name.data(), static_cast<std::uint8_t>(name.size()));
  for (ParameterNumber p : {kSelcallId, kMode, kSpacing}) {
    if (r != ResultOk) break;
    r = image.WriteParameterValue(p, bank, target, 0, Value(image, p, bank, source));
  }
  for (ParameterNumber p = kPower; p <= kRxTone; ++p) {
    std::uint8_t byte = 0;
    image.ReadParameterRaw(p, bank, source, 0, &byte, RawSize(p));
    image.WriteParameterRaw(p, bank, target, 0, &byte, RawSize(p));
  }
  return r;
}

Result DeleteAllButFirstChannel(CustomerDataImage& image, std::uint8_t bank) {
  const std::uint16_t count = image.ChannelCount(bank);
  if (count <= 1) return ErrTooFewChannels;
  return SetCount(image, bank, 1);
}

Result DeleteChannel(CustomerDataImage& image, std::uint8_t bank, std::uint16_t channel) {
  const std::uint16_t count = image.ChannelCount(bank);
  if (channel >= count) return ErrNotOnChannel;
  std::array<std::uint8_t, kChannelRecordSize> record{};
  for (std::uint32_t c = channel + 1u; c < count; ++c) {
    image.ReadChannelRecord(bank, static_cast<std::uint16_t>(c), record);
    image.WriteChannelRecord(bank, static_cast<std::uint16_t>(c - 1), record);
  }
  // The bank's later channels' bits move down over the channel's; the
  // count's write then moves the later banks' bits down one.
  const std::uint32_t end = image.GlobalChannelIndex(bank, count);
  for (std::uint32_t g = image.GlobalChannelIndex(bank, channel); g + 1 < end; ++g)
    image.WriteChannelArrayBits(g, image.ReadChannelArrayBits(g + 1));
  return SetCount(image, bank, count - 1u);
}

Result InsertChannel(CustomerDataImage& image, std::uint16_t channel, std::uint8_t bank) {
  const std::uint16_t count = image.ChannelCount(bank);
  if (channel >= count) return ErrNotOnChannel;
  if (Result r = SetCount(image, bank, count + 1u); r != ResultOk) return r;
  if (image.ChannelCount(bank) != count + 1u) return ErrNoMemory;
  std::array<std::uint8_t, kChannelRecordSize> record{};
  for (std::uint32_t c = count; c > channel; --c) {
    image.ReadChannelRecord(bank, static_cast<std::uint16_t>(c - 1), record);
    image.WriteChannelRecord(bank, static_cast<std::uint16_t>(c), record);
  }
  // The later banks' bits moved up with the count; the bank's own channels
  // from `channel` on move up one, the channel's bits standing twice.
  const std::uint32_t at = image.GlobalChannelIndex(bank, channel);
  for (std::uint32_t g = image.GlobalChannelIndex(bank, count); g > at; --g)
    image.WriteChannelArrayBits(g, image.ReadChannelArrayBits(g - 1));
  return ResultOk;
}

Result OrderChannels(CustomerDataImage& image, std::uint8_t bank) {
  const std::uint16_t count = image.ChannelCount(bank);
  Result result = ResultOk;
  std::array<std::uint8_t, kChannelRecordSize> a{}, b{};
  for (int length = count - 1; length >= 1; --length) {
    bool swapped = false;
    for (int i = 0; i < length; ++i) {
      const auto lo = static_cast<std::uint16_t>(i), hi = static_cast<std::uint16_t>(i + 1);
      if (NumberOf(image, bank, hi) >= NumberOf(image, bank, lo)) continue;
      const std::uint32_t inhibit_lo = Value(image, kTxInhibit, bank, lo), inhibit_hi = Value(image, kTxInhibit, bank, hi);
      const std::uint32_t spacing_lo = Value(image, kSpacing, bank, lo), spacing_hi = Value(image, kSpacing, bank, hi);
      image.ReadChannelRecord(bank, lo, a);
      image.ReadChannelRecord(bank, hi, b);
      image.WriteChannelRecord(bank, lo, b);
      image.WriteChannelRecord(bank, hi, a);
      for (Result r : {image.WriteParameterValue(kTxInhibit, bank, lo, 0, inhibit_hi),
                       image.WriteParameterValue(kTxInhibit, bank, hi, 0, inhibit_lo),
                       image.WriteParameterValue(kSpacing, bank, lo, 0, spacing_hi),
                       image.WriteParameterValue(kSpacing, bank, hi, 0, spacing_lo)}) {
        if (result == ResultOk) result = r;
      }
      swapped = true;
    }
    if (!swapped) break;
  }
  // The record swap alone changes no parameter through a write.
  if (count > 1) image.SetDataTouchedFlag(true);
  return result;
}

Result CheckRoomForChannel(const CustomerDataImage& image) {
  const std::uint32_t total = image.TotalChannelCount();
  const std::uint32_t most = image.ReadParameterValue(kMaxChannels, 0, 0, 0, 2);
  // At the radio's ceiling raising "Max. channels" cannot help.
  if (total >= kBitArrayChannels || (total >= most && most >= kBitArrayChannels)) return ErrChannelCeiling;
  if (total >= most) return ErrMaxChannelsReached;
  if (image.EepromUsagePercent(kChannelRecordSize) >= kEditorUsageLimit) return ErrChannelUsageLimit;
  return ResultOk;
}

Result CheckChannelNumber(const CustomerDataImage& image, std::uint8_t bank,
                          std::optional<std::uint16_t> channel, std::uint32_t number) {
  const std::uint16_t count = image.ChannelCount(bank);
  for (std::uint16_t c = 0; c < count; ++c) {
    if (channel && *channel == c) continue;
    if (NumberOf(image, bank, c) == number) return ErrChannelNumberUsed;
  }
  const std::uint8_t groups = image.SearchGroupCount(bank);
  for (std::uint16_t g = 0; g < groups; ++g) {
    if (Value(image, kSearchGroupNumber, bank, g, 2) == number) return ErrNumberUsedByGroup;
  }
  return ResultOk;
}

int ParseChannelNumber(std::string& text) {
  std::uint32_t number = 0;
  bool digits = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return kChannelNumberInvalid;
    digits = true;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (number >= 0xFFFF) return kChannelNumberInvalid;  // 65535 stands for none
  }
  if (!digits) return kChannelNumberBlank;
  char formatted[12];
  std::snprintf(formatted, sizeof formatted, "%03u", static_cast<unsigned>(number));
  text = formatted;
  return static_cast<int>(number);
}

std::uint8_t ClockPullingTest(double mhz, std::optional<std::uint8_t> band) {
  // Margins above (A) and below (B) a multiple of 504 kHz, by band. Bands 5
  // and 6 lie inside and just above the UHF bands 3 and 4 and share their
  // synthesiser, so they take the same margins.
  struct Margins {
    double above, below;
  };
  constexpr std::array<Margins, 7> kMargins = {{{0.015, 0.05}, {0.03, 0.05}, {0.03, 0.05}, {0.05, 0.05},
                                                {0.05, 0.05}, {0.05, 0.05}, {0.05, 0.05}}};
  if (!band || *band >= kMargins.size() || !std::isfinite(mhz) || mhz < 0) return 0;
  const Margins m = kMargins[*band];
  const double n = std::floor(mhz * 1.9841269841269842);
  if ((mhz - n * 0.504) - m.above <= 0.001) return 1;
  if (((n + 1) * 0.504 - mhz) - m.below <= 0.001) return 1;
  return 0;
}

std::uint8_t ClockPullingTest(double mhz) {
  const HardwareCode& code = WorkingHardwareCode();
  return ClockPullingTest(mhz, DecodeHardwareCodeField(std::string_view(code.data(), code.size()),
                                                       kFieldFrequencyBand));
}

Result ConvertChannelFrequency(double mhz, ChannelFrequency& out, BandLimits& limits) {
  if (Result r = CheckBandLimits(mhz, limits); r != ResultOk) return r;
  const std::optional<std::uint16_t> code = ChannelFrequencyCode(mhz);
  if (!code) return ErrOutsideBandLimits;
  const std::uint8_t raster = FrequencyRaster(mhz);
  if (raster != kRaster6k25 && raster != kRaster5k) return ErrOffChannelRaster;
  out = {*code, raster};
  return ResultOk;
}

}  // namespace kvx
