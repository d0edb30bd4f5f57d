#include "alignment/analogue_measure_thresholds.h"

#include "alignment/adjust.h"
#include "link/radio_commands.h"

namespace kvx {

const std::array<SensorThreshold, 4> kSensorThresholds = {{
    {187, 6, CmdSetBatteryThreshold},
    {195, 11, CmdSetRotarySwitchThreshold},
    {191, 8, CmdSetMicKeyThreshold},
    {194, 10, CmdSetAccessoryThreshold},
}};

const SensorThreshold* FindSensorThreshold(ParameterNumber parameter) {
  for (const SensorThreshold& t : kSensorThresholds)
    if (t.parameter == parameter) return &t;
  return nullptr;
}

Result SetSensorThreshold(ParameterNumber parameter, std::uint8_t element, std::uint8_t value) {
  const SensorThreshold* threshold = FindSensorThreshold(parameter);
  if (!threshold || element >= threshold->elements) return ErrFieldOnNoScreen;
  // The image never holds a threshold the radio refused.
  if (Result r = threshold->send(element, value)) return r;
  return StoreAdjustedValue(parameter, element, value);
}

}  // namespace kvx
