// The field lists of the signalling screens. Identity, DTMF and status digit
// lines, tone frequencies and the rows that scroll are rows of kind Custom,
// loaded and stored by signalling_screens.cpp; a Heading row with a `shown`
// rule is hidden with the rows it labels.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "editor/features.h"
#include "editor/screen_field.h"

namespace kvx {

bool SelcallDecodesRule(int screen);
bool CtcssFittedRule(int screen);
bool EncodeRecordInUse(ParameterNumber record);

namespace signalling {

// Parameters of the screens.
inline constexpr ParameterNumber kMaxDecodeIdents = 53, kMaxTonesInIdent = 54, kMaxMessageTones = 55;
inline constexpr ParameterNumber kOpenChannelWithPtt = 106;
inline constexpr ParameterNumber kStatusCount = 130;
inline constexpr ParameterNumber kToneburstFrequency = 149;
inline constexpr ParameterNumber kEncodeSystem1 = 232, kEncodeSystem2 = 233, kDecodeSystem = 234;
inline constexpr ParameterNumber kGroupTone = 235, kRemoteResetTone = 238;
inline constexpr ParameterNumber kToneDurations = 243;
inline constexpr ParameterNumber kSend1 = 247, kSend2 = 248, kAlarm = 249, kTranspond = 250,
                                 kAutoInterrogate = 251, kPttOn = 252, kPttOff = 253;
inline constexpr ParameterNumber kFirstDecode = 254;
inline constexpr ParameterNumber kFirstChannelIdentity = 268;
inline constexpr ParameterNumber kStatusDigitsParam = 295, kStatusMessage = 296;
inline constexpr ParameterNumber kDtmfName = 304, kDtmfDigitsParam = 305;
inline constexpr ParameterNumber kCtcssEncode = 307, kCtcssDecode = 308, kCtcssName = 309;
inline constexpr ParameterNumber kSend1Name = 314, kSend1Identity = 315;
inline constexpr ParameterNumber kUserTone = 349;
inline constexpr std::uint8_t kSystemNone = 10;
inline constexpr std::uint8_t kNoTone = 255;
// Sub-fields of the records that name the identity's other lines.
inline constexpr std::uint8_t kEncodeDurations = 8, kEncodeSystems = 9, kDecodeDurations = 16;
inline constexpr int kStatusRows = 17;
inline constexpr int kStatusEntries = 100;

// Texts.
inline constexpr std::uint16_t kSystemTexts[] = {TextCmlCcir, TextSt500Ccir, TextCmlEea, TextSt500Eea,
                                                 TextCmlZvei, TextSt500Zvei, TextCmlDzvei, TextSt500Dzvei,
                                                 TextSzvei, TextUserDefined};
inline constexpr std::uint16_t kSystem2Texts[] = {TextCmlCcir, TextSt500Ccir, TextCmlEea, TextSt500Eea,
                                                  TextCmlZvei, TextSt500Zvei, TextCmlDzvei, TextSt500Dzvei,
                                                  TextSzvei, TextUserDefined, TextNone};
inline constexpr std::uint16_t kStatusOnEncodeTexts[] = {TextUserSelected, TextReceivedMessage};
inline constexpr std::uint16_t kDisabledEnabled[] = {TextDisabled, TextEnabled};
inline constexpr std::uint16_t kNoYes[] = {TextNo, TextYes};
inline constexpr std::uint16_t kNoYesCap[] = {TextCapitalNo, TextCapitalYes};
// A tone digit is stored as tone x 8; 255 is no tone.
inline constexpr auto kToneTexts = [] {
  std::array<std::uint16_t, 256> t{};
  t.fill(kNoValueText);
  for (int k = 0; k < 16; ++k) t[static_cast<std::size_t>(k * 8)] = static_cast<std::uint16_t>(TextToneDigit0 + k);
  t[kNoTone] = TextNone;
  return t;
}();
// Encode records.
inline constexpr std::uint16_t kOperateTexts[] = {TextNever, TextOpenChannel, TextClosedChannel, TextAlways};
inline constexpr std::uint16_t kEncodeMuteTexts[] = {TextNoChange, TextEncodeMuteOpenChannel, TextCloseChannel};
inline constexpr std::uint16_t kCtcssDecoderTexts[] = {TextNoChange, TextUndefeat, TextDefeat};
inline constexpr std::uint16_t kPttInhibitTexts[] = {TextNoChange, TextNotInhibited, TextInhibited};
// Decode records.
inline constexpr std::uint16_t kDecodeOperateTexts[] = {TextDecodeOperateNever, TextDecodeOperateOpenChannel,
                                                        TextDecodeOperateClosedChannel,
                                                        TextDecodeOperateAlways};
inline constexpr std::uint16_t kDecodeMuteTexts[] = {TextDecodeMuteNoChange, TextDecodeOperateOpenChannel,
                                                     TextDecodeOperateClosedChannel};
inline constexpr std::uint16_t kAlertTexts[] = {TextAlertNone, TextAlert4SecondStandardAlert,
                                                TextAlert0p5SecondTone, TextUkRingingTone,
                                                TextEuropeanRingingTone, TextGroupAlertTone,
                                                TextOnceUrgentAlert, TextThreeTimesUrgentAlert,
                                                TextContinuousUrgentAlert, TextRemoteResetAlert};
inline constexpr std::uint16_t kAcknowledgeTexts[] = {TextAlertNone, TextTranspond, TextAutointerrogate,
                                                      TextTranspondAutointerrogate};
inline constexpr std::uint16_t kDisplayFlagTexts[] = {TextAlertNone, TextCrotchet, TextMessage};
inline constexpr std::uint16_t kDecodePttTexts[] = {TextDecodeMuteNoChange, TextNotInhibited, TextInhibited};
inline constexpr std::uint16_t kDecodeCtcssTexts[] = {TextDecodeMuteNoChange, TextUndefeat, TextDefeat};
inline constexpr std::uint16_t kSpecialTexts[] = {TextAlertNone, TextDisableTransceiver, TextEnableTransceiver};
// Alarm and general signalling options.
inline constexpr std::uint16_t kAlertTypeTexts[] = {TextContinuous, TextPulsed};
inline constexpr std::uint16_t kDisableTexts[] = {TextNormal, TextTxInhibited, TextRxAudioAndTxInhibited,
                                                  TextInoperative};
inline constexpr std::uint16_t kAlarmChannelTexts[] = {TextGlobalAlarmChannel, TextCurrentChannel};
inline constexpr std::uint16_t kAlarmTypeTexts[] = {kNoValueText, TextDisplayIsFrozenAndPtt,
                                                    TextDisplayIsBlankAndPtt};
inline constexpr std::uint16_t kReverseBurstTexts[] = {TextNone, TextReverseBurst180};
inline constexpr std::uint16_t kChangeResetTexts[] = {TextChangeResetNoChange, TextReset};
inline constexpr std::uint16_t kChangeClosedTexts[] = {TextChangeResetNoChange, TextModeClosed};
inline constexpr std::uint16_t kTimedPttTexts[] = {TextDisabled, TextEnabled, TextChangeResetNoChange};

// ---- Row helpers
constexpr ScreenField Head(MessageNumber label, std::uint8_t row, std::uint8_t column, ScreenRule shown = nullptr) {
  return {.label = label, .label_row = row, .label_column = column, .shown = shown};
}
constexpr ScreenField Value(ParameterNumber p, std::uint8_t i1, ItemKind kind, MessageNumber label, std::uint8_t row,
                            std::uint8_t label_column, std::uint8_t column, std::uint8_t width,
                            std::span<const std::uint16_t> texts = {}, ScreenRule shown = nullptr) {
  return {.parameter = p, .index1 = i1, .kind = kind, .label = label, .label_row = row,
          .label_column = label_column, .row = row, .column = column, .width = width, .texts = texts,
          .shown = shown};
}

template <std::size_t... N>
constexpr auto Join(const std::array<ScreenField, N>&... parts) {
  std::array<ScreenField, (N + ...)> all{};
  std::size_t k = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(k)), k += N), ...);
  return all;
}

