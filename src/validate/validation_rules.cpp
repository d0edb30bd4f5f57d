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

// Sub-fields (index1) of the selcall records.
constexpr std::uint8_t kSubIdentity = 0;
constexpr std::uint8_t kSubOperate = 1;  // encode records: sent at all
constexpr std::uint8_t kSubAcknowledge = 5;
constexpr std::uint8_t kSubMessageLookup = 10;
constexpr std::uint8_t kSubSpecialFunction = 15;
constexpr std::uint8_t kSpecialDisableTransceiver = 1;
constexpr std::uint8_t kMaxDecodeRecords = kParamLastDecodeRecord - kParamFirstDecodeRecord + 1;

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
    searching = Byte(kParamSearching);
    dual_watch = Byte(kParamDualWatch);
    channel_identities = Byte(kParamChannelIdentities);
    selcall = Byte(kParamSelcall);
    digital_encryption = Byte(kParamDigitalEncryption);
    alarm = Byte(kParamAlarm);
    analogue_encryption = Byte(kParamAnalogueEncryption) & 3;  // bit 2 is "Secure only"
    if (analogue_encryption != 0) {
      beacon_operation = Byte(kParamBeaconOperation);
      beacon_channel = Byte(kParamBeaconChannel);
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
    for (ParameterNumber p = kParamFirstMenuSlot; p <= kParamLastMenuSlot; ++p) {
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
    return KeyInRangeHas(kParamFirstSoftKey, kParamLastSoftKey, fs);
  }
  bool SoftKeyHas(std::initializer_list<std::uint8_t> fs) const {
    return SoftKeyHas(std::span<const std::uint8_t>(fs.begin(), fs.size()));
  }
  bool SearchResumeKey() const {
    return SoftKeyHas({function::kSearchMessageClear, function::kSearchResume});
  }
  bool Send1MenuHasIdentity() const {
    for (std::uint8_t e = 0; e < kSend1MenuEntries; ++e) {
      if (IdentityOf(kParamSend1MenuIdentity, e).Defined()) return true;
    }
    return false;
  }
  std::uint8_t DecodeRecordCount() const {
    return std::min<std::uint8_t>(Byte(kParamMaxDecodeIdents), kMaxDecodeRecords);
  }
  std::uint8_t BankCount() const { return static_cast<std::uint8_t>(banks.size()); }

 private:
  void ReadBanks() {
    const std::uint8_t count = Byte(kParamBankCount);
    banks.resize(count);
    for (std::uint8_t b = 0; b < count; ++b) {
      Bank& bank = banks[b];
      bank.channel_count = static_cast<std::uint16_t>(image_.ReadParameterValue(kParamChannelCount, b, 0, 0, 2));
      for (std::uint16_t c = 0; c < bank.channel_count; ++c) {
        if (!image_.ParameterAddress(kParamChannelNumber, b, c, 0).Valid()) break;
        bank.numbers.push_back(static_cast<std::uint16_t>(image_.ReadParameterValue(kParamChannelNumber, b, c, 0, 2)));
        bank.locked.push_back(Byte(kParamChannelLocked, b, c) != 0);
      }
      const std::uint8_t groups = Byte(kParamSearchGroupCount, b);
      for (std::uint16_t g = 0; g < groups; ++g) {
        if (!image_.ParameterAddress(kParamGroupNumber, b, g, 0).Valid()) break;
        bank.groups.push_back(static_cast<std::uint16_t>(image_.ReadParameterValue(kParamGroupNumber, b, g, 0, 2)));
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
  if (r.Byte(kParamBankCount) >= 2 && !r.MenuSlotHas(menu::kChannelBank)) r.Fail(kParamBankCount, ErrBankMenuMissing);
}

void SwitchOnFunctionRule(Rules& r) {
  const std::uint8_t f = r.Byte(kParamSwitchOnFunction);
  if ((f == 2 || f == 3) && !r.MenuSlotHas(menu::kUserId)) r.Fail(kParamSwitchOnFunction, ErrUserIdMenuMissing);
}

// A key's function needs what it sends or switches between.
void SoftKeyFunctionRules(Rules& r) {
  for (ParameterNumber key = kParamFirstSoftKey; key <= kParamLastSoftKey; ++key) {
    for (std::uint8_t column = 0; column < 2; ++column) {
      switch (r.Byte(key, column)) {
        case function::kSend1: {
          bool sendable = r.IdentityOf(kParamSend1Record).Defined();
          for (ParameterNumber p = kParamFirstChannelIdentity; !sendable && r.channel_identities != 0 &&
                                                                 p <= kParamLastChannelIdentity; ++p) {
            sendable = r.IdentityOf(p).Defined();
          }
          if (!sendable && r.MenuSlotHas(menu::kSend1)) sendable = r.Send1MenuHasIdentity();
          if (!sendable) return (void)r.Fail(key, column, 0, 0, ErrSendIdentityUndefined);
          break;
        }
        case function::kSend2:
          if (!r.IdentityOf(kParamSend2Record).Defined()) return (void)r.Fail(key, column, 0, 0, ErrSendIdentityUndefined);
          break;
        case function::kPowerToggle:
          if (r.Byte(kParamHighPowerLevel) < r.Byte(kParamLowPowerLevel)) return (void)r.Fail(kParamHighPowerLevel, ErrPowerToggleLevels);
          break;
        case function::kSquelchToggle:
          if (r.Byte(kParamHighSquelch) < r.Byte(kParamLowSquelch)) return (void)r.Fail(kParamHighSquelch, ErrSquelchToggleLevels);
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
  DefeatConflictsIn(r, kParamFirstSoftKey, kParamLastKeypadKey);
  if (r.stopped()) return;
  DefeatConflictsIn(r, kParamFirstFistMicKey, kParamLastSoftKey);
}

void RotaryControlRule(Rules& r) {
  const std::uint8_t rotary = r.Byte(kParamRotaryControl);
  if (rotary != 0 && !r.MenuSlotHas(rotary)) r.Fail(kParamRotaryControl, ErrRotaryMenuMissing);
}

void DigitalEncryptionRule(Rules& r) {
  if (r.Byte(kParamMaximumVolume) < r.Byte(kParamMinimumVolume)) r.Fail(kParamMinimumVolume, ErrVolumeLimits);
}

bool StatusMessagesUsable(const Rules& r) {
  const std::uint8_t count = r.Byte(kParamStatusMessageCount);
  for (std::uint8_t e = 0; e < count; ++e) {
    if (r.Byte(kParamStatusDigits, e) != kNoStatusDigit) return true;
  }
  return false;
}

void MenuSlotRules(Rules& r) {
  if (!r.MenuSlotHas(menu::kChannel) && !r.Fail(kParamFirstMenuSlot, ErrChannelMenuMissing)) return;
  for (ParameterNumber slot = kParamFirstMenuSlot; slot <= kParamLastMenuSlot; ++slot) {
    const std::uint8_t v = r.Byte(slot);
    if (v == 0) continue;
    std::optional<FailureReport> failure;
    auto fail = [&](ParameterNumber p, Result code) { failure = FailureReport{p, 0, 0, 0, code}; };
    bool later_same = false;
    for (ParameterNumber other = static_cast<ParameterNumber>(slot + 1); other <= kParamLastMenuSlot; ++other) {
      later_same = later_same || r.Byte(other) == v;
    }
    if (later_same) {
      fail(slot, ErrMenuSlotTwice);
    } else if (v == menu::kSend1 && !r.SoftKeyHas({function::kSend1})) {
      fail(slot, ErrSend1MenuWithoutKey);
    } else if (v == menu::kDtmf && !r.SoftKeyHas({function::kDtmfRecall})) {
      fail(slot, ErrDtmfMenuWithoutKey);
    } else if (v == menu::kStatus && r.Byte(kParamStatusSending) == 0) {
      fail(slot, ErrStatusMenuWithoutSending);
    } else if (v == menu::kStatus && !StatusMessagesUsable(r)) {
      fail(kParamStatusDigits, ErrMenuWithoutEntries);
    } else if (v == menu::kSend1 && !r.Send1MenuHasIdentity()) {
      fail(kParamSend1MenuIdentity, ErrMenuWithoutEntries);
    } else if (v == menu::kUserId && r.Byte(kParamStatusDigitCount) == 0) {
      fail(slot, ErrUserIdMenuWithoutDigits);
    }
    if (failure) return (void)r.Fail(failure->parameter, failure->code);
  }
}

void ChannelNumberRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    if (bank.channel_count == 0) {
      if (!r.Fail(kParamChannelNumber, b, 0, 0, ErrBankWithoutChannels)) return;
      continue;
    }
    for (std::uint16_t c = 0; c < bank.numbers.size(); ++c) {
      const auto later = std::find(bank.numbers.begin() + c + 1, bank.numbers.end(), bank.numbers[c]);
      if (later != bank.numbers.end() && !r.Fail(kParamChannelNumber, b, c, 0, ErrChannelNumberTwice)) return;
      if (bank.IsGroupNumber(bank.numbers[c]) && !r.Fail(kParamChannelNumber, b, c, 0, ErrChannelIsGroupNumber)) return;
    }
  }
}

void LockedBankRule(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    const bool all_locked = !bank.locked.empty() && std::all_of(bank.locked.begin(), bank.locked.end(), [](bool l) { return l; });
    if (all_locked && !r.Fail(kParamChannelLocked, b, 0, 0, ErrBankAllLocked)) return;
  }
}

void AlarmChannelRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    const auto channel = bank.ChannelNumbered(r.Reference(kParamAlarmChannel, b));
    if (!channel) {
      if (!r.Fail(kParamAlarmChannel, b, 0, 0, ErrAlarmChannelMissing)) return;
      continue;
    }
    const auto c = static_cast<std::uint16_t>(*channel);
    if (r.Byte(kParamTransmitSelcall, b, c) == 0 && r.analogue_encryption == 0 &&
        !r.Fail(kParamAlarmChannel, b, 0, 0, ErrAlarmChannelNotSignalled)) {
      return;
    }
    if (!r.ModelIs(kModelNoToneChecks) && bank.locked[c] && r.Byte(kParamStayOnAlarmChannel) == 1 &&
        !r.Fail(kParamAlarmChannel, b, 0, 0, ErrAlarmChannelLocked)) {
      return;
    }
  }
}

bool SearchListHas(const Rules& r, std::uint8_t b, std::uint16_t g, std::uint16_t n) {
  for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
    if (r.Reference(kParamGroupEntry, b, g, e) == n) return true;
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
    for (std::uint8_t e = 0; e < kSearchListRequired; ++e) filled = filled || r.Reference(kParamGroupEntry, b, g, e) != kNone;
    if (!filled && !r.Fail(kParamGroupNumber, b, g, 0, ErrSearchListEmpty)) return false;
    // A group listed in this one may list channels only.
    for (std::uint16_t k = 1; k < groups; ++k) {
      const auto other = static_cast<std::uint16_t>((g + k) % groups);
      if (bank.groups[other] == kNone || !SearchListHas(r, b, g, bank.groups[other])) continue;
      for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
        if (bank.IsGroupNumber(r.Reference(kParamGroupEntry, b, other, e))) {
          if (!r.Fail(kParamGroupEntry, b, other, e, ErrSearchGroupsNested)) return false;
          break;
        }
      }
    }
    for (std::uint8_t e = 0; e < kSearchListSize; ++e) {
      const std::uint16_t entry = r.Reference(kParamGroupEntry, b, g, e);
      if (entry == kNone) continue;
      const auto channel = bank.ChannelNumbered(entry);
      if (!channel && !bank.IsGroupNumber(entry)) {
        if (!r.Fail(kParamGroupEntry, b, g, e, ErrSearchEntryUnknown)) return false;
        continue;
      }
      if (channel && bank.locked[*channel] && !r.ModelIs(kModelNoToneChecks) &&
          !r.Fail(kParamGroupEntry, b, g, e, ErrSearchEntryLocked)) {
        return false;
      }
      if (entry == own && !r.Fail(kParamGroupEntry, b, g, e, ErrSearchGroupListsItself)) return false;
    }
  }
  return true;
}

void SearchingRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    if (!SearchGroupRules(r, b)) return;
  }
  if (r.Byte(kParamSearchPauseTimer) == 0 && !r.SearchResumeKey() &&
      !r.Fail(kParamSearchPauseTimer, ErrSearchPauseWithoutKey)) {
    return;
  }
  if (r.Byte(kParamSearchOption) == 1 && !r.SelcallDecodes() && !r.SearchResumeKey() &&
      !r.Fail(kParamSearchOption, ErrSearchOptionWithoutKey)) {
    return;
  }
  if (r.ModelIs(kModelRotarySearch) && !r.SoftKeyHas({function::kScan})) r.Fail(kParamSearching, ErrScanKeyMissing);
}

void RotaryMenuRules(Rules& r) {
  const bool model8 = r.ModelIs(kModelRotarySearch);
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const Bank& bank = r.banks[b];
    for (std::uint8_t pos = 0; pos < kRotaryPositions; ++pos) {
      const std::uint16_t ref = r.Reference(kParamRotaryMenu, b, pos);
      if (ref == kNone) continue;
      const auto index2 = static_cast<std::uint16_t>(2 * (pos + 1));
      if (const auto channel = bank.ChannelNumbered(ref)) {
        if (bank.locked[*channel] && !r.Fail(kParamRotaryMenu, b, index2, 0, ErrRotaryChannelLocked)) return;
      } else if (model8 || !bank.IsGroupNumber(ref)) {
        if (!r.Fail(kParamRotaryMenu, b, index2, 0, model8 ? ErrRotaryNotChannel : ErrRotaryUnknown)) return;
      }
    }
  }
  if (!model8) return;
  // The five extra banks hold the search groups of bank b - 5.
  for (unsigned b = kRotaryExtraBanks; b < r.BankCount() + 5u && b <= 255; ++b) {
    const auto of = static_cast<std::uint8_t>(b - kRotaryExtraBanks);
    const Bank* bank = of < r.BankCount() ? &r.banks[of] : nullptr;
    for (std::uint8_t pos = 0; pos < kRotaryPositions; ++pos) {
      const std::uint16_t ref = r.Reference(kParamRotaryMenu, static_cast<std::uint8_t>(b), pos);
      if (ref == kNone || (bank && bank->IsGroupNumber(ref))) continue;
      if (!r.Fail(kParamRotaryMenu, of, static_cast<std::uint16_t>(2 * pos + 3), 0, ErrRotaryNotGroup)) return;
    }
  }
}

