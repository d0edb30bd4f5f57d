// Key function availability and what a changed feature setting removes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/key_functions.h"
#include "image_fixture.h"

namespace kvx {
namespace {

using test::Get;
using test::Set;

using FieldValues = std::vector<std::pair<int, std::uint8_t>>;

// The sample code with some fields set.
std::string Code(const FieldValues& fields) {
  std::string code(kSampleHardwareCode);
  code.resize(kHardwareCodeSize, '\0');
  for (auto [field, value] : fields) EncodeHardwareCodeField(std::span<char>(code), field, value);
  return code;
}

struct AvailabilityCase {
  const char* what;
  int code;
  KeyFunctionSettings settings;
  bool available;
};

KeyFunctionSettings With(KeyFunctionSettings s) { return s; }

TEST(KeyFunctionAvailable, EachRuleReadsItsSettings) {
  const AvailabilityCase cases[] = {
      {"Send 1 with encode only", 129, With({.selcall = 1}), true},
      {"Send 2 with decode only", 130, With({.selcall = 2}), false},
      {"Sidetone with encode and decode", 153, With({.selcall = 3}), true},
      {"Alarm while alarm is off", 131, With({.selcall = 3}), false},
      {"Alarm while alarm is on", 131, With({.alarm = 1}), true},
      {"SELCALL reset with decode only", 135, With({.selcall = 2}), true},
      {"SELCALL def/reset with encode only", 132, With({.selcall = 1}), false},
      {"SELC/CTCSS defeat without CTCSS", 133, With({.selcall = 2, .major_options = 0}), false},
      {"SELC/CTCSS defeat with CTCSS", 133, With({.selcall = 2, .major_options = 1}), true},
      {"CTCSS defeat both with FFSK and CTCSS", 138, With({.major_options = 11}), true},
      {"CTCSS defeat enc without a readable code", 136, With({}), false},
      {"Search resume without searching", 140, With({.selcall = 3}), false},
      {"Search/Msg clear with decode", 141, With({.selcall = 2}), true},
      {"Search/Msg clear with voting", 141, With({.searching = 2}), true},
      {"Dual Watch on/off", 144, With({.dual_watch = 1}), true},
      {"VOX with Transcrypt", 154, With({.major_options = 13}), false},
      {"VOX with no option", 154, With({.major_options = 0}), true},
      {"Ext alert with encode only", 155, With({.selcall = 1}), true},
      {"DTMF Recall without DTMF", 162, With({}), false},
      {"Clear/Secure on a KVX48", 168, With({.model = 10}), true},
      {"Clear/Secure with MASC and global", 168, With({.encryption = 1, .major_options = 4}), true},
      {"Clear/Secure with MASC and chan. dep.", 168, With({.encryption = 2, .major_options = 4}), false},
      {"Key erase with encryption", 169, With({.encryption = 2}), true},
      {"Scan on a KVX4311/2 with searching", 173, With({.searching = 1, .model = 8}), true},
      {"Scan on a KVX4311/2 without searching", 173, With({.model = 8}), false},
      {"Secure mode, LCD 6, analogue", 174, With({.encryption = 1, .lcd = 6}), true},
      {"Secure mode, LCD 6, digital only", 174, With({.digital_encryption = 1, .lcd = 6}), false},
      {"Secure mode, STN, digital", 174, With({.digital_encryption = 1, .lcd = 1}), true},
      {"BER TX 5% ERROR with digital", 178, With({.digital_encryption = 1}), true},
      {"Tone A on a KVX4610", 179, With({.model = 11}), true},
      {"Tone A latched on a KVX43", 180, With({.model = 0}), false},
      {"VOGAD on a KVX44 with global", 181, With({.encryption = 1, .model = 1}), true},
      {"VOGAD, the secure-only bit set", 181, With({.encryption = 5, .model = 1}), true},
      {"Emergency with Transcrypt", 183, With({.encryption = 1, .major_options = 13, .lcd = 7}), true},
      {"Force Download, wrong LCD", 184, With({.encryption = 1, .major_options = 14, .lcd = 1}), false},
      {"Power toggle always", 146, With({}), true},
      {"a digit always", '5', With({}), true},
      {"none always", 0, With({}), true},
  };
  for (const AvailabilityCase& c : cases) {
    EXPECT_EQ(KeyFunctionAvailable(c.settings, c.code), c.available) << c.what;
  }
}

TEST(KeyFunctionAvailable, SettingsComeFromTheImage) {
  CustomerDataImage image = MakeDefaultImage(Code({{kFieldMajorOptions, 1}, {kFieldTransceiverModel, 10}}));
  Set(image, 134, 2);
  const KeyFunctionSettings s = KeyFunctionSettingsOf(image);
  EXPECT_EQ(s.selcall, 2);
  EXPECT_EQ(s.major_options, 1);
  EXPECT_EQ(s.model, 10);
  EXPECT_TRUE(KeyFunctionAvailable(image, 133));
  EXPECT_FALSE(KeyFunctionAvailable(image, 129));
}

class FeatureChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTCSS fitted, a case with keypad.
    image_ = MakeDefaultImage(Code({{kFieldMajorOptions, 1}, {kFieldCaseType, 2}}));
    for (ParameterNumber p : {132, 133, 134, 138, 139}) Set(image_, p, p == 134 ? 3 : 1);
  }
  void Key(ParameterNumber p, std::uint8_t column, std::uint8_t code) { Set(image_, p, code, column); }
  std::uint32_t KeyOf(ParameterNumber p, std::uint8_t column) { return Get(image_, p, column); }
  void Slot(int k, std::uint8_t value, std::string_view text) {
    Set(image_, static_cast<ParameterNumber>(110 + k), value);
    image_.WriteParameterText(static_cast<ParameterNumber>(205 + k), 0, 0, 0, text, 12);
  }
  std::uint32_t SlotOf(int k) { return Get(image_, static_cast<ParameterNumber>(110 + k)); }
  std::string SlotText(int k) {
    std::string t = image_.ReadParameterText(static_cast<ParameterNumber>(205 + k), 0, 0, 0, 12);
    return t.substr(0, t.find('\0'));
  }

