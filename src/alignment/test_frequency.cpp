#include "alignment/test_frequency.h"

#include <array>
#include <cstdio>

#include "custdata/value_conversions.h"
#include "hwcode/hardware_code_layout.h"
#include "hwcode/test_frequencies.h"
#include "link/radio_commands.h"

namespace kvx {
namespace {

std::optional<std::uint8_t> BandOf(std::string_view code) {
  return DecodeHardwareCodeField(code, kFieldFrequencyBand);
}

std::string_view WorkingCode() {
  const HardwareCode& code = WorkingHardwareCode();
  return std::string_view(code.data(), code.size());
}

struct NeededField {
  int field;
  std::string_view name;
};
// In the order the refusal names them.
constexpr std::array<NeededField, 3> kNeededFields = {{
    {kFieldFrequencyBand, "frequency band"},
    {kFieldChannelSpacing, "channel spacing"},
    {kFieldTransceiverModel, "transceiver model"},
}};

}  // namespace

std::optional<double> TestFrequencyOf(std::string_view hardware_code, TestDirection direction, int index) {
  const auto band = BandOf(hardware_code);
  if (!band) return std::nullopt;
  const auto table = TestFrequenciesOfBand(*band);
  if (!table || index < 0) return std::nullopt;
  const auto i = static_cast<std::size_t>(index);
  if (direction == TestDirection::kReceive) {
    if (i >= table->receive.size()) return std::nullopt;
    return table->receive[i];
  }
  if (i >= table->transmit.size()) return std::nullopt;
  return table->transmit[i];
}

std::optional<double> TestFrequency(TestDirection direction, int index) {
  return TestFrequencyOf(WorkingCode(), direction, index);
}

std::optional<FrequencySetting> FrequencySettingOf(std::string_view hardware_code, double mhz) {
  const auto band = BandOf(hardware_code);
  if (!band) return std::nullopt;
  const auto base = BandBaseMHz(*band);
  if (!base) return std::nullopt;
  FrequencySetting s;
  s.count = CodeFromFrequency(mhz, *base);
  s.raster = FrequencyRaster(FrequencyFromCode(s.count, *base));
  return s;
}

Result SetTestFrequency(TestDirection direction, double mhz) {
  const auto s = FrequencySettingOf(WorkingCode(), mhz);
  if (!s) return ErrAlignmentHardwareCode;
  return direction == TestDirection::kReceive ? CmdSetReceiveFrequency(s->raster, s->count)
                                              : CmdSetTransmitFrequency(s->raster, s->count);
}

std::optional<int> UndecodableAlignmentField(std::string_view hardware_code) {
  for (const NeededField& f : kNeededFields) {
    if (!DecodeHardwareCodeField(hardware_code, f.field)) return f.field;
  }
  // A band the test frequency table has no row for is no band either.
  if (!TestFrequenciesOfBand(*BandOf(hardware_code))) return kFieldFrequencyBand;
  return std::nullopt;
}

std::string_view AlignmentFieldName(int field) {
  for (const NeededField& f : kNeededFields)
    if (f.field == field) return f.name;
  return "hardware code";
}

std::string FormatTestFrequency(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.5lf", mhz);
  return text;
}

}  // namespace kvx
