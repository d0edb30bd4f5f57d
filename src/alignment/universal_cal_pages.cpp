#include "alignment/universal_cal_pages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "hwcode/hardware_code_layout.h"
#include "setup/setup.h"

namespace kvx {
namespace {

using K = PageFieldKind;
using H = PageHandler;

// A run of values on one row (or wrapping after `per_row` values onto the
// following rows): the first value labelled with `label` at its own place,
// value i >= 1 with `next_label` + i - 1 placed `label_left` columns left of
// it. Parameter and element step along the run.
struct FieldGroup {
  K kind;
  H handler;
  MessageNumber label;
  std::int8_t label_row, label_column;
  std::int8_t row;
  std::array<std::int8_t, 4> columns;  // column_step 0: the columns of one row
  std::int8_t column_step;             // else: first column in columns[0], this step
  std::int8_t count, per_row;
  std::int8_t width;
  std::string_view range;
  ParameterNumber parameter;
  std::int8_t parameter_step;
  std::uint8_t element;
  std::int8_t element_step;
  MessageNumber next_label = NoTableText;
  std::int8_t label_left = 0;
  bool narrowband = false;
};

constexpr std::string_view kByteRange = "0..255";
constexpr std::array<std::int8_t, 4> kPowerColumns = {33, 44, 55, 66};
constexpr std::array<std::int8_t, 4> kFrequencyColumns = {33, 49, 66, 0};
constexpr ParameterNumber kNone = kNoPageParameter;

// A text line: a label and no value.
constexpr FieldGroup Text(MessageNumber text, std::int8_t row, std::int8_t column) {
  return {K::kText, H::kNone, text, row, column, row, {column, 0, 0, 0}, 0, 1, 1, 0, {}, kNone, 0, 0, 0};
}
// One value with its label.
constexpr FieldGroup One(MessageNumber label, std::int8_t label_row, std::int8_t label_column, std::int8_t row,
                         std::int8_t column, std::int8_t width, std::string_view range, ParameterNumber p,
                         std::uint8_t element, H handler, K kind = K::kByte) {
  return {kind, handler, label, label_row, label_column, row, {column, 0, 0, 0}, 0, 1, 1, width, range, p, 0, element,
          0};
}

constexpr FieldGroup kTransmitter[] = {
    One(TextTcxoSettingLabel, 0, 7, 0, 22, 4, kByteRange, 23, 0, H::kTcxo),
    Text(TextPowerSettingHeading, 1, 1),
    Text(TextPowerFrequencyHeading, 2, 1),
    {K::kByte, H::kPower, TextPowerLow, 3, 13, 3, kPowerColumns, 0, 4, 4, 4, kByteRange, 46, 1, 0, 0},
    {K::kByte, H::kPower, TextPowerMid, 4, 13, 4, kPowerColumns, 0, 4, 4, 4, kByteRange, 46, 1, 1, 0},
    {K::kByte, H::kPower, TextPowerHigh, 5, 13, 5, kPowerColumns, 0, 4, 4, 4, kByteRange, 46, 1, 2, 0},
    One(TextPaAlignFrequency, 7, 7, 7, 27, 10, {}, kNone, 0, H::kPaAlignFrequency, K::kFrequency),
    One(TextPaTimerCount, 7, 50, 7, 66, 4, kByteRange, 352, 1, H::kNone),
    Text(TextLowPaTimers, 9, 7),
    {K::kByte, H::kPaTimer, TextPaTimerT1, 9, 30, 9, kPowerColumns, 0, 8, 4, 4, kByteRange, 352, 0, 2, 1, TextPaTimerT2, 3},
    Text(TextHighPaTimers, 12, 7),
    {K::kByte, H::kPaTimer, TextPaTimerT1, 12, 30, 12, kPowerColumns, 0, 8, 4, 4, kByteRange, 352, 0, 10, 1, TextPaTimerT2, 3},
    One(TextRfPowerVsTemperature, 15, 7, 15, 33, 4, kByteRange, 46, 4, H::kPowerTemp),
    One(TextRfPowerVsVolts, 15, 44, 15, 66, 4, kByteRange, 46, 5, H::kPowerVolts),
    Text(TextDeviationFrequencyHeading, 17, 1),
    {K::kByte, H::kDeviation, TextDeviationSettingVco, 18, 7, 18, kFrequencyColumns, 0, 3, 3, 4, "0..127", 43, 0, 0, 1},
    {K::kByte, H::kDeviation, TextDeviationSettingTcxo, 19, 7, 19, kFrequencyColumns, 0, 3, 3, 4, "0..127", 42, 0, 0, 1},
};

constexpr std::int8_t kNarrowbandAudioColumn = 35;
constexpr std::int8_t kNarrowbandSquelchColumn = 27;

// A narrowband value (parameter 355): display-only, in a column of its own
// right of the wideband value of the same row.
constexpr FieldGroup Narrowband(std::int8_t row, std::int8_t column, std::int8_t width, std::string_view range,
                                std::uint8_t element) {
  return {K::kByte, H::kNone, NoTableText, row, 0, row, {column, 0, 0, 0}, 0, 1, 1, width, range, 355, 0, element, 0,
          NoTableText, 0, true};
}

constexpr FieldGroup kReceiver[] = {
    Text(TextFrontEndFilterHeading, 3, 1),
    {K::kByte, H::kFrontEndFilter, TextFrontEndFilter1, 4, 5, 4, kFrequencyColumns, 0, 3, 3, 3, "0..31", 44, 0, 0, 1},
    {K::kByte, H::kFrontEndFilter, TextFrontEndFilter2, 5, 5, 5, kFrequencyColumns, 0, 3, 3, 3, "0..31", 45, 0, 0, 1},
    One(TextSquelchHysteresis, 8, 8, 8, 29, 3, "0..63", 30, 0, H::kSquelchHysteresis),
    One(TextAudioOffset, 9, 8, 9, 29, 3, "0..63", 24, 0, H::kOffsetAudio),
    One(TextAudioAttenuatorLabel, 10, 8, 10, 30, 2, "0..7", 25, 0, H::kOffsetAudio),
    Narrowband(10, kNarrowbandAudioColumn, 2, "0..7", 0),
    One(TextSquelch10dB, 13, 8, 13, 22, 3, "0..63", 26, 0, H::kSquelch),
    Narrowband(13, kNarrowbandSquelchColumn, 3, "0..63", 1),
    One(TextSearch1uV, 13, 45, 13, 58, 4, kByteRange, 31, 0, H::kSearch),
    One(TextSquelch15dB, 14, 8, 14, 22, 3, "0..63", 27, 0, H::kSquelch),
    Narrowband(14, kNarrowbandSquelchColumn, 3, "0..63", 2),
    One(TextSearch10uV, 14, 45, 14, 58, 4, kByteRange, 32, 0, H::kSearch),
    One(TextSquelch20dB, 15, 8, 15, 22, 3, "0..63", 28, 0, H::kSquelch),
    Narrowband(15, kNarrowbandSquelchColumn, 3, "0..63", 3),
    One(TextSearch40uV, 15, 45, 15, 58, 4, kByteRange, 33, 0, H::kSearch),
    One(TextSquelch30dB, 16, 8, 16, 22, 3, "0..63", 29, 0, H::kSquelch),
};

constexpr FieldGroup kOther[] = {
    One(TextBatteryCenelecStandard, 1, 1, 1, 39, 4, kByteRange, 187, 0, H::kSensorThreshold),
    One(TextBatteryOtherType1, 1, 44, 1, 66, 4, kByteRange, 187, 4, H::kSensorThreshold),
    One(TextBattery600mAh, 2, 17, 2, 39, 4, kByteRange, 187, 1, H::kSensorThreshold),
    One(TextBatteryOtherType2, 2, 44, 2, 66, 4, kByteRange, 187, 5, H::kSensorThreshold),
    One(TextBattery900mAh, 3, 17, 3, 39, 4, kByteRange, 187, 2, H::kSensorThreshold),
    One(TextBattery1200mAh, 4, 17, 4, 39, 4, kByteRange, 187, 3, H::kSensorThreshold),
    {K::kByte, H::kSensorThreshold, TextRotarySwitch0, 7, 1, 7, {13, 0, 0, 0}, 6, 10, 10, 4, kByteRange, 195, 0, 0, 1, TextRotarySwitch1, 2},
    {K::kByte, H::kSensorThreshold, TextMicKeys0, 9, 1, 9, {13, 0, 0, 0}, 6, 8, 8, 4, kByteRange, 191, 0, 0, 1, TextMicKeys1, 2},
    {K::kByte, H::kSensorThreshold, TextAccessory0, 11, 1, 11, {13, 0, 0, 0}, 6, 10, 10, 4, kByteRange, 194, 0, 0, 1, TextAccessory1, 2},
    One(TextSynthesiserThresholdFrequency, 13, 1, 13, 28, 10, {}, 41, 0, H::kSynthesiserThreshold, K::kFrequency),
};

constexpr int kToneSystemPages = 9;
constexpr int kFirstTonePage = 2;
constexpr int kTransmitterHelp = 12, kToneHelp = 13, kOtherHelp = 14;

constexpr std::array<ParameterPageInfo, kParameterPageCount> kPages = {{
    {TextTransmitterParametersTitle, kTransmitterHelp, 44},
    {TextReceiverParametersTitle, kTransmitterHelp, 21},
    {TextFirstTonePageTitle + 0, kToneHelp, 65},
    {TextFirstTonePageTitle + 1, kToneHelp, 65},
    {TextFirstTonePageTitle + 2, kToneHelp, 65},
    {TextFirstTonePageTitle + 3, kToneHelp, 65},
    {TextFirstTonePageTitle + 4, kToneHelp, 65},
    {TextFirstTonePageTitle + 5, kToneHelp, 65},
    {TextFirstTonePageTitle + 6, kToneHelp, 65},
    {TextFirstTonePageTitle + 7, kToneHelp, 65},
    {TextFirstTonePageTitle + 8, kToneHelp, 65},
    {TextOtherParametersTitle, kOtherHelp, 35},
}};

// The four columns of a tone row: place, kind, width and range.
struct ToneField {
  ToneColumn column;
  std::int8_t at;
  K kind;
  std::int8_t width;
  std::string_view range;
};
constexpr ToneField kToneFields[] = {
    {ToneColumn::kEncode, 14, K::kWord, 5, "0/680..3000"},
    {ToneColumn::kDecodeMax, 30, K::kWord, 5, "0/700..3000"},
    {ToneColumn::kDecodeMin, 46, K::kWord, 5, "0/700..3000"},
    {ToneColumn::kThreshold, 63, K::kByte, 4, kByteRange},
};
constexpr int kFirstToneRow = 3;
constexpr int kToneLabelColumn = 2;

void Expand(std::span<const FieldGroup> groups, int help, std::vector<ParameterPageField>& out) {
  for (const FieldGroup& g : groups) {
    for (int i = 0; i < g.count; ++i) {
      ParameterPageField f;
      f.kind = g.kind;
      f.handler = g.handler;
      f.help_topic = help;
      f.narrowband = g.narrowband;
      const int per_row = g.per_row > 0 ? g.per_row : 1;
      f.row = g.row + i / per_row;
      const int in_row = i % per_row;
      f.column = g.column_step ? g.columns[0] + g.column_step * in_row : g.columns[static_cast<std::size_t>(in_row & 3)];
      f.width = g.width;
      f.range = g.range;
      if (g.parameter != kNone) {
        f.parameter = static_cast<ParameterNumber>(g.parameter + g.parameter_step * i);
        f.element = static_cast<std::uint8_t>(g.element + g.element_step * i);
      }
      if (i == 0) {
        f.label = g.label;
        f.label_row = g.label_row;
        f.label_column = g.label_column;
      } else if (g.next_label != NoTableText) {
        f.label = static_cast<MessageNumber>(g.next_label + i - 1);
        f.label_row = f.row;
        f.label_column = f.column - g.label_left;
      }
      if (g.kind == K::kText) {
        f.row = f.label_row;
        f.column = f.label_column;
      }
      out.push_back(f);
    }
  }
}

void ToneSystemFields(int system, std::vector<ParameterPageField>& out) {
  ParameterPageField heading;
  heading.label = TextToneTableHeading;
  heading.label_row = heading.row = 1;
  out.push_back(heading);
  for (int t = 0; t < static_cast<int>(kTonesPerSystem); ++t) {
    for (const ToneField& c : kToneFields) {
      ParameterPageField f;
      f.kind = c.kind;
      f.handler = H::kToneTable;
      f.row = kFirstToneRow + t;
      f.column = c.at;
      f.width = c.width;
      f.range = c.range;
      f.tone_system = system;
      f.tone = static_cast<std::uint8_t>(t);
      f.tone_column = c.column;
      if (c.column == ToneColumn::kEncode) {
        f.label = static_cast<MessageNumber>(TextToneDigit0 + t);
        f.label_row = f.row;
        f.label_column = kToneLabelColumn;
      }
      out.push_back(f);
    }
  }
}

char ToneTableOf(ToneColumn c) {
  switch (c) {
    case ToneColumn::kEncode: return 'A';
    case ToneColumn::kDecodeMax: return 'B';
    case ToneColumn::kDecodeMin: return 'C';
    case ToneColumn::kThreshold: return 'D';
  }
  return 'D';
}

std::optional<std::uint32_t> ToneValue(const ParameterPageField& f) {
  const SetupRecord& setup = TheSetupRecord();
  const auto s = static_cast<std::size_t>(f.tone_system);
  switch (f.tone_column) {
    case ToneColumn::kEncode: return EncodeHertzOfCode(setup.ToneWord('A', s, f.tone) & 0xFF);
    case ToneColumn::kDecodeMax:
    case ToneColumn::kDecodeMin: return DecodeHertzOfCount(setup.ToneWord(ToneTableOf(f.tone_column), s, f.tone));
    case ToneColumn::kThreshold: return setup.ToneThreshold(s, f.tone);
  }
  return std::nullopt;
}

std::string FormatFrequency(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%3.5f", mhz);
  return text;
}

}  // namespace

const ParameterPageInfo& ParameterPage(int page) {
  return kPages[static_cast<std::size_t>(page >= 0 && page < kParameterPageCount ? page : 0)];
}

std::vector<ParameterPageField> ParameterPageFields(int page) {
  std::vector<ParameterPageField> fields;
  if (page < 0 || page >= kParameterPageCount) return fields;
  const int help = -1;  // the page's topic
  if (page == 0) Expand(kTransmitter, help, fields);
  else if (page == 1) Expand(kReceiver, help, fields);
  else if (page < kFirstTonePage + kToneSystemPages) ToneSystemFields(page - kFirstTonePage, fields);
  else Expand(kOther, help, fields);
  return fields;
}

bool NarrowbandRadio() {
  constexpr std::uint8_t kSpacing25kHz = 2;
  constexpr std::uint8_t kNarrowbandMark = 0xEA;
  const HardwareCode& code = WorkingHardwareCode();
  const auto spacing = DecodeHardwareCodeField(std::string_view(code.data(), code.size()), kFieldChannelSpacing);
  return spacing == kSpacing25kHz && TheCustomerData().ReadParameterValue(352, 0) == kNarrowbandMark;
}

double& PaAlignFrequency() {
  static double mhz = 0.0;
  return mhz;
}

std::optional<std::uint32_t> PageFieldNumber(const ParameterPageField& f) {
  if (f.kind != K::kByte && f.kind != K::kWord) return std::nullopt;
  if (f.tone_system >= 0) return ToneValue(f);
  if (f.parameter == kNone) return std::nullopt;
  return TheCustomerData().ReadParameterValue(f.parameter, f.element, 0, 0, f.kind == K::kWord ? 2 : 1);
}

std::optional<double> PageFieldFrequency(const ParameterPageField& f) {
  if (f.kind != K::kFrequency) return std::nullopt;
  if (f.parameter == kNone) return PaAlignFrequency();
  return ChannelFrequencyMHz(static_cast<std::uint16_t>(TheCustomerData().ReadParameterValue(f.parameter, 0, 0, 0, 2)));
}

std::string PageFieldText(const ParameterPageField& f) {
  if (const auto n = PageFieldNumber(f)) return std::to_string(*n);
  if (const auto mhz = PageFieldFrequency(f)) return FormatFrequency(*mhz);
  return {};
}

std::string PrintedFieldText(const ParameterPageField& f) {
  char text[32];
  const int width = f.width > 1 ? f.width - 1 : 1;
  switch (f.kind) {
    case K::kByte:
    case K::kWord:
      if (const auto n = PageFieldNumber(f)) {
        std::snprintf(text, sizeof text, "%*u", width, static_cast<unsigned>(*n));
        return text;
      }
      return {};
    case K::kFrequency:
      if (const auto mhz = PageFieldFrequency(f)) return FormatFrequency(*mhz);
      return {};
    case K::kText: return {};
  }
  return "TYPE unprintable";
}

std::uint16_t EncodeHertzOfCode(std::uint16_t code) { return static_cast<std::uint16_t>(ConvertTone(code)); }
std::uint16_t EncodeCodeOfHertz(std::uint16_t hertz) { return static_cast<std::uint16_t>(ConvertTone(hertz)); }

std::uint16_t DecodeHertzOfCount(std::uint16_t count) {
  if (count == 0) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(62500000u / (31u * count), 0xFFFF));
}

std::uint16_t DecodeCountOfHertz(std::uint16_t hertz) { return DecodeCountFromHertz(hertz); }

void StoreToneValue(const ParameterPageField& f, std::uint32_t value) {
  if (f.tone_system < 0) return;
  SetupRecord& setup = TheSetupRecord();
  const auto s = static_cast<std::size_t>(f.tone_system);
  const auto hertz = static_cast<std::uint16_t>(value);
  switch (f.tone_column) {
    case ToneColumn::kEncode: setup.SetToneWord('A', s, f.tone, EncodeCodeOfHertz(hertz)); break;
    case ToneColumn::kDecodeMax:
    case ToneColumn::kDecodeMin: setup.SetToneWord(ToneTableOf(f.tone_column), s, f.tone, DecodeCountOfHertz(hertz)); break;
    case ToneColumn::kThreshold:
      setup.bytes[SetupRecord::kToneTableD + s * kTonesPerSystem + f.tone] = static_cast<std::uint8_t>(value);
      break;
  }
}

}  // namespace kvx
