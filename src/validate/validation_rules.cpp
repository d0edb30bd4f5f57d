// The rules in the order of the run. Each group is one function below,
// behind the condition of its group in kRuleGroups at the end of the file.
#include "validate/validation_rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "custdata/key_functions.h"
#include "hwcode/hardware_code_layout.h"
#include "validate/identity_checks.h"

namespace kvx {
namespace {

using validate::Identity;
using validate::ReadIdentity;

// Parameters the rules read.
namespace param {
constexpr ParameterNumber kChannelNumber = 0;
constexpr ParameterNumber kChannelTransmitSelcall = 13;
constexpr ParameterNumber kChannelLocked = 16;
constexpr ParameterNumber kMaxDecodeIdents = 53;
constexpr ParameterNumber kSwitchOnFunction = 62;
constexpr ParameterNumber kTransmissionPeriod = 63;
constexpr ParameterNumber kTransmissionWarning = 66;
constexpr ParameterNumber kLowPower = 67;
constexpr ParameterNumber kHighPower = 68;
constexpr ParameterNumber kLowSquelch = 69;
constexpr ParameterNumber kHighSquelch = 70;
constexpr ParameterNumber kMinimumSpeech = 80;
constexpr ParameterNumber kMaximumSpeech = 81;
constexpr ParameterNumber kMinimumAlert = 82;
constexpr ParameterNumber kMaximumAlert = 83;
constexpr ParameterNumber kAlarmRepeatCycles = 95;
constexpr ParameterNumber kResetAlarmOnSwitchOff = 96;
constexpr ParameterNumber kAlarmDeadReceive = 100;
constexpr ParameterNumber kRotaryControl = 110;
constexpr ParameterNumber kFirstMenuSlot = 111;
constexpr ParameterNumber kLastMenuSlot = 123;
constexpr ParameterNumber kFirstDisplayFlag = 125;
constexpr ParameterNumber kLastDisplayFlag = 129;
constexpr ParameterNumber kStatusMessageCount = 130;
constexpr ParameterNumber kBankCount = 131;
constexpr ParameterNumber kSearching = 132;
constexpr ParameterNumber kDualWatch = 133;
constexpr ParameterNumber kSelcall = 134;
constexpr ParameterNumber kDigitalEncryption = 135;
constexpr ParameterNumber kAnalogueEncryption = 137;
constexpr ParameterNumber kAlarm = 139;
constexpr ParameterNumber kChannelIdentities = 140;
constexpr ParameterNumber kFlagBits = 143;
constexpr ParameterNumber kStayOnAlarmChannel = 145;
constexpr ParameterNumber kBeaconChannel = 146;
constexpr ParameterNumber kFirstSoftKey = 153;
constexpr ParameterNumber kLastKeypadKey = 173;  // 153..173 keyboard and keypad, 174..181 fist mic
constexpr ParameterNumber kFirstFistMicKey = 174;
constexpr ParameterNumber kLastSoftKey = 181;
constexpr ParameterNumber kMinimumVolume = 227;
constexpr ParameterNumber kMaximumVolume = 228;
constexpr ParameterNumber kDecodeSystem = 234;
constexpr ParameterNumber kGroupTone = 235;
constexpr ParameterNumber kStatusDigitCount = 236;
constexpr ParameterNumber kStatusSending = 237;
constexpr ParameterNumber kRemoteResetTone = 238;
constexpr ParameterNumber kThreeToneReset = 239;
constexpr ParameterNumber kSend1Identity = 247;
constexpr ParameterNumber kSend2Identity = 248;
constexpr ParameterNumber kAlarmIdentity = 249;
constexpr ParameterNumber kTranspondIdentity = 250;
constexpr ParameterNumber kAutoInterrogateIdentity = 251;
constexpr ParameterNumber kLastEncodeIdentity = 253;
constexpr ParameterNumber kFirstDecodeRecord = 254;
constexpr ParameterNumber kLastDecodeRecord = 261;
constexpr ParameterNumber kFirstChannelIdentity = 268;
constexpr ParameterNumber kLastChannelIdentity = 275;
constexpr ParameterNumber kRotaryMenuChannel = 276;
constexpr ParameterNumber kSearchGroupCount = 277;
constexpr ParameterNumber kAlarmChannel = 278;
constexpr ParameterNumber kChannelCount = 279;
constexpr ParameterNumber kSearchGroupNumber = 281;
constexpr ParameterNumber kSearchList = 283;
constexpr ParameterNumber kSearchPauseTimer = 285;
constexpr ParameterNumber kSearchOption292 = 292;
constexpr ParameterNumber kStatusDigits = 295;
constexpr ParameterNumber kDualWatchChannel1 = 297;
constexpr ParameterNumber kDualWatchChannel2 = 298;
constexpr ParameterNumber kDualWatchPauseTimer = 300;
constexpr ParameterNumber kDualWatchMode = 301;
constexpr ParameterNumber kSend1MenuIdentity = 315;
constexpr ParameterNumber kBeaconOperation = 318;
constexpr ParameterNumber kDecodeAcceptance = 347;
constexpr ParameterNumber kDecodeRejection = 348;
constexpr ParameterNumber kStatusDigitsOnEncode = 350;
constexpr ParameterNumber kAlarmLiveReceive = 351;
constexpr ParameterNumber kVogadSetting = 353;
}  // namespace param

// Sub-fields (index1) of the selcall records.
constexpr std::uint8_t kSubIdentity = 0;
constexpr std::uint8_t kSubOperate = 1;  // encode records: sent at all
constexpr std::uint8_t kSubAcknowledge = 5;
constexpr std::uint8_t kSubMessageLookup = 10;
constexpr std::uint8_t kSubSpecialFunction = 15;
constexpr std::uint8_t kSpecialDisableTransceiver = 1;
constexpr std::uint8_t kMaxDecodeRecords = param::kLastDecodeRecord - param::kFirstDecodeRecord + 1;

// Key functions of the soft keys and menus of the menu slots (and of the
// rotary control).
namespace function = key_code;
namespace menu = menu_value;

// Transceiver models (hardware-code field 10) with rules of their own.
constexpr std::uint8_t kModelVogad = 1;
constexpr std::uint8_t kModelRotarySearch = 8;  // five extra rotary banks, a Scan key
constexpr std::uint8_t kModelNoToneChecks = 12;

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint8_t kSearchListSize = 12;
constexpr std::uint8_t kSearchListRequired = 10;  // one of the first ten must be set
constexpr std::uint8_t kRotaryPositions = 10;
constexpr std::uint8_t kRotaryExtraBanks = 5;
constexpr std::uint8_t kSend1MenuEntries = 10;
constexpr std::uint8_t kNoStatusDigit = 31;
constexpr std::uint8_t kDecodeRejectionMargin = 15;

// What a run knows of one bank: the records the image holds, never more
// than its counts name.
struct Bank {
  std::uint16_t channel_count = 0;        // 279 as stored
  std::vector<std::uint16_t> numbers;     // channel numbers of the held channels
  std::vector<bool> locked;
  std::vector<std::uint16_t> groups;      // search group numbers of the held groups

