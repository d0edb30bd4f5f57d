// Feature settings of the customer data as the screens' tests read them,
// always from the image of the run as it stands.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "custdata/parameter_catalogue.h"
#include "editor/screen_table.h"

namespace kvx {

// One byte of a parameter (index2 and index3 0).
std::uint8_t ParameterByte(ParameterNumber p, std::uint8_t index1 = 0);
// A hardware-code field of parameter 219; none when no candidate matches.
std::optional<std::uint8_t> HardwareCodeFieldValue(int field);
bool HardwareCodeFieldIs(int field, std::initializer_list<std::uint8_t> values);

std::uint8_t BankCount();                // 131
bool SelcallEncodes();                   // 134 is 1 or 3
bool SelcallDecodes();                   // 134 is 2 or 3
bool CtcssFitted();                      // hardware-code field 4 is a CTCSS option
std::uint8_t AnalogueEncryption();       // low two bits of 137
bool SearchingOn();                      // 132 not 0
bool DualWatchOn();                      // 133 is 1
bool MenuSlotHolds(std::uint8_t value);  // some menu slot 111..123 holds the value
bool SoftKeyHolds(std::uint8_t code);    // some column of some soft key 153..181

// The bank of a bank screen (ScreenBank) is below the bank count.
bool ScreenBankExists(int screen);

}  // namespace kvx
