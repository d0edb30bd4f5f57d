// The twelve parameter pages of the Universal Cal Adjustment and of the
// alignment parameter printout: their fields as tables, the values the
// fields show (from the image, or from the setup's tone tables) and the
// conversions of the tone pages. No screen here.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/parameter_catalogue.h"
#include "platform/result.h"
#include "text/text_table.h"

namespace kvx {

enum class PageFieldKind : std::uint8_t { kByte = 0, kText = 1, kWord = 3, kFrequency = 4 };

// What leaving an edited field does; kNone: display-only.
enum class PageHandler : std::uint8_t {
  kNone,
  kTcxo,
  kPower,
  kPowerTemp,
  kPowerVolts,
  kPaTimer,
  kPaAlignFrequency,
  kDeviation,
  kFrontEndFilter,
  kSquelchHysteresis,
  kOffsetAudio,
  kSquelch,
  kSearch,
  kSensorThreshold,
  kSynthesiserThreshold,
  kToneTable,
};

inline constexpr ParameterNumber kNoPageParameter = kNoParameterField;

// Which word or byte of the setup's tone tables a tone page field shows.
enum class ToneColumn : std::uint8_t { kEncode, kDecodeMax, kDecodeMin, kThreshold };

struct ParameterPageField {
  PageFieldKind kind = PageFieldKind::kText;
  MessageNumber label = NoTableText;
  int label_row = 0, label_column = 0;
  int row = 0, column = 0, width = 0;  // width 0: a label or text line only
  std::string_view range{};
  ParameterNumber parameter = kNoPageParameter;
  std::uint8_t element = 0;
  PageHandler handler = PageHandler::kNone;
  int help_topic = -1;
  // Tone pages: the system, tone and column.
  int tone_system = -1;
  std::uint8_t tone = 0;
  ToneColumn tone_column = ToneColumn::kEncode;
  bool narrowband = false;  // shown only for a radio with 12.5 kHz alignment
};

inline constexpr int kParameterPageCount = 12;

struct ParameterPageInfo {
  MessageNumber title;
  int help_topic;
  int field_count;
};
// Page 0..11 (Goto and page numbers 1..12 less one).
const ParameterPageInfo& ParameterPage(int page);
// The fields of a page in page order; empty for a page outside 0..11.
std::vector<ParameterPageField> ParameterPageFields(int page);

// The radio is aligned for 12.5 kHz too: 25 kHz channel spacing in the
// working hardware code and the support mark in parameter 352.
bool NarrowbandRadio();

// ---- Values
// A number field's value (image or setup), none for text and frequency fields.
std::optional<std::uint32_t> PageFieldNumber(const ParameterPageField& field);
// A frequency field's value in MHz; none without a band. The PA align
// frequency is the one last sent.
std::optional<double> PageFieldFrequency(const ParameterPageField& field);
double& PaAlignFrequency();

// The text the screen shows for the value ("" for none).
std::string PageFieldText(const ParameterPageField& field);
// The text the printout prints: numbers right-aligned in width - 1.
std::string PrintedFieldText(const ParameterPageField& field);

// ---- The tone pages' conversions (0 stays 0 both ways)
std::uint16_t EncodeHertzOfCode(std::uint16_t code);   // 168000 / code + 0.5
std::uint16_t EncodeCodeOfHertz(std::uint16_t hertz);  // 168000 / Hz + 0.5
std::uint16_t DecodeHertzOfCount(std::uint16_t count);  // 62500000 / (31 x count)
std::uint16_t DecodeCountOfHertz(std::uint16_t hertz);  // 62500000 / (31 x Hz)
// Stores a typed tone field value into the setup record (no file written).
void StoreToneValue(const ParameterPageField& field, std::uint32_t value);

}  // namespace kvx