  CustomerDataImage image_;
};

TEST_F(FeatureChanges, DualWatchOffClearsItsKeysAndMenuSlots) {
  Key(153, 0, 144);
  Key(160, 2, 144);
  Key(181, 1, 144);
  Key(340, 0, 144);  // a vehicle adapter function
  Key(154, 0, 146);
  Slot(3, 14, "DUAL WATCH");
  Slot(13, 14, "DW");
  Slot(1, 1, "CHANNELS");
  Set(image_, 133, 0);
  EXPECT_EQ(KeyOf(153, 0), 0u);
  EXPECT_EQ(KeyOf(160, 2), 0u);
  EXPECT_EQ(KeyOf(181, 1), 0u);
  EXPECT_EQ(KeyOf(340, 0), 0u);
  EXPECT_EQ(KeyOf(154, 0), 146u);
  EXPECT_EQ(SlotOf(3), 0u);
  EXPECT_EQ(SlotText(3), "");
  EXPECT_EQ(SlotOf(13), 0u);
  EXPECT_EQ(SlotText(13), "");
  EXPECT_EQ(SlotOf(1), 1u);
  EXPECT_EQ(SlotText(1), "CHANNELS");
}

TEST_F(FeatureChanges, RemovalsOfTheSoftwareOptions) {
  struct Case {
    const char* what;
    ParameterNumber p;
    std::uint8_t value;
    std::vector<std::uint8_t> removed, kept;
    std::vector<std::uint8_t> menus_removed, menus_kept;
  };
  const Case cases[] = {
      {"selcall decode only", 134, 2, {129, 130, 131}, {132, 135, 133}, {2, 4}, {13}},
      {"selcall encode only", 134, 1, {132, 135}, {129, 130, 131, 133}, {}, {2, 4, 13}},
      {"selcall none", 134, 0, {129, 130, 131, 132, 135}, {133}, {2, 4, 13}, {}},
      {"searching off, decode on", 132, 0, {140}, {141}, {7}, {}},
      {"alarm off", 139, 0, {131}, {129}, {}, {}},
      {"DTMF off", 138, 0, {162}, {}, {3}, {}},
      {"one bank left", 131, 1, {}, {}, {6}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Set(image_, 131, 2);
    std::uint8_t column = 0;
    ParameterNumber key = kParamFirstSoftKey;
    for (auto list : {&c.removed, &c.kept}) {
      for (std::uint8_t code : *list) {
        Key(key, column, code);
        if (++column == 3) column = 0, ++key;
      }
    }
    int slot = 1;
    for (auto list : {&c.menus_removed, &c.menus_kept}) {
      for (std::uint8_t v : *list) Slot(slot++, v, "TEXT");
    }
    Set(image_, c.p, c.value);
    column = 0, key = 153;
    for (auto [list, gone] : {std::pair{&c.removed, true}, std::pair{&c.kept, false}}) {
      for (std::uint8_t code : *list) {
        EXPECT_EQ(KeyOf(key, column), gone ? 0u : code) << c.what << ": key function " << int(code);
        if (++column == 3) column = 0, ++key;
      }
    }
    slot = 1;
    for (auto [list, gone] : {std::pair{&c.menus_removed, true}, std::pair{&c.menus_kept, false}}) {
      for (std::uint8_t v : *list) {
        EXPECT_EQ(SlotOf(slot), gone ? 0u : v) << c.what << ": menu value " << int(v);
        EXPECT_EQ(SlotText(slot), gone ? "" : "TEXT") << c.what;
        ++slot;
      }
    }
  }
}

TEST_F(FeatureChanges, SelcallWithoutDecodeAndWithoutCtcssAlsoRemovesDefeatAndAlarm) {
  image_.WriteHardwareCode(Code({{kFieldMajorOptions, 0}}));
  Key(153, 0, 133);
  Key(153, 1, 131);
  Set(image_, 134, 1);
  EXPECT_EQ(KeyOf(153, 0), 0u);
  EXPECT_EQ(KeyOf(153, 1), 0u);
}

TEST_F(FeatureChanges, SelcallWithoutEncodeSwitchesChannelIdentitiesAndAlarmOff) {
  Set(image_, 140, 1);
  Set(image_, 134, 2);
  EXPECT_EQ(Get(image_, 140), 0u);
  EXPECT_EQ(Get(image_, 139), 0u);
  // With analogue encryption the alarm stays.
  SetUp();
  Set(image_, 137, 1);
  Set(image_, 134, 2);
  EXPECT_EQ(Get(image_, 139), 1u);
}

TEST_F(FeatureChanges, TheRotaryControlLosesARemovedMenu) {
  Set(image_, 110, 14);
  Set(image_, 133, 0);
  EXPECT_EQ(Get(image_, 110), 0u);
}

TEST_F(FeatureChanges, LoweringMaxChannelBanksDropsTheBanksAboveIt) {
  Set(image_, 52, 5);
  Set(image_, 131, 4);
  Set(image_, 52, 2);
  EXPECT_EQ(image_.BankCount(), 2);
  Set(image_, 52, 6);  // raising changes nothing
  EXPECT_EQ(image_.BankCount(), 2);
}

TEST_F(FeatureChanges, LoweringMaxChannelsBelowTheChannelsLeavesOneChannel) {
  Set(image_, 144, 100, 0, 0, 2);
  Set(image_, 131, 2);
  Set(image_, 279, 3, 1, 0, 2);
  ASSERT_EQ(image_.TotalChannelCount(), 7u);
  Set(image_, 144, 8, 0, 0, 2);  // still room for all
  EXPECT_EQ(image_.BankCount(), 2);
  Set(image_, 144, 6, 0, 0, 2);
  EXPECT_EQ(image_.BankCount(), 1);
  EXPECT_EQ(image_.ChannelCount(0), 1);
}

TEST_F(FeatureChanges, NewBanksGetEmptyRotaryPositions) {
  Set(image_, 110, 1);
  Set(image_, 276, 7, 0, 3, 2);
  Set(image_, 131, 3);
  EXPECT_EQ(Get(image_, 276, 0, 3, 0, 2), 7u);
  for (std::uint8_t bank : {1, 2}) {
    for (std::uint16_t position : {0, 9}) EXPECT_EQ(Get(image_, 276, bank, position, 0, 2), 0xFFFFu);
  }
}

TEST_F(FeatureChanges, HardwareCodeFieldsAdjustWhatDependsOnThem) {
  Key(162, 0, 146);
  Key(173, 2, '5');
  Key(153, 0, 138);  // CTCSS defeat both
  Slot(2, 5, "CTCSS");
  Set(image_, 17, 1, 0, 2);
  std::uint8_t value = 0;  // "3-key"
  image_.WriteParameter(219, kFieldCaseType, 0, 0, &value, 1);
  EXPECT_EQ(KeyOf(162, 0), 0u);
  EXPECT_EQ(KeyOf(173, 2), 0u);
  EXPECT_EQ(KeyOf(153, 0), 138u);
  value = 12;  // "FFSK Signalling": no CTCSS
  image_.WriteParameter(219, kFieldMajorOptions, 0, 0, &value, 1);
  EXPECT_EQ(KeyOf(153, 0), 0u);
  EXPECT_EQ(SlotOf(2), 0u);
  EXPECT_EQ(Get(image_, 17, 0, 2), 0u);
}

TEST_F(FeatureChanges, TheModelWithExtraRotaryBanksResizesTheMenu) {
  Set(image_, 110, 1);
  const std::uint32_t before = image_.MainBlockSize();
  std::uint8_t model = 8;
  image_.WriteParameter(219, kFieldTransceiverModel, 0, 0, &model, 1);
  EXPECT_EQ(image_.MainBlockSize(), before + 5 * 20);
  EXPECT_EQ(Get(image_, 276, 5, 9, 0, 2), 0xFFFFu);
  model = 0;
  image_.WriteParameter(219, kFieldTransceiverModel, 0, 0, &model, 1);
  EXPECT_EQ(image_.MainBlockSize(), before);
}

}  // namespace
}  // namespace kvx
