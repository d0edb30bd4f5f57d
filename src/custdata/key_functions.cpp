#include "custdata/key_functions.h"

#include <algorithm>

#include "custdata/customer_data_image.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {

namespace {

using Settings = KeyFunctionSettings;

bool Is(std::optional<std::uint8_t> v, std::initializer_list<std::uint8_t> set) {
  return v && std::find(set.begin(), set.end(), *v) != set.end();
}
bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

bool SelcallEncodes(const Settings& s) { return s.selcall == 1 || s.selcall == 3; }
bool SelcallDecodes(const Settings& s) { return s.selcall == 2 || s.selcall == 3; }
std::uint8_t Analogue(const Settings& s) { return s.encryption & 3; }
bool CtcssFitted(const Settings& s) { return Is(s.major_options, {1, 3, 5, 7, 11, 13, 14, 15, 16, 18}); }

bool AlarmOn(const Settings& s) { return s.alarm != 0; }
bool Decodes(const Settings& s) { return SelcallDecodes(s); }
bool DecodesWithCtcss(const Settings& s) { return SelcallDecodes(s) && CtcssFitted(s); }
bool Searching(const Settings& s) { return s.searching != 0; }
bool SearchingOrDecodes(const Settings& s) { return s.searching != 0 || SelcallDecodes(s); }
bool DualWatch(const Settings& s) { return s.dual_watch == 1; }
bool Vox(const Settings& s) { return !Is(s.major_options, {13, 14, 15, 18}); }
bool SelcallFitted(const Settings& s) { return s.selcall != 0; }
bool Dtmf(const Settings& s) { return s.dtmf != 0; }
bool ClearSecure(const Settings& s) {
  return Is(s.model, {10}) || (Is(s.major_options, {4, 5, 6, 7, 8, 9, 10, 11, 12}) && s.encryption == 1);
}
bool KeyErase(const Settings& s) { return Analogue(s) != 0 || Is(s.model, {10}); }
bool Scan(const Settings& s) { return Is(s.model, {8}) && s.searching != 0; }
bool Digital(const Settings& s) { return s.digital_encryption != 0; }
bool SecureMode(const Settings& s) { return Is(s.lcd, {6, 7}) ? Analogue(s) != 0 : Digital(s); }
bool ToneA(const Settings& s) { return Is(s.model, {11}); }
bool Vogad(const Settings& s) { return Is(s.model, {1}) && In(Analogue(s), {1, 2}); }
bool Transcrypt(const Settings& s) {
  return Is(s.lcd, {6, 7}) && In(Analogue(s), {1, 2}) && Is(s.major_options, {13, 14});
}

struct KeyRule {
  std::uint8_t first, last;
  bool (*available)(const Settings&);
};

// Codes not listed are always available.
constexpr KeyRule kKeyRules[] = {
    {129, 130, [](const Settings& s) { return SelcallEncodes(s); }},  // Send 1, Send 2
    {131, 131, AlarmOn},
    {132, 132, Decodes},                                              // SELCALL def/reset
    {133, 133, DecodesWithCtcss},                                     // SELC/CTCSS defeat
    {135, 135, Decodes},                                              // SELCALL reset
    {136, 138, CtcssFitted},                                          // CTCSS defeat enc/dec/both
    {140, 140, Searching},                                            // Search resume
    {141, 141, SearchingOrDecodes},                                   // Search/Msg clear
    {144, 144, DualWatch},
    {153, 153, [](const Settings& s) { return SelcallEncodes(s); }},  // Sidetone on/off
    {154, 154, Vox},
    {155, 155, SelcallFitted},                                        // Ext alert on/off
    {162, 162, Dtmf},                                                 // DTMF Recall
    {168, 168, ClearSecure},
    {169, 169, KeyErase},
    {173, 173, Scan},
    {174, 174, SecureMode},
    {175, 178, Digital},                                              // BER RX .. BER TX 5% ERROR
    {179, 180, ToneA},
    {181, 181, Vogad},
    {183, 184, Transcrypt},                                           // Emergency, Force Download
};

std::optional<std::uint8_t> Field(const CustomerDataImage& image, int field) {
  return DecodeHardwareCodeField(image.ReadHardwareCode(), field);
}

bool HoldsKeyFunctions(ParameterNumber p) {
  return (p >= kParamFirstSoftKey && p <= kParamLastSoftKey) ||
         (p >= kParamFirstVaFunction && p <= kParamLastVaFunction);
}

template <typename Remove>
void ForEachKeyColumn(CustomerDataImage& image, Remove remove) {
  for (ParameterNumber p = kParamFirstSoftKey; p <= kParamLastVaFunction; ++p) {
    if (!HoldsKeyFunctions(p)) continue;
    for (std::uint8_t column = 0; column < 3; ++column) {
      const auto code = static_cast<std::uint8_t>(image.ReadParameterValue(p, column));
      if (code != key_code::kNone && remove(code)) image.WriteParameterValue(p, column, 0, 0, key_code::kNone);
    }
  }
}

// Every named function among first..last that the settings no longer support.
void RemoveUnavailable(CustomerDataImage& image, int first = key_code::kFirstNamed,
                       int last = key_code::kLastNamed) {
  const Settings s = KeyFunctionSettingsOf(image);
  ForEachKeyColumn(image, [&](std::uint8_t code) {
    return code >= first && code <= last && !KeyFunctionAvailable(s, code);
  });
}

Result Keep(Result& first, Result r) {
  if (first == ResultOk) first = r;
  return first;
}

Result Write(CustomerDataImage& image, ParameterNumber p, std::uint8_t i1, std::uint32_t v,
             std::uint8_t size = 1) {
  return image.WriteParameterValue(p, i1, 0, 0, v, size);
}

constexpr std::uint16_t kNoChannel = 0xFFFF;
constexpr std::uint8_t kRotaryPositions = 10;
constexpr std::uint8_t kModelWithExtraBanks = 8;
constexpr std::uint8_t kExtraRotaryBanks = 5;

void FillRotaryBanks(CustomerDataImage& image, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t b = first; b < last; ++b) {
    for (std::uint16_t position = 0; position < kRotaryPositions; ++position)
      image.WriteParameterRawValue(276, static_cast<std::uint8_t>(b), position, 0, kNoChannel, 2);
  }
}

