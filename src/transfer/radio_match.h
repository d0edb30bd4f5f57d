// Does the connected radio fit the customer data about to be downloaded?
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result_codes.h"

namespace kvx {

// Decoded hardware code fields 0..12; kNoFieldValue where the characters
// match no candidate.
inline constexpr int kHardwareFieldCount = 13;
inline constexpr std::uint8_t kNoFieldValue = 0xFF;
using HardwareFields = std::array<std::uint8_t, kHardwareFieldCount>;

// Field 4 (major function options): may data with value `image` go into a
// radio with value `radio`?
bool Field4Compatible(std::uint8_t image, std::uint8_t radio);

// The first hard mismatch in the order the radio must be checked, or ResultOk.
Result FirstHardMismatch(const HardwareFields& image, const HardwareFields& radio);

// Whether the radio's software format and state must be checked before this
// data may go in (option fields 4..12 with parameters 137 and 139 set).
bool NeedsRadioStateCheck(std::uint8_t image_field4, std::uint8_t p137, std::uint8_t p139);

// Verdict of the state check from the format number and the state byte read
// (state_read false = the read failed).
Result RadioStateVerdict(int format_number, bool state_read, std::uint8_t state_byte);

// The soft mismatches (PA type, case type, channel spacing) as the text table
// entries of the warning, heading first; empty when there is none.
std::vector<MessageNumber> SoftMismatchLines(const HardwareFields& image,
                                             const HardwareFields& radio);

// The pre-download checks against the connected radio: true = go ahead.
// Every refusal has been shown to the user.
bool CheckRadioMatchesData();

// Decoding of a 17-character hardware code, and of the image's parameter 219.
HardwareFields DecodeHardwareFields(const std::string& code);
HardwareFields ImageHardwareFields();

}  // namespace kvx