// ---- 42 Selcall system data
inline constexpr std::uint8_t kLeftValue = 27, kRightLabel = 45, kRightValue = 71;
inline constexpr std::array<ScreenField, 18> kSelcallSystemFields{{
    Value(kEncodeSystem1, 0, ItemKind::Choice, TextEncodeSystem1, 1, 2, kLeftValue, 12, kSystemTexts),
    Value(kToneDurations, 0, ItemKind::Byte, TextToneDurationCode0Ms, 1, kRightLabel, kRightValue, 3),
    Value(kEncodeSystem2, 0, ItemKind::Choice, TextEncodeSystem2, 2, 2, kLeftValue, 12, kSystem2Texts),
    Value(kToneDurations, 1, ItemKind::Byte, TextToneDurationCode1Ms, 2, kRightLabel, kRightValue, 3),
    Value(kDecodeSystem, 0, ItemKind::Choice, TextDecodeSystem, 3, 2, kLeftValue, 12, kSystemTexts),
    Value(kToneDurations, 2, ItemKind::Byte, TextToneDurationCode2Ms, 3, kRightLabel, kRightValue, 3),
    Value(kToneDurations, 3, ItemKind::Byte, TextToneDurationCode3Ms, 4, kRightLabel, kRightValue, 3),
    Value(350, 0, ItemKind::Choice, TextStatusDigitsOnEncode, 5, 2, kLeftValue, 16, kStatusOnEncodeTexts),
    Head(TextSpecialTones, 7, 2),
    Value(kMaxDecodeIdents, 0, ItemKind::Byte, TextMaxDecodeIdents, 8, 2, kLeftValue, 3),
    Value(kMaxTonesInIdent, 0, ItemKind::Byte, TextMaxTonesInIdent, 8, kRightLabel, kRightValue, 3),
    Value(kGroupTone, 0, ItemKind::Choice, TextGroupTone, 9, 2, kLeftValue, 4, kToneTexts),
    Value(kMaxMessageTones, 0, ItemKind::Byte, TextMaxMessageTones, 9, kRightLabel, kRightValue, 3),
    Value(kRemoteResetTone, 0, ItemKind::Choice, TextRemoteResetTone, 10, 2, kLeftValue, 4, kToneTexts),
    Head(TextThreeToneReset, 12, 2),
    Value(239, 0, ItemKind::Toggle, TextThreeToneResetOption, 13, 2, kLeftValue, 8, kDisabledEnabled),
    Head(TextThreeToneResetOrAppended, 15, 2),
    Value(240, 0, ItemKind::Toggle, TextPttInhibitAfterReset, 16, 2, kLeftValue, 3, kNoYes),
}};