// "maximum below minimum" rules: the field reported and the two values.
struct OrderRule {
  ParameterNumber lower, upper, field;
  Result code;
};
constexpr std::array<OrderRule, 3> kOrderRules{{
    {kParamTransmissionWarning, kParamTransmissionPeriod, kParamTransmissionPeriod, ErrTransmissionTimers},
    {kParamMinimumSpeech, kParamMaximumSpeech, kParamMinimumSpeech, ErrSpeechVolumes},
    {kParamMinimumAlert, kParamMaximumAlert, kParamMinimumAlert, ErrAlertVolumes},
}};

void OrderRules(Rules& r) {
  for (const OrderRule& o : kOrderRules) {
    if (r.Byte(o.upper) < r.Byte(o.lower) && !r.Fail(o.field, o.code)) return;
  }
}

void LockRules(Rules& r) {
  if (r.Byte(kParamFlagBits, 0) != 0) {
    constexpr std::uint8_t up[] = {function::kVolumeUp}, down[] = {function::kVolumeDown};
    auto both = [&](ParameterNumber first, ParameterNumber last) {
      return r.KeyInRangeHas(first, last, up) && r.KeyInRangeHas(first, last, down);
    };
    if (!both(kParamFirstSoftKey, kParamLastKeypadKey) && !both(kParamFirstFistMicKey, kParamLastSoftKey) &&
        !r.Fail(kParamFlagBits, 0, 0, 0, ErrVolumeLockKeys)) {
      return;
    }
  }
  if (r.Byte(kParamFlagBits, 1) != 0 && !r.SoftKeyHas({function::kFunction})) {
    r.Fail(kParamFlagBits, 1, 0, 0, ErrControlLockKey);
  }
}