Result BankCountChanged(CustomerDataImage& image, std::uint16_t old_banks) {
  const std::uint8_t banks = image.BankCount();
  Result r = ResultOk;
  if (banks == 1) Keep(r, RemoveMenuValue(image, {menu_value::kChannelBank}));
  if (banks > old_banks && image.ReadParameterValue(kParamRotaryControl) == 1) {
    // The new banks sit behind the old ones, the extra banks of a model after both.
    const std::uint32_t extra = image.RotaryMenuBanks() - banks;
    FillRotaryBanks(image, old_banks + extra, banks + extra);
  }
  return r;
}

Result MaxChannelBanksLowered(CustomerDataImage& image) {
  const std::uint32_t max = std::max<std::uint32_t>(1, image.ReadParameterValue(52));
  if (image.BankCount() <= max) return ResultOk;
  return Write(image, 131, 0, max);
}

Result MaxChannelsLowered(CustomerDataImage& image) {
  if (image.TotalChannelCount() <= image.ReadParameterValue(kParamMaxChannels, 0, 0, 0, 2)) return ResultOk;
  Result r = Write(image, 131, 0, 1);
  Keep(r, Write(image, 279, 0, 1, 2));
  return r;
}

Result SelcallChanged(CustomerDataImage& image, std::uint16_t old_value) {
  const Settings s = KeyFunctionSettingsOf(image);
  if (s.selcall == old_value) return ResultOk;
  Result r = ResultOk;
  if (!SelcallEncodes(s)) {
    RemoveKeyFunction(image, {key_code::kSend1, key_code::kSend2, key_code::kAlarm});
    Keep(r, RemoveMenuValue(image, {menu_value::kStatus, menu_value::kSend1}));
    // Both are shown only while selcall encodes (the alarm also with encryption).
    Keep(r, Write(image, 140, 0, 0));
    if (Analogue(s) == 0) Keep(r, Write(image, kParamAlarm, 0, 0));
  }
  if (!SelcallDecodes(s)) {
    RemoveKeyFunction(image, {key_code::kSelcallDefeatReset, key_code::kSelcallReset});
    if (!CtcssFitted(s)) RemoveKeyFunction(image, {key_code::kSelcallCtcssDefeat, key_code::kAlarm});
  }
  if (s.selcall == 0) Keep(r, RemoveMenuValue(image, {menu_value::kUserId}));
  return r;
}

Result HardwareCodeChanged(CustomerDataImage& image, std::uint8_t field, std::uint16_t old_value) {
  const auto now = Field(image, field);
  if (!now || *now == old_value) return ResultOk;
  Result r = ResultOk;
  if (field == kFieldCaseType && !Is(now, {2, 5, 6, 7})) {
    // No keypad any more: its soft keys have nothing to do.
    for (ParameterNumber p = kParamFirstKeypadKey; p <= kParamLastKeypadKey; ++p) {
      for (std::uint8_t column = 0; column < 3; ++column) Write(image, p, column, key_code::kNone);
    }
  }
  if (field == kFieldMajorOptions && !CtcssFitted(KeyFunctionSettingsOf(image))) {
    Keep(r, RemoveMenuValue(image, {menu_value::kCtcss}));
    for (std::uint8_t bank = 0; bank < image.BankCount(); ++bank) {
      for (std::uint16_t c = 0; c < image.ChannelCount(bank); ++c) {
        image.WriteParameterValue(17, bank, c, 0, 0);
        image.WriteParameterValue(18, bank, c, 0, 0);
      }
    }
  }
  if (field == kFieldTransceiverModel && image.ReadParameterValue(kParamRotaryControl) == 1 &&
      (old_value == kModelWithExtraBanks) != (*now == kModelWithExtraBanks)) {
    const std::uint32_t banks = image.BankCount();
    const std::uint32_t old_banks = banks + (old_value == kModelWithExtraBanks ? kExtraRotaryBanks : 0);
    const std::uint32_t new_banks = image.RotaryMenuBanks();
    Keep(r, image.ResizeSection(8, old_banks, new_banks));
    if (new_banks > old_banks) FillRotaryBanks(image, old_banks, new_banks);
  }
  RemoveUnavailable(image);
  return r;
}

}  // namespace

