// The test frequencies of the radio being aligned, what the radio is sent
// for one, and the hardware code fields the alignment cannot do without.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kvx {

enum class TestDirection : std::uint8_t { kReceive, kTransmit };

// Receive index 0..2 (Low, Mid, High), transmit 0..4 (Low, Mid, High,
// below and above the band) for the band of `hardware_code`; no value for
// an undecodable band or an index outside the table.
std::optional<double> TestFrequencyOf(std::string_view hardware_code, TestDirection direction, int index);
// The same for the alignment's working hardware code.
std::optional<double> TestFrequency(TestDirection direction, int index);

// What the frequency commands carry: the channel frequency code and the
// raster flag of the frequency that code stands for (1 on 6.25 kHz, 0 on
// 5 kHz, 0xFF on neither).
struct FrequencySetting {
  std::uint8_t raster = 0;
  std::uint16_t count = 0;
};
std::optional<FrequencySetting> FrequencySettingOf(std::string_view hardware_code, double mhz);

// Sends the receive (0x95) or transmit (0x96) frequency for the working
// hardware code's band. ErrAlignmentHardwareCode without a band.
Result SetTestFrequency(TestDirection direction, double mhz);

// The first of the fields the alignment needs (channel spacing, band,
// model) that does not decode in `hardware_code`: its field number, or no
// value when all three decode.
std::optional<int> UndecodableAlignmentField(std::string_view hardware_code);
// The name of such a field in the refusal ("channel spacing", ...).
std::string_view AlignmentFieldName(int field);

// "%9.5lf", as the pages show a frequency.
std::string FormatTestFrequency(double mhz);

}  // namespace kvx
