#include "cli/channel_csv.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "alignment/transmitter_rules.h"
#include "cli/csv_text.h"
#include "cli/file_data.h"
#include "cli/value_syntax.h"
#include "custdata/channel_bank.h"
#include "custdata/customer_data_image.h"
#include "custdata/frequency_checks.h"
#include "custdata/parameter_catalogue.h"
#include "custdata/selcall_identity.h"
#include "custdata/value_conversions.h"
#include "files/customer_data_file.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "text/cp437.h"
#include "text/message_file.h"
#include "text/message_format.h"

namespace kvx::cli {
namespace {

namespace ch = channel;

constexpr std::size_t kMaxCsvBytes = 4 * 1024 * 1024;
constexpr unsigned kHighestChannelNumber = 999;  // the screen shows three digits
constexpr std::uint8_t kNameLength = 12;

// The 38 EIA CTCSS tones in tenths of Hz; tone number N is entry N - 1.
constexpr std::array<unsigned, 38> kCtcssTenthsHz = {
    670,  719,  744,  770,  797,  825,  854,  885,  915,  948,  974,  1000, 1035,
    1072, 1109, 1148, 1188, 1230, 1273, 1318, 1365, 1413, 1462, 1514, 1567, 1622,
    1679, 1738, 1799, 1862, 1928, 2035, 2107, 2181, 2257, 2336, 2418, 2503};

// ---- The native columns

enum class Kind : std::uint8_t { kBank, kNumber, kName, kRx, kTx, kChoice, kNumberValue, kLet };

struct Column {
  std::string_view name;
  Kind kind;
  ParameterNumber parameter = 0;
  std::array<std::string_view, 3> choices{};  // value = place; empty entries end the list
  std::uint32_t highest = 0;                  // kNumberValue
};

constexpr std::array<std::string_view, 3> kNoYes = {"no", "yes"};
constexpr std::array<std::string_view, 3> kLowHigh = {"low", "high"};
constexpr std::array<std::string_view, 3> kDisabledEnabled = {"disabled", "enabled"};

// In the order they are written: the frequencies before the columns whose
// meaning depends on them, clock pulling after the receive frequency that
// computes it.
constexpr Column kColumns[] = {
    {"bank", Kind::kBank},
    {"number", Kind::kNumber, kParamChannelNumber},
    {"name", Kind::kName, kParamChannelName},
    {"rx_mhz", Kind::kRx, kParamReceiveFrequency},
    {"tx_mhz", Kind::kTx, kParamTransmitFrequency},
    {"power", Kind::kChoice, kParamChannelPower, kLowHigh},
    {"squelch", Kind::kChoice, kParamChannelSquelch, kLowHigh},
    {"tx_ctcss", Kind::kChoice, kParamTransmitCtcss, kNoYes},
    {"tx_tone", Kind::kNumberValue, kParamTransmitTone, {}, 255},
    {"rx_ctcss", Kind::kChoice, kParamReceiveCtcss, kNoYes},
    {"rx_tone", Kind::kNumberValue, kParamReceiveTone, {}, 255},
    {"tx_selcall", Kind::kChoice, kParamTransmitSelcall, kDisabledEnabled},
    {"rx_selcall", Kind::kChoice, kParamReceiveSelcall, kDisabledEnabled},
    {"selcall_id", Kind::kNumberValue, kParamSelcallId, {}, 15},
    {"mode", Kind::kChoice, kParamChannelMode, {"closed", "open"}},
    {"let_ms", Kind::kLet, kParamLet},
    {"security", Kind::kChoice, kParamSecurity, {"clear", "secure"}},
    {"dtmf", Kind::kChoice, kParamChannelDtmf, kNoYes},
    {"locked", Kind::kChoice, kParamChannelLocked, kNoYes},
    {"protected", Kind::kChoice, kParamChannelProtected, kNoYes},
    {"spacing", Kind::kChoice, kParamSpacing, {"12.5", "25"}},
    {"tx_inhibit", Kind::kChoice, kParamTxInhibit, {"no", "on_busy", "comm_rep"}},
    {"clock_pulling", Kind::kChoice, kParamClockPulling, kNoYes},
};
constexpr std::size_t kColumnCount = std::size(kColumns);

// ---- CHIRP's generic CSV

constexpr std::string_view kGenericHeader[] = {
    "Location", "Name",      "Frequency", "Duplex", "Offset", "Tone",    "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep",
    "Skip",     "Power",     "Comment",   "URCALL", "RPT1CALL", "RPT2CALL", "DVCODE"};
enum Generic : std::uint8_t {
  gLocation, gName, gFrequency, gDuplex, gOffset, gTone, gRTone, gCTone, gDtcs, gDtcsPolarity,
  gRxDtcs, gCrossMode, gMode, gTStep, gSkip, gPower, gComment, gUrcall, gRpt1, gRpt2, gDvcode,
  gCount
};
// What a column holds when it says nothing the radio would need.
constexpr std::string_view kGenericDefaults[gCount] = {
    "", "", "", "", "", "", "88.5", "88.5", "023", "NN", "023", "Tone->Tone", "", "5.00", "", "", "", "", "", "", ""};

// ---- Helpers

std::string Format(const char* format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string MessageWith(Result code, std::initializer_list<MessageArg> args) {
  return MessageOneLineUtf8(MessageOf(code), std::span<const MessageArg>(args.begin(), args.size()));
}

std::optional<unsigned long> WholeNumber(std::string_view text, unsigned long highest) {
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > highest) return std::nullopt;
  return value;
}

std::optional<double> Real(std::string_view text) {
  const std::string s(text);
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> BandBase(const CustomerDataImage& image) {
  const std::string code = image.ReadHardwareCode();
  const auto band = DecodeHardwareCodeField(std::string_view(code).substr(0, kHardwareCodeCharacters),
                                            kFieldFrequencyBand);
  return band ? BandBaseMHz(*band) : std::nullopt;
}

std::string StoredName(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t c) {
  std::string text = image.ReadParameterText(kParamChannelName, bank, c, 0, kNameLength);
  text.resize(std::min(text.size(), text.find('\0')));
  return TextToUtf8(text);
}

std::string MhzText(double mhz, int decimals = 5) { return Format("%.*f", decimals, mhz); }

bool ParseBankOption(std::string_view text, std::optional<std::uint8_t>& bank) {
  const auto b = WholeNumber(text, 255);
  if (bank || !b) return false;
  bank = static_cast<std::uint8_t>(*b);
  return true;
}

int FailBank(CliContext& context, const CustomerDataImage& image, unsigned bank) {
  return FailText(context, "bank " + std::to_string(bank) + " is not in this customer data (it has " +
                               std::to_string(image.BankCount()) + (image.BankCount() == 1 ? " bank" : " banks") +
                               ": 0.." + std::to_string(image.BankCount() - 1) + ")");
}

// The records the data hold: a count may claim more.
std::uint16_t HeldChannels(const CustomerDataImage& image, std::uint8_t bank) {
  std::uint16_t c = 0;
  while (c < image.ChannelCount(bank) && image.ParameterAddress(0, bank, c, 0).Valid()) ++c;
  return c;
}

// ---- Export

std::string NativeCell(const CustomerDataImage& image, const Column& column, std::uint8_t bank, std::uint16_t c,
                       double base) {
  const auto value = [&](std::uint8_t size = 1) { return image.ReadParameterValue(column.parameter, bank, c, 0, size); };
  switch (column.kind) {
    case Kind::kBank: return std::to_string(bank);
    case Kind::kNumber: return std::to_string(value(2) & 0x3FF);
    case Kind::kName: return StoredName(image, bank, c);
    case Kind::kRx:
    case Kind::kTx: {
      const auto code = static_cast<std::uint16_t>(value(2));
      if (column.kind == Kind::kTx && code == ch::kNoTransmit) return {};
      return MhzText(FrequencyFromCode(code, base));
    }
    case Kind::kNumberValue: return std::to_string(value());
    case Kind::kLet: return std::to_string(value() * 10);
    case Kind::kChoice: {
      const std::uint32_t v = value();
      if (v < column.choices.size() && !column.choices[v].empty()) return std::string(column.choices[v]);
      return std::to_string(v);
    }
  }
  return {};
}

std::string NativeCsv(const CustomerDataImage& image, std::optional<std::uint8_t> only, double base) {
  std::vector<std::string> header;
  for (const Column& column : kColumns) header.emplace_back(column.name);
  std::string out = CsvLine(header);
  for (int b = only.value_or(0); b < (only ? *only + 1 : image.BankCount()); ++b) {
    const auto bank = static_cast<std::uint8_t>(b);
    for (std::uint16_t c = 0; c < HeldChannels(image, bank); ++c) {
      std::vector<std::string> row;
      for (const Column& column : kColumns) row.push_back(NativeCell(image, column, bank, c, base));
      out += CsvLine(row);
    }
  }
  return out;
}

std::optional<std::string> ToneHz(std::uint32_t number) {
  if (number < 1 || number > kCtcssTenthsHz.size()) return std::nullopt;
  const unsigned tenths = kCtcssTenthsHz[number - 1];
  return Format("%u.%u", tenths / 10, tenths % 10);
}

// The radio's low and high power in watts: the power levels the general data
// choose (67, 68) at the transmitter alignment's targets for the hardware
// code's power class and band. None when the code or a level names none.
struct PowerWatts {
  double low = 0, high = 0;
};

std::optional<PowerWatts> PowerLevels(const CustomerDataImage& image) {
  const std::string code = image.ReadHardwareCode();
  const std::string_view fields = std::string_view(code).substr(0, kHardwareCodeCharacters);
  const auto power_class = DecodeHardwareCodeField(fields, kFieldTransmitterPower);
  const auto band = DecodeHardwareCodeField(fields, kFieldFrequencyBand);
  if (!power_class || !band) return std::nullopt;
  std::array<double, 2> watts{};
  const std::array<ParameterNumber, 2> levels = {kParamLowPowerLevel, kParamHighPowerLevel};
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const auto level = static_cast<int>(image.ReadParameterValue(levels[k])) + 1;
    const std::optional<PowerTarget> target = PowerTargetOf(*power_class, *band, level);
    if (!target) return std::nullopt;
    watts[k] = target->target / 1000.0;
  }
  return PowerWatts{watts[0], watts[1]};
}

std::string PowerText(double watts) { return Format("%.1fW", watts); }

// One channel of the bank as the generic export reads it.
struct GenericChannel {
  const CustomerDataImage& image;
  std::uint8_t bank;
  std::uint16_t c;
  std::uint32_t Value(ParameterNumber p, std::uint8_t size = 1) const {
    return image.ReadParameterValue(p, bank, c, 0, size);
  }
  bool Transmits() const { return Value(kParamTransmitFrequency, 2) != ch::kNoTransmit; }
  // A direction's tone in Hz while its CTCSS is on with an EIA tone.
  std::optional<std::string> Tone(ParameterNumber on, ParameterNumber number) const {
    return Value(on) != 0 ? ToneHz(Value(number)) : std::nullopt;
  }
};

// Whether the generic row carries a native column for this channel: always
// the number, name and frequencies; a direction's CTCSS while it is off or
// has an EIA tone; the power while the two levels differ in watts; the
// spacing while it is 12.5 or 25 kHz.
bool GenericCarries(const GenericChannel& channel, const Column& column, const std::optional<PowerWatts>& levels) {
  const auto ctcss_carried = [&](ParameterNumber on, ParameterNumber number) {
    return channel.Value(on) == 0 || channel.Tone(on, number).has_value();
  };
  switch (column.parameter) {
    case kParamChannelNumber:
    case kParamChannelName:
    case kParamReceiveFrequency:
    case kParamTransmitFrequency: return true;
    case kParamTransmitCtcss: return channel.Transmits() && ctcss_carried(kParamTransmitCtcss, kParamTransmitTone);
    case kParamTransmitTone: return channel.Transmits() && channel.Tone(kParamTransmitCtcss, kParamTransmitTone).has_value();
    case kParamReceiveCtcss: return ctcss_carried(kParamReceiveCtcss, kParamReceiveTone);
    case kParamReceiveTone: return channel.Tone(kParamReceiveCtcss, kParamReceiveTone).has_value();
    case kParamChannelPower: return !levels || levels->low != levels->high;
    case kParamSpacing: return channel.Value(kParamSpacing) <= 1;
    default: return false;
  }
}

// The native columns the row leaves out whose values differ from a new
// channel's ("squelch high, let_ms 0"): what an import into a file without
// this channel number would change.
std::string LeftOutFields(const GenericChannel& channel, double base, const std::optional<PowerWatts>& levels) {
  const std::string code = channel.image.ReadHardwareCode();
  const auto band = DecodeHardwareCodeField(std::string_view(code).substr(0, kHardwareCodeCharacters),
                                            kFieldFrequencyBand);
  const double rx = FrequencyFromCode(static_cast<std::uint16_t>(channel.Value(kParamReceiveFrequency, 2)), base);
  std::string left;
  for (const Column& column : kColumns) {
    if (column.kind == Kind::kBank || GenericCarries(channel, column, levels)) continue;
    const std::uint32_t fresh =
        column.parameter == kParamClockPulling ? ClockPullingTest(rx, band) : NewChannelValue(column.parameter);
    if (channel.Value(column.parameter) == fresh) continue;
    left += (left.empty() ? "" : ", ") + std::string(column.name) + " " +
            NativeCell(channel.image, column, channel.bank, channel.c, base);
  }
  return left;
}

// Tone, rToneFreq, cToneFreq and CrossMode of a row from the CTCSS tones.
void GenericTones(const GenericChannel& channel, std::vector<std::string>& row) {
  const std::optional<std::string> tx_tone =
      channel.Transmits() ? channel.Tone(kParamTransmitCtcss, kParamTransmitTone) : std::nullopt;
  const std::optional<std::string> rx_tone = channel.Tone(kParamReceiveCtcss, kParamReceiveTone);
  if (tx_tone && rx_tone && *tx_tone == *rx_tone) {
    row[gTone] = "TSQL";
    row[gCTone] = *rx_tone;
  } else if (tx_tone && !rx_tone) {
    row[gTone] = "Tone";
    row[gRTone] = *tx_tone;
  } else if (tx_tone || rx_tone) {
    row[gTone] = "Cross";
    row[gCrossMode] = tx_tone ? "Tone->Tone" : "->Tone";
    if (tx_tone) row[gRTone] = *tx_tone;
    row[gCTone] = *rx_tone;
  }
}

std::vector<std::string> GenericCells(const GenericChannel& channel, double base, const std::optional<PowerWatts>& levels) {
  std::vector<std::string> row(std::begin(kGenericDefaults), std::end(kGenericDefaults));
  row[gLocation] = std::to_string(channel.Value(kParamChannelNumber, 2) & 0x3FF);
  row[gName] = StoredName(channel.image, channel.bank, channel.c);
  const double rx = FrequencyFromCode(static_cast<std::uint16_t>(channel.Value(kParamReceiveFrequency, 2)), base);
  row[gFrequency] = MhzText(rx, 6);
  if (!channel.Transmits()) {
    row[gDuplex] = "off";
    row[gOffset] = "0.000000";
  } else {
    const double tx = FrequencyFromCode(static_cast<std::uint16_t>(channel.Value(kParamTransmitFrequency, 2)), base);
    const double offset = std::round((tx - rx) * 1e6) / 1e6;
    row[gDuplex] = offset == 0 ? "" : offset > 0 ? "+" : "-";
    row[gOffset] = MhzText(std::fabs(offset), 6);
  }
  GenericTones(channel, row);
  row[gMode] = channel.Value(kParamSpacing) != 0 ? "FM" : "NFM";
  const bool high = channel.Value(kParamChannelPower) != 0;
  row[gPower] = levels ? PowerText(high ? levels->high : levels->low) : high ? "High" : "Low";
  return row;
}

std::string GenericCsv(const CustomerDataImage& image, std::uint8_t bank, double base,
                       std::vector<std::string>& not_carried) {
  const std::optional<PowerWatts> levels = PowerLevels(image);
  if (!levels) {
    not_carried.push_back("the hardware code gives no power levels in watts, so Power is written as High or Low, "
                          "which CHIRP does not read");
  }
  std::string out = CsvLine(std::vector<std::string>(std::begin(kGenericHeader), std::end(kGenericHeader)));
  bool left_out = false;
  for (std::uint16_t c = 0; c < HeldChannels(image, bank); ++c) {
    const GenericChannel channel{image, bank, c};
    out += CsvLine(GenericCells(channel, base, levels));
    const std::string left = LeftOutFields(channel, base, levels);
    if (left.empty()) continue;
    not_carried.push_back("channel " + std::to_string(channel.Value(kParamChannelNumber, 2) & 0x3FF) + ": " + left);
    left_out = true;
  }
  if (left_out) not_carried.push_back("an import into a file that holds these channel numbers keeps these values");
  return out;
}

// ---- Import

struct CellError {
  std::size_t line = 0, column = 0;
  std::string name, reason;
};

struct Import {
  CustomerDataImage& image;
  std::optional<CellError> error;
  std::vector<std::string> not_carried;  // told on stderr; the import goes on
  bool touches_selcall = false;
  std::optional<std::uint32_t> renumber;            // --renumber N
  std::map<std::uint8_t, std::uint32_t> next_number;  // by bank, while renumbering

