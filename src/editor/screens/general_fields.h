// The field lists of the general screens (0..9, 40, 41, 55, 60). A row's
// label and value share its screen row unless stated; numbers with a unit
// ("Power on key time       s") sit in the gap their label leaves before
// the unit.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "editor/screen_field.h"
#include "text/text_table.h"

namespace kvx::general {

// An item bound to no parameter that still makes its screen available: the
// notes lines of screen 0, which live in the data file and not the image.
inline constexpr ParameterNumber kNotesLine = 9998;
inline constexpr int kNotesLines = 20;
inline constexpr int kNotesLineLength = 78;

constexpr ScreenField Head(MessageNumber label, std::uint8_t row, std::uint8_t column) {
  return {.label = label, .label_row = row, .label_column = column};
}

constexpr ScreenField Item(ParameterNumber p, std::uint8_t index1, ItemKind kind, MessageNumber label,
                           std::uint8_t row, std::uint8_t label_column, std::uint8_t column,
                           std::uint8_t width, std::span<const std::uint16_t> texts = {}) {
  return {.parameter = p, .index1 = index1, .kind = kind, .label = label, .label_row = row,
          .label_column = label_column, .row = row, .column = column, .width = width, .texts = texts};
}

// A number inside its label: the value ends one blank before the end of
// the label's first run of blanks, so the unit follows it.
constexpr std::size_t GapEnd(std::string_view text) {
  const std::size_t gap = text.find("  ");
  if (gap == std::string_view::npos) return text.size() + 1;
  const std::size_t end = text.find_first_not_of(' ', gap);
  return end == std::string_view::npos ? text.size() : end;
}
constexpr ScreenField Unit(ParameterNumber p, std::uint8_t index1, ItemKind kind, MessageNumber label,
                           std::uint8_t row, std::uint8_t label_column, std::uint8_t width = 3) {
  return Item(p, index1, kind, label, row, label_column,
              static_cast<std::uint8_t>(label_column + GapEnd(TextTableEntry(label)) - 1 - width), width);
}

constexpr ScreenField With(ScreenField f, ScreenRule shown) {
  f.shown = shown;
  return f;
}
constexpr ScreenField Locked(ScreenField f) {
  f.flags = 0x08;
  return f;
}
constexpr ScreenField KeyColumn(ScreenField f, ValueFilter filter) {
  f.source = ChoiceSource::KeyFunctions;
  f.filter = filter;
  return f;
}

// ---- Value texts
inline constexpr std::uint16_t kDisabledEnabled[] = {TextDisabled, TextEnabled};
inline constexpr std::uint16_t kNoYesLower[] = {TextNo, TextYes};
inline constexpr std::uint16_t kNoYes[] = {TextOptionNo, TextOptionYes};
inline constexpr std::uint16_t kSinad[] = {TextSinad10dB, TextSinad15dB, TextSinad20dB, TextSinad30dB};
inline constexpr std::uint16_t kDefaultLastSelected[] = {TextDefault, TextLastSelected};
inline constexpr std::uint16_t kDefaultLastUsed[] = {TextDefault, TextLastUsed};
inline constexpr std::uint16_t kSearching[] = {TextDisabled, TextScanning, TextVoting, TextScanningVoting};
inline constexpr std::uint16_t kSelcall[] = {TextSelcallNone, TextEncodeOnly, TextDecodeOnly,
                                             TextEncodeAndDecode};
inline constexpr std::uint16_t kSwitchOnFunction[] = {TextSwitchOnFunctionNone, TextPasswordOnly,
                                                      TextUserIdOnly, TextUserIdAndPassword};
inline constexpr std::uint16_t kAnalogueEncryption[] = {TextSelcallNone, TextGlobal, TextChanDep};
inline constexpr std::uint16_t kMascAlgorithm[] = {TextHomeOffice, TextStandard};
inline constexpr std::uint16_t kMenuValues[] = {TextMenuValuesNone, TextChannelMenu, TextStatusMenu,
                                                TextDtmfMenu, TextSend1Menu, TextCtcssMenu, TextChannelBankMenu,
                                                TextSearchGroupMenu, TextTrafficKey, TextAudibleMenu,
                                                TextDisplayMenu, TextKeyGroup, TextVolumeMenu, TextUserIdMenu,
                                                TextDualWatchMenu};
inline constexpr std::uint16_t kReleaseTimer[] = {TextAfterAllTransmissions, TextAfterTxTimeout};
inline constexpr std::uint16_t kFistMicSpeaker[] = {TextLocal, TextFistMic};
inline constexpr std::uint16_t kVaSpeaker[] = {TextLocal, TextVehicleAdapter};
inline constexpr std::uint16_t kAntenna[] = {TextLocalOnly, TextRemoteOnly, TextAutoChangeover};
inline constexpr std::uint16_t kBeaconChannel[] = {TextAlarm, TextCurrent};
inline constexpr std::uint16_t kGroupDelayAction[] = {TextIgnore, TextReject, TextAccept};
inline constexpr std::uint16_t kSwitchOnMode[] = {TextSwitchOnModeLastUsed, TextClear, TextSecure};
inline constexpr std::uint16_t kNoYesLastUsed[] = {TextOptionNo, TextOptionYes, TextLastUsed};
inline constexpr std::uint16_t kAlarmMessages[] = {TextLastUsed, TextAlarmMessages1, TextAlarmMessages2};
inline constexpr std::uint16_t kSearchThreshold[] = {TextSquelchThreshold, TextSearchThreshold1V,
                                                     TextSearchThreshold10V, TextSearchThreshold40V};
inline constexpr std::uint16_t kPauseTimer[] = {TextWaitForKeyPress, TextPauseTimer1p0S, TextPauseTimer2p0S,
                                                TextPauseTimer3p0S, TextPauseTimer4p0S, TextPauseTimer5p0S,
                                                TextPauseTimer6p0S, TextPauseTimer7p0S, TextPauseTimer8p0S,
                                                TextPauseTimer9p0S, TextPauseTimer10p0S, TextPauseTimer0p1S,
                                                TextPauseTimer0p2S, TextPauseTimer0p3S, TextPauseTimer0p4S,
                                                TextPauseTimer0p5S, TextPauseTimer0p6S, TextPauseTimer0p7S,
                                                TextPauseTimer0p8S, TextPauseTimer0p9S};
inline constexpr std::uint16_t kSearchType[] = {TextCarrierAboveThresholdCtcss,
                                                TextCarrierCtcssSelcallSequence};
inline constexpr std::uint16_t kTxChannel[] = {TextFirstValidChannelForSearch, TextPriorityChannel1,
                                               TextPriorityChannel2, TextNextChannelWithoutCarrier,
                                               TextLastChannelUsed, TextNextChannelWithoutCarrierOrAbort};
inline constexpr std::uint16_t kAlarmChannelNotPaused[] = {TextFirstValidChannelForSearch, TextPriorityChannel1,
                                                           TextPriorityChannel2, TextNextChannelWithoutCarrier,
                                                           TextLastChannelUsed};
inline constexpr std::uint16_t kPrSearching[] = {TextBetweenEveryOtherChannel, TextOnceEveryCycle};
inline constexpr std::uint16_t kDualWatchMode[] = {TextOneDualWatchChannel,
                                                   TextTwoAlternatingDualWatchChannels};
inline constexpr std::uint16_t kIndicators[] = {TextIndicatorsNone, TextSquelchDefeat, TextCtcssDefeat,
                                                TextSquelchCtcssDefeat, TextRemoteAudioOn,
                                                TextMemoryChannelActive, TextSquelchHighThreshold,
                                                TextExternalAlertOn, TextSimplexRxOn, TextSimplexTxOn,
                                                TextTxOffsetOn, TextRxOffsetOn, TextVoxOn, TextMicGainLow,
                                                TextVogadOn, TextForceDownload};
// Power levels: indices whose names the hardware code chooses (the screen
// replaces these placeholders when it is built).
inline constexpr std::uint16_t kPowerLevelPlaceholder[] = {TextPowerLevel100mW, TextPowerLevel200mW,
                                                           TextPowerLevel500mW, TextPowerLevel1W};

// Hardware System Data, by field value.
inline constexpr std::uint16_t kModelNames[] = {TextKvx43, TextKvx44, TextKvx4601, TextKvx4602, TextKvx4603,
                                                TextKvx4333, TextKvx4334, TextKvx4335, TextKvx43112,
                                                TextKvx43E7, TextKvx48, TextKvx4610, TextKvx4320, TextKvx47,
                                                TextKvx4340};
inline constexpr std::uint16_t kMarketNames[] = {TextStandardProduction, TextFrance, TextGermany, TextDenmark,
                                                 TextSweden, TextNorway, TextSwitzerland, TextFinland,
                                                 TextHolland, TextItaly, TextSpain, TextDutchPolice,
                                                 TextAustralia, TextAustria, TextBelgium};
inline constexpr std::uint16_t kPowerNames[] = {TextHighPower, TextLowPower};
inline constexpr std::uint16_t kCaseNames[] = {TextCase3Key, TextCase6Key, TextCase6KeyKeypad,
                                               TextCase3KeyExtended, TextCase6KeyExtended,
                                               TextCase6KeyKeypadExtended, TextCase3KeyKeypad,
                                               TextCase3KeyKeypadExtended, TextCase3KeyNoDisplay};
inline constexpr std::uint16_t kLabellingNames[] = {TextLabellingConfiguration1, TextLabellingConfiguration2,
                                                    TextLabellingToNatoStandard, TextLabellingForKvx4320};
inline constexpr std::uint16_t kMajorOptionNames[] = {TextNoOption, TextCtcss, TextFalconDigitalEncryption,
                                                      TextCtcssAndFalconDigitalEncryption, TextMascHoEncryption,
                                                      TextMascHoEncryptionCtcss, TextMascCoEncryption,
                                                      TextMascCoEncryptionCtcss, kNoValueText, kNoValueText,
                                                      kNoValueText, TextFfskSignallingWithCtcss,
                                                      TextFfskSignalling, TextSc20460TranscryptCtcss,
                                                      TextSc20410TranscryptCtcss, TextSt20SelectoneCtcss,
                                                      TextProvisionForAnalogueScramblerCtcss, kNoValueText,
                                                      TextSc20400TranscryptCtcss};
inline constexpr std::uint16_t kProgrammingNames[] = {TextProgrammedWithCustomerData,
                                                      TextProgrammedWithFactoryTestData};
inline constexpr std::uint16_t kBandNames[] = {TextBand68To83mhz, TextBand138To156mhz, TextBand146To174mhz,
                                               TextBand400To425mhz, TextBand440To470mhz, TextBand425To450mhz,
                                               TextBand470To500mhz};
inline constexpr std::uint16_t kSpacingNames[] = {TextSpacing12Khz, TextSpacing20Khz, TextSpacing25Khz};
inline constexpr std::uint16_t kReferenceNames[] = {TextReference9p6mhz45p455mhz, TextReference9p6mhz44p545mhz,
                                                    TextReference9p9mhz45p455mhz, TextReference9p9mhz44p545mhz};
inline constexpr std::uint16_t kSafetyNames[] = {TextStandardNonIs, TextCenelec, TextFactoryMutual};
inline constexpr std::uint16_t kLcdNames[] = {TextTn, TextStn};

// The key function lists: "none", the named functions in alphabetical
// order, "#", "*", "0".."9"; the edit mode column only moves and types.
inline constexpr std::uint16_t kKeyFunctionTexts[] = {TextNone, TextKeyFunctionAlarm, TextBacklightToggle,
                                                      TextBerRx, TextBerTx, TextBerTx5PercentError,
                                                      TextClearSecure, TextCtcssDefeatBoth, TextCtcssDefeatDec,
                                                      TextCtcssDefeatEnc, TextDisplayInvert, TextDownMenu,
                                                      TextDtmfRecall, TextDualWatchOnOff, TextEdit,
                                                      TextEmergency, TextLastKeyFunction, TextExtAlertOnOff,
                                                      TextFunction, TextKeyErase, TextKeybeepOnOff,
                                                      TextKeypadLock, TextLastChar, TextMemoryChannel,
                                                      TextMenuSelect, TextMicGainSetting, TextMinVolumeToggle,
                                                      TextNextChar, TextPowerToggle, TextPtt,
                                                      TextRemoteAudioPath, TextScan, TextSearchResume,
                                                      TextSearchMsgClear, TextSecureMode, TextSelcCtcssDefeat,
                                                      TextSelcallDefReset, TextSelcallReset,
                                                      TextFirstKeyFunction, TextSend2, TextSidetoneOnOff,
                                                      TextSimplexRxOnOff, TextSimplexTxOnOff,
                                                      TextKeyFunctionSquelchDefeat, TextSquelchMonitor,
                                                      TextSquelchToggle, TextToneA, TextToneALatched,
                                                      TextToneburst, TextUpMenu, TextVogadEnable,
                                                      TextVolumeDown, TextVolumeUp, TextVoxEnDisable,
                                                      TextKeyHash, TextKeyStar, TextKeyDigit0, TextKeyFunction1,
                                                      TextKeyFunction2, TextKeyFunction3, TextKeyFunction4,
                                                      TextKeyFunction5, TextKeyFunction6, TextKeyFunction7,
                                                      TextKeyFunction8, TextKeyFunction9};
inline constexpr std::uint16_t kEditModeTexts[] = {TextNone, TextLastChar, TextNextChar, TextKeyHash,
                                                   TextKeyStar, TextKeyDigit0, TextKeyFunction1,
                                                   TextKeyFunction2, TextKeyFunction3, TextKeyFunction4,
                                                   TextKeyFunction5, TextKeyFunction6, TextKeyFunction7,
                                                   TextKeyFunction8, TextKeyFunction9};

}  // namespace kvx::general