  std::optional<std::size_t> ChannelNumbered(std::uint16_t n) const {
    const auto at = std::find(numbers.begin(), numbers.end(), n);
    if (at == numbers.end()) return std::nullopt;
    return static_cast<std::size_t>(at - numbers.begin());
  }
  bool IsChannelNumber(std::uint16_t n) const { return ChannelNumbered(n).has_value(); }
  bool IsGroupNumber(std::uint16_t n) const {
    return n != kNone && std::find(groups.begin(), groups.end(), n) != groups.end();
  }
};

class Rules {
 public:
  Rules(const CustomerDataImage& image, const SetupRecord& setup, const FailureSink& sink)
      : image_(image), sink_(sink), tones_{image, setup, false} {
    const std::string code = image.ReadHardwareCode();
    model_ = DecodeHardwareCodeField(std::string_view(code), kFieldTransceiverModel);
    case_type_ = DecodeHardwareCodeField(std::string_view(code), kFieldCaseType);
    tones_.model_skips_tone_checks = ModelIs(kModelNoToneChecks);
    searching = Byte(param::kSearching);
    dual_watch = Byte(param::kDualWatch);
    channel_identities = Byte(param::kChannelIdentities);
    selcall = Byte(param::kSelcall);
    digital_encryption = Byte(param::kDigitalEncryption);
    alarm = Byte(param::kAlarm);
    analogue_encryption = Byte(param::kAnalogueEncryption) & 3;  // bit 2 is "Secure only"
    if (analogue_encryption != 0) {
      beacon_operation = Byte(param::kBeaconOperation);
      beacon_channel = Byte(param::kBeaconChannel);
    }
    ReadBanks();
  }

  // Settings read once per run.
  std::uint8_t searching = 0, dual_watch = 0, channel_identities = 0, selcall = 0;
  std::uint8_t digital_encryption = 0, alarm = 0, analogue_encryption = 0;
  std::uint8_t beacon_operation = 0, beacon_channel = 0;
  std::vector<Bank> banks;

  bool stopped() const { return stopped_; }
  // Hands the failure on; false when the run is to end.
  bool Fail(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3, Result code) {
    if (!sink_(FailureReport{p, i1, i2, i3, code})) stopped_ = true;
    return !stopped_;
  }
  bool Fail(ParameterNumber p, Result code) { return Fail(p, 0, 0, 0, code); }

  std::uint8_t Byte(ParameterNumber p, std::uint8_t i1 = 0, std::uint16_t i2 = 0,
                    std::uint8_t i3 = 0) const {
    return static_cast<std::uint8_t>(image_.ReadParameterValue(p, i1, i2, i3, 1));
  }
  // A 16-bit reference; storage the image does not hold refers to nothing.
  std::uint16_t Reference(ParameterNumber p, std::uint8_t i1, std::uint16_t i2 = 0,
                          std::uint8_t i3 = 0) const {
    if (!image_.ParameterAddress(p, i1, i2, i3).Valid()) return kNone;
    return static_cast<std::uint16_t>(image_.ReadParameterValue(p, i1, i2, i3, 2));
  }
  bool Held(ParameterNumber p, std::uint8_t i1 = 0) const { return image_.ParameterAddress(p, i1, 0, 0).Valid(); }
  Identity IdentityOf(ParameterNumber p, std::uint8_t i1 = 0) const { return ReadIdentity(image_, p, i1); }
  const validate::ToneContext& tones() const { return tones_; }

  bool ModelIs(std::uint8_t model) const { return model_ == model; }
  bool CaseHasKeys156To158() const {
    return case_type_ && (*case_type_ == 1 || *case_type_ == 2 || *case_type_ == 4 || *case_type_ == 5);
  }
  bool SelcallEncodes() const { return selcall == 1 || selcall == 3; }
  bool SelcallDecodes() const { return selcall == 2 || selcall == 3; }

