// Help topics: the current topic, a stack of 25 saved topics, and the help
// display. The texts come from the help file (text/message_file.h) unless a
// test or the program sets another source.
//   PushHelpTopic(334); ... PopHelpTopic();
//   ShowHelpText();            // box with the current topic's text, Esc closes
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace kvx::ui {

inline constexpr int kNoHelp = -1;
inline constexpr int kHelpStackSize = 25;

void SetHelpTopic(int topic);
int CurrentHelpTopic();
// Saves the current topic and makes `topic` current; a push beyond 25 saved
// topics only sets the topic (it is not saved).
void PushHelpTopic(int topic);
// Restores the topic saved last; nothing saved: no change.
void PopHelpTopic();
int HelpStackDepth();

// Title and text of a topic (code page 437, lines split at '\n'), nothing
// when there is no text.
struct HelpText {
  std::string title{};
  std::string text{};
};
using HelpSource = std::function<std::optional<HelpText>(int topic)>;
// Default: the help file read by OpenHelpFile.
void SetHelpSource(HelpSource source);

// Shows the current topic in a box (scrolls with the arrows and PgUp/PgDn),
// until Esc or the right mouse button. No topic or no text: a box saying so.
void ShowHelpText();
void ShowHelpText(int topic);

}  // namespace kvx::ui
