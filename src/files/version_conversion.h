// Brings customer data and its descriptor table written by older
// programmer versions up to the current version, step by step.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "custdata/parameter_names.h"
#include "platform/result.h"

namespace kvx {

// Which records of the defaults table apply: from hardware-code field 10.
// Option 0 -> 1, 1 -> 2, 2..4 -> 3, 5..7 -> 4, 8 -> 5, other -> 3.
std::uint8_t RadioClassFromModel(std::uint8_t transceiver_model);
std::uint8_t RadioClass();

// The radio class and pass (0 = values, 1 = descriptors) of one run.
struct ConversionPass;
struct ConversionStep;
using ConversionStepRoutine = void (*)(const ConversionPass& run, const ConversionStep& step);

struct ConversionStep {
  float version;  // the step runs for data / files older than this
  ConversionStepRoutine run;
  ParameterNumber parameter = 0;  // generic and text-default steps
  std::uint8_t index1 = 0;
};

struct ConversionDefault {
  ParameterNumber parameter;
  std::uint8_t index1;
  std::uint8_t radio_class;        // 0 = any
  const char* default_value;       // nullptr = none
  std::uint8_t size;               // bytes written in pass 0; 0 = none
  const char* range;               // nullptr = keep the descriptor's
  std::uint16_t attribute;         // 0xFF = keep the descriptor's
};

std::span<const ConversionStep> ConversionSteps();
std::span<const ConversionDefault> ConversionDefaults();

// The first record of ConversionDefaults for (p, i) whose class is 0 or
// `radio_class`; nullptr when none applies.
const ConversionDefault* FindConversionDefault(ParameterNumber p, std::uint8_t index1,
                                               std::uint8_t radio_class);

// The two table-driven steps; pass 0 writes values, pass 1 descriptors.
void GenericConversion(ParameterNumber p, std::uint8_t index1, int pass);
void TextDefaultConversion(ParameterNumber p, std::uint8_t index1, int pass);

// Runs every step newer than the data (pass 0) and newer than the file at
// `path` (pass 1), then sets parameter 186 to this programmer's version when
// it is newer. Parameter 190 and the modified flag come out as they went in.
// Only the file version read fails: 0x80CA, 0x80CB.
Result ConvertCustomerDataVersion(const std::string& path);

// The same with the file version given (used by tests and after uploads
// whose application file was already read).
Result ConvertCustomerDataVersionFrom(float file_version);

}  // namespace kvx
