#include "editor/features.h"

#include <algorithm>

#include "custdata/customer_data_image.h"
#include "editor/numbers.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {

std::uint8_t ParameterByte(ParameterNumber p, std::uint8_t index1) {
  std::uint8_t value = 0;
  ReadParameter(p, index1, 0, 0, &value, 1);
  return value;
}

std::optional<std::uint8_t> HardwareCodeFieldValue(int field) {
  return DecodeHardwareCodeField(TheCustomerData().ReadHardwareCode(), field);
}

bool HardwareCodeFieldIs(int field, std::initializer_list<std::uint8_t> values) {
  const auto v = HardwareCodeFieldValue(field);
  return v && std::find(values.begin(), values.end(), *v) != values.end();
}

std::uint8_t BankCount() { return ParameterByte(kParamBankCount); }

bool SelcallEncodes() {
  const std::uint8_t s = ParameterByte(kParamSelcall);
  return s == 1 || s == 3;
}

bool SelcallDecodes() {
  const std::uint8_t s = ParameterByte(kParamSelcall);
  return s == 2 || s == 3;
}

bool CtcssFitted() { return HardwareCodeFieldIs(kFieldMajorOptions, {1, 3, 5, 7, 11, 13, 14, 15, 16, 18}); }

std::uint8_t AnalogueEncryption() { return ParameterByte(kParamAnalogueEncryption) & 3; }

bool SearchingOn() { return ParameterByte(kParamSearching) != 0; }

bool DualWatchOn() { return ParameterByte(kParamDualWatch) == 1; }

bool MenuSlotHolds(std::uint8_t value) {
  for (ParameterNumber p = kParamFirstMenuSlot; p <= kParamLastMenuSlot; ++p) {
    if (ParameterByte(p) == value) return true;
  }
  return false;
}

bool SoftKeyHolds(std::uint8_t code) {
  for (ParameterNumber p = kParamFirstSoftKey; p <= kParamLastSoftKey; ++p) {
    for (std::uint8_t column = 0; column < 3; ++column) {
      if (ParameterByte(p, column) == code) return true;
    }
  }
  return false;
}

bool ScreenBankExists(int screen) { return ScreenBank(screen) < BankCount(); }

}  // namespace kvx