// ---- 43..46 encode identities and options: labels once, two record columns
template <ParameterNumber P>
bool RecordShown(int) {
  return EncodeRecordInUse(P);
}
template <ParameterNumber P>
bool RecordMuteShown(int s) {
  return RecordShown<P>(s) && SelcallDecodesRule(s);
}
template <ParameterNumber P>
bool RecordCtcssShown(int s) {
  return RecordShown<P>(s) && CtcssFittedRule(s);
}
bool RepeatInhibitOn(ParameterNumber record);
template <ParameterNumber P>
bool RecordRepeatTimeShown(int s) {
  return RecordShown<P>(s) && RepeatInhibitOn(P);
}
// The PTT records go out with the PTT itself and never wait in a queue.
constexpr bool Queues(ParameterNumber p) { return p != kPttOn && p != kPttOff; }
template <ParameterNumber P>
bool RecordQueueShown(int s) {
  return Queues(P) && RecordShown<P>(s);
}
bool PttOffOperateAllowed(std::int32_t value);

inline constexpr std::uint8_t kEncodeColumnA = 31, kEncodeColumnB = 54;

constexpr std::array<ScreenField, 11> EncodeLabels(bool queue) {
  return {{Head(TextIdentity, 2, 1), Head(TextDurations, 3, 1), Head(TextSystem, 4, 1), Head(TextTextMessage, 5, 1),
           Head(TextOperate, 6, 1), Head(TextRepeatInhibit, 7, 1),
           Head(TextRepeatInhibitTimeS, 8, 1), Head(TextSelcallMuteHeading, 9, 1, SelcallDecodesRule),
           Head(queue ? TextQueueMode : kNoLabel, 10, 1),
           Head(TextCtcssDecoder, 11, 1, CtcssFittedRule), Head(TextPttInhibitHeading, 12, 1)}};
}

