// What several kvx40-cli commands need of a customer data file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/customer_data_image.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/result.h"

namespace kvx::cli {

// JSON names of the hardware code fields, by field number.
inline constexpr std::string_view kFieldNames[kHardwareCodeFieldCount] = {
    "market",          "transmitter_power",   "case_type",        "labelling",
    "major_options",   "programming",         "channel_spacing",  "frequency_band",
    "reference_frequency", "intrinsic_safety", "transceiver_model", "reserved",
    "lcd_type"};

// "-" as a file operand or -o: standard input or output, as in every tool.
inline constexpr std::string_view kStandardStream = "-";
inline bool IsStandardStream(std::string_view name) { return name == kStandardStream; }

// The whole of `name`, at most `max_bytes` (more: 0x81B2), or of standard
// input for "-". Otherwise as ReadWholeFile.
Result ReadInput(const std::string& name, std::size_t max_bytes, std::vector<std::uint8_t>& bytes);

// Reads a customer data file (standard input for "-") into the image and
// brings it up to date, as the programmer's Read file does; `description`
// gets the header's.
Result LoadCustomerData(const std::string& path, std::string& description);

// Writes the image as a customer data file (as WriteCustomerDataFile), or
// its bytes to standard output for "-".
Result SaveCustomerData(const std::string& path, std::string_view description);

// The setup beside the program lends the tone tables; without one every
// tone table entry is 0 and only the user-defined system has tones.
void ReadSetupBesideProgram();

// The 16 code characters (raw: through the field-decoding read, index1 0
// would name the market field).
std::string HardwareCodeText(const CustomerDataImage& image);

}  // namespace kvx::cli
