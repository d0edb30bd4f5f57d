// What several kvx40-cli commands need of a customer data file.
#pragma once
#include <string>
#include <string_view>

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

// Reads a customer data file into the image and brings it up to date, as
// the programmer's Read file does; `description` gets the header's.
Result LoadCustomerData(const std::string& path, std::string& description);

// The setup beside the program lends the tone tables; without one every
// tone table entry is 0 and only the user-defined system has tones.
void ReadSetupBesideProgram();

// The 16 code characters (raw: through the field-decoding read, index1 0
// would name the market field).
std::string HardwareCodeText(const CustomerDataImage& image);

}  // namespace kvx::cli