template <ParameterNumber P>
constexpr std::array<ScreenField, 12> EncodeColumn(MessageNumber name, std::uint8_t c) {
  constexpr ScreenRule in_use = RecordShown<P>;
  ScreenField operate = Value(P, 1, ItemKind::Choice, kNoLabel, 6, 0, c, 14, kOperateTexts, in_use);
  if (P == kPttOff) operate.filter = PttOffOperateAllowed;
  return {{Head(name, 0, c, in_use),
           Value(P, 0, ItemKind::Custom, kNoLabel, 2, 0, c, 17, {}, in_use),
           Value(P, kEncodeDurations, ItemKind::Custom, kNoLabel, 3, 0, c, 17, {}, in_use),
           Value(P, kEncodeSystems, ItemKind::Custom, kNoLabel, 4, 0, c, 17, {}, in_use),
           Value(P, 5, ItemKind::Text, kNoLabel, 5, 0, c, 12, {}, in_use),
           operate,
           Value(P, 2, ItemKind::Choice, kNoLabel, 7, 0, c, 14, kOperateTexts, in_use),
           Value(P, 3, ItemKind::Byte, kNoLabel, 8, 0, c, 3, {}, RecordRepeatTimeShown<P>),
           Value(P, 4, ItemKind::Choice, kNoLabel, 9, 0, c, 13, kEncodeMuteTexts, RecordMuteShown<P>),
           Value(P, 6, ItemKind::Toggle, kNoLabel, 10, 0, c, 8, kDisabledEnabled, RecordQueueShown<P>),
           Value(P, 7, ItemKind::Choice, kNoLabel, 11, 0, c, 9, kCtcssDecoderTexts, RecordCtcssShown<P>),
           Value(P, 10, ItemKind::Choice, kNoLabel, 12, 0, c, 13, kPttInhibitTexts, in_use)}};
}

inline constexpr auto kEncodeFields1 = Join(EncodeLabels(true), EncodeColumn<kSend1>(TextSend1Column, kEncodeColumnA),
                                            EncodeColumn<kSend2>(TextSend2Column, kEncodeColumnB));
inline constexpr auto kEncodeFields2 = Join(EncodeLabels(true), EncodeColumn<kAlarm>(TextAlarmColumn, kEncodeColumnA),
                                            EncodeColumn<kTranspond>(TextTranspondColumn, kEncodeColumnB));
inline constexpr auto kEncodeFields3 = Join(EncodeLabels(false), EncodeColumn<kPttOn>(TextPttOnColumn, kEncodeColumnA),
                                            EncodeColumn<kPttOff>(TextPttOffColumn, kEncodeColumnB));
inline constexpr auto kEncodeFields4 =
    Join(EncodeLabels(true), EncodeColumn<kAutoInterrogate>(TextAutoInterrogateColumn, kEncodeColumnA));