  bool MenuSlotHas(std::uint8_t m) const {
    for (ParameterNumber p = param::kFirstMenuSlot; p <= param::kLastMenuSlot; ++p) {
      if (Byte(p) == m) return true;
    }
    return false;
  }
  // Function 0 ("none") in `fs` matches nothing.
  bool KeyInRangeHas(ParameterNumber first, ParameterNumber last, std::span<const std::uint8_t> fs,
                     bool keys_156_to_158 = true) const {
    for (ParameterNumber p = first; p <= last; ++p) {
      if (!keys_156_to_158 && p >= 156 && p <= 158) continue;
      for (std::uint8_t column = 0; column < 3; ++column) {
        const std::uint8_t f = Byte(p, column);
        if (f != 0 && std::find(fs.begin(), fs.end(), f) != fs.end()) return true;
      }
    }
    return false;
  }
  bool SoftKeyHas(std::span<const std::uint8_t> fs) const {
    return KeyInRangeHas(param::kFirstSoftKey, param::kLastSoftKey, fs);
  }
  bool SoftKeyHas(std::initializer_list<std::uint8_t> fs) const {
    return SoftKeyHas(std::span<const std::uint8_t>(fs.begin(), fs.size()));
  }
  bool SearchResumeKey() const {
    return SoftKeyHas({function::kSearchMessageClear, function::kSearchResume});
  }
  bool Send1MenuHasIdentity() const {
    for (std::uint8_t e = 0; e < kSend1MenuEntries; ++e) {
      if (IdentityOf(param::kSend1MenuIdentity, e).Defined()) return true;
    }
    return false;
  }
  std::uint8_t DecodeRecordCount() const {
    return std::min<std::uint8_t>(Byte(param::kMaxDecodeIdents), kMaxDecodeRecords);
  }
  std::uint8_t BankCount() const { return static_cast<std::uint8_t>(banks.size()); }

 private:
  void ReadBanks() {
    const std::uint8_t count = Byte(param::kBankCount);
    banks.resize(count);
    for (std::uint8_t b = 0; b < count; ++b) {
      Bank& bank = banks[b];
      bank.channel_count = static_cast<std::uint16_t>(image_.ReadParameterValue(param::kChannelCount, b, 0, 0, 2));
      for (std::uint16_t c = 0; c < bank.channel_count; ++c) {
        if (!image_.ParameterAddress(param::kChannelNumber, b, c, 0).Valid()) break;
        bank.numbers.push_back(static_cast<std::uint16_t>(image_.ReadParameterValue(param::kChannelNumber, b, c, 0, 2)));
        bank.locked.push_back(Byte(param::kChannelLocked, b, c) != 0);
      }
      const std::uint8_t groups = Byte(param::kSearchGroupCount, b);
      for (std::uint16_t g = 0; g < groups; ++g) {
        if (!image_.ParameterAddress(param::kSearchGroupNumber, b, g, 0).Valid()) break;
        bank.groups.push_back(static_cast<std::uint16_t>(image_.ReadParameterValue(param::kSearchGroupNumber, b, g, 0, 2)));
      }
    }
  }