// Whether an encode identity must be sendable as it stands.
bool EncodeIdentityRequired(const Rules& r, ParameterNumber p) {
  switch (p) {
    case kParamSend1Record: return r.SoftKeyHas({function::kSend1}) && !r.MenuSlotHas(menu::kSend1);
    case kParamSend2Record: return r.SoftKeyHas({function::kSend2});
    case kParamAlarmRecord: return r.alarm != 0;
    case kParamTranspondRecord:
    case kParamAutoInterrogateRecord: return r.SelcallDecodes();
    default: return true;
  }
}

bool DecodeRecordAcknowledges(const Rules& r, std::uint8_t a, std::uint8_t b) {
  for (std::uint8_t k = 0; k < r.DecodeRecordCount(); ++k) {
    const std::uint8_t ack = r.Byte(static_cast<ParameterNumber>(kParamFirstDecodeRecord + k), kSubAcknowledge);
    if (ack == a || ack == b) return true;
  }
  return false;
}

bool EncodeIdentityRules(Rules& r) {
  for (ParameterNumber p = kParamSend1Record; p <= kParamLastEncodeRecord; ++p) {
    if (EncodeIdentityRequired(r, p) && !CheckEncodeIdentity(r, p, kSubIdentity)) return false;
  }
  if (EncodeIdentityRequired(r, kParamTranspondRecord) && r.IdentityOf(kParamTranspondRecord).Defined() &&
      !DecodeRecordAcknowledges(r, 1, 3) && !r.Fail(kParamTranspondRecord, ErrTranspondNotAcknowledged)) {
    return false;
  }
  if (EncodeIdentityRequired(r, kParamAutoInterrogateRecord) &&
      r.IdentityOf(kParamAutoInterrogateRecord).Defined() && !DecodeRecordAcknowledges(r, 2, 3) &&
      !r.Fail(kParamAutoInterrogateRecord, ErrAutoInterrogateNotAcknowledged)) {
    return false;
  }
  if (r.alarm != 0 && (!r.IdentityOf(kParamAlarmRecord).Defined() || r.Byte(kParamAlarmRecord, kSubOperate) == 0) &&
      !r.Fail(kParamAlarmRecord, ErrAlarmIdentityUnsent)) {
    return false;
  }
  return true;
}

