#include "ui/input.h"

#include <algorithm>

#include "platform/clock.h"
#include "ui/ui_state.h"

namespace kvx::ui {

using detail::S;

namespace {

constexpr size_t kLookAheadCapacity = 256;

// One event from the look-ahead or the terminal, before key states apply.
// Nothing when `deadline` (monotonic ms; negative = none) has passed.
std::optional<Event> NextRawEvent(std::int64_t deadline) {
  detail::State& s = S();
  for (;;) {
    if (!s.look_ahead.empty()) {
      Event e = s.look_ahead.back();
      s.look_ahead.pop_back();
      EndPassingNote();
      return e;
    }
    if (!s.backend) return Event::Key(key::kEscape);  // not started: nothing can ever arrive
    detail::Present();
    int remaining = -1;
    if (deadline >= 0) remaining = static_cast<int>(std::max<std::int64_t>(0, deadline - MonotonicMilliseconds()));
    int wait = remaining;
    if (s.idle) wait = wait < 0 ? s.idle_interval : std::min(wait, s.idle_interval);
    bool note_due = false;  // the wait ends when the note's time is up
    if (s.note_undo) {
      const std::int64_t until = s.note_deadline - MonotonicMilliseconds();
      const int left = static_cast<int>(std::max<std::int64_t>(0, until));
      if (wait < 0 || left <= wait) {
        wait = left;
        note_due = true;
      }
    }
    const TerminalInput in = s.backend->ReadInput(wait);
    if (in.kind == TerminalInput::Kind::Key || in.kind == TerminalInput::Kind::Character ||
        in.kind == TerminalInput::Kind::Mouse) {
      EndPassingNote();
    }
    switch (in.kind) {
      case TerminalInput::Kind::None:
        if (note_due) {
          EndPassingNote();
          continue;
        }
        if (s.idle && wait != 0) {  // a mere look for input is not idle time
          IdleHook idle = s.idle;  // the hook may replace itself
          idle();
        }
        // A time-out of the whole remaining time ends a timed wait.
        if (deadline >= 0 && (wait == remaining || MonotonicMilliseconds() >= deadline)) return std::nullopt;
        continue;
      case TerminalInput::Kind::Resize:
        s.dirty = true;
        s.presented = false;  // the terminal needs the whole screen again
        continue;
      case TerminalInput::Kind::Hangup:
        EndAfterHangup(in.signal_number);
      case TerminalInput::Kind::Key:
        if (auto k = LogicalKeyFor(in.key)) return Event::Key(*k);
        continue;  // a key of no meaning here
      case TerminalInput::Kind::Character:
        return Event::Character(in.character);
      case TerminalInput::Kind::Mouse:
        return Event::Mouse(in.button, in.row, in.column);
    }
  }
}

// Applies the key states; true when the event is for the caller.
bool Deliverable(const Event& e) {
  if (e.type != EventType::Key || !IsLogicalKey(e.value)) return true;
  const KeyBinding& b = S().keys[e.value];
  switch (b.state) {
    case KeyState::PassOn:
      return true;
    case KeyState::Disabled:
      return false;
    case KeyState::Bound: {
      KeyHandler handler = b.handler;  // the handler may rebind its own key
      if (handler) handler();
      return false;
    }
  }
  return true;
}

}  // namespace

Event GetEvent() {
  for (;;) {
    if (auto e = NextRawEvent(-1); e && Deliverable(*e)) return *e;
  }
}

std::optional<Event> GetEventWithin(int timeout_ms) {
  const std::int64_t deadline = MonotonicMilliseconds() + std::max(0, timeout_ms);
  for (;;) {
    auto e = NextRawEvent(deadline);
    if (!e) return std::nullopt;
    if (Deliverable(*e)) return e;
  }
}

LogicalKey GetKey() {
  for (;;) {
    const Event e = GetEvent();
    if (e.type == EventType::Key) return e.value;
  }
}

Event WaitAnyKey() {
  for (;;) {
    const Event e = GetEvent();
    if (e.type != EventType::Mouse) return e;
  }
}

void WaitEscape() {
  for (;;)
    if (GetEvent().IsEscape()) return;
}

void PushEvent(const Event& e) {
  auto& q = S().look_ahead;
  if (q.size() < kLookAheadCapacity) q.push_back(e);
}

void ClearLookAhead() { S().look_ahead.clear(); }
int LookAheadCount() { return static_cast<int>(S().look_ahead.size()); }

void SetIdleHook(IdleHook hook) { S().idle = std::move(hook); }
void ClearIdleHook() { S().idle = nullptr; }
bool HasIdleHook() { return static_cast<bool>(S().idle); }
IdleHook CurrentIdleHook() { return S().idle; }
void SetIdleInterval(int ms) { S().idle_interval = std::clamp(ms, 1, 1000); }
int IdleInterval() { return S().idle_interval; }

void SetPassingNote(int ms, std::function<void()> undo) {
  EndPassingNote();
  S().note_deadline = MonotonicMilliseconds() + std::max(0, ms);
  S().note_undo = std::move(undo);
}

void EndPassingNote() {
  if (!S().note_undo) return;
  const std::function<void()> undo = std::move(S().note_undo);
  S().note_undo = nullptr;
  undo();
}

bool PassingNoteShown() { return static_cast<bool>(S().note_undo); }

void Beep() {
  if (S().backend) S().backend->Beep();
}

}  // namespace kvx::ui