  bool Refuse(const CsvRecord& record, std::size_t column, std::string_view name, std::string reason) {
    if (!error) error = CellError{record.line, column + 1, std::string(name), std::move(reason)};
    return false;
  }
};

// Frequency typed in MHz into the channel through the editor's conversion.
std::optional<std::string> StoreFrequency(CustomerDataImage& image, std::uint8_t bank, std::uint16_t c, bool tx,
                                          double mhz) {
  mhz = std::round(mhz * 1e6) / 1e6;
  ChannelFrequency f;
  BandLimits limits;
  if (const Result r = ConvertChannelFrequency(mhz, f, limits); r != ResultOk) {
    return r == ErrOutsideBandLimits ? MessageWith(r, {mhz, limits.lowest_mhz, limits.highest_mhz})
                                     : MessageWith(r, {});
  }
  Result r = image.WriteParameterValue(tx ? kParamTransmitRaster : kParamReceiveRaster, bank, c, 0, f.raster);
  if (r == ResultOk) r = image.WriteParameterValue(tx ? kParamTransmitFrequency : kParamReceiveFrequency, bank, c, 0, f.code, 2);
  if (r == ResultOk && !tx) r = image.WriteParameterValue(kParamClockPulling, bank, c, 0, ClockPullingTest(mhz));
  if (r != ResultOk) return MessageWith(r, {});
  return std::nullopt;
}

bool RangeAllowsValue(ParameterNumber p, std::uint8_t bank, std::uint32_t v) {
  ParameterDescriptor d;
  LookupDescriptor(p, bank, d);
  return RangeAllows(d.RangeText(), static_cast<std::int64_t>(v));
}

// While renumbering: the bank's next number, from N on, that the number's
// range allows and that no channel or search group of the bank has.
std::optional<std::uint32_t> NextNumber(Import& in, std::uint8_t bank) {
  std::uint32_t& next = in.next_number.try_emplace(bank, *in.renumber).first->second;
  for (; next <= kHighestChannelNumber; ++next) {
    if (RangeAllowsValue(kParamChannelNumber, bank, next) && CheckChannelNumber(in.image, bank, std::nullopt, next) == ResultOk) {
      return next++;
    }
  }
  return std::nullopt;
}

// A new channel numbered by the text (or the next number while
// renumbering) at the end of the bank, after the checks the screen makes
// for a number typed into its empty row.
bool AddNumbered(Import& in, const CsvRecord& record, std::size_t column, std::string_view name, std::uint8_t bank,
                 std::string_view text) {
  std::optional<unsigned long> number;
  if (in.renumber) {
    number = NextNumber(in, bank);
    if (!number) {
      return in.Refuse(record, column, name, "no channel number is left for this row: numbering from " +
                                                 std::to_string(*in.renumber) + " runs out at " +
                                                 std::to_string(kHighestChannelNumber));
    }
  } else {
    number = WholeNumber(text, kHighestChannelNumber);
  }
  if (!number || !RangeAllowsValue(kParamChannelNumber, bank, static_cast<std::uint32_t>(*number))) {
    return in.Refuse(record, column, name, "\"" + std::string(text) + "\" is no channel number (0.." +
                                               std::to_string(kHighestChannelNumber) + ")");
  }
  for (const Result r : {CheckRoomForChannel(in.image),
                         CheckChannelNumber(in.image, bank, std::nullopt, static_cast<std::uint32_t>(*number))}) {
    if (r != ResultOk) return in.Refuse(record, column, name, MessageWith(r, {}));
  }
  if (const Result r = AddChannel(in.image, bank, static_cast<std::uint16_t>(*number)); r != ResultOk) {
    return in.Refuse(record, column, name, MessageWith(r, {}));
  }
  return true;
}

bool StoreName(Import& in, const CsvRecord& record, std::size_t column, std::string_view name, std::uint8_t bank,
               std::uint16_t c, std::string_view utf8) {
  const std::optional<std::string> text = Utf8ToText(utf8);
  // The screens' rule, as set applies it: space to z only.
  if (!text || !std::all_of(text->begin(), text->end(), TextCharacterAllowed)) {
    return in.Refuse(record, column, name, "a character that a channel name cannot hold (only space to z)");
  }
  if (text->size() > kNameLength) return in.Refuse(record, column, name, "longer than 12 characters");
  if (const Result r = in.image.WriteParameterText(kParamChannelName, bank, c, 0, *text, kNameLength); r != ResultOk) {
    return in.Refuse(record, column, name, MessageWith(r, {}));
  }
  return true;
}

// A row with as many fields as the header; another is refused, naming both.
bool HasHeadersFieldCount(Import& in, const CsvRecord& header, const CsvRecord& record) {
  if (record.fields.size() == header.fields.size()) return true;
  return in.Refuse(record, std::min(record.fields.size(), header.fields.size()), "",
                   std::to_string(record.fields.size()) + " fields where the header has " +
                       std::to_string(header.fields.size()) + ".");
}

bool StoreNativeCell(Import& in, const CsvRecord& record, std::size_t k, const Column& column, std::uint8_t bank,
                     std::uint16_t c) {
  const std::string& text = record.fields[k];
  const auto write = [&](std::uint32_t v) {
    if (const Result r = in.image.WriteParameterValue(column.parameter, bank, c, 0, v); r != ResultOk) {
      return in.Refuse(record, k, column.name, MessageWith(r, {}));
    }
    in.touches_selcall = in.touches_selcall || AffectsSelcallDerivedValues(column.parameter);
    return true;
  };
  switch (column.kind) {
    case Kind::kBank:
    case Kind::kNumber: return true;  // taken when the channel was added
    case Kind::kName: return StoreName(in, record, k, column.name, bank, c, text);
    case Kind::kRx:
    case Kind::kTx: {
      if (column.kind == Kind::kTx && text.empty()) {
        if (const Result r = in.image.WriteParameterValue(kParamTransmitFrequency, bank, c, 0, ch::kNoTransmit, 2);
            r != ResultOk) {
          return in.Refuse(record, k, column.name, MessageWith(r, {}));
        }
        return true;
      }
      const std::optional<double> mhz = Real(text);
      if (!mhz) return in.Refuse(record, k, column.name, "\"" + text + "\" is no frequency in MHz");
      if (auto why = StoreFrequency(in.image, bank, c, column.kind == Kind::kTx, *mhz)) {
        return in.Refuse(record, k, column.name, *why);
      }
      return true;
    }
    case Kind::kNumberValue: {
      const auto v = WholeNumber(text, column.highest);
      if (!v || !RangeAllowsValue(column.parameter, bank, static_cast<std::uint32_t>(*v))) {
        return in.Refuse(record, k, column.name, "\"" + text + "\" is not allowed here");
      }
      return write(static_cast<std::uint32_t>(*v));
    }
    case Kind::kLet: {
      const auto ms = WholeNumber(text, 2550);
      if (!ms || *ms % 10 != 0 || !RangeAllowsValue(column.parameter, bank, static_cast<std::uint32_t>(*ms / 10))) {
        return in.Refuse(record, k, column.name, "\"" + text + "\" is no LET in 10 ms steps allowed here");
      }
      return write(static_cast<std::uint32_t>(*ms / 10));
    }
    case Kind::kChoice: {
      const std::string lower = Lower(text);
      for (std::uint32_t v = 0; v < column.choices.size() && !column.choices[v].empty(); ++v) {
        if (lower == column.choices[v]) return write(v);
      }
      // A stored value that has no name is written back as its number.
      if (const auto v = WholeNumber(text, 255); v && RangeAllowsValue(column.parameter, bank, static_cast<std::uint32_t>(*v))) {
        return write(static_cast<std::uint32_t>(*v));
      }
      std::string names;
      for (std::string_view n : column.choices) {
        if (!n.empty()) names += (names.empty() ? "" : ", ") + std::string(n);
      }
      return in.Refuse(record, k, column.name, "\"" + text + "\" is none of " + names);
    }
  }
  return true;
}

// Empties every bank the CSV names first, so that the room checks of the
// added channels count only what the import keeps.
void EmptyBanks(CustomerDataImage& image, const std::vector<std::uint8_t>& banks) {
  for (std::uint8_t bank : banks) {
    while (image.ChannelCount(bank) > 0) {
      if (DeleteChannel(image, bank, static_cast<std::uint16_t>(image.ChannelCount(bank) - 1)) != ResultOk) break;
    }
  }
}

bool ImportNative(Import& in, const std::vector<CsvRecord>& records) {
  const CsvRecord& header = records[0];
  std::array<std::optional<std::size_t>, kColumnCount> place{};
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const std::string name = Lower(header.fields[k]);
    const auto* found = std::find_if(std::begin(kColumns), std::end(kColumns),
                                     [&](const Column& c) { return c.name == name; });
    if (found == std::end(kColumns)) return in.Refuse(header, k, header.fields[k], "unknown column");
    const auto at = static_cast<std::size_t>(found - std::begin(kColumns));
    if (place[at]) return in.Refuse(header, k, header.fields[k], "the column is there twice");
    place[at] = k;
  }
  for (std::string_view needed : {"bank", "number", "rx_mhz"}) {
    if (needed == "number" && in.renumber) continue;
    const auto at = static_cast<std::size_t>(
        std::find_if(std::begin(kColumns), std::end(kColumns), [&](const Column& c) { return c.name == needed; }) -
        std::begin(kColumns));
    if (!place[at]) return in.Refuse(header, header.fields.size(), needed, "the column is missing");
  }
  const std::size_t bank_at = *place[0], number_at = place[1].value_or(0);
  std::vector<std::uint8_t> banks;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (!HasHeadersFieldCount(in, header, record)) return false;
    const auto bank = WholeNumber(record.fields[bank_at], 255);
    if (!bank || *bank >= in.image.BankCount()) {
      return in.Refuse(record, bank_at, "bank", "\"" + record.fields[bank_at] + "\" is no bank of this data (0.." +
                                                    std::to_string(in.image.BankCount() - 1) + ")");
    }
    if (std::find(banks.begin(), banks.end(), *bank) == banks.end()) banks.push_back(static_cast<std::uint8_t>(*bank));
  }
  EmptyBanks(in.image, banks);
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const auto bank = static_cast<std::uint8_t>(*WholeNumber(record.fields[bank_at], 255));
    if (!AddNumbered(in, record, number_at, "number", bank, place[1] ? record.fields[number_at] : "")) return false;
    const auto c = static_cast<std::uint16_t>(in.image.ChannelCount(bank) - 1);
    for (std::size_t k = 0; k < kColumnCount; ++k) {
      if (place[k]) {
        if (!StoreNativeCell(in, record, *place[k], kColumns[k], bank, c)) return false;
      } else if (kColumns[k].kind == Kind::kTx) {
        // No transmit column: simplex on the receive frequency.
        for (ParameterNumber p : {kParamTransmitFrequency, kParamTransmitRaster}) {
          const std::uint32_t v = in.image.ReadParameterValue(p == kParamTransmitFrequency ? kParamReceiveFrequency : kParamReceiveRaster,
                                                              bank, c, 0, p == kParamTransmitFrequency ? 2 : 1);
          (void)in.image.WriteParameterValue(p, bank, c, 0, v, p == kParamTransmitFrequency ? 2 : 1);
        }
      }
    }
  }
  return true;
}