  const CustomerDataImage& image_;
  const FailureSink& sink_;
  validate::ToneContext tones_;
  std::optional<std::uint8_t> model_, case_type_;
  bool stopped_ = false;
};

// Identity checks in the order of the run: tones, then durations.
bool CheckEncodeIdentity(Rules& r, ParameterNumber p, std::uint8_t i1) {
  const Identity id = r.IdentityOf(p, i1);
  if (!r.tones().EncodeTonesExist(id) && !r.Fail(p, i1, 0, 0, ErrIdentityTone)) return false;
  if (!r.tones().DurationsLongEnough(id) && !r.Fail(p, i1, 0, 0, ErrIdentityDuration)) return false;
  return true;
}

// ---- The rule groups, in the order of the run.

void BankMenuRule(Rules& r) {
  if (r.Byte(param::kBankCount) >= 2 && !r.MenuSlotHas(menu::kChannelBank)) r.Fail(param::kBankCount, ErrBankMenuMissing);
}

void SwitchOnFunctionRule(Rules& r) {
  const std::uint8_t f = r.Byte(param::kSwitchOnFunction);
  if ((f == 2 || f == 3) && !r.MenuSlotHas(menu::kUserId)) r.Fail(param::kSwitchOnFunction, ErrUserIdMenuMissing);
}

// A key's function needs what it sends or switches between.
void SoftKeyFunctionRules(Rules& r) {
  for (ParameterNumber key = param::kFirstSoftKey; key <= param::kLastSoftKey; ++key) {
    for (std::uint8_t column = 0; column < 2; ++column) {
      switch (r.Byte(key, column)) {
        case function::kSend1: {
          bool sendable = r.IdentityOf(param::kSend1Identity).Defined();
          for (ParameterNumber p = param::kFirstChannelIdentity; !sendable && r.channel_identities != 0 &&
                                                                 p <= param::kLastChannelIdentity; ++p) {
            sendable = r.IdentityOf(p).Defined();
          }
          if (!sendable && r.MenuSlotHas(menu::kSend1)) sendable = r.Send1MenuHasIdentity();
          if (!sendable) return (void)r.Fail(key, column, 0, 0, ErrSendIdentityUndefined);
          break;
        }
        case function::kSend2:
          if (!r.IdentityOf(param::kSend2Identity).Defined()) return (void)r.Fail(key, column, 0, 0, ErrSendIdentityUndefined);
          break;
        case function::kPowerToggle:
          if (r.Byte(param::kHighPower) < r.Byte(param::kLowPower)) return (void)r.Fail(param::kHighPower, ErrPowerToggleLevels);
          break;
        case function::kSquelchToggle:
          if (r.Byte(param::kHighSquelch) < r.Byte(param::kLowSquelch)) return (void)r.Fail(param::kHighSquelch, ErrSquelchToggleLevels);
          break;
        default: break;
      }
    }
  }
}

// Defeat keys of one range of keys that would undo each other: a key of
// `function` conflicts with any key of the range holding one of `others`.
struct DefeatConflict {
  std::uint8_t function;
  std::array<std::uint8_t, 3> others;  // 0: no function
  Result code;
};
constexpr std::array<DefeatConflict, 3> kDefeatConflicts{{
    {function::kSelcallCtcssDefeat,
     {{function::kSelcallDefeatReset, function::kCtcssDefeatDecode, function::kCtcssDefeatBoth}},
     ErrSelcCtcssDefeatConflict},
    {function::kCtcssDefeatEncode, {{function::kCtcssDefeatDecode, function::kCtcssDefeatBoth}}, ErrCtcssDefeatConflict},
    {function::kCtcssDefeatDecode, {{function::kCtcssDefeatBoth}}, ErrCtcssDefeatConflict},
}};

void DefeatConflictsIn(Rules& r, ParameterNumber first, ParameterNumber last) {
  const bool with_156_to_158 = r.CaseHasKeys156To158();
  for (ParameterNumber key = first; key <= last; ++key) {
    if (!with_156_to_158 && key >= 156 && key <= 158) continue;
    for (std::uint8_t column = 0; column < 2; ++column) {
      const std::uint8_t f = r.Byte(key, column);
      for (const DefeatConflict& c : kDefeatConflicts) {
        if (f == c.function && r.KeyInRangeHas(first, last, c.others, with_156_to_158)) {
          return (void)r.Fail(key, column, 0, 0, c.code);
        }
      }
    }
  }
}

void SoftKeyRules(Rules& r) {
  SoftKeyFunctionRules(r);
  if (r.stopped()) return;
  DefeatConflictsIn(r, param::kFirstSoftKey, param::kLastKeypadKey);
  if (r.stopped()) return;
  DefeatConflictsIn(r, param::kFirstFistMicKey, param::kLastSoftKey);
}

void RotaryControlRule(Rules& r) {
  const std::uint8_t rotary = r.Byte(param::kRotaryControl);
  if (rotary != 0 && !r.MenuSlotHas(rotary)) r.Fail(param::kRotaryControl, ErrRotaryMenuMissing);
}

void DigitalEncryptionRule(Rules& r) {
  if (r.Byte(param::kMaximumVolume) < r.Byte(param::kMinimumVolume)) r.Fail(param::kMinimumVolume, ErrVolumeLimits);
}

bool StatusMessagesUsable(const Rules& r) {
  const std::uint8_t count = r.Byte(param::kStatusMessageCount);
  for (std::uint8_t e = 0; e < count; ++e) {
    if (r.Byte(param::kStatusDigits, e) != kNoStatusDigit) return true;
  }
  return false;
}

void MenuSlotRules(Rules& r) {
  if (!r.MenuSlotHas(menu::kChannel) && !r.Fail(param::kFirstMenuSlot, ErrChannelMenuMissing)) return;
  for (ParameterNumber slot = param::kFirstMenuSlot; slot <= param::kLastMenuSlot; ++slot) {
    const std::uint8_t v = r.Byte(slot);
    if (v == 0) continue;
    std::optional<FailureReport> failure;
    auto fail = [&](ParameterNumber p, Result code) { failure = FailureReport{p, 0, 0, 0, code}; };
    bool later_same = false;
    for (ParameterNumber other = static_cast<ParameterNumber>(slot + 1); other <= param::kLastMenuSlot; ++other) {
      later_same = later_same || r.Byte(other) == v;
    }
    if (later_same) {
      fail(slot, ErrMenuSlotTwice);
    } else if (v == menu::kSend1 && !r.SoftKeyHas({function::kSend1})) {
      fail(slot, ErrSend1MenuWithoutKey);
    } else if (v == menu::kDtmf && !r.SoftKeyHas({function::kDtmfRecall})) {
      fail(slot, ErrDtmfMenuWithoutKey);
    } else if (v == menu::kStatus && r.Byte(param::kStatusSending) == 0) {
      fail(slot, ErrStatusMenuWithoutSending);
    } else if (v == menu::kStatus && !StatusMessagesUsable(r)) {
      fail(param::kStatusDigits, ErrMenuWithoutEntries);
    } else if (v == menu::kSend1 && !r.Send1MenuHasIdentity()) {
      fail(param::kSend1MenuIdentity, ErrMenuWithoutEntries);
    } else if (v == menu::kUserId && r.Byte(param::kStatusDigitCount) == 0) {
      fail(slot, ErrUserIdMenuWithoutDigits);
    }
    if (failure) return (void)r.Fail(failure->parameter, failure->code);
  }
}

void ChannelNumberRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    if (bank.channel_count == 0) {
      if (!r.Fail(param::kChannelNumber, b, 0, 0, ErrBankWithoutChannels)) return;
      continue;
    }
    for (std::uint16_t c = 0; c < bank.numbers.size(); ++c) {
      const auto later = std::find(bank.numbers.begin() + c + 1, bank.numbers.end(), bank.numbers[c]);
      if (later != bank.numbers.end() && !r.Fail(param::kChannelNumber, b, c, 0, ErrChannelNumberTwice)) return;
      if (bank.IsGroupNumber(bank.numbers[c]) && !r.Fail(param::kChannelNumber, b, c, 0, ErrChannelIsGroupNumber)) return;
    }
  }
}