KeyFunctionSettings KeyFunctionSettingsOf(const CustomerDataImage& image) {
  auto byte = [&image](ParameterNumber p) { return static_cast<std::uint8_t>(image.ReadParameterValue(p)); };
  return {.selcall = byte(134), .alarm = byte(kParamAlarm), .searching = byte(132), .dual_watch = byte(133),
          .dtmf = byte(138), .encryption = byte(kParamAnalogueEncryption), .digital_encryption = byte(135),
          .major_options = Field(image, kFieldMajorOptions), .model = Field(image, kFieldTransceiverModel),
          .lcd = Field(image, kFieldLcdType)};
}

bool KeyFunctionAvailable(const KeyFunctionSettings& settings, int code) {
  for (const KeyRule& rule : kKeyRules) {
    if (code >= rule.first && code <= rule.last) return rule.available(settings);
  }
  return true;
}

bool KeyFunctionAvailable(const CustomerDataImage& image, int code) {
  return KeyFunctionAvailable(KeyFunctionSettingsOf(image), code);
}

void RemoveKeyFunction(CustomerDataImage& image, std::initializer_list<std::uint8_t> codes) {
  ForEachKeyColumn(image,
                   [&](std::uint8_t code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); });
}

Result RemoveMenuValue(CustomerDataImage& image, std::initializer_list<std::uint8_t> values) {
  auto held = [&](std::uint32_t v) { return std::find(values.begin(), values.end(), v) != values.end(); };
  Result r = ResultOk;
  for (ParameterNumber p = kParamFirstMenuSlot; p <= kParamLastMenuSlot; ++p) {
    const std::uint32_t v = image.ReadParameterValue(p);
    if (v == menu_value::kNone || !held(v)) continue;
    Keep(r, Write(image, p, 0, menu_value::kNone));
    const auto text = static_cast<ParameterNumber>(kParamFirstMenuText + (p - kParamFirstMenuSlot));
    Keep(r, image.WriteParameterText(text, 0, 0, 0, "", 12));
  }
  const std::uint32_t rotary = image.ReadParameterValue(kParamRotaryControl);
  if (rotary != menu_value::kNone && held(rotary)) Keep(r, Write(image, kParamRotaryControl, 0, menu_value::kNone));
  return r;
}

Result ApplyFeatureChange(CustomerDataImage& image, ParameterNumber p, std::uint8_t index1,
                          std::uint16_t old_value) {
  const std::uint32_t now = p == 144 ? image.ReadParameterValue(p, 0, 0, 0, 2) : image.ReadParameterValue(p);
  if (p != kParamHardwareCode && now == old_value) return ResultOk;
  switch (p) {
    case 52: return now < old_value ? MaxChannelBanksLowered(image) : ResultOk;
    case 144: return now < old_value ? MaxChannelsLowered(image) : ResultOk;
    case 131: return BankCountChanged(image, old_value);
    case 132:
      if (now != 0) return ResultOk;
      RemoveKeyFunction(image, {key_code::kSearchResume});
      if (!SelcallDecodes(KeyFunctionSettingsOf(image))) RemoveKeyFunction(image, {key_code::kSearchMessageClear});
      RemoveUnavailable(image, 173, 173);  // Scan
      return RemoveMenuValue(image, {menu_value::kSearchGroup});
    case 133:
      if (now == 1) return ResultOk;
      RemoveKeyFunction(image, {key_code::kDualWatch});
      return RemoveMenuValue(image, {menu_value::kDualWatch});
    case 134: return SelcallChanged(image, old_value);
    case kParamAlarm:
      if (now == 0) RemoveKeyFunction(image, {key_code::kAlarm});
      return ResultOk;
    case 138:
      if (now != 0) return ResultOk;
      RemoveUnavailable(image, 162, 162);  // DTMF Recall
      return RemoveMenuValue(image, {menu_value::kDtmf});
    case 135: RemoveUnavailable(image); return ResultOk;
    case kParamAnalogueEncryption: {
      RemoveUnavailable(image);
      const Settings s = KeyFunctionSettingsOf(image);
      // The alarm is shown only while selcall encodes or encryption is on.
      if (Analogue(s) == 0 && !SelcallEncodes(s)) return Write(image, kParamAlarm, 0, 0);
      return ResultOk;
    }
    case kParamHardwareCode: return HardwareCodeChanged(image, index1, old_value);
    default: return ResultOk;
  }
}

}  // namespace kvx