// ---- Import of CHIRP's generic CSV

// The records the bank held before the import, with the bits kept outside
// them: what the generic dialect does not carry comes from these.
struct KeptChannel {
  std::uint32_t number = 0;
  std::array<std::uint8_t, kChannelRecordSize> record{};
  CustomerDataImage::ChannelArrayBits bits;
};

std::vector<KeptChannel> KeepChannels(const CustomerDataImage& image, std::uint8_t bank) {
  std::vector<KeptChannel> kept;
  for (std::uint16_t c = 0; c < HeldChannels(image, bank); ++c) {
    KeptChannel k{image.ReadParameterValue(kParamChannelNumber, bank, c, 0, 2), {}, {}};
    if (!image.ReadChannelRecord(bank, c, k.record)) break;
    k.bits = image.ReadChannelArrayBits(image.GlobalChannelIndex(bank, c));
    kept.push_back(k);
  }
  return kept;
}

// Channel c, just added, takes every value of the kept channel of its
// number; false when the bank held no such channel.
bool RestoreKept(CustomerDataImage& image, const std::vector<KeptChannel>& kept, std::uint8_t bank,
                 std::uint16_t c) {
  const std::uint32_t number = image.ReadParameterValue(kParamChannelNumber, bank, c, 0, 2);
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptChannel& k) { return k.number == number; });
  if (found == kept.end() || !image.WriteChannelRecord(bank, c, found->record)) return false;
  image.WriteChannelArrayBits(image.GlobalChannelIndex(bank, c), found->bits);
  return true;
}