// ---- 47 channel dependant identities: four groups of two, three lines each
inline constexpr std::uint8_t kChannelIdentityA = 14, kChannelIdentityB = 54;
constexpr std::array<ScreenField, 3> ChannelIdentityLabels(std::uint8_t row, std::uint8_t column) {
  return {{Head(TextIdentity, row, column), Head(TextDurations, static_cast<std::uint8_t>(row + 1), column),
           Head(TextSystem, static_cast<std::uint8_t>(row + 2), column)}};
}
constexpr std::array<ScreenField, 4> ChannelIdentity(int k) {
  const auto p = static_cast<ParameterNumber>(kFirstChannelIdentity + k);
  const auto row = static_cast<std::uint8_t>(1 + 5 * (k / 2));
  const std::uint8_t c = k % 2 == 0 ? kChannelIdentityA : kChannelIdentityB;
  return {{Head(kNoLabel, static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(c - 12)),
           Value(p, 0, ItemKind::Custom, kNoLabel, row, 0, c, 17),
           Value(p, 1, ItemKind::Custom, kNoLabel, static_cast<std::uint8_t>(row + 1), 0, c, 17),
           Value(p, 2, ItemKind::Custom, kNoLabel, static_cast<std::uint8_t>(row + 2), 0, c, 17)}};
}
constexpr auto ChannelIdentityFields() {
  std::array<ScreenField, 8 * 4 + 8 * 3> all{};
  std::size_t n = 0;
  for (int k = 0; k < 8; ++k) {
    for (const ScreenField& f : ChannelIdentity(k)) all[n++] = f;
    const auto row = static_cast<std::uint8_t>(1 + 5 * (k / 2));
    const std::uint8_t c = k % 2 == 0 ? kChannelIdentityA : kChannelIdentityB;
    for (const ScreenField& f : ChannelIdentityLabels(row, static_cast<std::uint8_t>(c - 12))) all[n++] = f;
  }
  return all;
}
inline constexpr auto kChannelIdentityFields = ChannelIdentityFields();

// ---- 48..51 decode identity options: labels once, two record columns
template <int R>
bool DecodeRecordShown(int) {
  return R < ParameterByte(kMaxDecodeIdents);
}
template <int R>
bool DecodeRepeatTimeShown(int s) {
  return DecodeRecordShown<R>(s) && RepeatInhibitOn(static_cast<ParameterNumber>(kFirstDecode + R));
}
template <int R>
bool DecodeCtcssShown(int s) {
  return DecodeRecordShown<R>(s) && CtcssFittedRule(s);
}

inline constexpr std::uint8_t kDecodeColumnA = 27, kDecodeColumnB = 53;
inline constexpr std::array<ScreenField, 16> kDecodeLabels{{
    Head(TextIdentityHeading, 1, 1), Head(TextDuration, 2, 1), Head(TextDecodeTextHeading, 3, 1),
    Head(TextOperateHeading, 4, 1), Head(TextRepeatInhibitHeading, 5, 1),
    Head(TextRepeatInhibitTimeSHeading, 6, 1),
    Head(TextDecodeSelcallMuteHeading, 7, 1), Head(TextAlert, 8, 1), Head(TextAcknowledge, 9, 1),
    Head(TextShowDisplayFlag, 10, 1), Head(TextMessageLookup, 11, 1), Head(TextDecodePttInhibitHeading, 12, 1),
    Head(TextCtcssDecoderHeading, 13, 1, CtcssFittedRule), Head(TextTimedResetHeading, 14, 1),
    Head(TextExternalAlertHeading, 15, 1), Head(TextSpecialFunction, 16, 1)}};

