#include "editor/screens/general_screens.h"

#include "editor/features.h"
#include "editor/numbers.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {

bool PasswordAvailable(int) {
  const std::uint8_t function = ParameterByte(editor::param::kSwitchOnFunction);
  return function == 1 || function == 3;
}

// "6-key & keypad", "6-key & keypad extended", "3-key & keypad" and
// "3-key & keypad extended".
bool KeypadSoftKeysAvailable(int) { return HardwareCodeFieldIs(kFieldCaseType, {2, 5, 6, 7}); }

bool AnalogueEncryptionAvailable(int) {
  const std::uint8_t mode = AnalogueEncryption();
  return mode == 1 || mode == 2;
}

bool DigitalEncryptionAvailable(int) { return ParameterByte(editor::param::kDigitalEncryption) == 1; }

bool SearchingDualWatchAvailable(int) { return SearchingOn() || DualWatchOn(); }

}  // namespace kvx