std::optional<std::uint32_t> ToneNumber(std::string_view hz) {
  const std::optional<double> v = Real(hz);
  if (!v) return std::nullopt;
  const auto tenths = static_cast<unsigned>(std::lround(*v * 10));
  const auto* at = std::find(kCtcssTenthsHz.begin(), kCtcssTenthsHz.end(), tenths);
  if (at == kCtcssTenthsHz.end()) return std::nullopt;
  return static_cast<std::uint32_t>(at - kCtcssTenthsHz.begin() + 1);
}

// The text without trailing blanks and, when it ends so, without `unit`
// (any case) before them.
std::string WithoutUnit(std::string_view text, std::string_view unit) {
  std::string out = Lower(text);
  const auto trim = [&] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  };
  trim();
  if (out.ends_with(unit)) {
    out.resize(out.size() - unit.size());
    trim();
  }
  return out;
}

// MHz as CHIRP writes them: a number, optionally followed by " MHz".
std::optional<double> ChirpMhz(std::string_view text) { return Real(WithoutUnit(text, "mhz")); }

// The column of each generic field in the file's header; none: missing.
struct GenericColumns {
  const CsvRecord& header;
  std::array<std::optional<std::size_t>, gCount> place{};
};

// Unknown columns are told and left out. With only one of the two tone
// columns, it stands for both, as CHIRP reads it.
bool MapGenericHeader(Import& in, GenericColumns& columns) {
  const CsvRecord& header = columns.header;
  auto& place = columns.place;
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const auto* found = std::find(std::begin(kGenericHeader), std::end(kGenericHeader), header.fields[k]);
    if (found == std::end(kGenericHeader)) {
      in.not_carried.push_back("column " + header.fields[k] + " is not carried");
      continue;
    }
    place[static_cast<std::size_t>(found - std::begin(kGenericHeader))] = k;
  }
  if (!place[gRTone]) place[gRTone] = place[gCTone];
  if (!place[gCTone]) place[gCTone] = place[gRTone];
  for (Generic needed : {gLocation, gFrequency}) {
    if (needed == gLocation && in.renumber) continue;
    if (!place[needed]) return in.Refuse(header, header.fields.size(), kGenericHeader[needed], "the column is missing");
  }
  return true;
}