namespace kvx::general {

// Row rules and choice filters of the screens (general_screens.cpp).
bool ChannelIdentitiesShown(int screen);  // selcall encodes
bool AlarmShown(int screen);              // selcall encodes or analogue encryption on
bool SearchingShown(int screen);          // searching (132) on
bool DualWatchShown(int screen);          // dual watch (133) is 1
bool KeyFunctionOffered(std::int32_t code);

using K = ItemKind;

// 0: twenty lines of notes.
constexpr auto NotesFields() {
  std::array<ScreenField, kNotesLines> rows{};
  for (int line = 0; line < kNotesLines; ++line) {
    rows[static_cast<std::size_t>(line)] = {.parameter = kNotesLine, .kind = K::Custom,
                                            .row = static_cast<std::uint8_t>(line), .column = 0,
                                            .width = kNotesLineLength};
  }
  return rows;
}
inline constexpr auto kNotesFields = NotesFields();

// 1: the hardware code and its fields (index1 is the field number).
inline constexpr std::uint8_t kHwColumn = 28;
inline constexpr ScreenField kHardwareFields[] = {
    Locked(Item(219, 0, K::Display, TextHardwareCodeLabel, 1, 2, kHwColumn, 16)),
    Item(219, 10, K::Choice, TextTransceiverModel, 3, 2, kHwColumn, 45, kModelNames),
    Item(219, 0, K::Choice, TextMarketCode, 4, 2, kHwColumn, 45, kMarketNames),
    Item(219, 1, K::Choice, TextTransmitterPower, 5, 2, kHwColumn, 45, kPowerNames),
    Item(219, 2, K::Choice, TextCaseType, 6, 2, kHwColumn, 45, kCaseNames),
    Item(219, 3, K::Choice, TextLabelling, 7, 2, kHwColumn, 45, kLabellingNames),
    Item(219, 4, K::Choice, TextMajorFunctionOptions, 8, 2, kHwColumn, 45, kMajorOptionNames),
    Item(219, 5, K::Choice, TextProgramming, 9, 2, kHwColumn, 45, kProgrammingNames),
    Item(219, 7, K::Choice, TextFrequencyBand, 10, 2, kHwColumn, 45, kBandNames),
    Item(219, 6, K::Choice, TextChannelSpacing, 11, 2, kHwColumn, 45, kSpacingNames),
    Item(219, 8, K::Choice, TextReferenceFrequency, 12, 2, kHwColumn, 45, kReferenceNames),
    Item(219, 9, K::Choice, TextIntrinsicSafety, 13, 2, kHwColumn, 45, kSafetyNames),
    Item(219, 12, K::Choice, TextLcdType, 14, 2, kHwColumn, 45, kLcdNames),
};
// Items of kHardwareFields.
inline constexpr int kHwCodeItem = 0;

// 2: Software System Data, two columns.
inline constexpr std::uint8_t kSwLeft = 1, kSwLeftValue = 22, kSwRight = 42, kSwRightValue = 66;
inline constexpr ScreenField kSoftwareFields[] = {
    Head(TextSoftwareOptions, 0, kSwLeft),
    Item(131, 0, K::Byte, TextChannelBanks, 1, kSwLeft, kSwLeftValue, 3),
    Item(132, 0, K::Choice, TextSearching, 2, kSwLeft, kSwLeftValue, 17, kSearching),
    Item(133, 0, K::Toggle, TextDualWatch, 3, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    Item(134, 0, K::Choice, TextSelcall, 4, kSwLeft, kSwLeftValue, 17, kSelcall),
    With(Item(140, 0, K::Toggle, TextChannelIdentities, 5, kSwLeft, kSwLeftValue, 8, kDisabledEnabled), ChannelIdentitiesShown),
    Item(138, 0, K::Toggle, TextDtmf, 6, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    With(Item(139, 0, K::Toggle, TextAlarmLabel, 7, kSwLeft, kSwLeftValue, 8, kDisabledEnabled), AlarmShown),
    Item(144, 0, K::Word, TextMaxChannels, 8, kSwLeft, kSwLeftValue, 5),
    Item(141, 0, K::Byte, TextMaxSearchGroups, 9, kSwLeft, kSwLeftValue, 3),
    Item(137, 0, K::Custom, TextAnalogueEncryption, 10, kSwLeft, kSwLeftValue, 10, kAnalogueEncryption),
    Item(137, 0, K::Custom, TextSecureOnly, 11, kSwLeft, kSwLeftValue, 3, kNoYesLower),
    Item(135, 0, K::Toggle, TextDigitalEncryption, 12, kSwLeft, kSwLeftValue, 8, kDisabledEnabled),
    Head(TextRadioBoard, 0, kSwRight),
    Item(50, 0, K::Text, TextVersionNumber, 1, kSwRight, kSwRightValue, 8),
    Item(51, 0, K::Text, TextSerialNumberLabel, 2, kSwRight, kSwRightValue, 8),
    Head(TextControlBoard, 3, kSwRight),
    Item(188, 0, K::Text, TextVersionNumber, 4, kSwRight, kSwRightValue, 8),
    Item(189, 0, K::Text, TextSerialNumberLabel, 5, kSwRight, kSwRightValue, 8),
    Item(52, 0, K::Byte, TextMaxChannelBanks, 7, kSwRight, kSwRightValue, 3),
    Item(kNoParameterField, 0, K::Display, TextSoftwarePartNo, 8, kSwRight, kSwRightValue, 11),
    Item(151, 1, K::Custom, TextMascVersionNo, 9, kSwRight, kSwRightValue, 3),
    Item(151, 1, K::Custom, TextMascAlgorithm, 10, kSwRight, kSwRightValue, 11, kMascAlgorithm),
    Head(TextSwitchOnFunction, 14, kSwLeft),
    Item(62, 0, K::Choice, TextFunctionLabel, 15, kSwLeft, kSwLeftValue, 20, kSwitchOnFunction),
    Item(190, 0, K::Text, TextApplication, 17, kSwLeft, kSwLeftValue, 8),
    Head(TextPackageNumber, 17, kSwLeftValue + 10),
    Locked(Item(205, 0, K::Text, TextCreatedOnProgrammer, 18, kSwLeft, kSwLeftValue + 20, 12)),
    Head(TextSerialNumberLabel, 18, kSwLeftValue + 6),
};
// Items of kSoftwareFields the screen looks after itself.
inline constexpr int kSwBanks = 1, kSwSearching = 2, kSwDualWatch = 3, kSwSelcall = 4, kSwDtmf = 6,
                     kSwAlarm = 7, kSwMaxChannels = 8, kSwAnalogue = 10, kSwSecureOnly = 11,
                     kSwMaxBanks = 19, kSwPartNo = 20, kSwMascVersion = 21, kSwMascAlgorithm = 22,
                     kSwPackage = 25;

// 3: password and its prompts.
inline constexpr ScreenField kPasswordFields[] = {
    Head(TextSwitchOnPassword, 0, 2),
    Item(185, 0, K::Text, TextPassword, 2, 2, 26, 4),
    Item(310, 0, K::Text, TextPasswordLabel, 3, 2, 26, 12),
    Item(136, 0, K::Toggle, TextPasswordProtected, 4, 2, 26, 3, kNoYesLower),
    Item(151, 0, K::Byte, TextPasswordRetries, 5, 2, 26, 3),
    Item(313, 0, K::Text, TextChange, 7, 2, 26, 12),
    Item(311, 0, K::Text, TextPasswordQuestionLowerLabel, 8, 2, 26, 12),
    Item(312, 0, K::Text, TextNewPassword, 9, 2, 26, 12),
    Item(322, 0, K::Text, TextPasswordSet, 10, 2, 26, 12),
};
inline constexpr int kPasswordItem = 1;

// A soft key: its label and its three columns.
inline constexpr std::uint8_t kKeyNormal = 20, kKeyFunction = 40, kKeyEditMode = 60;
constexpr void AddKey(ScreenField* out, ParameterNumber p, MessageNumber label, std::uint8_t row) {
  out[0] = KeyColumn(Item(p, 0, K::Choice, label, row, 1, kKeyNormal, 18, kKeyFunctionTexts), KeyFunctionOffered);
  out[1] = KeyColumn(Item(p, 1, K::Choice, kNoLabel, row, 0, kKeyFunction, 18, kKeyFunctionTexts),
                     KeyFunctionOffered);
  out[2] = KeyColumn(Item(p, 2, K::Choice, kNoLabel, row, 0, kKeyEditMode, 16, kEditModeTexts), KeyFunctionOffered);
}
constexpr void AddKeyHeadings(ScreenField* out, std::uint8_t row) {
  out[0] = Head(TextKeysNormal, row, 1);
  out[1] = Head(TextFunctionHeading, row, kKeyFunction);
  out[2] = Head(TextEditMode, row, kKeyEditMode);
}

// 4: Key Functions.
constexpr auto KeyFunctionFields() {
  std::array<ScreenField, 8 + 3 + 27 + 4> rows{};
  ScreenField* r = rows.data();
  *r++ = Head(TextRotaryControlFunction, 0, 1);
  *r++ = Item(143, 1, K::Toggle, TextRotaryControlLock, 1, 1, 24, 8, kDisabledEnabled);
  *r++ = Item(110, 0, K::Choice, TextRotaryControl, 2, 1, 24, 17, kMenuValues);
  *r++ = Item(143, 3, K::Toggle, TextFunctionKeyLock, 3, 1, 24, 8, kDisabledEnabled);
  *r++ = Head(TextPttFunctions, 0, 44);
  *r++ = Item(106, 0, K::Toggle, TextOpenChannelWithPtt, 1, 44, 70, 3, kNoYes);
  *r++ = Head(TextKeyPressDurations, 2, 44);
  *r++ = Unit(107, 0, K::Byte, TextPowerOnKeyTimeS, 3, 44);
  AddKeyHeadings(r, 5);
  r += 3;
  for (int k = 0; k < 9; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(153 + k), static_cast<MessageNumber>(TextSoftKey1 + k),
           static_cast<std::uint8_t>(6 + k));
  *r++ = Unit(77, 0, K::Byte, TextEraseKeyTimeS, 16, 1);
  *r++ = Unit(108, 0, K::Byte, TextPowerOffUnlockKeyTime, 17, 1);
  *r++ = Unit(109, 0, K::Byte, TextAlarmKeyTimeS, 18, 1);
  *r = Unit(79, 0, K::Byte, TextClearSecureKeyTimeS, 19, 1);
  return rows;
}
inline constexpr auto kKeyFunctionFields = KeyFunctionFields();

// 5: Keypad soft keys 10..21.
constexpr auto KeypadFields() {
  std::array<ScreenField, 3 + 12 * 3> rows{};
  AddKeyHeadings(rows.data(), 1);
  for (int k = 0; k < 12; ++k)
    AddKey(rows.data() + 3 + 3 * k, static_cast<ParameterNumber>(162 + k), static_cast<MessageNumber>(TextSoftKey10 + k),
           static_cast<std::uint8_t>(3 + k));
  return rows;
}
inline constexpr auto kKeypadFields = KeypadFields();

// 6: fist mic soft keys 22..29 and the vehicle adapter functions.
constexpr auto FistMicFields() {
  std::array<ScreenField, 3 + 8 * 3 + 1 + 3 * 3> rows{};
  ScreenField* r = rows.data();
  AddKeyHeadings(r, 1);
  r += 3;
  for (int k = 0; k < 8; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(174 + k), static_cast<MessageNumber>(TextSoftKey22 + k),
           static_cast<std::uint8_t>(3 + k));
  *r++ = Head(TextVehicleAdapterFunctions, 12, 1);  // Vehicle Adapter Functions
  for (int k = 0; k < 3; ++k, r += 3)
    AddKey(r, static_cast<ParameterNumber>(339 + k), static_cast<MessageNumber>(TextFacilityKey + k),
           static_cast<std::uint8_t>(14 + k));
  return rows;
}
inline constexpr auto kFistMicFields = FistMicFields();

// 7: the thirteen menu slots with their texts, and the menu timeout.
constexpr auto MenuFields() {
  std::array<ScreenField, 2 + 13 * 2 + 2> rows{};
  ScreenField* r = rows.data();
  *r++ = Head(TextRadioMenus, 0, 2);
  *r++ = Head(TextMenuText, 0, 36);
  for (int k = 0; k < 13; ++k) {
    const auto row = static_cast<std::uint8_t>(2 + k);
    *r++ = Item(static_cast<ParameterNumber>(111 + k), 0, K::Choice, static_cast<MessageNumber>(TextMenu1 + k), row, 2,
                14, 17, kMenuValues);
    *r++ = Item(static_cast<ParameterNumber>(206 + k), 0, K::Text, kNoLabel, row, 0, 36, 12);
  }
  *r++ = Head(TextMenuTimeouts, 16, 2);
  *r = Unit(124, 0, K::Byte, TextMenuTimeoutS, 17, 2);
  return rows;
}
inline constexpr auto kMenuFields = MenuFields();

}  // namespace kvx::general

namespace kvx::general {

// 8: analogue encryption.
inline constexpr std::uint8_t kAeValue = 28, kAeRight = 44, kAeRightValue = 60;
inline constexpr ScreenField kAnalogueFields[] = {
    Head(TextKeyGroups, 0, 1),
    Item(316, 0, K::Byte, TextNumberOfGroups, 1, 1, kAeValue, 3),
    Item(317, 0, K::Text, TextGroup1Name, 2, 1, kAeValue, 12),
    Item(317, 1, K::Text, TextGroup2Name, 3, 1, kAeValue, 12),
    Item(317, 2, K::Text, TextGroup3Name, 4, 1, kAeValue, 12),
    Head(TextBeaconOptions, 5, 1),
    Item(318, 0, K::Toggle, TextBeaconOperation, 6, 1, kAeValue, 8, kDisabledEnabled),
    Item(146, 0, K::Toggle, TextBeaconChannel, 7, 1, kAeValue, 7, kBeaconChannel),
    Unit(323, 0, K::Byte, TextRepeatPeriodMins, 8, 1),
    Unit(324, 0, K::Byte, TextTransmitTimeS, 9, 1),
    Head(TextSecureOptions, 10, 1),
    Item(142, 0, K::Toggle, TextLiveMicrophone, 11, 1, kAeValue, 8, kDisabledEnabled),
    Item(143, 2, K::Toggle, TextSecureTxInhibit, 12, 1, kAeValue, 8, kDisabledEnabled),
    Item(325, 0, K::Choice, TextSwitchOnMode, 13, 1, kAeValue, 9, kSwitchOnMode),
    Head(TextAlerts, 14, 1),
    Item(150, 0, K::Choice, TextNumberOfAlarmMessages, 15, 1, kAeValue, 9, kAlarmMessages),
    Head(TextGroupDelayCompensation, 16, 1),
    Item(342, 0, K::Choice, TextGroupDelayAction, 17, 1, kAeValue, 6, kGroupDelayAction),
    Item(343, 0, K::Byte, TextRxA, 18, 1, 8, 3),
    Item(345, 0, K::Byte, TextTxA, 18, 14, 21, 3),
    Item(344, 0, K::Byte, TextRxB, 19, 1, 8, 3),
    Item(346, 0, K::Byte, TextTxB, 19, 14, 21, 3),
    Head(TextText, 0, kAeRight),
    Item(326, 0, K::Text, TextSecureUnit, 1, kAeRight, kAeRightValue, 12),
    Item(327, 0, K::Text, TextKeys, 2, kAeRight, kAeRightValue, 12),
    Item(328, 0, K::Text, TextSecureOnlyLabel, 3, kAeRight, kAeRightValue, 12),
    Item(329, 0, K::Text, TextSecureKey, 4, kAeRight, kAeRightValue, 12),
    Item(330, 0, K::Text, TextClearLabel, 5, kAeRight, kAeRightValue, 12),
    Item(331, 0, K::Text, TextNoValidKey, 6, kAeRight, kAeRightValue, 12),
    Item(332, 0, K::Text, TextKeyMismatch, 7, kAeRight, kAeRightValue, 12),
    Item(333, 0, K::Text, TextFilled, 8, kAeRight, kAeRightValue, 12),
    Item(334, 0, K::Text, TextNoFill, 9, kAeRight, kAeRightValue, 12),
    Item(335, 0, K::Text, TextKeyFill, 10, kAeRight, kAeRightValue, 12),
    Item(336, 0, K::Text, TextFailed, 11, kAeRight, kAeRightValue, 12),
    Head(TextVogadOptions, 13, kAeRight),
    Item(353, 0, K::Choice, TextVogadAtSwitchOn, 14, kAeRight, kAeRightValue + 3, 9, kNoYesLastUsed),  // its label is wider
};

// 9: digital encryption.
inline constexpr std::uint8_t kDeValue = 28, kDeRight = 42, kDeRightValue = 62;
inline constexpr ScreenField kDigitalFields[] = {
    Head(TextPipToneOptions, 0, 1),
    Item(220, 0, K::Toggle, TextRxSecurePipTone, 1, 1, kDeValue, 8, kDisabledEnabled),
    Item(221, 0, K::Toggle, TextTxSecurePipTone, 2, 1, kDeValue, 8, kDisabledEnabled),
    Item(222, 0, K::Toggle, TextClearWarningTone, 3, 1, kDeValue, 8, kDisabledEnabled),
    Item(223, 0, K::Toggle, TextCryptoAlarmTone, 4, 1, kDeValue, 8, kDisabledEnabled),
    Item(229, 0, K::Toggle, TextRxClearPipTone, 5, 1, kDeValue, 8, kDisabledEnabled),
    Item(230, 0, K::Toggle, TextTxClearPipTone, 6, 1, kDeValue, 8, kDisabledEnabled),
    Unit(225, 0, K::Byte, TextRepeatPeriodS, 7, 1),
    Unit(226, 0, K::Byte, TextStartDelayS, 8, 1),
    Item(227, 0, K::Byte, TextMinimumVolume, 9, 1, kDeValue, 3),
    Item(228, 0, K::Byte, TextMaximumVolume, 10, 1, kDeValue, 3),
    Head(TextSecureOptionsHeading, 11, 1),
    Item(325, 0, K::Choice, TextSwitchOnModeLabel, 12, 1, kDeValue, 9, kSwitchOnMode),
    Item(150, 0, K::Choice, TextSwitchOnKey, 13, 1, kDeValue, 9, kAlarmMessages),
    Item(146, 0, K::Toggle, TextSecureTransmitInhibit, 14, 1, kDeValue, 8, kDisabledEnabled),
    Unit(142, 0, K::Byte, TextPhasingMs, 15, 1),
    Item(316, 0, K::Byte, TextClearOverride, 16, 1, kDeValue, 3),
    Item(318, 0, K::Toggle, TextCryptoEconomiser, 17, 1, kDeValue, 8, kDisabledEnabled),
    Item(323, 0, K::Byte, TextMaximumKeys, 18, 1, kDeValue, 3),
    Unit(324, 0, K::Byte, TextSecureLetMs, 19, 1),
    Head(TextTextHeading, 0, kDeRight),
    Item(328, 0, K::Text, TextBadKey, 1, kDeRight, kDeRightValue, 12),
    Item(329, 0, K::Text, TextSecureKeyLabel, 2, kDeRight, kDeRightValue, 12),
    Item(330, 0, K::Text, TextClearTextLabel, 3, kDeRight, kDeRightValue, 12),
    Item(331, 0, K::Text, TextCryptoNot, 4, kDeRight, kDeRightValue, 12),
    Item(332, 0, K::Text, TextFitted, 5, kDeRight, kDeRightValue, 12),
    Item(333, 0, K::Text, TextCrypto, 6, kDeRight, kDeRightValue, 12),
    Item(334, 0, K::Text, TextFailure, 7, kDeRight, kDeRightValue, 12),
    Item(335, 0, K::Text, TextKeyfill, 8, kDeRight, kDeRightValue, 12),
    Item(336, 0, K::Text, TextSuccess, 9, kDeRight, kDeRightValue, 12),
};

// 40: general transceiver data #1, in the order the cursor takes.
inline constexpr std::uint8_t kG1Value = 26, kG1Right = 42, kG1RightValue = 64;
inline constexpr ScreenField kGeneral1Fields[] = {
    Head(TextSwitchOnFunctionHeading, 0, 1),
    Head(TextAudibleOptions, 0, kG1Right),
    Item(58, 0, K::Toggle, TextSwitchOnChannel, 1, 1, kG1Value, 13, kDefaultLastSelected),
    Item(71, 0, K::Toggle, TextKeyBeep, 1, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(59, 0, K::Toggle, TextTimedReset, 2, 1, kG1Value, 8, kDisabledEnabled),
    Item(72, 0, K::Toggle, TextSidetone, 2, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(60, 0, K::Toggle, TextStatus, 3, 1, kG1Value, 9, kDefaultLastUsed),
    Item(73, 0, K::Toggle, TextTxInhibitAlert, 3, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(74, 0, K::Toggle, TextInvalidKeyAlert, 4, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(75, 0, K::Toggle, TextBatteryLowAlert, 5, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(76, 0, K::Toggle, TextResetAlert, 6, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Item(78, 0, K::Toggle, TextClearRxTxTones, 7, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Head(TextSwitchOffFunctions, 5, 1),
    Unit(61, 0, K::Byte, TextAutoSwitchOffMinutes, 6, 1),
    Item(143, 4, K::Toggle, TextSecureTxTone, 8, kG1Right, kG1RightValue, 8, kDisabledEnabled),
    Head(TextSquelchLevelSettings, 8, 1),
    Item(69, 0, K::Choice, TextLowSquelch, 9, 1, kG1Value, 10, kSinad),
    Item(70, 0, K::Choice, TextHighSquelch, 10, 1, kG1Value, 10, kSinad),
    Item(143, 0, K::Toggle, TextRotaryVolumeLock, 11, 1, kG1Value, 8, kDisabledEnabled),
    Head(TextVolumeOptions, 10, kG1Right),
    Item(80, 0, K::Byte, TextMinimumSpeech, 11, kG1Right, kG1RightValue, 3),
    Item(81, 0, K::Byte, TextMaximumSpeech, 12, kG1Right, kG1RightValue, 3),
    Head(TextPowerLevelSettings, 13, 1),
    Item(67, 0, K::Choice, TextLowPowerLabel, 14, 1, kG1Value, 5, kPowerLevelPlaceholder),
    Item(82, 0, K::Byte, TextMinimumAlert, 13, kG1Right, kG1RightValue, 3),
    Item(68, 0, K::Choice, TextHighPowerLabel, 15, 1, kG1Value, 5, kPowerLevelPlaceholder),
    Item(83, 0, K::Byte, TextMaximumAlert, 14, kG1Right, kG1RightValue, 3),
};
inline constexpr int kG1LowPower = 23, kG1HighPower = 25;

// 41: general transceiver data #2.
inline constexpr std::uint8_t kG2Right = 42, kG2RightValue = 60;
inline constexpr ScreenField kGeneral2Fields[] = {
    Head(TextTransmissionOptions, 0, 1),
    Head(TextOffsetFrequencies, 0, kG2Right),
    Unit(63, 0, K::Byte, TextTransmissionPeriodTimerS, 1, 1),
    Unit(151, 0, K::Byte, TextTxOffsetFreqXRef, 1, kG2Right),
    Unit(64, 0, K::Byte, TextTransmissionReleaseTimeS, 2, 1),
    Unit(152, 0, K::Byte, TextRxOffsetFreqXRef, 2, kG2Right),
    Unit(66, 0, K::Byte, TextTransmissionWarningS, 3, 1),
    Item(65, 0, K::Toggle, TextReleaseTimerActive, 4, 1, 23, 23, kReleaseTimer),
    Head(TextEconomiserOptions, 6, 1),
    Head(TextSpeaker, 6, kG2Right),
    Unit(86, 0, K::Byte, TextEconomiserLiveTimeMs, 7, 1),
    Item(90, 0, K::Toggle, TextVaSpeaker, 7, kG2Right, kG2RightValue, 15, kVaSpeaker),
    Item(85, 0, K::Toggle, TextEconomiserOnSigChannel, 8, 1, 28, 3, kNoYesLower),
    Item(89, 0, K::Toggle, TextFistMicSpeaker, 8, kG2Right, kG2RightValue, 8, kFistMicSpeaker),
    Unit(87, 0, K::Byte, TextEconomiserDeadTimeMs, 9, 1),
    Unit(88, 0, K::Byte, TextEconomiserPauseTimeMs, 10, 1),
    Head(TextAntennaHeading, 10, kG2Right),
    Item(91, 0, K::Choice, TextAntenna, 11, kG2Right, kG2RightValue, 15, kAntenna),
    Head(TextChannelChangeOptions, 12, 1),
    Item(56, 0, K::Toggle, TextResetCtcssState, 13, 1, 28, 3, kNoYesLower),
    Item(57, 0, K::Toggle, TextResetCallFlagAlert, 14, 1, 28, 3, kNoYesLower),
    Head(TextBacklighting, 13, kG2Right),
    Unit(84, 0, K::Byte, TextBacklightOnTimeS, 14, kG2Right),
};

// 55: searching and dual watch; each half shown while its feature is on.
inline constexpr std::uint8_t kSdValue = 32;
inline constexpr ScreenField kSearchDualWatchFields[] = {
    Head(TextSearchingOptions, 0, 1),
    With(Item(284, 0, K::Choice, TextSearchThreshold, 1, 1, kSdValue, 17, kSearchThreshold), SearchingShown),
    With(Item(285, 0, K::Choice, TextPauseTimer, 2, 1, kSdValue, 18, kPauseTimer), SearchingShown),
    With(Item(286, 0, K::Byte, TextClearKeyFunctions, 3, 1, kSdValue, 3), SearchingShown),
    With(Item(287, 0, K::Toggle, TextSearchType, 4, 1, kSdValue, 34, kSearchType), SearchingShown),
    With(Item(288, 0, K::Choice, TextTxChannelWhileNotPaused, 5, 1, kSdValue, 45, kTxChannel), SearchingShown),
    With(Item(289, 0, K::Toggle, TextPr1Pr2ChannelSearching, 6, 1, kSdValue, 27, kPrSearching), SearchingShown),
    With(Item(290, 0, K::Choice, TextAlarmChannelIfNotPaused, 7, 1, kSdValue, 36, kAlarmChannelNotPaused), SearchingShown),
    With(Item(293, 0, K::Toggle, TextSearchGroupsProtected, 8, 1, kSdValue, 3, kNoYes), SearchingShown),
    Head(TextDualWatchOptions, 10, 1),
    With(Item(302, 0, K::Toggle, TextDualWatchMenuProtected, 11, 1, kSdValue, 3, kNoYesLower), DualWatchShown),
    With(Item(301, 0, K::Toggle, TextDualWatchMode, 12, 1, kSdValue, 33, kDualWatchMode), DualWatchShown),
    With(Unit(299, 0, K::Byte, TextDualWatchIntervalS, 13, 1), DualWatchShown),
    With(Unit(300, 0, K::Byte, TextPauseTimerS, 14, 1), DualWatchShown),
};
inline constexpr int kSdSearchHeading = 0, kSdDualWatchHeading = 9;

// 60: display texts and flags.
inline constexpr std::uint8_t kDfValue = 27, kDfRight = 40, kDfRightValue = 66;
inline constexpr ScreenField kDisplayFields[] = {
    Head(TextRadioSubMenusText, 0, 1),
    Head(TextTextPrefixes, 0, kDfRight),
    Item(196, 0, K::Text, TextKeyBeepsText, 1, 1, kDfValue, 12),
    Item(183, 0, K::Text, TextSearchGroupPrefixText, 1, kDfRight, kDfRightValue, 4),
    Item(182, 0, K::Text, TextChannelPrefixText, 2, kDfRight, kDfRightValue, 4),
    Item(198, 0, K::Text, TextBacklightText, 2, 1, kDfValue, 12),
    Item(192, 0, K::Text, TextDtmfMemoryNumberPrefix, 3, kDfRight, kDfRightValue, 10),
    Item(200, 0, K::Text, TextMinAlertVolumeText, 3, 1, kDfValue, 12),
    Item(147, 0, K::Text, TextEncodeText, 4, kDfRight, kDfRightValue, 2),
    Item(201, 0, K::Text, TextMaxAlertVolumeText, 4, 1, kDfValue, 12),
    Item(148, 0, K::Text, TextDecodeText, 5, kDfRight, kDfRightValue, 2),
    Item(202, 0, K::Text, TextUserIdSelectText, 5, 1, kDfValue, 12),
    Item(184, 0, K::Text, TextBankText, 6, kDfRight, kDfRightValue, 4),
    Item(203, 0, K::Text, TextKeyGroupLabel, 6, 1, kDfValue, 12),
    Item(199, 0, K::Text, TextTrafficKeyLabel, 7, 1, kDfValue, 12),
    With(Item(338, 0, K::Text, TextDualWatchText, 8, 1, kDfValue, 12), DualWatchShown),
    Head(TextSwitchOnText, 8, kDfRight),
    Item(358, 0, K::Toggle, TextSwitchOnEnable, 9, kDfRight, kDfRightValue, 3, kNoYesLower),
    Item(193, 0, K::Text, TextSwitchOnMessage, 10, kDfRight, kDfRightValue, 10),
    Item(357, 0, K::Text, TextVolumeText, 9, 1, kDfValue, 12),
    Head(TextCloningTextHeading, 11, 1),
    Item(204, 0, K::Text, TextCloningText, 12, 1, kDfValue, 12),
    Head(TextDisplayFlags, 14, 1),
    Item(125, 0, K::Choice, TextFlag1, 15, 1, 10, 22, kIndicators),
    Item(126, 0, K::Choice, TextFlag2, 16, 1, 10, 22, kIndicators),
    Item(127, 0, K::Choice, TextFlag3, 17, 1, 10, 22, kIndicators),
    Item(128, 0, K::Choice, TextFlag4, 18, 1, 10, 22, kIndicators),
    Item(129, 0, K::Choice, TextFlag5, 19, 1, 10, 22, kIndicators),
    Head(TextIndicators, 14, 36),
    Item(152, 0, K::Byte, TextLed, 15, 36, 56, 3),
    Item(354, 0, K::Choice, TextLedFlagIndicator, 16, 36, 56, 22, kIndicators),
};

}  // namespace kvx::general