bool SentIdentityDefined(const Rules& r, ParameterNumber p) {
  return r.IdentityOf(p).Defined() && r.Byte(p, kSubOperate) != 0;
}

bool DecodeRecordRules(Rules& r) {
  const bool no_status_messages = r.Byte(kParamStatusMessageCount) == 0;
  for (std::uint8_t k = 0; k < r.DecodeRecordCount(); ++k) {
    const auto p = static_cast<ParameterNumber>(kParamFirstDecodeRecord + k);
    const Identity id = r.IdentityOf(p);
    const std::uint8_t ack = r.Byte(p, kSubAcknowledge);
    if (id.Defined() && r.Byte(p, kSubOperate) != 0) {
      if (!r.tones().DecodeTonesExist(id) && !r.Fail(p, kSubIdentity, 0, 0, ErrIdentityTone)) return false;
      if (!r.tones().DurationsLongEnough(id) && !r.Fail(p, kSubIdentity, 0, 0, ErrIdentityDuration)) return false;
      if ((ack == 1 || ack == 3) && !SentIdentityDefined(r, kParamTranspondRecord) &&
          !r.Fail(p, kSubAcknowledge, 0, 0, ErrTranspondUndefined)) {
        return false;
      }
      if ((ack == 2 || ack == 3) && !SentIdentityDefined(r, kParamAutoInterrogateRecord) &&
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
    for (ParameterNumber p = kParamFirstChannelIdentity; p <= kParamLastChannelIdentity; ++p) {
      if (!CheckEncodeIdentity(r, p, 0)) return;
    }
  }
  if (r.Byte(kParamStatusDigitsOnEncode) == 0 && !r.MenuSlotHas(menu::kStatus)) {
    bool status_digit = false;
    for (ParameterNumber p = kParamSend1Record; p <= kParamLastEncodeRecord; ++p) {
      status_digit = status_digit || r.IdentityOf(p).HasTone(validate::kToneStatusDigits);
    }
    if (status_digit && !r.Fail(kParamStatusDigitsOnEncode, ErrStatusDigitsUnsent)) return;
  }
  if (r.SelcallDecodes()) {
    const std::uint8_t group = r.Byte(kParamGroupTone), reset = r.Byte(kParamRemoteResetTone);
    if (!r.tones().SingleToneExists(group) && !r.Fail(kParamGroupTone, ErrGroupTone)) return;
    if (!r.tones().SingleToneExists(reset) && !r.Fail(kParamRemoteResetTone, ErrRemoteResetTone)) return;
    if (group == reset && group != validate::kNoTone && !r.Fail(kParamGroupTone, ErrGroupToneIsResetTone)) return;
  }
  if (r.Byte(kParamDecodeSystem) == validate::kUserDefinedSystem &&
      r.Byte(kParamDecodeRejection) <
          static_cast<std::uint8_t>(r.Byte(kParamDecodeAcceptance) + kDecodeRejectionMargin) &&
      !r.Fail(kParamDecodeRejection, ErrDecodeRejectionMargin)) {
    return;
  }
  DecodeRecordRules(r);
}

void AlarmResetRules(Rules& r) {
  const bool reset_on_switch_off = r.Byte(kParamResetAlarmOnSwitchOff) != 0;
  if (r.Byte(kParamAlarmRepeatCycles) == 0) {
    // Without the selcall section there is no remote reset tone.
    const bool reset_tone = r.Held(kParamRemoteResetTone) && r.Byte(kParamRemoteResetTone) != validate::kNoTone;
    if (r.analogue_encryption == 0 && !reset_on_switch_off && r.Byte(kParamThreeToneReset) == 0 && !reset_tone) {
      r.Fail(kParamAlarmRepeatCycles, ErrAlarmNeverEnds);
    }
  } else if (!reset_on_switch_off && r.Byte(kParamAlarmDeadReceive) == 0 && r.Byte(kParamAlarmLiveReceive) == 0) {
    r.Fail(kParamAlarmDeadReceive, ErrAlarmWithoutReceive);
  }
}

void DualWatchRules(Rules& r) {
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const std::uint16_t one = r.Reference(kParamDualWatchChannel1, b);
    if (one != kNone && !r.banks[b].IsChannelNumber(one) && !r.Fail(kParamDualWatchChannel1, b, 0, 0, ErrDualWatch1Unknown)) return;
  }
  if (r.Byte(kParamDualWatchPauseTimer) == 0 && !r.SearchResumeKey() &&
      !r.Fail(kParamDualWatchPauseTimer, ErrDualWatchPauseWithoutKey)) {
    return;
  }
  const bool alternating = r.Byte(kParamDualWatchMode) == 1;
  bool any_channel2 = false;
  for (std::uint8_t b = 0; b < r.BankCount(); ++b) {
    const std::uint16_t two = r.Reference(kParamDualWatchChannel2, b);
    if (two == kNone) continue;
    any_channel2 = true;
    if (!alternating && !r.Fail(kParamDualWatchChannel2, b, 0, 0, ErrDualWatch2Unused)) return;
    if (alternating && !r.banks[b].IsChannelNumber(two) && !r.Fail(kParamDualWatchChannel2, b, 0, 0, ErrDualWatch2Unknown)) return;
  }
  if (alternating && !any_channel2) r.Fail(kParamDualWatchMode, ErrDualWatch2Missing);
}

void Send1MenuRules(Rules& r) {
  for (std::uint8_t e = 0; e < kSend1MenuEntries; ++e) {
    if (!CheckEncodeIdentity(r, kParamSend1MenuIdentity, e)) return;
  }
}

void VogadRule(Rules& r) {
  if (r.ModelIs(kModelVogad) && (r.analogue_encryption == 1 || r.analogue_encryption == 2) &&
      r.Byte(kParamVogadSetting) == 2 && !r.SoftKeyHas({function::kVogadEnable})) {
    r.Fail(kParamVogadSetting, ErrVogadKeyMissing);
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
  for (ParameterNumber flag = kParamFirstDisplayFlag; flag <= kParamLastDisplayFlag; ++flag) {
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
    {[](const Rules& r) { return r.Byte(kParamRotaryControl) == menu::kChannel; }, RotaryMenuRules},  // 0x812F 0x8130 0x8173 0x8175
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
