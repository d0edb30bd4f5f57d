// The general screens: the file description (0), hardware and software
// system data (1, 2), the password (3), the key functions of the soft keys
// (4..6), the radio menus (7), the encryption options (8, 9), the general
// transceiver data (40, 41), searching and dual watch (55) and the displays
// (60). Their field lists are still empty, which keeps them unavailable;
// their tests are complete.
#pragma once

namespace kvx {

bool PasswordAvailable(int screen);             // 3: switch-on function (62) is 1 or 3
bool KeypadSoftKeysAvailable(int screen);       // 5: a case type with a keypad
bool AnalogueEncryptionAvailable(int screen);   // 8: analogue encryption is 1 or 2
bool DigitalEncryptionAvailable(int screen);    // 9: digital encryption (135) is 1
bool SearchingDualWatchAvailable(int screen);   // 55: searching on or dual watch 1

}  // namespace kvx