// One row of the generic CSV being stored into channel c of the bank.
struct GenericRow {
  Import& in;
  const GenericColumns& columns;
  const CsvRecord& record;
  std::uint8_t bank;
  std::uint16_t c = 0;
  bool kept = false;  // channel c holds the values of the bank's old channel of its number

  bool Has(Generic g) const { return columns.place[g].has_value(); }
  std::string Field(Generic g) const {
    return Has(g) ? record.fields[*columns.place[g]] : std::string(kGenericDefaults[g]);
  }
  const std::string& Name(Generic g) const { return columns.header.fields[*columns.place[g]]; }
  bool Refuse(Generic g, std::string why) const { return in.Refuse(record, *columns.place[g], Name(g), std::move(why)); }
  void NotCarried(Generic g, const std::string& why) const {
    in.not_carried.push_back("row " + std::to_string(record.line) + ", column " +
                             std::to_string(*columns.place[g] + 1) + " (" + Name(g) + ") \"" + Field(g) +
                             "\" is not carried: " + why);
  }
  std::uint32_t Value(ParameterNumber p, std::uint8_t size = 1) const {
    return in.image.ReadParameterValue(p, bank, c, 0, size);
  }
  void Write(ParameterNumber p, std::uint32_t v, std::uint8_t size = 1) const {
    (void)in.image.WriteParameterValue(p, bank, c, 0, v, size);
  }
};

