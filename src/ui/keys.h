// The 60 logical keys and their states. A key is disabled (swallowed),
// passed on to the running menu or form, or bound to a handler that the
// input routine calls at once, inside whatever wait is running.
//   BindKey(key::kHelp, [] { ShowHelpScreen(); });
//   KeyBindings saved = SaveAllKeys(); RemoveAllKeyBindings(); ...; RestoreKeys(saved);
//   SetKeyNames(key::kF8, "STATUS", "Displays % EEPROM used as histogram.");
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvx::ui {

using LogicalKey = std::uint8_t;
inline constexpr int kLogicalKeyCount = 60;

// Numbers as the screens use them. Physical keys: see key_table.h.
namespace key {
inline constexpr LogicalKey kEscape = 0;
inline constexpr LogicalKey kExit = 1;             // global exit flow (Alt-X)
inline constexpr LogicalKey kF7 = 2;               // F7 (e.g. write hardware code)
inline constexpr LogicalKey kTab = 3;              // next field
inline constexpr LogicalKey kBackTab = 4;          // previous field (Shift-Tab)
inline constexpr LogicalKey kBackspace = 5;
inline constexpr LogicalKey kDelete = 6;
inline constexpr LogicalKey kEnter = 7;
inline constexpr LogicalKey kHelp = 8;             // F1
inline constexpr LogicalKey kGoto = 9;             // F5
inline constexpr LogicalKey kLeft = 10;
inline constexpr LogicalKey kRight = 11;
inline constexpr LogicalKey kUp = 12;
inline constexpr LogicalKey kDown = 13;
inline constexpr LogicalKey kHome = 14;
inline constexpr LogicalKey kEnd = 15;
inline constexpr LogicalKey kPageUp = 16;          // previous page
inline constexpr LogicalKey kPageDown = 17;        // next page
inline constexpr LogicalKey kFirstField = 18;      // Ctrl-Home: a form's first field
inline constexpr LogicalKey kLastField = 19;       // Ctrl-End: a form's last field
inline constexpr LogicalKey kPreviousPage = 20;    // Ctrl-PgUp: page key, previous page
inline constexpr LogicalKey kNextPage = 21;        // Ctrl-PgDn: page key, next page
inline constexpr LogicalKey kInsert = 22;          // insert/overwrite in text fields
inline constexpr LogicalKey kWordLeft = 23;        // Ctrl-Left
inline constexpr LogicalKey kF1 = 0x18;            // reserved: F1 arrives as kHelp
inline constexpr LogicalKey kF2 = 0x19;            // list (e.g. file list, channel list)
inline constexpr LogicalKey kF3 = 0x1A;
inline constexpr LogicalKey kF4 = 0x1B;
inline constexpr LogicalKey kF5 = 0x1C;            // reserved: F5 arrives as kGoto
inline constexpr LogicalKey kF6 = 0x1D;
inline constexpr LogicalKey kF7Reserved = 0x1E;    // reserved: F7 arrives as kF7
inline constexpr LogicalKey kF8 = 0x1F;            // status gauge
inline constexpr LogicalKey kF9 = 0x20;
inline constexpr LogicalKey kF10 = 0x21;
inline constexpr LogicalKey kF11 = 0x22;
inline constexpr LogicalKey kF12 = 0x23;
inline constexpr LogicalKey kWordRight = 0x24;     // Ctrl-Right
inline constexpr LogicalKey kScrollUp = 0x25;      // Ctrl-Up: scroll a list screen
inline constexpr LogicalKey kScrollDown = 0x26;    // Ctrl-Down
inline constexpr LogicalKey kShiftF1 = 0x27;       // 0x27..0x2C: Shift-F1..F6, spare
inline constexpr LogicalKey kShiftF6 = 0x2C;
inline constexpr LogicalKey kAltB = 0x2D;          // 0x2D..0x32: Alt-B, C, E, F, G, H, spare
inline constexpr LogicalKey kAltH = 0x32;
inline constexpr LogicalKey kAlignment = 0x33;     // hidden alignment entry (Alt-A)
inline constexpr LogicalKey kFieldValidation = 0x34;  // "Field Validation Data" view (Alt-V)
inline constexpr LogicalKey kDeleteAll = 0x35;     // delete all on the channel screen (Alt-D)
inline constexpr LogicalKey kAltL = 0x36;          // spare
inline constexpr LogicalKey kAltP = 0x37;          // spare
inline constexpr LogicalKey kMemoryStatus = 0x38;  // Alt-M
inline constexpr LogicalKey kRadioStatus = 0x39;   // Alt-R
inline constexpr LogicalKey kAltS = 0x3A;          // spare
inline constexpr LogicalKey kAltT = 0x3B;          // spare
}  // namespace key

constexpr bool IsLogicalKey(int k) { return k >= 0 && k < kLogicalKeyCount; }
// Page keys: 16 and 20 go back a page, 17 and 21 forward.
constexpr bool IsPageKey(LogicalKey k) {
  return k == key::kPageUp || k == key::kPageDown || k == key::kPreviousPage || k == key::kNextPage;
}
constexpr bool IsPreviousPageKey(LogicalKey k) { return k == key::kPageUp || k == key::kPreviousPage; }

enum class KeyState : std::uint8_t { Disabled, PassOn, Bound };

using KeyHandler = std::function<void()>;

// One key's state and handler; the save area of "save all".
struct KeyBinding {
  KeyState state = KeyState::PassOn;
  KeyHandler handler{};
};
using KeyBindings = std::array<KeyBinding, kLogicalKeyCount>;

// Out-of-range keys are ignored by every operation below.
void BindKey(LogicalKey k, KeyHandler handler);  // an empty handler = PassKey
void PassKey(LogicalKey k);
void DisableKey(LogicalKey k);
KeyState StateOfKey(LogicalKey k);
KeyBindings SaveAllKeys();
void RestoreKeys(const KeyBindings& saved);
// Every bound key is passed on again; disabled keys stay disabled.
void RemoveAllKeyBindings();

// Short name (key bar) and description (help on keys) of a key. Every key
// starts with the names of the key table; SetKeyNames overrides them and
// ResetKeyNames brings the defaults back.
void SetKeyNames(LogicalKey k, std::string_view short_name, std::string_view description);
void ResetKeyNames(LogicalKey k);
std::string KeyShortName(LogicalKey k);
std::string KeyDescription(LogicalKey k);

}  // namespace kvx::ui