void LockedBankRule(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    const bool all_locked = !bank.locked.empty() && std::all_of(bank.locked.begin(), bank.locked.end(), [](bool l) { return l; });
    if (all_locked && !r.Fail(param::kChannelLocked, b, 0, 0, ErrBankAllLocked)) return;
  }
}

void AlarmChannelRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    const auto channel = bank.ChannelNumbered(r.Reference(param::kAlarmChannel, b));
    if (!channel) {
      if (!r.Fail(param::kAlarmChannel, b, 0, 0, ErrAlarmChannelMissing)) return;
      continue;
    }
    const auto c = static_cast<std::uint16_t>(*channel);
    if (r.Byte(param::kChannelTransmitSelcall, b, c) == 0 && r.analogue_encryption == 0 &&
        !r.Fail(param::kAlarmChannel, b, 0, 0, ErrAlarmChannelNotSignalled)) {
      return;
    }
    if (!r.ModelIs(kModelNoToneChecks) && bank.locked[c] && r.Byte(param::kStayOnAlarmChannel) == 1 &&
        !r.Fail(param::kAlarmChannel, b, 0, 0, ErrAlarmChannelLocked)) {
      return;
    }
  }
}

bool SearchListHas(const Rules& r, std::uint8_t b, std::uint16_t g, std::uint16_t n) {
  for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
    if (r.Reference(param::kSearchList, b, g, e) == n) return true;
  }
  return false;
}

bool SearchGroupRules(Rules& r, std::uint8_t b) {
  const Bank& bank = r.banks[b];
  const auto groups = static_cast<std::uint16_t>(bank.groups.size());
  for (std::uint16_t g = 0; g < groups; ++g) {
    const std::uint16_t own = bank.groups[g];
    if (own == kNone) continue;
    bool filled = false;
    for (std::uint8_t e = 0; e < kSearchListRequired; ++e) filled = filled || r.Reference(param::kSearchList, b, g, e) != kNone;
    if (!filled && !r.Fail(param::kSearchGroupNumber, b, g, 0, ErrSearchListEmpty)) return false;
    // A group listed in this one may list channels only.
    for (std::uint16_t k = 1; k < groups; ++k) {
      const auto other = static_cast<std::uint16_t>((g + k) % groups);
      if (bank.groups[other] == kNone || !SearchListHas(r, b, g, bank.groups[other])) continue;
      for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
        if (bank.IsGroupNumber(r.Reference(param::kSearchList, b, other, e))) {
          if (!r.Fail(param::kSearchList, b, other, e, ErrSearchGroupsNested)) return false;
          break;
        }
      }
    }
    for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
      const std::uint16_t entry = r.Reference(param::kSearchList, b, g, e);
      if (entry == kNone) continue;
      const auto channel = bank.ChannelNumbered(entry);
      if (!channel && !bank.IsGroupNumber(entry)) {
        if (!r.Fail(param::kSearchList, b, g, e, ErrSearchEntryUnknown)) return false;
        continue;
      }
      if (channel && bank.locked[*channel] && !r.ModelIs(kModelNoToneChecks) &&
          !r.Fail(param::kSearchList, b, g, e, ErrSearchEntryLocked)) {
        return false;
      }
      if (entry == own && !r.Fail(param::kSearchList, b, g, e, ErrSearchGroupListsItself)) return false;
    }
  }
  return true;
}

void SearchingRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    if (!SearchGroupRules(r, b)) return;
  }
  if (r.Byte(param::kSearchPauseTimer) == 0 && !r.SearchResumeKey() &&
      !r.Fail(param::kSearchPauseTimer, ErrSearchPauseWithoutKey)) {
    return;
  }
  if (r.Byte(param::kSearchOption292) == 1 && !r.SelcallDecodes() && !r.SearchResumeKey() &&
      !r.Fail(param::kSearchOption292, ErrSearchOptionWithoutKey)) {
    return;
  }
  if (r.ModelIs(kModelRotarySearch) && !r.SoftKeyHas({function::kScan})) r.Fail(param::kSearching, ErrScanKeyMissing);
}