// A name longer than the channel's is cut, and told.
bool StoreGenericName(const GenericRow& row) {
  if (!row.Has(gName)) return true;
  std::string name = row.Field(gName);
  std::string_view rest = name;
  for (std::size_t characters = 0; !rest.empty() && characters < kNameLength; ++characters) (void)ui::PopUtf8(rest);
  if (!rest.empty()) {
    row.NotCarried(gName, "cut to 12 characters");
    name.resize(name.size() - rest.size());
  }
  return StoreName(row.in, row.record, *row.columns.place[gName], row.Name(gName), row.bank, row.c, name);
}

// Frequency, and Duplex with Offset; `receive_only` for Duplex off.
bool StoreGenericFrequencies(const GenericRow& row, bool& receive_only) {
  const std::optional<double> rx = ChirpMhz(row.Field(gFrequency));
  if (!rx) return row.Refuse(gFrequency, "\"" + row.Field(gFrequency) + "\" is no frequency in MHz");
  const std::uint32_t old_rx = row.Value(kParamReceiveFrequency, 2), old_pulling = row.Value(kParamClockPulling);
  if (auto why = StoreFrequency(row.in.image, row.bank, row.c, false, *rx)) return row.Refuse(gFrequency, *why);
  // The CSV has no clock pulling: a kept channel on its old frequency keeps its mark.
  if (row.kept && row.Value(kParamReceiveFrequency, 2) == old_rx) row.Write(kParamClockPulling, old_pulling);
  const std::string duplex = Lower(row.Field(gDuplex));
  receive_only = duplex == "off";
  if (receive_only) {
    row.Write(kParamTransmitFrequency, ch::kNoTransmit, 2);
    return true;
  }
  double tx = *rx;
  if (duplex == "+" || duplex == "-" || duplex == "split") {
    if (!row.Has(gOffset)) return row.Refuse(gDuplex, "needs the Offset column");
    const std::optional<double> offset = ChirpMhz(row.Field(gOffset));
    if (!offset) return row.Refuse(gOffset, "\"" + row.Field(gOffset) + "\" is no offset in MHz");
    tx = duplex == "+" ? *rx + *offset : duplex == "-" ? *rx - *offset : *offset;
  } else if (!duplex.empty()) {
    return row.Refuse(gDuplex, "\"" + row.Field(gDuplex) + "\" is none of +, -, split, off");
  }
  if (auto why = StoreFrequency(row.in.image, row.bank, row.c, true, tx)) {
    return row.Refuse(duplex.empty() ? gFrequency : gOffset, "transmit frequency " + MhzText(tx) + " MHz: " + *why);
  }
  return true;
}

