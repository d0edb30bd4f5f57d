#include "ui/keys.h"

#include "ui/ui_state.h"

namespace kvx::ui {
namespace {

using detail::S;

struct LogicalKeyInfo {
  LogicalKey number;
  std::string_view short_name{};   // "F1", "ESC", "ALT-X" ...
  std::string_view description{};
};

// Default names: the key bar's short names, and what the key is for.
constexpr LogicalKeyInfo kKeyInfo[kLogicalKeyCount] = {
    {0, "ESC", "Leaves the menu or screen"},
    {1, "ALT-X", "Exits the program"},
    {2, "F7", "Function key F7"},
    {3, "TAB", "Next field"},
    {4, "SHIFT-TAB", "Previous field"},
    {5, "BKSP", "Deletes the character before the cursor"},
    {6, "DEL", "Deletes the character at the cursor"},
    {7, "ENTER", "Chooses or accepts"},
    {8, "F1", "Help"},
    {9, "F5", "Function key F5"},
    {10, "LEFT", "Cursor left"},
    {11, "RIGHT", "Cursor right"},
    {12, "UP", "Cursor up"},
    {13, "DOWN", "Cursor down"},
    {14, "HOME", "Start of field or list"},
    {15, "END", "End of field or list"},
    {16, "PGUP", "Previous page"},
    {17, "PGDN", "Next page"},
    {18, "CTRL-HOME", "First field"},
    {19, "CTRL-END", "Last field"},
    {20, "CTRL-PGUP", "Previous page"},
    {21, "CTRL-PGDN", "Next page"},
    {22, "INS", "Insert or overwrite"},
    {23, "CTRL-LEFT", "Word left"},
    {24, "F1", "Reserved (F1 is the help key)"},
    {25, "F2", "Function key F2"},
    {26, "F3", "Function key F3"},
    {27, "F4", "Function key F4"},
    {28, "F5", "Reserved (F5 is logical key 9)"},
    {29, "F6", "Function key F6"},
    {30, "F7", "Reserved (F7 is logical key 2)"},
    {31, "F8", "Function key F8"},
    {32, "F9", "Function key F9"},
    {33, "F10", "Function key F10"},
    {34, "F11", "Function key F11"},
    {35, "F12", "Function key F12"},
    {36, "CTRL-RIGHT", "Word right"},
    {37, "CTRL-UP", "Scrolls the list up"},
    {38, "CTRL-DOWN", "Scrolls the list down"},
    {39, "SHIFT-F1", "Spare"},
    {40, "SHIFT-F2", "Spare"},
    {41, "SHIFT-F3", "Spare"},
    {42, "SHIFT-F4", "Spare"},
    {43, "SHIFT-F5", "Spare"},
    {44, "SHIFT-F6", "Spare"},
    {45, "ALT-B", "Spare"},
    {46, "ALT-C", "Spare"},
    {47, "ALT-E", "Spare"},
    {48, "ALT-F", "Spare"},
    {49, "ALT-G", "Spare"},
    {50, "ALT-H", "Spare"},
    {51, "ALT-A", "Alignment and calibration"},
    {52, "ALT-V", "Field Validation Data"},
    {53, "ALT-D", "Deletes all channels of the bank"},
    {54, "ALT-L", "Spare"},
    {55, "ALT-P", "Spare"},
    {56, "ALT-M", "Memory status"},
    {57, "ALT-R", "Radio status"},
    {58, "ALT-S", "Spare"},
    {59, "ALT-T", "Spare"},
};

constexpr bool NumbersMatch() {
  for (int i = 0; i < kLogicalKeyCount; ++i)
    if (kKeyInfo[i].number != i) return false;
  return true;
}
static_assert(NumbersMatch(), "key info rows must be in key order");

}  // namespace

void BindKey(LogicalKey k, KeyHandler handler) {
  if (!IsLogicalKey(k)) return;
  if (!handler) return PassKey(k);
  S().keys[k] = KeyBinding{KeyState::Bound, std::move(handler)};
}

void PassKey(LogicalKey k) {
  if (IsLogicalKey(k)) S().keys[k] = KeyBinding{KeyState::PassOn, {}};
}

void DisableKey(LogicalKey k) {
  if (IsLogicalKey(k)) S().keys[k] = KeyBinding{KeyState::Disabled, {}};
}

KeyState StateOfKey(LogicalKey k) { return IsLogicalKey(k) ? S().keys[k].state : KeyState::Disabled; }

KeyBindings SaveAllKeys() { return S().keys; }

void RestoreKeys(const KeyBindings& saved) { S().keys = saved; }

void RemoveAllKeyBindings() {
  for (KeyBinding& b : S().keys)
    if (b.state == KeyState::Bound) b = KeyBinding{KeyState::PassOn, {}};
}

void SetKeyNames(LogicalKey k, std::string_view short_name, std::string_view description) {
  if (IsLogicalKey(k)) S().key_names[k] = detail::KeyNames{std::string(short_name), std::string(description)};
}

void ResetKeyNames(LogicalKey k) {
  if (IsLogicalKey(k)) S().key_names[k].reset();
}

std::string KeyShortName(LogicalKey k) {
  if (!IsLogicalKey(k)) return {};
  if (S().key_names[k]) return S().key_names[k]->short_name;
  return std::string(kKeyInfo[k].short_name);
}

std::string KeyDescription(LogicalKey k) {
  if (!IsLogicalKey(k)) return {};
  if (S().key_names[k]) return S().key_names[k]->description;
  return std::string(kKeyInfo[k].description);
}

}  // namespace kvx::ui
