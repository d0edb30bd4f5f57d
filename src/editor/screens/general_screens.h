// The general screens: the file description (0), hardware and software
// system data (1, 2), the password (3), the key functions of the soft keys
// (4..6), the radio menus (7), the encryption options (8, 9), the general
// transceiver data (40, 41), searching and dual watch (55) and the displays
// (60). Field lists in general_fields.h.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "editor/screen_field.h"
#include "platform/result.h"
#include "ui/form.h"

namespace kvx {

struct ScreenDescriptor;

bool PasswordAvailable(int screen);             // 3: switch-on function (62) is 1 or 3
bool KeypadSoftKeysAvailable(int screen);       // 5: a case type with a keypad
bool AnalogueEncryptionAvailable(int screen);   // 8: analogue encryption is 1 or 2
bool DigitalEncryptionAvailable(int screen);    // 9: digital encryption (135) is 1
bool SearchingDualWatchAvailable(int screen);   // 55: searching on or dual watch 1

// 0: the notes of the data file, twenty lines of 78 characters.
std::unique_ptr<ui::Form> CreateNotesScreen(const ScreenDescriptor& descriptor, int screen);
// The notes as the screen's lines (a line longer than 78 goes on in the
// next) and back: trailing blanks and trailing empty lines dropped.
std::vector<std::string> NotesLines(std::string_view notes);
std::string JoinNotesLines(std::span<const std::string> lines);

// 1: "Hardware System Data". Public for the alignment module's Modify
// Hardware Code, which shows the radio's code on this screen: the form of
// the code and its fields, the changes that ask "Apply this change to all
// related parameters ?" first (case type, major function options,
// transceiver model, LCD type).
std::unique_ptr<ui::Form> CreateHardwareScreen(const ScreenDescriptor& descriptor, int screen);
ui::KeyResult HardwareScreenKeys(ui::Form& form, int screen, const ui::Event& event);
bool HardwareFieldAsks(int field);

// 2: "Software System Data".
std::unique_ptr<ui::Form> CreateSoftwareScreen(const ScreenDescriptor& descriptor, int screen);
// 3: the password: digits only (0x80AE), exactly four (0x80AF).
std::unique_ptr<ui::Form> CreatePasswordScreen(const ScreenDescriptor& descriptor, int screen);
Result CheckPassword(std::string_view entry);
// Digits only, as the application package number must be.
bool DigitsOnly(std::string_view text);
// 40: the power level lists follow the hardware code.
std::unique_ptr<ui::Form> CreateGeneral1Screen(const ScreenDescriptor& descriptor, int screen);
// The texts of the four power levels for the image's hardware code.
std::array<std::uint16_t, 4> PowerLevelTexts();
// 55: a half whose feature is off loses its heading too.
std::unique_ptr<ui::Form> CreateSearchDualWatchScreen(const ScreenDescriptor& descriptor, int screen);

}  // namespace kvx