void RotaryMenuRules(Rules& r) {
  const bool model8 = r.ModelIs(kModelRotarySearch);
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    for (std::uint8_t pos = 0; pos < kRotaryPositions; ++pos) {
      const std::uint16_t ref = r.Reference(param::kRotaryMenuChannel, b, pos);
      if (ref == kNone) continue;
      const auto index2 = static_cast<std::uint16_t>(2 * (pos + 1));
      if (const auto channel = bank.ChannelNumbered(ref)) {
        if (bank.locked[*channel] && !r.Fail(param::kRotaryMenuChannel, b, index2, 0, ErrRotaryChannelLocked)) return;
      } else if (model8 || !bank.IsGroupNumber(ref)) {
        if (!r.Fail(param::kRotaryMenuChannel, b, index2, 0, model8 ? ErrRotaryNotChannel : ErrRotaryUnknown)) return;
      }
    }
  }
  if (!model8) return;
  // The five extra banks hold the search groups of bank b - 5.
  for (unsigned b = kRotaryExtraBanks; b < r.BankCount() + 5u && b <= 255; ++b) {
    const auto of = static_cast<std::uint8_t>(b - kRotaryExtraBanks);
    const Bank* bank = of < r.BankCount() ? &r.banks[of] : nullptr;
    for (std::uint8_t pos = 0; pos < kRotaryPositions; ++pos) {
      const std::uint16_t ref = r.Reference(param::kRotaryMenuChannel, static_cast<std::uint8_t>(b), pos);
      if (ref == kNone || (bank && bank->IsGroupNumber(ref))) continue;
      if (!r.Fail(param::kRotaryMenuChannel, of, static_cast<std::uint16_t>(2 * pos + 3), 0, ErrRotaryNotGroup)) return;
    }
  }
}

// "maximum below minimum" rules: the field reported and the two values.
struct OrderRule {
  ParameterNumber lower, upper, field;
  Result code;
};
constexpr std::array<OrderRule, 3> kOrderRules{{
    {param::kTransmissionWarning, param::kTransmissionPeriod, param::kTransmissionPeriod, ErrTransmissionTimers},
    {param::kMinimumSpeech, param::kMaximumSpeech, param::kMinimumSpeech, ErrSpeechVolumes},
    {param::kMinimumAlert, param::kMaximumAlert, param::kMinimumAlert, ErrAlertVolumes},
}};

void OrderRules(Rules& r) {
  for (const OrderRule& o : kOrderRules) {
    if (r.Byte(o.upper) < r.Byte(o.lower) && !r.Fail(o.field, o.code)) return;
  }
}

void LockRules(Rules& r) {
  if (r.Byte(param::kFlagBits, 0) != 0) {
    constexpr std::uint8_t up[] = {function::kVolumeUp}, down[] = {function::kVolumeDown};
    auto both = [&](ParameterNumber first, ParameterNumber last) {
      return r.KeyInRangeHas(first, last, up) && r.KeyInRangeHas(first, last, down);
    };
    if (!both(param::kFirstSoftKey, param::kLastKeypadKey) && !both(param::kFirstFistMicKey, param::kLastSoftKey) &&
        !r.Fail(param::kFlagBits, 0, 0, 0, ErrVolumeLockKeys)) {
      return;
    }
  }
  if (r.Byte(param::kFlagBits, 1) != 0 && !r.SoftKeyHas({function::kFunction})) {
    r.Fail(param::kFlagBits, 1, 0, 0, ErrControlLockKey);
  }
}

// Whether an encode identity must be sendable as it stands.
bool EncodeIdentityRequired(const Rules& r, ParameterNumber p) {
  switch (p) {
    case param::kSend1Identity: return r.SoftKeyHas({function::kSend1}) && !r.MenuSlotHas(menu::kSend1);
    case param::kSend2Identity: return r.SoftKeyHas({function::kSend2});
    case param::kAlarmIdentity: return r.alarm != 0;
    case param::kTranspondIdentity:
    case param::kAutoInterrogateIdentity: return r.SelcallDecodes();
    default: return true;
  }
}

bool DecodeRecordAcknowledges(const Rules& r, std::uint8_t a, std::uint8_t b) {
  for (std::uint8_t k = 0; k < r.DecodeRecordCount(); ++k) {
    const std::uint8_t ack = r.Byte(static_cast<ParameterNumber>(param::kFirstDecodeRecord + k), kSubAcknowledge);
    if (ack == a || ack == b) return true;
  }
  return false;
}

bool EncodeIdentityRules(Rules& r) {
  for (ParameterNumber p = param::kSend1Identity; p <= param::kLastEncodeIdentity; ++p) {
    if (EncodeIdentityRequired(r, p) && !CheckEncodeIdentity(r, p, kSubIdentity)) return false;
  }
  if (EncodeIdentityRequired(r, param::kTranspondIdentity) && r.IdentityOf(param::kTranspondIdentity).Defined() &&
      !DecodeRecordAcknowledges(r, 1, 3) && !r.Fail(param::kTranspondIdentity, ErrTranspondNotAcknowledged)) {
    return false;
  }
  if (EncodeIdentityRequired(r, param::kAutoInterrogateIdentity) &&
      r.IdentityOf(param::kAutoInterrogateIdentity).Defined() && !DecodeRecordAcknowledges(r, 2, 3) &&
      !r.Fail(param::kAutoInterrogateIdentity, ErrAutoInterrogateNotAcknowledged)) {
    return false;
  }
  if (r.alarm != 0 && (!r.IdentityOf(param::kAlarmIdentity).Defined() || r.Byte(param::kAlarmIdentity, kSubOperate) == 0) &&
      !r.Fail(param::kAlarmIdentity, ErrAlarmIdentityUnsent)) {
    return false;
  }
  return true;
}

bool SentIdentityDefined(const Rules& r, ParameterNumber p) {
  return r.IdentityOf(p).Defined() && r.Byte(p, kSubOperate) != 0;
}