template <int R>
constexpr std::array<ScreenField, 17> DecodeColumn(std::uint8_t c) {
  constexpr auto p = static_cast<ParameterNumber>(kFirstDecode + R);
  constexpr ScreenRule shown = DecodeRecordShown<R>;
  return {{Head(TextDecodeIdentityHeading, 0, c, shown),
           Value(p, 0, ItemKind::Custom, kNoLabel, 1, 0, c, 17, {}, shown),
           Value(p, kDecodeDurations, ItemKind::Custom, kNoLabel, 2, 0, c, 17, {}, shown),
           Value(p, 9, ItemKind::Text, kNoLabel, 3, 0, c, 12, {}, shown),
           Value(p, 1, ItemKind::Choice, kNoLabel, 4, 0, c, 14, kDecodeOperateTexts, shown),
           Value(p, 2, ItemKind::Choice, kNoLabel, 5, 0, c, 14, kDecodeOperateTexts, shown),
           Value(p, 3, ItemKind::Byte, kNoLabel, 6, 0, c, 3, {}, DecodeRepeatTimeShown<R>),
           Value(p, 4, ItemKind::Choice, kNoLabel, 7, 0, c, 14, kDecodeMuteTexts, shown),
           Value(p, 6, ItemKind::Choice, kNoLabel, 8, 0, c, 24, kAlertTexts, shown),
           Value(p, 5, ItemKind::Choice, kNoLabel, 9, 0, c, 25, kAcknowledgeTexts, shown),
           Value(p, 7, ItemKind::Choice, kNoLabel, 10, 0, c, 8, kDisplayFlagTexts, shown),
           Value(p, 10, ItemKind::Toggle, kNoLabel, 11, 0, c, 8, kDisabledEnabled, shown),
           Value(p, 11, ItemKind::Choice, kNoLabel, 12, 0, c, 13, kDecodePttTexts, shown),
           Value(p, 12, ItemKind::Choice, kNoLabel, 13, 0, c, 9, kDecodeCtcssTexts, DecodeCtcssShown<R>),
           Value(p, 13, ItemKind::Toggle, kNoLabel, 14, 0, c, 8, kDisabledEnabled, shown),
           Value(p, 14, ItemKind::Toggle, kNoLabel, 15, 0, c, 8, kDisabledEnabled, shown),
           Value(p, 15, ItemKind::Choice, kNoLabel, 16, 0, c, 19, kSpecialTexts, shown)}};
}
template <int First>
inline constexpr auto kDecodeFields =
    Join(kDecodeLabels, DecodeColumn<First>(kDecodeColumnA), DecodeColumn<First + 1>(kDecodeColumnB));

// ---- 52 Alarm and Selcall Decode Options
inline constexpr std::uint8_t kAlarmValue = 28;
inline constexpr std::array<ScreenField, 16> kAlarmDecodeFields{{
    Head(TextExternalAlertOptions, 0, 2),
    Value(92, 0, ItemKind::Byte, TextExternalAlertTimeS, 1, 2, kAlarmValue, 3),
    Value(93, 0, ItemKind::Toggle, TextExternalAlertType, 2, 2, kAlarmValue, 10, kAlertTypeTexts),
    Head(TextDisableRadioOptions, 4, 2),
    Value(94, 0, ItemKind::Choice, TextDisableCondition, 5, 2, kAlarmValue, 25, kDisableTexts),
    Head(TextAlarmOptions, 7, 2),
    Value(99, 0, ItemKind::Toggle, TextAlarmChannelLabel, 8, 2, kAlarmValue, 20, kAlarmChannelTexts),
    Value(95, 0, ItemKind::Byte, TextAlarmRepeatCycles, 9, 2, kAlarmValue, 3),
    Value(96, 0, ItemKind::Toggle, TextResetAlarmOnSwitchOff, 10, 2, kAlarmValue, 8, kDisabledEnabled),
    Value(97, 0, ItemKind::Choice, TextAlarmOperationType, 11, 2, kAlarmValue, 33, kAlarmTypeTexts),
    Value(98, 0, ItemKind::Byte, TextAlarmLiveTransmitS, 12, 2, kAlarmValue, 3),
    Value(351, 0, ItemKind::Byte, TextAlarmLiveReceiveS, 13, 2, kAlarmValue, 3),
    Value(100, 0, ItemKind::Byte, TextAlarmDeadReceiveS, 14, 2, kAlarmValue, 3),
    Value(101, 0, ItemKind::Toggle, TextExternalAlert, 15, 2, kAlarmValue, 8, kDisabledEnabled),
    Value(145, 0, ItemKind::Toggle, TextStayOnAlarmChannel, 16, 2, kAlarmValue, 3, kNoYesCap),
    Value(197, 0, ItemKind::Text, TextAlarmText, 17, 2, kAlarmValue, 12),
}};