// One direction's CTCSS as the row gives it, from the column `from`: a tone
// switches it on with the tone's number; no tone switches it off, unless the
// channel holds a tone that is no EIA tone, which the row could not name.
void StoreGenericTone(const GenericRow& row, std::optional<Generic> from, ParameterNumber on, ParameterNumber number) {
  if (!from) {
    if (row.Value(on) != 0 && ToneHz(row.Value(number))) row.Write(on, 0);
    return;
  }
  if (!row.Has(*from)) return row.NotCarried(gTone, "no rToneFreq or cToneFreq column gives the tone");
  const auto n = ToneNumber(row.Field(*from));
  if (!n) return row.NotCarried(*from, "no EIA CTCSS tone");
  row.Write(on, 1);
  row.Write(number, *n);
}

// Tone with CrossMode: which directions have a tone, and from which column.
// A mode the radio has not leaves both switches as they are.
void StoreGenericTones(const GenericRow& row, bool receive_only) {
  const std::string tone = row.Field(gTone), cross = row.Field(gCrossMode);
  std::optional<Generic> tx_from, rx_from;
  if (tone == "Tone") {
    tx_from = gRTone;
  } else if (tone == "TSQL") {
    tx_from = rx_from = gCTone;
  } else if (tone == "Cross" && (cross == "Tone->Tone" || cross == "->Tone" || cross == "Tone->")) {
    if (cross != "->Tone") tx_from = gRTone;
    if (cross != "Tone->") rx_from = gCTone;
  } else if (!tone.empty()) {
    return row.NotCarried(gTone, tone == "Cross" ? "cross mode " + cross + " needs DCS" : "the radio has CTCSS only");
  }
  if (!receive_only) StoreGenericTone(row, tx_from, kParamTransmitCtcss, kParamTransmitTone);
  StoreGenericTone(row, rx_from, kParamReceiveCtcss, kParamReceiveTone);
}

void StoreGenericMode(const GenericRow& row) {
  const std::string mode = row.Field(gMode);
  if (mode == "FM" || mode == "NFM") {
    row.Write(kParamSpacing, mode == "FM" ? 1 : 0);
  } else if (!mode.empty()) {
    row.NotCarried(gMode, "the radio has FM (25 kHz) and NFM (12.5 kHz) only");
  }
}

// Power in watts, a number optionally followed by W, is the nearer of the
// radio's two levels (low when halfway); High and Low are read as well.
void StoreGenericPower(const GenericRow& row, const std::optional<PowerWatts>& levels) {
  const std::string power = Lower(row.Field(gPower));
  if (power.empty()) return;
  if (power == "high" || power == "low") return row.Write(kParamChannelPower, power == "high" ? 1 : 0);
  const std::optional<double> watts = Real(WithoutUnit(power, "w"));
  if (!watts) return row.NotCarried(gPower, "no power in watts");
  if (!levels) return row.NotCarried(gPower, "the hardware code gives no power levels in watts");
  const bool high = std::fabs(*watts - levels->high) < std::fabs(*watts - levels->low);
  const double level = high ? levels->high : levels->low;
  if (levels->low == levels->high) {
    // Either level gives these watts: the switch stays as it is.
    if (std::fabs(*watts - level) >= 0.05) row.NotCarried(gPower, "both power levels are " + PowerText(level));
    return;
  }
  row.Write(kParamChannelPower, high ? 1 : 0);
  if (std::fabs(*watts - level) >= 0.05) {
    row.NotCarried(gPower, std::string("taken as ") + (high ? "high" : "low") + " power, " + PowerText(level));
  }
}

// The columns that have no place in a channel, told only when they say something.
void TellGenericRest(const GenericRow& row) {
  for (Generic g : {gDtcs, gDtcsPolarity, gRxDtcs, gTStep, gSkip, gComment, gUrcall, gRpt1, gRpt2, gDvcode}) {
    if (row.Has(g) && row.Field(g) != kGenericDefaults[g] && !row.Field(g).empty()) {
      row.NotCarried(g, "no such channel field");
    }
  }
  if (row.Has(gCrossMode) && row.Field(gTone) != "Cross" && row.Field(gCrossMode) != kGenericDefaults[gCrossMode] &&
      !row.Field(gCrossMode).empty()) {
    row.NotCarried(gCrossMode, "no such channel field");
  }
}

// Fills the bank from the rows. A channel number the bank held keeps every
// value the CSV does not carry; a new one has a new channel's values.
bool ImportGeneric(Import& in, const std::vector<CsvRecord>& records, std::uint8_t bank) {
  GenericColumns columns{records[0]};
  if (!MapGenericHeader(in, columns)) return false;
  const std::optional<PowerWatts> levels = PowerLevels(in.image);
  const std::vector<KeptChannel> kept = KeepChannels(in.image, bank);
  EmptyBanks(in.image, {bank});
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (!HasHeadersFieldCount(in, columns.header, record)) return false;
    GenericRow row{in, columns, record, bank};
    if (row.Field(gFrequency).find_first_not_of(' ') == std::string::npos) {
      in.not_carried.push_back("row " + std::to_string(record.line) + " is skipped: its Frequency is empty");
      continue;
    }
    const std::string location = row.Has(gLocation) ? row.Field(gLocation) : "";
    if (!AddNumbered(in, record, columns.place[gLocation].value_or(0), "Location", bank, location)) return false;
    row.c = static_cast<std::uint16_t>(in.image.ChannelCount(bank) - 1);
    row.kept = RestoreKept(in.image, kept, bank, row.c);
    bool receive_only = false;
    if (!StoreGenericName(row) || !StoreGenericFrequencies(row, receive_only)) return false;
    StoreGenericTones(row, receive_only);
    StoreGenericMode(row);
    StoreGenericPower(row, levels);
    TellGenericRest(row);
  }
  return true;
}

