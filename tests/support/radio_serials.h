// A simulated radio whose radio board carries a serial number (parameter 51
// of its information block), as a workshop's radios do. Header only: the
// test links kvx_sim and kvx_custdata.
#pragma once
#include <algorithm>
#include <string>

#include "custdata/customer_data_image.h"
#include "sim/radio_state.h"

namespace kvx::test {

inline sim::RadioState WithRadioBoardSerial(sim::RadioState state, const std::string& serial) {
  CustomerDataImage image;
  image.InstallRadioInformation(state.radio_information);
  image.WriteParameterText(51, 0, 0, 0, serial, 8);
  const auto block = image.RadioInformationBlock();
  std::copy(block.begin(), block.end(), state.radio_information.begin());
  return state;
}

}  // namespace kvx::test
