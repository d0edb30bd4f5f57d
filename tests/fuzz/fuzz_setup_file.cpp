// Any bytes offered as the setup file: parsed, and its tone tables copied
// into customer data, without crashing or reading out of bounds. Inputs
// whose first byte is odd are taken as they are; the others become the
// record of a well-formed setup file, so that every table value is reached.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "custdata/customer_data_image.h"
#include "setup/setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  SetupRecord record;
  if (size > 0 && (data[0] & 1) == 0) {
    for (std::size_t k = 1; k < size && k <= kSetupRecordSize; ++k) record.bytes[k - 1] = data[k];
    const std::vector<std::uint8_t> file = FormatSetupFile(record);
    if (ParseSetupFile(file, record) != ResultOk) __builtin_trap();  // our own file must read
  } else if (ParseSetupFile(std::span(data, size), record) != ResultOk) {
    return 0;
  }
  TheSetupRecord() = record;
  SelectPrinterDestination();
  TheCustomerData() = MakeDefaultImage("01H1111SU01AZ000");
  const std::uint8_t selcall = 3;
  (void)WriteParameter(134, 0, 0, 0, &selcall, 1);
  // The system selections come from the record too, so every table is reached.
  for (ParameterNumber p = kParamEncodeSystem1; p <= kParamDecodeSystem; ++p) {
    const std::uint8_t system = record.bytes[static_cast<std::size_t>(p - kParamEncodeSystem1)] % 11;
    (void)WriteParameter(p, 0, 0, 0, &system, 1);
  }
  // And the user-defined tones, from 0 Hz to the 16-bit top.
  for (std::uint8_t t = 0; t < 16; ++t) {
    const std::size_t at = 2 * (t + 3u);
    const std::uint8_t hertz[2] = {record.bytes[at], record.bytes[at + 1]};
    (void)WriteParameter(349, t, 0, 0, hertz, 2);
  }
  LoadToneDefaults();
  ClearCustomerData();
  return 0;
}
