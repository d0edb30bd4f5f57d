#include "ui/help.h"

#include <algorithm>
#include <vector>

#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/ui_state.h"
#include "ui/window.h"

namespace kvx::ui {

using detail::S;

namespace {

HelpSource& Source() {
  static HelpSource source;
  return source;
}

std::optional<HelpText> FileHelp(int topic) {
  HelpText h;
  const auto t = static_cast<HelpTopic>(topic);
  h.title = HelpTopicTitle(t);
  if (h.title.empty()) h.title = FindMessage(MessageOf(MsgHelpTitle)).value_or("Help");
  h.text = HelpTopicText(t);
  return h;
}

std::vector<std::string> SplitLines(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    if (line.size() == width) {
      lines.push_back(line);
      line.clear();
    }
    line.push_back(c);
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

bool g_showing = false;

}  // namespace

void SetHelpTopic(int topic) { S().help_topic = topic; }
int CurrentHelpTopic() { return S().help_topic; }

void PushHelpTopic(int topic) {
  auto& stack = S().help_stack;
  if (static_cast<int>(stack.size()) < kHelpStackSize) stack.push_back(S().help_topic);
  S().help_topic = topic;
}

void PopHelpTopic() {
  auto& stack = S().help_stack;
  if (stack.empty()) return;
  S().help_topic = stack.back();
  stack.pop_back();
}

int HelpStackDepth() { return static_cast<int>(S().help_stack.size()); }

void SetHelpSource(HelpSource source) { Source() = std::move(source); }

void ShowHelpText() { ShowHelpText(CurrentHelpTopic()); }

void ShowHelpText(int topic) {
  if (g_showing) return;  // F1 inside the help box
  g_showing = true;
  std::optional<HelpText> help = Source() ? Source()(topic) : FileHelp(topic);
  if (!help) {
    help = HelpText{"Help", topic < 0 ? "There is no help for this screen."
                                      : "There is no help for topic " + std::to_string(topic) + "."};
  }
  constexpr size_t kMaxWidth = 74;
  constexpr int kMaxLines = 17;
  const std::vector<std::string> lines = SplitLines(help->text, kMaxWidth);
  const std::string_view bottom = TextTableEntry(TextPressEsc);
  size_t widest = std::max(bottom.size(), help->title.size() + 2);
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  const int shown = std::min(kMaxLines, static_cast<int>(lines.size()));
  const bool scrolls = static_cast<int>(lines.size()) > shown;

  WindowShape shape;
  shape.rows = shown + 4;
  shape.columns = static_cast<int>(widest) + 4;
  shape.title = help->title;
  const WindowHandle w = OpenWindow(shape);
  SaveCursor();
  HideCursor();
  int first = 0;
  const int last_first = static_cast<int>(lines.size()) - shown;
  for (;;) {
    WindowClear(w);
    for (int i = 0; i < shown; ++i) WindowWrite(w, i, 1, lines[static_cast<size_t>(first + i)]);
    WindowWriteCentred(w, shown + 1, bottom);
    if (scrolls) {
      if (first > 0) WindowPut(w, 0, static_cast<int>(widest) + 1, 0x1E);
      if (first < last_first) WindowPut(w, shown - 1, static_cast<int>(widest) + 1, 0x1F);
    }
    const Event e = GetEvent();
    if (e.IsEscape()) break;
    if (!e.IsKey()) continue;
    switch (e.value) {
      case key::kUp: first = std::max(0, first - 1); break;
      case key::kDown: first = std::min(last_first, first + 1); break;
      case key::kPageUp: first = std::max(0, first - shown); break;
      case key::kPageDown: first = std::min(last_first, first + shown); break;
      case key::kHome: first = 0; break;
      case key::kEnd: first = last_first; break;
      default: break;
    }
  }
  CloseWindow(w);
  RestoreCursor();
  RefreshScreen();
  g_showing = false;
}

}  // namespace kvx::ui
