// The sensor thresholds against which the radio decodes its analogue inputs
// (battery type, rotary switch, microphone keys, accessory): one element is
// sent to the radio and written to the image only once the radio took it.
#pragma once
#include <array>
#include <cstdint>

#include "custdata/parameter_catalogue.h"
#include "platform/result.h"

namespace kvx {

struct SensorThreshold {
  ParameterNumber parameter;
  std::uint8_t elements;
  Result (*send)(std::uint8_t element, std::uint8_t value);
};
extern const std::array<SensorThreshold, 4> kSensorThresholds;  // 187, 195, 191, 194

// The row of `parameter`, or nullptr when it is no sensor threshold.
const SensorThreshold* FindSensorThreshold(ParameterNumber parameter);

// Sends element `element` of `parameter` with its command and, after the
// radio's acknowledgement, writes it (index1 = element). A failed send
// writes nothing and is returned; a parameter that is no sensor threshold,
// or an element beyond its count, sends nothing (ErrFieldOnNoScreen).
Result SetSensorThreshold(ParameterNumber parameter, std::uint8_t element, std::uint8_t value);

}  // namespace kvx