void TellInterference(CliContext& context, const std::string& csv, const CustomerDataImage& image) {
  const std::string code = image.ReadHardwareCode();
  const ReferenceInterferenceCheck check = CheckReferenceInterference(image, code);
  if (!check.interference.found) return;
  std::string frequencies;
  for (std::uint16_t c : check.interference.Codes()) {
    const InterferenceReport one =
        ReportInterference(ReferenceInterferenceCheck{check.option, InterferenceList{true, 1, {c}, false}, {}}, code, "MHz");
    std::string line = one.frequency_list;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    frequencies += (frequencies.empty() ? "" : ", ") + line;
  }
  std::fprintf(context.err, "kvx40-cli: %s: receive frequencies interfering with reference option %u%s: %s; %s\n",
               csv.c_str(), static_cast<unsigned>(check.option), check.interference.more ? " (the first 10)" : "",
               frequencies.c_str(),
               check.alternative ? ("reference option " + std::to_string(*check.alternative) + " avoids them").c_str()
                                 : "no other reference option avoids them");
}

}  // namespace

int RunExportCsv(std::span<const std::string_view> args, CliContext& context) {
  std::optional<std::string_view> file;
  std::optional<std::string> out;
  std::optional<std::uint8_t> bank;
  bool generic = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--generic" && !generic) {
      generic = true;
    } else if (args[k] == "--bank" && k + 1 < args.size() && ParseBankOption(args[k + 1], bank)) {
      ++k;
    } else if (args[k] == "-o" && k + 1 < args.size() && !out) {
      out = std::string(args[++k]);
    } else if (!file && IsOperand(args[k])) {
      file = args[k];
    } else {
      return Usage(context, kExportCsvCommand);
    }
  }
  if (!file) return Usage(context, kExportCsvCommand);
  const std::string path(*file);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  const CustomerDataImage& image = TheCustomerData();
  if (image.MainBlockSize() == 0) return FailText(context, "the file holds no customer data");
  if (bank && *bank >= image.BankCount()) return FailBank(context, image, *bank);
  const std::optional<double> base = BandBase(image);
  if (!base) return FailText(context, path + ": the hardware code names no frequency band, so no frequency can be given");
  if (!generic) return WriteOutput(context, out, NativeCsv(image, bank, *base));
  std::vector<std::string> not_carried;
  const std::string text = GenericCsv(image, bank.value_or(0), *base, not_carried);
  for (const std::string& n : not_carried) {
    std::fprintf(context.err, "kvx40-cli: %s: not carried: %s\n", path.c_str(), n.c_str());
  }
  return WriteOutput(context, out, text);
}

int RunImportCsv(std::span<const std::string_view> args, CliContext& context) {
  std::vector<std::string_view> operands;
  std::optional<std::string> out;
  std::optional<std::uint8_t> bank;
  std::optional<std::uint32_t> renumber;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "-o" && k + 1 < args.size() && !out) {
      out = std::string(args[++k]);
    } else if (args[k] == "--bank" && k + 1 < args.size() && ParseBankOption(args[k + 1], bank)) {
      ++k;
    } else if (args[k] == "--renumber" && k + 1 < args.size() && !renumber &&
               WholeNumber(args[k + 1], kHighestChannelNumber)) {
      renumber = static_cast<std::uint32_t>(*WholeNumber(args[++k], kHighestChannelNumber));
    } else if (IsOperand(args[k]) && operands.size() < 2) {
      operands.push_back(args[k]);
    } else {
      return Usage(context, kImportCsvCommand);
    }
  }
  if (operands.size() != 2 || (IsStandardStream(operands[0]) && IsStandardStream(operands[1]))) {
    return Usage(context, kImportCsvCommand);  // standard input is one of them at most
  }
  const std::string path(operands[0]), csv(operands[1]);
  const std::string target = out.value_or(path);
  if (!out && !IsStandardStream(path) && QueryFileState(path) == ErrFileNotFound) {
    return Fail(context, ErrFileCannotBeOpened, path);
  }
  // Held from the read to the rename, as set holds it.
  FileLock lock;
  if (const Result r = LockForCommand(context.err, target, lock); r != ResultOk) return Fail(context, r, target);
  std::string description;
  if (const Result r = LoadCustomerData(path, description); r != ResultOk) return Fail(context, r, path);
  CustomerDataImage& image = TheCustomerData();
  if (image.MainBlockSize() == 0) return FailText(context, "the file holds no customer data");
  std::vector<std::uint8_t> bytes;
  if (const Result r = ReadInput(csv, kMaxCsvBytes, bytes); r != ResultOk) {
    return FailReading(context, r, csv, kMaxCsvBytes);
  }
  std::vector<CsvRecord> records;
  CsvError bad;
  if (!ParseCsv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), records, bad)) {
    return FailText(context, csv + ": row " + std::to_string(bad.line) + ", column " + std::to_string(bad.column) +
                                 ": " + bad.reason + " Nothing was written.");
  }
  if (records.empty()) return FailText(context, csv + ": no header row. Nothing was written.");
  RefreshWorkingHardwareCode(image);
  Import in{image, std::nullopt, {}, false, renumber, {}};
  const bool generic = records[0].fields[0] == "Location";
  if (generic) {
    const std::uint8_t b = bank.value_or(0);
    if (b >= image.BankCount()) return FailBank(context, image, b);
    ImportGeneric(in, records, b);
  } else {
    if (bank) return FailText(context, "--bank is for CHIRP's CSV; this CSV names its banks in its bank column");
    ImportNative(in, records);
  }
  if (in.error) {
    const CellError& e = *in.error;
    return FailText(context, csv + ": row " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
                                 (e.name.empty() ? "" : " (" + e.name + ")") + ": " + e.reason +
                                 " Nothing was written.");
  }
  for (const std::string& n : in.not_carried) std::fprintf(context.err, "kvx40-cli: %s: %s\n", csv.c_str(), n.c_str());
  if (in.touches_selcall) {
    if (const Result r = UpdateSelcallDerivedValues(); r != ResultOk) return Fail(context, r, target);
  }
  TellInterference(context, csv, image);
  if (const Result r = SaveCustomerData(target, description); r != ResultOk) return Fail(context, r, target);
  return kExitOk;
}

}  // namespace kvx::cli