bool DecodeRecordRules(Rules& r) {
  const bool no_status_messages = r.Byte(param::kStatusMessageCount) == 0;
  for (std::uint8_t k = 0; k < r.DecodeRecordCount(); ++k) {
    const auto p = static_cast<ParameterNumber>(param::kFirstDecodeRecord + k);
    const Identity id = r.IdentityOf(p);
    const std::uint8_t ack = r.Byte(p, kSubAcknowledge);
    if (id.Defined() && r.Byte(p, kSubOperate) != 0) {
      if (!r.tones().DecodeTonesExist(id) && !r.Fail(p, kSubIdentity, 0, 0, ErrIdentityTone)) return false;
      if (!r.tones().DurationsLongEnough(id) && !r.Fail(p, kSubIdentity, 0, 0, ErrIdentityDuration)) return false;
      if ((ack == 1 || ack == 3) && !SentIdentityDefined(r, param::kTranspondIdentity) &&
          !r.Fail(p, kSubAcknowledge, 0, 0, ErrTranspondUndefined)) {
        return false;
      }
      if ((ack == 2 || ack == 3) && !SentIdentityDefined(r, param::kAutoInterrogateIdentity) &&
          !r.Fail(p, kSubAcknowledge, 0, 0, ErrAutoInterrogateUndefined)) {
        return false;
      }
      if (r.Byte(p, kSubSpecialFunction) == kSpecialDisableTransceiver && (ack == 1 || ack == 3) &&
          !r.Fail(p, kSubSpecialFunction, 0, 0, ErrDisableAcknowledged)) {
        return false;
      }
    }
    if (no_status_messages && r.Byte(p, kSubMessageLookup) == 1 &&
        !r.Fail(p, kSubMessageLookup, 0, 0, ErrMessageLookupWithoutStatus)) {
      return false;
    }
  }
  return true;
}

void SelcallRules(Rules& r) {
  if (r.SelcallEncodes() && !EncodeIdentityRules(r)) return;
  if (r.channel_identities != 0) {
    for (ParameterNumber p = param::kFirstChannelIdentity; p <= param::kLastChannelIdentity; ++p) {
      if (!CheckEncodeIdentity(r, p, 0)) return;
    }
  }
  if (r.Byte(param::kStatusDigitsOnEncode) == 0 && !r.MenuSlotHas(menu::kStatus)) {
    bool status_digit = false;
    for (ParameterNumber p = param::kSend1Identity; p <= param::kLastEncodeIdentity; ++p) {
      status_digit = status_digit || r.IdentityOf(p).HasTone(validate::kToneStatusDigits);
    }
    if (status_digit && !r.Fail(param::kStatusDigitsOnEncode, ErrStatusDigitsUnsent)) return;
  }
  if (r.SelcallDecodes()) {
    const std::uint8_t group = r.Byte(param::kGroupTone), reset = r.Byte(param::kRemoteResetTone);
    if (!r.tones().SingleToneExists(group) && !r.Fail(param::kGroupTone, ErrGroupTone)) return;
    if (!r.tones().SingleToneExists(reset) && !r.Fail(param::kRemoteResetTone, ErrRemoteResetTone)) return;
    if (group == reset && group != validate::kNoTone && !r.Fail(param::kGroupTone, ErrGroupToneIsResetTone)) return;
  }
  if (r.Byte(param::kDecodeSystem) == validate::kUserDefinedSystem &&
      r.Byte(param::kDecodeRejection) <
          static_cast<std::uint8_t>(r.Byte(param::kDecodeAcceptance) + kDecodeRejectionMargin) &&
      !r.Fail(param::kDecodeRejection, ErrDecodeRejectionMargin)) {
    return;
  }
  DecodeRecordRules(r);
}

void AlarmResetRules(Rules& r) {
  const bool reset_on_switch_off = r.Byte(param::kResetAlarmOnSwitchOff) != 0;
  if (r.Byte(param::kAlarmRepeatCycles) == 0) {
    // Without the selcall section there is no remote reset tone.
    const bool reset_tone = r.Held(param::kRemoteResetTone) && r.Byte(param::kRemoteResetTone) != validate::kNoTone;
    if (r.analogue_encryption == 0 && !reset_on_switch_off && r.Byte(param::kThreeToneReset) == 0 && !reset_tone) {
      r.Fail(param::kAlarmRepeatCycles, ErrAlarmNeverEnds);
    }
  } else if (!reset_on_switch_off && r.Byte(param::kAlarmDeadReceive) == 0 && r.Byte(param::kAlarmLiveReceive) == 0) {
    r.Fail(param::kAlarmDeadReceive, ErrAlarmWithoutReceive);
  }
}

void DualWatchRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const std::uint16_t one = r.Reference(param::kDualWatchChannel1, b);
    if (one != kNone && !r.banks[b].IsChannelNumber(one) && !r.Fail(param::kDualWatchChannel1, b, 0, 0, ErrDualWatch1Unknown)) return;
  }
  if (r.Byte(param::kDualWatchPauseTimer) == 0 && !r.SearchResumeKey() &&
      !r.Fail(param::kDualWatchPauseTimer, ErrDualWatchPauseWithoutKey)) {
    return;
  }
  const bool alternating = r.Byte(param::kDualWatchMode) == 1;
  bool any_channel2 = false;
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const std::uint16_t two = r.Reference(param::kDualWatchChannel2, b);
    if (two == kNone) continue;
    any_channel2 = true;
    if (!alternating && !r.Fail(param::kDualWatchChannel2, b, 0, 0, ErrDualWatch2Unused)) return;
    if (alternating && !r.banks[b].IsChannelNumber(two) && !r.Fail(param::kDualWatchChannel2, b, 0, 0, ErrDualWatch2Unknown)) return;
  }
  if (alternating && !any_channel2) r.Fail(param::kDualWatchMode, ErrDualWatch2Missing);
}

