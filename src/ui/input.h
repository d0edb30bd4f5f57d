// Input events, the look-ahead and the idle hook. Every wait for input goes
// through GetEvent: it takes pushed-back events first (last in, first out),
// then waits on the terminal, calling the idle hook about every
// IdleInterval() ms while nothing arrives (no idle hook: it blocks). Keys in
// the Bound state run their handler right there and are not returned;
// disabled keys are dropped.
//   Event e = GetEvent();
//   if (e.IsKey(key::kEscape)) ...;   if (e.type == EventType::Character) ...
//   PushKey(key::kEscape);             // the running form sees Esc next
//   SetIdleHook([] { UpdateReadout(); }); ... ClearIdleHook();
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/backend.h"
#include "ui/keys.h"

namespace kvx::ui {

enum class EventType : std::uint8_t { None = 0, Character = 2, Key = 3, Mouse = 4 };

struct Event {
  EventType type = EventType::None;
  std::uint8_t value = 0;  // the character (code page 437) or the logical key
  MouseButton button = MouseButton::None;
  int row = 0, column = 0;  // mouse: screen cell

  static constexpr Event Key(LogicalKey k) { return {EventType::Key, k, MouseButton::None, 0, 0}; }
  static constexpr Event Character(std::uint8_t c) { return {EventType::Character, c, MouseButton::None, 0, 0}; }
  static constexpr Event Mouse(MouseButton b, int row, int column) {
    return {EventType::Mouse, 0, b, row, column};
  }
  constexpr bool IsKey(LogicalKey k) const { return type == EventType::Key && value == k; }
  constexpr bool IsKey() const { return type == EventType::Key; }
  // Esc, or a click of the right mouse button (which counts as Esc).
  constexpr bool IsEscape() const {
    return IsKey(key::kEscape) || (type == EventType::Mouse && button == MouseButton::Right);
  }
  friend constexpr bool operator==(const Event&, const Event&) = default;
};

// Waits for the next event that is not consumed by a hot key.
Event GetEvent();
// As GetEvent but gives up after `timeout_ms` (0 = only what is there).
std::optional<Event> GetEventWithin(int timeout_ms);
// Waits for the next logical key; typed characters and mouse events are
// dropped.
LogicalKey GetKey();
// Waits for any key or typed character (mouse clicks are dropped).
Event WaitAnyKey();
// Waits for Esc or a click of the right mouse button; everything else is
// dropped.
void WaitEscape();

// Look-ahead: the event pushed last comes out first. Its capacity is large
// (256); pushes beyond it are dropped.
void PushEvent(const Event& e);
inline void PushKey(LogicalKey k) { PushEvent(Event::Key(k)); }
inline void PushCharacter(std::uint8_t c) { PushEvent(Event::Character(c)); }
void ClearLookAhead();
int LookAheadCount();

// Idle hook: called while waiting for input, about every IdleInterval() ms.
using IdleHook = std::function<void()>;
void SetIdleHook(IdleHook hook);
void ClearIdleHook();
bool HasIdleHook();
IdleHook CurrentIdleHook();
inline constexpr int kDefaultIdleIntervalMs = 55;  // one clock tick
void SetIdleInterval(int ms);
int IdleInterval();

// A passing note on the screen: `undo` runs once, when the next event
// arrives or `ms` have passed, whichever comes first (waits block no longer
// than that). A new note ends the one before.
void SetPassingNote(int ms, std::function<void()> undo);
void EndPassingNote();
bool PassingNoteShown();

// The terminal bell.
void Beep();

}  // namespace kvx::ui