// ---- 53 User defined tone set: the tone in Hz and what it gives beside it
inline constexpr std::uint8_t kToneValue = 10, kToneDerived = 18;
constexpr auto UserToneFields() {
  std::array<ScreenField, 3 + 2 * 16> all{{
      Value(347, 0, ItemKind::Byte, TextDecodeAcceptance, 0, 2, 24, 3),
      Value(348, 0, ItemKind::Byte, TextDecodeRejection, 1, 2, 24, 3),
      Head(TextToneFrequencyHz, 3, 2),
  }};
  for (int t = 0; t < 16; ++t) {
    const auto row = static_cast<std::uint8_t>(4 + t);
    all[static_cast<std::size_t>(3 + 2 * t)] =
        Value(kUserTone, static_cast<std::uint8_t>(t), ItemKind::Custom, static_cast<MessageNumber>(TextToneDigit0 + t),
              row, 3, kToneValue, 5);
    all[static_cast<std::size_t>(4 + 2 * t)] = {.kind = ItemKind::Display, .row = row, .column = kToneDerived,
                                                .width = 58};
  }
  return all;
}
inline constexpr auto kUserToneFields = UserToneFields();

// ---- 54 General signalling options
bool ToneburstRule(int screen);
bool DtmfRule(int screen);
inline constexpr std::uint8_t kSignalLeft = 1, kSignalRight = 39;
inline constexpr std::array<ScreenField, 15> kGeneralSignallingFields{{
    Head(TextCtcssOptions, 0, kSignalLeft, CtcssFittedRule),
    Head(TextTimedResetOptions, 0, kSignalRight, SelcallDecodesRule),
    Head(TextDtmfOptions, 4, kSignalLeft, DtmfRule),
    Head(TextToneBurstOptions, 7, kSignalLeft, ToneburstRule),
    Value(102, 0, ItemKind::Toggle, TextReverseToneBurstDegrees, 1, kSignalLeft, 31, 4, kReverseBurstTexts, CtcssFittedRule),
    Value(262, 0, ItemKind::Byte, TextTimedResetPeriodS, 1, kSignalRight, 67, 3, {}, SelcallDecodesRule),
    Value(103, 0, ItemKind::Byte, TextReverseToneBurstDurationS, 2, kSignalLeft, 30, 3, {}, CtcssFittedRule),
    Value(263, 0, ItemKind::Toggle, TextCallDisplayFlag, 2, kSignalRight, 67, 9, kChangeResetTexts, SelcallDecodesRule),
    Value(264, 0, ItemKind::Toggle, TextSelcallMute, 3, kSignalRight, 67, 9, kChangeClosedTexts, SelcallDecodesRule),
    Value(265, 0, ItemKind::Toggle, TextResetTimerAfterKeyPress, 4, kSignalRight, 67, 3, kNoYes, SelcallDecodesRule),
    Value(266, 0, ItemKind::Choice, TextPttInhibit, 5, kSignalRight, 67, 9, kTimedPttTexts, SelcallDecodesRule),
    Value(105, 0, ItemKind::Byte, TextMinimumTransmitTimeS, 5, kSignalLeft, 30, 3, {}, DtmfRule),
    Value(267, 0, ItemKind::Toggle, TextResetCtcssDecoder, 6, kSignalRight, 67, 9, kChangeResetTexts, SelcallDecodesRule),
    Value(kToneburstFrequency, 0, ItemKind::Custom, TextToneBurstFrequencyHz, 8, kSignalLeft, 29, 5, {}, ToneburstRule),
    Value(104, 0, ItemKind::Byte, TextToneBurstDurationS, 9, kSignalLeft, 30, 3, {}, ToneburstRule),
}};

// ---- 56 DTMF menu, 57 SEND 1 menu, 58 CTCSS menu: one row per entry
constexpr auto DtmfMenuFields() {
  std::array<ScreenField, 2 + 3 * 10> all{{
      Value(303, 0, ItemKind::Toggle, TextProtected, 0, 2, 14, 3, kNoYes),
      Head(TextDtmfMenuHeading, 2, 2),
  }};
  for (int e = 0; e < 10; ++e) {
    const auto row = static_cast<std::uint8_t>(3 + e);
    const auto i1 = static_cast<std::uint8_t>(e);
    all[static_cast<std::size_t>(2 + 3 * e)] = {.kind = ItemKind::Display, .row = row, .column = 2, .width = 3};
    all[static_cast<std::size_t>(3 + 3 * e)] = Value(kDtmfName, i1, ItemKind::Text, kNoLabel, row, 0, 14, 12);
    all[static_cast<std::size_t>(4 + 3 * e)] = Value(kDtmfDigitsParam, i1, ItemKind::Custom, kNoLabel, row, 0, 33, 16);
  }
  return all;
}
inline constexpr auto kDtmfMenuFields = DtmfMenuFields();

