#include "cli/align_values.h"

#include <cstdio>

#include "alignment/universal_cal_pages.h"
#include "cli/file_data.h"
#include "cli/value_syntax.h"
#include "custdata/customer_data_image.h"
#include "text/message_file.h"

namespace kvx::cli {

namespace {

constexpr ParameterNumber kSerialNumberParameter = 51;
constexpr std::uint8_t kSerialNumberCharacters = 8;

constexpr const char* kToneColumnNames[] = {"encode", "decode_max", "decode_min", "threshold"};

// The fields of page `page` that show a value on this radio.
template <typename Visit>
void ForEachValue(int page, Visit visit) {
  const bool narrowband = NarrowbandRadio();
  for (const ParameterPageField& f : ParameterPageFields(page)) {
    if (f.width > 0 && (!f.narrowband || narrowband)) visit(f);
  }
}

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string SerialNumber() {
  std::uint8_t bytes[kSerialNumberCharacters] = {};
  TheCustomerData().ReadParameterRaw(kSerialNumberParameter, 0, 0, 0, bytes, kSerialNumberCharacters);
  std::string text(reinterpret_cast<const char*>(bytes), kSerialNumberCharacters);
  for (char& c : text)
    if (c == '\0') c = ' ';
  return Trimmed(text);
}

std::string ValueJson(const ParameterPageField& f) {
  switch (f.kind) {
    case PageFieldKind::kByte:
    case PageFieldKind::kWord:
      if (const auto n = PageFieldNumber(f)) return std::to_string(*n);
      return "null";
    case PageFieldKind::kFrequency:
      if (const auto mhz = PageFieldFrequency(f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.5f", *mhz);
        return text;
      }
      return "null";
    case PageFieldKind::kText: break;
  }
  return JsonString(PageFieldText(f));
}

std::string FieldJson(const ParameterPageField& f) {
  std::string out = "{\"label\": " + (f.label == NoTableText ? std::string("null") : JsonString(Trimmed(GetMessage(f.label))));
  out += ", \"row\": " + std::to_string(f.row) + ", \"column\": " + std::to_string(f.column);
  if (f.tone_system >= 0) {
    out += ", \"tone_system\": " + std::to_string(f.tone_system) + ", \"tone\": " + std::to_string(f.tone) +
           ", \"tone_column\": \"" + kToneColumnNames[static_cast<int>(f.tone_column)] + "\"";
  } else if (f.parameter != kNoPageParameter) {
    out += ", \"parameter\": " + std::to_string(f.parameter) + ", \"element\": " + std::to_string(f.element);
  }
  out += ", \"editable\": " + std::string(f.handler == PageHandler::kNone ? "false" : "true");
  return out + ", \"value\": " + ValueJson(f) + "}";
}

}  // namespace

std::string AlignmentValuesText() {
  std::string out = "hardware code " + HardwareCodeText(TheCustomerData()) + ", serial number " + SerialNumber() + "\n";
  for (int page = 0; page < kParameterPageCount; ++page) {
    out += "\npage " + std::to_string(page + 1) + ": " + TextToUtf8(Trimmed(GetMessage(ParameterPage(page).title))) + "\n";
    ForEachValue(page, [&](const ParameterPageField& f) {
      const std::string label = f.label == NoTableText ? "row " + std::to_string(f.row) + ", column " +
                                                             std::to_string(f.column)
                                                       : Trimmed(GetMessage(f.label));
      out += "  " + TextToUtf8(label) + ": " + TextToUtf8(Trimmed(PageFieldText(f))) + "\n";
    });
  }
  return out;
}

std::string AlignmentValuesJson() {
  std::string out = "{\n  \"schema\": \"kvx40-cli align-dump 1\",\n";
  out += "  \"hardware_code\": " + JsonString(HardwareCodeText(TheCustomerData())) + ",\n";
  out += "  \"serial_number\": " + JsonString(SerialNumber()) + ",\n";
  out += "  \"narrowband\": " + std::string(NarrowbandRadio() ? "true" : "false") + ",\n";
  out += "  \"pages\": [";
  for (int page = 0; page < kParameterPageCount; ++page) {
    out += std::string(page == 0 ? "\n" : ",\n") + "    {\"page\": " + std::to_string(page + 1) +
           ", \"title\": " + JsonString(Trimmed(GetMessage(ParameterPage(page).title))) + ", \"fields\": [";
    bool first = true;
    ForEachValue(page, [&](const ParameterPageField& f) {
      out += std::string(first ? "\n" : ",\n") + "      " + FieldJson(f);
      first = false;
    });
    out += first ? "]}" : "\n    ]}";
  }
  return out + "\n  ]\n}\n";
}

}  // namespace kvx::cli
