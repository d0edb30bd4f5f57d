// The rules one code at a time: a valid image, the writes that break one
// rule (through the model's own WriteParameter), and the failures expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "setup/setup.h"
#include "validate/validation_rules.h"

namespace kvx {
namespace {

struct Write {
  ParameterNumber p;
  std::uint8_t i1;
  std::uint16_t i2;
  std::uint8_t i3;
  std::uint32_t value;
  std::uint8_t size = 1;
};

// Four channels numbered 1..4 in one bank, the Channel menu in slot 1.
CustomerDataImage ValidImage() {
  CustomerDataImage image = MakeDefaultImage(kSampleHardwareCode);
  image.WriteParameterValue(279, 0, 0, 0, 4, 2);
  for (std::uint16_t c = 0; c < 4; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.WriteParameterValue(111, 0, 0, 0, 1);
  return image;
}

std::vector<FailureReport> Failures(const CustomerDataImage& image, const SetupRecord& setup = {}) {
  std::vector<FailureReport> found;
  RunRules(image, setup, [&](const FailureReport& f) {
    found.push_back(f);
    return true;
  });
  return found;
}

std::string Describe(const std::vector<FailureReport>& reports) {
  std::string s;
  for (const FailureReport& f : reports) {
    char line[80];
    std::snprintf(line, sizeof line, "{%d, %d, %d, %d, 0x%04X} ", f.parameter, f.index1, f.index2, f.index3, f.code);
    s += line;
  }
  return s.empty() ? "none" : s;
}

void Apply(CustomerDataImage& image, const std::vector<Write>& writes) {
  for (const Write& w : writes) ASSERT_EQ(image.WriteParameterValue(w.p, w.i1, w.i2, w.i3, w.value, w.size), ResultOk);
}

TEST(ValidationRules, TheValidImagePassesEveryRule) {
  EXPECT_EQ(Describe(Failures(ValidImage())), "none");
}

struct RuleCase {
  const char* name;
  std::vector<Write> writes;
  std::vector<FailureReport> expected;  // every failure of the run, in order
};

constexpr std::uint16_t kNone = 0xFFFF;

// A search group numbered 100 in bank 0 with the list given (65535 = empty).
std::vector<Write> Group(std::uint16_t group, std::uint16_t number, std::vector<std::uint16_t> list) {
  std::vector<Write> w{{281, 0, group, 0, number, 2}};
  list.resize(12, kNone);
  for (std::uint8_t e = 0; e < 12; ++e) w.push_back({283, 0, group, e, list[e], 2});
  return w;
}

std::vector<Write> Join(std::initializer_list<std::vector<Write>> parts) {
  std::vector<Write> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Searching on with a key that resumes it.
const std::vector<Write> kSearching = {{132, 0, 0, 0, 1}, {153, 0, 0, 0, 140}, {277, 0, 0, 0, 1}};
// The rotary control channel menu with every position empty.
std::vector<Write> Rotary(std::uint16_t first) {
  std::vector<Write> w{{110, 0, 0, 0, 1}, {276, 0, 0, 0, first, 2}};
  for (std::uint16_t pos = 1; pos < 10; ++pos) w.push_back({276, 0, pos, 0, kNone, 2});
  return w;
}
// Model 8's Search Mode record of bank 0 (record 5) with every position empty.
std::vector<Write> SearchModeEmpty() {
  std::vector<Write> w;
  for (std::uint16_t pos = 0; pos < 10; ++pos) w.push_back({276, 5, pos, 0, kNone, 2});
  return w;
}
const std::vector<Write> kAlarm = {{139, 0, 0, 0, 1}, {96, 0, 0, 0, 1}, {278, 0, 0, 0, 1, 2}, {13, 0, 0, 0, 1}};
const std::vector<Write> kDualWatch = {{133, 0, 0, 0, 1}, {153, 0, 0, 0, 140}, {297, 0, 0, 0, kNone, 2},
                                       {298, 0, 0, 0, kNone, 2}, {301, 0, 0, 0, 0}};

// The setup's tone tables: system 0 has tones 0..14 for encode (A) and
// decode (B); tone 15 is missing from both.
SetupRecord ToneSetup() {
  SetupRecord setup;
  for (std::uint8_t t = 0; t < 15; ++t) {
    setup.SetToneWord('A', 0, t, static_cast<std::uint16_t>(80 + t));
    setup.SetToneWord('B', 0, t, static_cast<std::uint16_t>(900 - t));
  }
  return setup;
}

// Digit bytes: tone, duration code, encode system 2 (bit 0).
constexpr std::uint8_t Digit(std::uint8_t tone, std::uint8_t duration = 0, std::uint8_t system = 0) {
  return static_cast<std::uint8_t>(tone << 3 | duration << 1 | system);
}
constexpr std::uint8_t kEnd = 0xFF;
// An identity of one digit, or none.
Write OneDigit(ParameterNumber p, std::uint8_t i1, std::uint8_t digit) { return {p, i1, 0, 0, kEnd * 256u + digit, 2}; }
Write Undefined(ParameterNumber p, std::uint8_t i1 = 0) { return {p, i1, 0, 0, kEnd}; }

// Selcall encode and decode in system 0, every identity sendable, no
// single tones, one decode record (254) in use, nothing acknowledged.
const std::vector<Write> kSelcall = {
    {134, 0, 0, 0, 3},  {232, 0, 0, 0, 0},   {233, 0, 0, 0, 0},   {234, 0, 0, 0, 0},
    {235, 0, 0, 0, 255}, {238, 0, 0, 0, 255}, Undefined(250),     Undefined(251),
    {53, 0, 0, 0, 1},   OneDigit(254, 0, Digit(4)), {254, 1, 0, 0, 1}, {254, 5, 0, 0, 0}};
// A TRANSPOND (250) and an AUTO-INTERROGATE (251) identity sent.
const std::vector<Write> kTranspond = {OneDigit(250, 0, Digit(1)), {250, 1, 0, 0, 1}};
const std::vector<Write> kAcknowledging = Join({kTranspond, {OneDigit(251, 0, Digit(2)), {251, 1, 0, 0, 1}}});
// A tone of 3 ms at duration code 3, and a repeat digit (tone 18) using it.
const std::vector<Write> kShortRepeat = {{243, 3, 0, 0, 3}};
constexpr std::uint8_t kRepeatDigit = Digit(18, 3);
// Transceiver model (hardware-code field 10).
Write Model(std::uint8_t model) { return {219, 10, 0, 0, model}; }

const RuleCase kRuleCases[] = {
    {"two banks need the bank menu",
     {{131, 0, 0, 0, 2}, {279, 1, 0, 0, 1, 2}, {0, 1, 0, 0, 1, 2}},
     {{131, 0, 0, 0, ErrBankMenuMissing}}},
    {"user id switch-on needs the user id menu", {{62, 0, 0, 0, 2}}, {{62, 0, 0, 0, ErrUserIdMenuMissing}}},
    {"send 2 key without its identity", {{154, 1, 0, 0, 130}}, {{154, 1, 0, 0, ErrSendIdentityUndefined}}},
    {"power toggle with high below low", {{153, 0, 0, 0, 146}, {67, 0, 0, 0, 1}, {68, 0, 0, 0, 0}},
     {{68, 0, 0, 0, ErrPowerToggleLevels}}},
    {"squelch toggle with high below low", {{153, 0, 0, 0, 147}, {69, 0, 0, 0, 2}, {70, 0, 0, 0, 1}},
     {{70, 0, 0, 0, ErrSquelchToggleLevels}}},
    {"selc/ctcss defeat with ctcss defeat decode", {{153, 0, 0, 0, 133}, {160, 2, 0, 0, 137}},
     {{153, 0, 0, 0, ErrSelcCtcssDefeatConflict}}},
    {"ctcss defeat encode with defeat both", {{153, 1, 0, 0, 136}, {160, 0, 0, 0, 138}},
     {{153, 1, 0, 0, ErrCtcssDefeatConflict}}},
    {"defeat keys of different ranges do not conflict", {{153, 0, 0, 0, 133}, {175, 0, 0, 0, 138}}, {}},
    {"keys 156..158 take no part on a 3-key case", {{156, 0, 0, 0, 133}, {157, 0, 0, 0, 138}}, {}},
    {"rotary control without its menu in a slot", {{110, 0, 0, 0, 3}}, {{110, 0, 0, 0, ErrRotaryMenuMissing}}},
    {"no channel menu", {{111, 0, 0, 0, 9}}, {{111, 0, 0, 0, ErrChannelMenuMissing}}},
    {"two slots with the same menu: the first", {{112, 0, 0, 0, 9}, {113, 0, 0, 0, 9}},
     {{112, 0, 0, 0, ErrMenuSlotTwice}}},
    {"send 1 menu without a send 1 key", {{112, 0, 0, 0, 4}}, {{112, 0, 0, 0, ErrSend1MenuWithoutKey}}},
    {"dtmf menu without a dtmf recall key", {{112, 0, 0, 0, 3}}, {{112, 0, 0, 0, ErrDtmfMenuWithoutKey}}},
    {"status menu with status sending off", {{112, 0, 0, 0, 2}}, {{112, 0, 0, 0, ErrStatusMenuWithoutSending}}},
    {"user id menu without status digits", {{112, 0, 0, 0, 13}}, {{112, 0, 0, 0, ErrUserIdMenuWithoutDigits}}},
    {"two channels with one number", {{0, 0, 2, 0, 1, 2}}, {{0, 0, 0, 0, ErrChannelNumberTwice}}},
    {"a channel numbered as a search group", Group(0, 3, {1}),
     {{0, 0, 2, 0, ErrChannelIsGroupNumber}}},
    {"every channel locked",
     {{16, 0, 0, 0, 1}, {16, 0, 1, 0, 1}, {16, 0, 2, 0, 1}, {16, 0, 3, 0, 1}},
     {{16, 0, 0, 0, ErrBankAllLocked}}},
    {"alarm channel not a channel", Join({kAlarm, {{278, 0, 0, 0, 9, 2}}}), {{278, 0, 0, 0, ErrAlarmChannelMissing}}},
    {"alarm channel without transmit selcall", Join({kAlarm, {{13, 0, 0, 0, 0}}}),
     {{278, 0, 0, 0, ErrAlarmChannelNotSignalled}}},
    {"locked alarm channel with stay on alarm channel", Join({kAlarm, {{16, 0, 0, 0, 1}, {145, 0, 0, 0, 1}}}),
     {{278, 0, 0, 0, ErrAlarmChannelLocked}}},
    {"alarm repeating for ever with no reset", Join({kAlarm, {{96, 0, 0, 0, 0}, {95, 0, 0, 0, 0}}}),
     {{95, 0, 0, 0, ErrAlarmNeverEnds}}},
    {"alarm without a receive period", Join({kAlarm, {{96, 0, 0, 0, 0}, {95, 0, 0, 0, 3}}}),
     {{100, 0, 0, 0, ErrAlarmWithoutReceive}}},
    {"search list filled only at 10 and 11",
     Join({kSearching, Group(0, 100, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 1, 2})}),
     {{281, 0, 0, 0, ErrSearchListEmpty}}},
    {"search entry of no channel or group", Join({kSearching, Group(0, 100, {1, 9})}),
     {{283, 0, 0, 1, ErrSearchEntryUnknown}}},
    {"search entry of a locked channel", Join({kSearching, Group(0, 100, {1, 2}), {{16, 0, 1, 0, 1}}}),
     {{283, 0, 0, 1, ErrSearchEntryLocked}}},
    {"search group listing itself", Join({kSearching, Group(0, 100, {1, 100})}),
     {{283, 0, 0, 1, ErrSearchGroupListsItself}}},
    {"search groups nested two deep",
     Join({kSearching, {{277, 0, 0, 0, 3}}, Group(0, 100, {200}), Group(1, 200, {300}), Group(2, 300, {1})}),
     {{283, 0, 1, 0, ErrSearchGroupsNested}}},
    {"pause timer waits for a key no key gives", Join({kSearching, Group(0, 100, {1}), {{153, 0, 0, 0, 0}}}),
     {{285, 0, 0, 0, ErrSearchPauseWithoutKey}}},
    {"search option 292 without a resume key",
     Join({kSearching, Group(0, 100, {1}), {{285, 0, 0, 0, 3}, {153, 0, 0, 0, 0}, {292, 0, 0, 0, 1}}}),
     {{292, 0, 0, 0, ErrSearchOptionWithoutKey}}},
    {"rotary position of a locked channel", Join({Rotary(2), {{16, 0, 1, 0, 1}}}),
     {{276, 0, 2, 0, ErrRotaryChannelLocked}}},
    {"rotary position of nothing", Rotary(9), {{276, 0, 2, 0, ErrRotaryUnknown}}},
    {"transmission period below warning", {{63, 0, 0, 0, 10}, {66, 0, 0, 0, 20}},
     {{63, 0, 0, 0, ErrTransmissionTimers}}},
    {"maximum speech below minimum", {{80, 0, 0, 0, 5}, {81, 0, 0, 0, 4}}, {{80, 0, 0, 0, ErrSpeechVolumes}}},
    {"maximum alert below minimum", {{82, 0, 0, 0, 5}, {83, 0, 0, 0, 4}}, {{82, 0, 0, 0, ErrAlertVolumes}}},
    {"rotary volume lock without volume keys", {{143, 0, 0, 0, 1}, {153, 0, 0, 0, 150}, {175, 0, 0, 0, 151}},
     {{143, 0, 0, 0, ErrVolumeLockKeys}}},
    {"rotary volume lock with both keys on the fist mic", {{143, 0, 0, 0, 1}, {175, 0, 0, 0, 150}, {176, 1, 0, 0, 151}},
     {}},
    {"rotary control lock without a function key", {{143, 1, 0, 0, 1}}, {{143, 1, 0, 0, ErrControlLockKey}}},
    {"dual watch channel 1 not a channel", Join({kDualWatch, {{297, 0, 0, 0, 9, 2}}}),
     {{297, 0, 0, 0, ErrDualWatch1Unknown}}},
    {"dual watch pause without a resume key", Join({kDualWatch, {{153, 0, 0, 0, 0}, {300, 0, 0, 0, 0}}}),
     {{300, 0, 0, 0, ErrDualWatchPauseWithoutKey}}},
    {"dual watch channel 2 in mode 0", Join({kDualWatch, {{298, 0, 0, 0, 2, 2}}}),
     {{298, 0, 0, 0, ErrDualWatch2Unused}}},
    {"dual watch channel 2 not a channel", Join({kDualWatch, {{301, 0, 0, 0, 1}, {298, 0, 0, 0, 9, 2}}}),
     {{298, 0, 0, 0, ErrDualWatch2Unknown}}},
    {"alternating dual watch without a channel 2", Join({kDualWatch, {{301, 0, 0, 0, 1}}}),
     {{301, 0, 0, 0, ErrDualWatch2Missing}}},
    {"display flag without its key", {{125, 0, 0, 0, 4}}, {{125, 0, 0, 0, ErrDisplayFlagWithoutKey}}},
    {"display flag with its key", {{125, 0, 0, 0, 4}, {170, 2, 0, 0, 164}}, {}},
    {"send 1 key without any identity", {{153, 0, 0, 0, 129}}, {{153, 0, 0, 0, ErrSendIdentityUndefined}}},
    {"send 1 key with a channel identity", Join({kSelcall, {{140, 0, 0, 0, 1}, Undefined(247), {153, 0, 0, 0, 129}}}),
     {}},
    {"send 1 key with only a send 1 menu identity",
     Join({kSelcall, {Undefined(247), {112, 0, 0, 0, 4}, {153, 0, 0, 0, 129}, OneDigit(315, 9, Digit(1))}}), {}},
    {"digital encryption with maximum volume below minimum", {{135, 0, 0, 0, 1}, {227, 0, 0, 0, 5}, {228, 0, 0, 0, 4}},
     {{227, 0, 0, 0, ErrVolumeLimits}}},
    {"status menu without status messages", Join({kSelcall, {{237, 0, 0, 0, 1}, {112, 0, 0, 0, 2}}}),
     {{295, 0, 0, 0, ErrMenuWithoutEntries}}},
    {"status menu whose messages all lack a first digit",
     Join({kSelcall, {{237, 0, 0, 0, 1}, {112, 0, 0, 0, 2}, {295, 0, 0, 0, 31}, {295, 1, 0, 0, 31}}}),
     {{295, 0, 0, 0, ErrMenuWithoutEntries}}},
    {"status menu with a message", Join({kSelcall, {{237, 0, 0, 0, 1}, {112, 0, 0, 0, 2}, {295, 0, 0, 0, 31}, {295, 1, 0, 0, 4}}}),
     {}},
    {"send 1 menu without an identity in it",
     Join({kSelcall, {{112, 0, 0, 0, 4}, {153, 0, 0, 0, 129}}, [] {
             std::vector<Write> w;
             for (std::uint8_t e = 0; e < 10; ++e) w.push_back(Undefined(315, e));
             return w;
           }()}),
     {{315, 0, 0, 0, ErrMenuWithoutEntries}}},
    {"model 8 searching without a scan key", Join({{Model(8)}, kSearching, Group(0, 100, {1})}),
     {{132, 0, 0, 0, ErrScanKeyMissing}}},
    {"model 8 rotary position of a search group", Join({{Model(8)}, Rotary(100), SearchModeEmpty(), Group(0, 100, {1})}),
     {{276, 0, 2, 0, ErrRotaryNotChannel}}},
    {"model 8 search mode position of a channel", Join({{Model(8)}, Rotary(1), SearchModeEmpty(), {{276, 5, 0, 0, 2, 2}}}),
     {{276, 0, 3, 0, ErrRotaryNotGroup}}},
    {"vogad setting without its key", {Model(1), {137, 0, 0, 0, 1}, {353, 0, 0, 0, 2}},
     {{353, 0, 0, 0, ErrVogadKeyMissing}}},
    {"vogad setting with its key", {Model(1), {137, 0, 0, 0, 1}, {353, 0, 0, 0, 2}, {160, 1, 0, 0, 181}}, {}},
    {"the selcall image passes", kSelcall, {}},
    {"encode identity with a tone of no system", Join({kSelcall, {OneDigit(252, 0, Digit(15))}}),
     {{252, 0, 0, 0, ErrIdentityTone}}},
    {"encode identity in system 2 when system 2 has no tones",
     Join({kSelcall, {{233, 0, 0, 0, 1}, OneDigit(253, 0, Digit(3, 0, 1))}}), {{253, 0, 0, 0, ErrIdentityTone}}},
    {"encode identity with a repeat tone too short", Join({kSelcall, kShortRepeat, {{153, 0, 0, 0, 130}, OneDigit(248, 0, kRepeatDigit)}}),
     {{248, 0, 0, 0, ErrIdentityDuration}}},
    {"send 2 identity not checked without a send 2 key", Join({kSelcall, kShortRepeat, {OneDigit(248, 0, kRepeatDigit)}}),
     {}},
    {"send 1 identity not checked while the send 1 menu sends",
     Join({kSelcall, {{112, 0, 0, 0, 4}, {153, 0, 0, 0, 129}, OneDigit(315, 0, Digit(1)), OneDigit(247, 0, Digit(15))}}), {}},
    {"transpond identity that no decode record acknowledges", Join({kSelcall, {OneDigit(250, 0, Digit(1))}}),
     {{250, 0, 0, 0, ErrTranspondNotAcknowledged}}},
    {"auto-interrogate identity that no decode record acknowledges", Join({kSelcall, {OneDigit(251, 0, Digit(2))}}),
     {{251, 0, 0, 0, ErrAutoInterrogateNotAcknowledged}}},
    {"alarm with its identity unsent", Join({kSelcall, kAlarm, {{249, 1, 0, 0, 0}}}),
     {{249, 0, 0, 0, ErrAlarmIdentityUnsent}}},
    {"channel identity with a tone of no system", Join({kSelcall, {{140, 0, 0, 0, 1}, OneDigit(271, 0, Digit(15))}}),
     {{271, 0, 0, 0, ErrIdentityTone}}},
    {"channel identity with a repeat tone too short",
     Join({kSelcall, kShortRepeat, {{140, 0, 0, 0, 1}, OneDigit(268, 0, kRepeatDigit)}}),
     {{268, 0, 0, 0, ErrIdentityDuration}}},
    {"status digits in an identity never sent", Join({kSelcall, {{350, 0, 0, 0, 0}, OneDigit(252, 0, Digit(17))}}),
     {{350, 0, 0, 0, ErrStatusDigitsUnsent}}},
    {"group tone of no decode tone", Join({kSelcall, {{235, 0, 0, 0, 15 * 8}}}), {{235, 0, 0, 0, ErrGroupTone}}},
    {"remote reset tone of no decode tone", Join({kSelcall, {{238, 0, 0, 0, 15 * 8}}}),
     {{238, 0, 0, 0, ErrRemoteResetTone}}},
    {"group tone equal to the reset tone", Join({kSelcall, {{235, 0, 0, 0, 3 * 8}, {238, 0, 0, 0, 3 * 8}}}),
     {{235, 0, 0, 0, ErrGroupToneIsResetTone}}},
    {"user defined decoding with rejection below acceptance + 15",
     Join({kSelcall, {{234, 0, 0, 0, 9}, {347, 0, 0, 0, 40}, {348, 0, 0, 0, 54}}}),
     {{348, 0, 0, 0, ErrDecodeRejectionMargin}}},
    {"user defined decoding with rejection at acceptance + 15",
     Join({kSelcall, {{234, 0, 0, 0, 9}, {347, 0, 0, 0, 40}, {348, 0, 0, 0, 55}}}), {}},
    {"the acceptance + 15 of the decode margin is an 8-bit sum",
     Join({kSelcall, {{234, 0, 0, 0, 9}, {347, 0, 0, 0, 250}, {348, 0, 0, 0, 9}}}), {}},
    {"decode identity with a tone of no system", Join({kSelcall, {OneDigit(254, 0, Digit(15))}}),
     {{254, 0, 0, 0, ErrIdentityTone}}},
    {"decode identity with a repeat tone too short", Join({kSelcall, kShortRepeat, {OneDigit(254, 0, kRepeatDigit)}}),
     {{254, 0, 0, 0, ErrIdentityDuration}}},
    {"decode record not operated is not checked",
     Join({kSelcall, {OneDigit(254, 0, Digit(15)), {254, 1, 0, 0, 0}}}), {}},
    {"decode record acknowledging with transpond undefined", Join({kSelcall, {{254, 5, 0, 0, 1}}}),
     {{254, 5, 0, 0, ErrTranspondUndefined}}},
    {"decode record acknowledging with transpond unsent", Join({kSelcall, kAcknowledging, {{254, 5, 0, 0, 3}, {250, 1, 0, 0, 0}}}),
     {{254, 5, 0, 0, ErrTranspondUndefined}}},
    {"decode record auto-interrogating with its identity undefined", Join({kSelcall, {{254, 5, 0, 0, 2}}}),
     {{254, 5, 0, 0, ErrAutoInterrogateUndefined}}},
    {"decode record acknowledging both", Join({kSelcall, kAcknowledging, {{254, 5, 0, 0, 3}}}), {}},
    {"decode record disabling the transceiver and acknowledging",
     Join({kSelcall, kTranspond, {{254, 5, 0, 0, 1}, {254, 15, 0, 0, 1}}}),
     {{254, 15, 0, 0, ErrDisableAcknowledged}}},
    {"message lookup without status messages", Join({kSelcall, {{254, 10, 0, 0, 1}}}),
     {{254, 10, 0, 0, ErrMessageLookupWithoutStatus}}},
    {"send 1 menu entry with a tone of no system",
     Join({kSelcall, {{112, 0, 0, 0, 4}, {153, 0, 0, 0, 129}, OneDigit(315, 6, Digit(15))}}),
     {{315, 6, 0, 0, ErrIdentityTone}}},
    {"send 1 menu entry with a repeat tone too short",
     Join({kSelcall, kShortRepeat, {{112, 0, 0, 0, 4}, {153, 0, 0, 0, 129}, OneDigit(315, 2, kRepeatDigit)}}),
     {{315, 2, 0, 0, ErrIdentityDuration}}},
};

class RuleCaseTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleCaseTest, FailsExactlyThatRule) {
  CustomerDataImage image = ValidImage();
  Apply(image, GetParam().writes);
  EXPECT_EQ(Describe(Failures(image, ToneSetup())), Describe(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleCaseTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(ValidationRules, AnEmptyBankFailsBeforeTheChannelRulesOfLaterBanks) {
  CustomerDataImage image = ValidImage();
  Apply(image, {{131, 0, 0, 0, 3}, {112, 0, 0, 0, 6}, {279, 2, 0, 0, 2, 2}, {0, 2, 0, 0, 5, 2}, {0, 2, 1, 0, 5, 2}});
  EXPECT_EQ(Describe(Failures(image)),
            Describe({{0, 1, 0, 0, ErrBankWithoutChannels}, {0, 2, 0, 0, ErrChannelNumberTwice}}));
}

TEST(ValidationRules, TheRunEndsWhenTheSinkSaysSo) {
  CustomerDataImage image = ValidImage();
  Apply(image, {{111, 0, 0, 0, 0}, {63, 0, 0, 0, 1}, {66, 0, 0, 0, 2}});
  std::vector<FailureReport> seen;
  RunRules(image, {}, [&](const FailureReport& f) {
    seen.push_back(f);
    return false;
  });
  EXPECT_EQ(Describe(seen), Describe({{111, 0, 0, 0, ErrChannelMenuMissing}}));
}

// Counts and references the image cannot back give failures, not reads
// outside the image.
TEST(ValidationRules, DamagedCountsAndReferencesAreFailuresNotReads) {
  CustomerDataImage image = ValidImage();
  image.WriteParameterRawValue(279, 0, 0, 0, 65535, 2);  // claims records that are not there
  image.WriteParameterRawValue(131, 0, 0, 0, 200);       // banks without storage
  image.WriteParameterRawValue(277, 0, 0, 0, 255);
  image.WriteParameterRawValue(53, 0, 0, 0, 255);
  image.WriteParameterRawValue(130, 0, 0, 0, 255);
  image.WriteParameterRawValue(110, 0, 0, 0, 1);
  const auto failures = Failures(image);
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.front().code, ErrBankMenuMissing);
  bool empty_bank = false;
  for (const FailureReport& f : failures) empty_bank = empty_bank || f.code == ErrBankWithoutChannels;
  EXPECT_TRUE(empty_bank) << Describe(failures);
}

TEST(ValidationRules, AnImageWithNoDataFailsCleanly) {
  CustomerDataImage image;
  EXPECT_EQ(Describe(Failures(image)), Describe({{111, 0, 0, 0, ErrChannelMenuMissing}}));
}

}  // namespace
}  // namespace kvx
