// WriteParameter and the changes a write of certain parameters sets off.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "custdata/channel_bank.h"
#include "custdata/customer_data_image.h"
#include "custdata/image_layout.h"
#include "custdata/key_functions.h"
#include "custdata/selcall_identity.h"
#include "custdata/value_conversions.h"

namespace kvx {

namespace {

constexpr std::uint8_t kModelWithExtraBanks = 8;  // field 10: five more rotary menu banks
constexpr std::uint8_t kExtraRotaryBanks = 5;
constexpr std::uint8_t kUnusedEntryMark = 0x1F;
constexpr std::uint8_t kUnusedSendEntryMark = 0xF8;
constexpr std::uint16_t kNoChannel = 0xFFFF;

using layout::kSectionSize;

struct Change {
  CustomerDataImage& image;
  std::uint8_t i1;
  std::uint16_t i2;
  std::uint16_t old_value;
  std::uint16_t new_value;
};

bool In(std::uint16_t v, std::initializer_list<std::uint16_t> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// Runs steps until one fails; gives the first failure.
Result Write(CustomerDataImage& image, ParameterNumber p, std::uint8_t i1, std::uint32_t v,
             std::uint8_t size = 1) {
  return image.WriteParameterValue(p, i1, 0, 0, v, size);
}

std::uint8_t RotaryBanks(const CustomerDataImage& image, std::uint32_t banks) {
  return static_cast<std::uint8_t>(banks + image.RotaryMenuBanks() - image.BankCount());
}

// Adds a per-bank section or resizes it when it already exists.
Result AddOrResize(CustomerDataImage& image, int section, std::uint32_t old_count,
                   std::uint32_t new_count) {
  if (image.DirectoryWord(section) == 0) {
    return image.AddSection(section, layout::SectionElementSize(section) * new_count);
  }
  return image.ResizeSection(section, old_count, new_count);
}

Result Remove(CustomerDataImage& image, int section) {
  return image.RemoveSection(section, kSectionSize[static_cast<std::size_t>(section)]);
}
Result Add(CustomerDataImage& image, int section) {
  return image.AddSection(section, kSectionSize[static_cast<std::size_t>(section)]);
}

Result ChannelNumber(const Change& c) {  // 0
  std::uint16_t count = c.image.ChannelCount(c.i1);
  if (c.i2 < count || c.i2 == 0xFFFF) return ResultOk;
  return Write(c.image, 279, c.i1, c.i2 + 1u, 2);
}

Result PasswordFunction(const Change& c) {  // 62
  if (c.old_value == c.new_value) return ResultOk;
  if (In(c.old_value, {1, 3}) && In(c.new_value, {0, 2})) return ResultOk;
  return Add(c.image, 17);
}

Result RotaryControl(const Change& c) {  // 110
  std::uint8_t n = RotaryBanks(c.image, c.image.BankCount());
  Result r = ResultOk;
  if ((c.old_value == 1 && c.new_value != 1) || n == 0) {
    r = c.image.RemoveSection(8, 20u * n);
  }
  if (r == ResultOk && c.old_value != 1 && c.new_value == 1) r = c.image.AddSection(8, 20u * n);
  return r;
}

Result MenuSlot(const Change& c) {  // 111..123
  if (c.old_value == c.new_value) return ResultOk;
  int holding_old = 0, holding_new = 0;
  for (ParameterNumber p = kParamFirstMenuSlot; p <= kParamLastMenuSlot; ++p) {
    std::uint32_t v = c.image.ReadParameterValue(p);
    holding_old += v == c.old_value;
    holding_new += v == c.new_value;
  }
  Result r = ResultOk;
  if (holding_old == 1) {
    if (c.old_value == 3) r = Remove(c.image, 15);
    if (c.old_value == 4) r = Remove(c.image, 18);
    if (c.old_value == 5) r = Remove(c.image, 16);
  }
  if (holding_new == 0) {
    if (c.new_value == 3 && (r = Add(c.image, 15)) == ResultOk) {
      for (std::uint8_t e = 0; e < 10; ++e) Write(c.image, 305, e, kUnusedEntryMark);
    }
    if (c.new_value == 4 && (r = Add(c.image, 18)) == ResultOk) {
      for (std::uint8_t e = 0; e < 10; ++e) Write(c.image, 315, e, kUnusedSendEntryMark);
    }
    if (c.new_value == 5) r = Add(c.image, 16);
  }
  return r;
}

Result StatusMessageCount(const Change& c) {  // 130
  if (c.old_value == 0 && c.new_value > 0) return c.image.AddSection(12, 20u * c.new_value);
  if (c.old_value > 0 && c.new_value == 0) return c.image.RemoveSection(12, 20u * c.old_value);
  if (c.old_value != c.new_value) return c.image.ResizeSection(12, c.old_value, c.new_value);
  return ResultOk;
}

Result BankCount(const Change& c) {  // 131
  CustomerDataImage& image = c.image;
  std::uint32_t old_banks = c.old_value, new_banks = c.new_value;
  if (old_banks == new_banks) return ResultOk;
  Result r = ResultOk;
  if (new_banks > old_banks) {
    r = old_banks == 0 ? image.AddSection(9, 17 * new_banks) : image.ResizeSection(9, old_banks, new_banks);
    for (std::uint32_t b = old_banks; r == ResultOk && b < new_banks; ++b) {
      auto bank = static_cast<std::uint8_t>(b);
      Result s = Write(image, 279, bank, 0, 2);
      if (s == ResultOk) s = Write(image, 277, bank, 0);
      if (s == ResultOk) s = Write(image, 278, bank, kNoChannel, 2);
      if (s != ResultOk) r = s;
    }
  } else {
    for (std::uint32_t b = new_banks; r == ResultOk && b < old_banks; ++b) {
      auto bank = static_cast<std::uint8_t>(b);
      r = Write(image, 279, bank, 0, 2);
      if (r == ResultOk) r = Write(image, 277, bank, 0);
    }
    if (r == ResultOk) r = image.ResizeSection(9, old_banks, new_banks);
  }
  if (r != ResultOk) return r;

  image.WriteParameterRawValue(131, 0, 0, 0, new_banks);
  if (image.ReadParameterValue(110) == 1) {
    // Resized when present: the extra banks of some models create it early.
    r = AddOrResize(image, 8, RotaryBanks(image, old_banks), RotaryBanks(image, new_banks));
    if (r != ResultOk) return r;
  }
  if (image.ReadParameterValue(133) == 1) {
    r = AddOrResize(image, 13, old_banks, new_banks);
    for (std::uint32_t b = old_banks; r == ResultOk && b < new_banks; ++b) {
      Write(image, 297, static_cast<std::uint8_t>(b), kNoChannel, 2);
      Write(image, 298, static_cast<std::uint8_t>(b), kNoChannel, 2);
    }
  }
  return r;
}

Result Searching(const Change& c) {  // 132
  if (c.old_value == 0 && c.new_value != 0) return Add(c.image, 11);
  if (c.old_value != 0 && c.new_value == 0) {
    std::uint32_t banks = c.image.BankCount();
    for (std::uint32_t b = 0; b < banks; ++b) Write(c.image, 277, static_cast<std::uint8_t>(b), 0);
    return Remove(c.image, 11);
  }
  return ResultOk;
}

Result DualWatch(const Change& c) {  // 133
  CustomerDataImage& image = c.image;
  std::uint32_t banks = image.BankCount();
  if (c.old_value == 0 && c.new_value == 1) {
    Result r = Add(image, 14);
    if (r == ResultOk && banks > 0) r = image.AddSection(13, 4 * banks);
    for (std::uint32_t b = 0; b < banks; ++b) {
      Write(image, 297, static_cast<std::uint8_t>(b), kNoChannel, 2);
      Write(image, 298, static_cast<std::uint8_t>(b), kNoChannel, 2);
    }
    return r;
  }
  if (c.old_value == 1 && c.new_value == 0) {
    Result r = Remove(image, 14);
    if (r == ResultOk) r = image.RemoveSection(13, 4 * banks);
    return r;
  }
  return ResultOk;
}

Result Selcall(const Change& c) {  // 134
  CustomerDataImage& image = c.image;
  std::uint16_t o = c.old_value, n = c.new_value;
  Result r = ResultOk;
  // Each step: a first action and, if it succeeded, a second one.
  auto step = [&r](Result first, auto then) {
    Result s = first == ResultOk ? then() : first;
    if (r == ResultOk) r = s;
  };
  auto clear_messages = [&] { return Write(image, 130, 0, 0); };
  if (o != 0 && n == 0) step(Remove(image, 3), clear_messages);
  if (o == 0 && n != 0) step(Add(image, 3), clear_messages);
  if (In(o, {0, 2}) && In(n, {1, 3})) step(Add(image, 4), [&] { return Write(image, 350, 0, 1); });
  if (In(o, {0, 1}) && In(n, {2, 3})) step(Add(image, 5), [&] { return Add(image, 6); });
  if (In(o, {1, 3}) && In(n, {0, 2})) step(Remove(image, 4), clear_messages);
  if (In(o, {2, 3}) && In(n, {0, 1})) step(Remove(image, 5), [&] { return Remove(image, 6); });
  return r;
}

Result DigitalEncryption(const Change& c) {  // 135
  if (c.old_value == c.new_value) return ResultOk;  // a same-value write keeps the sections
  if (c.old_value == 0 && c.new_value == 1) {
    Result r = Add(c.image, 1);
    if (r == ResultOk) r = Add(c.image, 19);
    return r;
  }
  Result r = Remove(c.image, 1);
  if (r == ResultOk) r = Remove(c.image, 19);
  return r;
}

Result AnalogueEncryption(const Change& c) {  // 137
  if (In(c.old_value, {1, 2}) && c.new_value == 0) return Remove(c.image, 19);
  if (c.old_value == 0 && In(c.new_value, {1, 2})) return Add(c.image, 19);
  return ResultOk;
}

Result ChannelIdentities(const Change& c) {  // 140
  if (c.old_value == 0 && c.new_value == 1) return Add(c.image, 7);
  if (c.old_value == 1 && c.new_value == 0) return Remove(c.image, 7);
  return ResultOk;
}

// The "Protected" bits are one array by global search group index (bank 0
// reaches every bit, as far as section 11 holds them).
std::uint32_t FirstGroupOf(const CustomerDataImage& image, std::uint32_t bank) {
  std::uint32_t first = 0;
  for (std::uint32_t b = 0; b < bank; ++b) first += image.SearchGroupCount(static_cast<std::uint8_t>(b));
  return first;
}
std::uint32_t ProtectBitsHeld(const CustomerDataImage& image) {
  std::uint32_t n = 0;
  while (n < 0xFFFF && image.ParameterAddress(kParamGroupProtect, 0, static_cast<std::uint16_t>(n), 0).Valid()) ++n;
  return n;
}
std::uint32_t ProtectBit(const CustomerDataImage& image, std::uint32_t g) {
  return image.ReadParameterRawValue(kParamGroupProtect, 0, static_cast<std::uint16_t>(g));
}
void SetProtectBit(CustomerDataImage& image, std::uint32_t g, std::uint32_t bit) {
  image.WriteParameterRawValue(kParamGroupProtect, 0, static_cast<std::uint16_t>(g), 0, bit);
}

Result SearchGroupCount(const Change& c) {  // 277
  CustomerDataImage& image = c.image;
  const std::uint32_t end = FirstGroupOf(image, c.i1) + c.old_value;
  const std::uint32_t new_end = end - c.old_value + c.new_value;
  const std::uint32_t used = FirstGroupOf(image, image.BankCount());
  const Result r = image.ResizeBank(kBankSearchGroups, c.i1, c.old_value, c.new_value);
  if (r != ResultOk || end == new_end) return r;
  // The later banks' bits follow their groups; a new group takes none of
  // theirs (beyond the groups the bits stay as they are).
  const std::uint32_t held = ProtectBitsHeld(image);
  if (new_end > end) {
    for (std::uint32_t g = held; g-- > end;) {
      if (g + (new_end - end) < held) SetProtectBit(image, g + (new_end - end), ProtectBit(image, g));
    }
    for (std::uint32_t g = end; g < new_end && g < used && g < held; ++g) SetProtectBit(image, g, 0);
  } else {
    for (std::uint32_t g = end; g < held; ++g) SetProtectBit(image, new_end + (g - end), ProtectBit(image, g));
    for (std::uint32_t g = held - std::min(held, end - new_end); g < held; ++g) SetProtectBit(image, g, 0);
  }
  return r;
}

Result ChannelCount(const Change& c) {  // 279
  const std::uint32_t end = c.image.GlobalChannelIndex(c.i1, c.old_value);
  const std::uint32_t new_end = c.image.GlobalChannelIndex(c.i1, c.new_value);
  const std::uint32_t used = c.image.TotalChannelCount();
  const Result r = c.image.ResizeBank(kBankChannels, c.i1, c.old_value, c.new_value);
  if (r != ResultOk) return r;
  // TX inhibit and spacing are kept by global channel index: the later
  // banks' bits follow their channels, and a new channel takes none of
  // theirs (beyond the channels the bits stay as they are).
  MoveChannelBitsGlobal(c.image, end, new_end);
  for (std::uint32_t g = end; g < new_end && g < used; ++g) c.image.WriteChannelArrayBits(g, {});
  return r;
}

Result SearchGroupNumber(const Change& c) {  // 281
  std::uint8_t count = c.image.SearchGroupCount(c.i1);
  if (c.i2 < count || c.i2 >= 0xFF) return ResultOk;  // the count is a byte
  Result r = Write(c.image, 277, c.i1, c.i2 + 1u);
  // A group made by its number lists nothing yet, as on its screen.
  constexpr std::uint8_t kEntries = 12;  // entries 0..9, Pr1, Pr2
  for (std::uint32_t g = count; r == ResultOk && g < c.image.SearchGroupCount(c.i1); ++g) {
    for (std::uint8_t e = 0; e < kEntries && r == ResultOk; ++e)
      r = c.image.WriteParameterValue(kParamGroupEntry, c.i1, static_cast<std::uint16_t>(g), e, 0xFFFF, 2);
  }
  return r;
}

Result StatusMessage(const Change& c) {  // 295
  std::uint32_t count = c.image.ReadParameterValue(130);
  if (c.i1 < count || c.i1 == 0xFF) return ResultOk;  // the count is a byte
  Result r = Write(c.image, 130, 0, c.i1 + 1u);
  // Without a count to raise (no image) the entries are not marked: each
  // marking write would raise the count again.
  if (c.image.ReadParameterValue(130) != c.i1 + 1u) return r;
  for (std::uint32_t e = count; e < c.i1; ++e) Write(c.image, 295, static_cast<std::uint8_t>(e), kUnusedEntryMark);
  return r;
}

Result StatusMessageText(const Change& c) {  // 296
  // An entry beyond the count is made by its status digits, empty.
  if (c.i1 < c.image.ReadParameterValue(130) || c.i1 == 0xFF) return ResultOk;
  std::array<std::uint8_t, kStatusDigits> empty{};
  (void)ParseStatusDigits("", empty);
  return c.image.WriteParameter(295, c.i1, 0, 0, empty.data(), kStatusDigits);
}

struct ChangeRule {
  ParameterNumber first;
  ParameterNumber last;
  Result (*run)(const Change&);
  // Runs even when the written element does not exist yet (it creates it).
  bool creates_storage = false;
};

constexpr ChangeRule kChangeRules[] = {
    {0, 0, ChannelNumber, true},
    {62, 62, PasswordFunction},
    {110, 110, RotaryControl},
    {kParamFirstMenuSlot, kParamLastMenuSlot, MenuSlot},
    {130, 130, StatusMessageCount},
    {131, 131, BankCount},
    {132, 132, Searching},
    {133, 133, DualWatch},
    {134, 134, Selcall},
    {135, 135, DigitalEncryption},
    {137, 137, AnalogueEncryption},
    {140, 140, ChannelIdentities},
    {277, 277, SearchGroupCount},
    {279, 279, ChannelCount},
    {281, 281, SearchGroupNumber, true},
    {295, 295, StatusMessage, true},
    {296, 296, StatusMessageText, true},
};

// ---- Values kept in step with a stored value: run after the store, so that
// the editor's screens, kvx40-cli and every other writer give one image.

struct Stored {
  CustomerDataImage& image;
  ParameterNumber p;
  std::uint8_t i1;
  std::uint16_t i2;
  std::uint16_t old_value;  // first byte, 16 bits for the channel frequencies
  std::uint16_t new_value;
};

constexpr std::uint8_t kSystemNone = 10;                  // "Encode system 2": none
constexpr std::uint8_t kRepeatInhibit = 2, kRepeatTime = 3;  // record sub-fields 247..261
constexpr std::uint16_t kNoTransmit = 0xFFFF;

Result ChannelWrite(const Stored& s, ParameterNumber p, std::uint32_t v) {
  return s.image.WriteParameterValue(p, s.i1, s.i2, 0, v, 1);
}

Result EncodeSystem2(const Stored& s) {  // 233: none takes system 2 from every encode identity
  return s.new_value == kSystemNone ? RewriteEncodeIdentitiesToSystem1(s.image) : ResultOk;
}

Result RecordRepeatInhibit(const Stored& s) {  // 247..261 sub-field 2: the time means nothing without it
  if (s.i1 != kRepeatInhibit || s.new_value != 0) return ResultOk;
  return Write(s.image, s.p, kRepeatTime, 0);
}

Result IdentityLimit(const Stored& s) {  // 53..55 lowered: the identities it governs are cleared
  return s.new_value < s.old_value ? ClearIdentitiesOfLimit(s.image, s.p) : ResultOk;
}

// A channel frequency code gives its raster flag (6.25 or 5 kHz; a code on
// neither keeps the flag) and, received, its clock pulling mark, in the
// band of the image's hardware code.
Result ChannelFrequencyMarks(const Stored& s, bool receive) {
  const auto band = DecodeHardwareCodeField(s.image.ReadHardwareCode(), kFieldFrequencyBand);
  const auto base = band ? BandBaseMHz(*band) : std::nullopt;
  if (!base) return ResultOk;
  const double mhz = FrequencyFromCode(s.new_value, *base);
  const std::uint8_t raster = FrequencyRaster(mhz);
  Result r = ResultOk;
  if (raster == kRaster6k25 || raster == kRaster5k) r = ChannelWrite(s, receive ? 8 : 7, raster);
  if (r == ResultOk && receive) r = ChannelWrite(s, 6, ClockPullingTest(mhz, band));
  return r;
}

Result ChannelReceiveFrequency(const Stored& s) { return ChannelFrequencyMarks(s, true); }  // 3

Result ChannelTransmitFrequency(const Stored& s) {  // 2: receive only sends no selcall or DTMF
  if (s.new_value != kNoTransmit) return ChannelFrequencyMarks(s, false);
  Result r = ResultOk;
  for (ParameterNumber q : {4, 12, 13}) {  // selcall identity, DTMF, TX selcall
    if (r == ResultOk) r = ChannelWrite(s, q, 0);
  }
  return r;
}

Result ChannelTxSelcall(const Stored& s) {  // 13 off: no selcall identity
  return s.new_value == 0 ? ChannelWrite(s, 4, 0) : ResultOk;
}

Result ChannelRxSelcall(const Stored& s) {  // 14 off: the channel is open
  return s.new_value == 0 ? ChannelWrite(s, 5, 1) : ResultOk;
}



struct StoredRule {
  ParameterNumber first;
  ParameterNumber last;
  Result (*run)(const Stored&);
};

constexpr StoredRule kStoredRules[] = {
    {2, 2, ChannelTransmitFrequency},
    {3, 3, ChannelReceiveFrequency},
    {13, 13, ChannelTxSelcall},
    {14, 14, ChannelRxSelcall},
    {53, 55, IdentityLimit},
    {233, 233, EncodeSystem2},
    {247, 261, RecordRepeatInhibit},
};

// The selcall system data beside the identities' own sources (their screen
// recomputes the derived values after every store; 236, 241 and 242 are
// those values and are not among them).
constexpr ParameterNumber kSelcallSystemData[] = {53, 54, 55, 232, 233, 234, 235, 238, 239, 240, 350};
bool SelcallSystemData(ParameterNumber p) {
  return std::find(std::begin(kSelcallSystemData), std::end(kSelcallSystemData), p) != std::end(kSelcallSystemData);
}

Result KeepStoredValuesInStep(const Stored& s) {
  Result r = ResultOk;
  for (const StoredRule& rule : kStoredRules) {
    if (s.p >= rule.first && s.p <= rule.last) r = rule.run(s);
  }
  if (AffectsSelcallDerivedValues(s.p) || SelcallSystemData(s.p)) {
    const Result derived = UpdateSelcallDerivedValues(s.image);
    if (r == ResultOk) r = derived;
  }
  return r;
}

// Settings whose change can take key functions, menus or banks away.
bool FeatureSetting(ParameterNumber p) { return p == 52 || p == 144 || (p >= 131 && p <= 139); }

const ChangeRule* FindRule(ParameterNumber p) {
  for (const ChangeRule& rule : kChangeRules) {
    if (p >= rule.first && p <= rule.last) return &rule;
  }
  return nullptr;
}

}  // namespace

std::uint16_t CustomerDataImage::RotaryMenuBanks() const {
  std::uint8_t model = 0xFF;
  ReadParameter(kParamHardwareCode, kFieldTransceiverModel, 0, 0, &model, 1);
  return static_cast<std::uint16_t>(BankCount() + (model == kModelWithExtraBanks ? kExtraRotaryBanks : 0));
}

Result CustomerDataImage::WriteParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                         std::uint8_t i3, const std::uint8_t* value,
                                         std::uint8_t size) {
  if (value == nullptr || size == 0) {
    touched_ = true;
    return ResultOk;
  }
  if (p == kParamHardwareCode) {
    std::uint8_t code[kHardwareCodeSize];
    ReadParameterRaw(kParamHardwareCode, 0, 0, 0, code, sizeof code);
    const auto before = DecodeHardwareCodeField(std::span<const std::uint8_t>(code), i1);
    if (i1 < kHardwareCodeFieldCount) EncodeHardwareCodeField(std::span<std::uint8_t>(code), i1, value[0]);
    WriteParameterRaw(kParamHardwareCode, 0, 0, 0, code, sizeof code);
    modified_ = touched_ = true;
    // A field that matched nothing before has nothing to follow up.
    return before ? ApplyFeatureChange(*this, p, i1, *before) : ResultOk;
  }

  std::uint8_t small[32];
  std::vector<std::uint8_t> large;
  std::uint8_t* old = small;
  if (size > sizeof small) {
    try {
      large.resize(size);
    } catch (const std::bad_alloc&) {
      return ErrNoMemory;
    }
    old = large.data();
  }
  ReadParameter(p, i1, i2, i3, old, size);
  if (p != kParamProgrammerSerial && std::memcmp(old, value, size) != 0) modified_ = true;

  Result result = ResultOk;
  const ChangeRule* rule = FindRule(p);
  if (rule != nullptr && (rule->creates_storage || ParameterAddress(p, i1, i2, i3).Valid())) {
    bool word = p == 279;
    Change change{*this, i1, i2,
                  static_cast<std::uint16_t>(old[0] | (word && size > 1 ? old[1] << 8 : 0)),
                  static_cast<std::uint16_t>(value[0] | (word && size > 1 ? value[1] << 8 : 0))};
    result = rule->run(change);
  }
  // A record count whose records could not be made is kept as it was: a
  // count without its records would shift every later bank's records.
  bool count_failed = result != ResultOk && (p == 277 || p == 279);
  if (!count_failed) WriteParameterRaw(p, i1, i2, i3, value, size);
  if (p == kParamTransmitPower1 && (i1 == 4 || i1 == 5)) {
    for (ParameterNumber q : {47, 48, 49}) WriteParameterRaw(q, i1, i2, i3, value, size);
  }
  touched_ = true;
  if (result == ResultOk && FeatureSetting(p)) {
    const auto before = static_cast<std::uint16_t>(old[0] | (p == 144 && size > 1 ? old[1] << 8 : 0));
    result = ApplyFeatureChange(*this, p, i1, before);
  }
  if (result == ResultOk && !count_failed && ParameterAddress(p, i1, i2, i3).Valid()) {
    const bool word = (p == 2 || p == 3) && size > 1;
    result = KeepStoredValuesInStep({*this, p, i1, i2, static_cast<std::uint16_t>(old[0] | (word ? old[1] << 8 : 0)),
                                     static_cast<std::uint16_t>(value[0] | (word ? value[1] << 8 : 0))});
  }
  return result;
}

}  // namespace kvx