void Send1MenuRules(Rules& r) {
  for (std::uint8_t e = 0; e < kSend1MenuEntries; ++e) {
    if (!CheckEncodeIdentity(r, param::kSend1MenuIdentity, e)) return;
  }
}

void VogadRule(Rules& r) {
  if (r.ModelIs(kModelVogad) && (r.analogue_encryption == 1 || r.analogue_encryption == 2) &&
      r.Byte(param::kVogadSetting) == 2 && !r.SoftKeyHas({function::kVogadEnable})) {
    r.Fail(param::kVogadSetting, ErrVogadKeyMissing);
  }
}

// The key functions that switch what a display flag indicator shows.
struct IndicatorKeys {
  std::uint8_t indicator;
  std::array<std::uint8_t, 5> functions;  // 0: no function
};
constexpr std::array<IndicatorKeys, 11> kIndicatorKeys{{
    {1, {{function::kSquelchDefeat, function::kSquelchToggle}}},
    {2, {{function::kCtcssDefeatBoth, function::kCtcssDefeatEncode, function::kCtcssDefeatDecode, function::kSelcallCtcssDefeat}}},
    {3, {{function::kSquelchDefeat, function::kSelcallCtcssDefeat, function::kCtcssDefeatEncode, function::kCtcssDefeatDecode,
         function::kCtcssDefeatBoth}}},
    {4, {{function::kRemoteAudio}}},
    {5, {{function::kMemoryChannel}}},
    {6, {{function::kSquelchToggle}}},
    {8, {{function::kSimplexRx}}},
    {9, {{function::kSimplexTx}}},
    {12, {{154}}},
    {13, {{163}}},
    {15, {{184}}},
}};

void DisplayFlagRules(Rules& r) {
  for (ParameterNumber flag = param::kFirstDisplayFlag; flag <= param::kLastDisplayFlag; ++flag) {
    const std::uint8_t indicator = r.Byte(flag);
    for (const IndicatorKeys& k : kIndicatorKeys) {
      if (k.indicator == indicator && !r.SoftKeyHas(k.functions)) return (void)r.Fail(flag, ErrDisplayFlagWithoutKey);
    }
  }
}

// ---- The run: every group behind its condition, in order.
struct RuleGroup {
  bool (*applies)(const Rules&);  // nullptr: always
  void (*run)(Rules&);
};

constexpr std::array<RuleGroup, 19> kRuleGroups{{
    {nullptr, BankMenuRule},                                                      // 0x8138
    {nullptr, SwitchOnFunctionRule},                                              // 0x8104
    {nullptr, SoftKeyRules},                                                      // 0x812C 0x812A 0x812B 0x812D 0x8129
    {nullptr, RotaryControlRule},                                                 // 0x812E
    {[](const Rules& r) { return r.digital_encryption != 0; }, DigitalEncryptionRule},  // 0x8176
    {nullptr, MenuSlotRules},                                                     // 0x8132 0x8131 0x8134 0x8133 0x8135 0x80EA 0x8103
    {nullptr, ChannelNumberRules},                                                // 0x80FF 0x80FE 0x80FD
    {nullptr, LockedBankRule},                                                    // 0x8100
    {[](const Rules& r) { return r.alarm != 0 || (r.beacon_operation != 0 && r.beacon_channel == 0); },
     AlarmChannelRules},                                                          // 0x8118 0x8119 0x8117
    {[](const Rules& r) { return r.searching != 0; }, SearchingRules},           // 0x8120 0x811F 0x811D 0x811E 0x811C 0x8121 0x8123 0x8177
    {[](const Rules& r) { return r.Byte(param::kRotaryControl) == menu::kChannel; }, RotaryMenuRules},  // 0x812F 0x8130 0x8173 0x8175
    {nullptr, OrderRules},                                                        // 0x8105 0x8106 0x8109
    {nullptr, LockRules},                                                         // 0x8172 0x8174
    {[](const Rules& r) { return r.selcall != 0; }, SelcallRules},               // 0x813D 0x813E 0x8112 0x810E 0x810D 0x817B 0x810A 0x810C 0x810B 0x817A 0x8116 0x8115 0x8114 0x8113
    {[](const Rules& r) { return r.alarm != 0; }, AlarmResetRules},              // 0x811A 0x811B
    {[](const Rules& r) { return r.dual_watch != 0; }, DualWatchRules},          // 0x8124 0x8125 0x8127 0x8126 0x8128
    {[](const Rules& r) { return r.SelcallEncodes() && r.MenuSlotHas(menu::kSend1); }, Send1MenuRules},  // 0x813D 0x813E
    {nullptr, VogadRule},                                                         // 0x8181
    {nullptr, DisplayFlagRules},                                                  // 0x8137
}};

}  // namespace

void RunRules(const CustomerDataImage& image, const SetupRecord& setup, const FailureSink& sink) {
  Rules rules(image, setup, sink);
  for (const RuleGroup& group : kRuleGroups) {
    if (group.applies && !group.applies(rules)) continue;
    group.run(rules);
    if (rules.stopped()) return;
  }
}

}  // namespace kvx