constexpr auto Send1MenuFields() {
  std::array<ScreenField, 1 + 5 * 10> all{{Head(TextSend1MenuHeading, 0, 1)}};
  for (int e = 0; e < 10; ++e) {
    const auto row = static_cast<std::uint8_t>(1 + e);
    const auto i1 = static_cast<std::uint8_t>(e);
    const auto k = static_cast<std::size_t>(1 + 5 * e);
    all[k] = {.kind = ItemKind::Display, .row = row, .column = 1, .width = 3};
    all[k + 1] = Value(kSend1Name, i1, ItemKind::Text, kNoLabel, row, 0, 8, 12);
    all[k + 2] = Value(kSend1Identity, i1, ItemKind::Custom, kNoLabel, row, 0, 22, 17);
    all[k + 3] = Value(kSend1Identity, i1, ItemKind::Custom, kNoLabel, row, 0, 40, 17);
    all[k + 4] = Value(kSend1Identity, i1, ItemKind::Custom, kNoLabel, row, 0, 58, 17);
  }
  return all;
}
inline constexpr auto kSend1MenuFields = Send1MenuFields();

constexpr auto CtcssMenuFields() {
  std::array<ScreenField, 2 + 4 * 18> all{{
      Value(306, 0, ItemKind::Toggle, TextProtectedLabel, 0, 2, 14, 3, kNoYes),
      Head(TextCtcssMenuHeading, 1, 2),
  }};
  for (int e = 0; e < 18; ++e) {
    const auto row = static_cast<std::uint8_t>(2 + e);
    const auto i1 = static_cast<std::uint8_t>(e);
    const auto k = static_cast<std::size_t>(2 + 4 * e);
    all[k] = {.kind = ItemKind::Display, .row = row, .column = 2, .width = 3};
    all[k + 1] = Value(kCtcssName, i1, ItemKind::Text, kNoLabel, row, 0, 14, 11);
    all[k + 2] = Value(kCtcssEncode, i1, ItemKind::Byte, kNoLabel, row, 0, 30, 3);
    all[k + 3] = Value(kCtcssDecode, i1, ItemKind::Byte, kNoLabel, row, 0, 40, 3);
  }
  return all;
}
inline constexpr auto kCtcssMenuFields = CtcssMenuFields();

// ---- 59 Status messages: 17 rows over entries 0..99; index1 is the row
constexpr auto StatusFields() {
  std::array<ScreenField, 1 + 3 * kStatusRows> all{{Head(TextStatusMessagesHeading, 0, 1)}};
  for (int r = 0; r < kStatusRows; ++r) {
    const auto row = static_cast<std::uint8_t>(1 + r);
    const auto i1 = static_cast<std::uint8_t>(r);
    const auto k = static_cast<std::size_t>(1 + 3 * r);
    all[k] = {.kind = ItemKind::Display, .row = row, .column = 2, .width = 3};
    all[k + 1] = Value(kStatusDigitsParam, i1, ItemKind::Custom, kNoLabel, row, 0, 14, 8);
    all[k + 2] = Value(kStatusMessage, i1, ItemKind::Custom, kNoLabel, row, 0, 35, 12);
  }
  return all;
}
inline constexpr auto kStatusFields = StatusFields();
// The row an item of the status messages belongs to; -1 for the heading.
constexpr int StatusRowOfItem(int item) { return item < 1 ? -1 : (item - 1) / 3; }

}  // namespace signalling
}  // namespace kvx
