#include "ui/dialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "text/message_file.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "ui/ui_state.h"

namespace kvx::ui {

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back().push_back(c);
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  if (lines.size() > 20) lines.resize(20);
  for (std::string& l : lines)
    if (l.size() > 74) l.resize(74);
  return lines;
}

std::string MessageOr(Result code, std::string_view fallback) {
  return FindMessage(MessageOf(code)).value_or(std::string(fallback));
}

// A button's label between single spaces.
std::string ButtonLabel(Result code, std::string_view fallback) {
  std::string label(1, ' ');
  label += MessageOr(code, fallback);
  label += ' ';
  return label;
}

constexpr std::uint8_t kPointerRight = 0x10;  // ►
constexpr std::uint8_t kPointerLeft = 0x11;   // ◄

char Initial(const std::string& s) {
  for (char c : s)
    if (c != ' ') return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return 0;
}

// Pushes a help topic when one is given; pops it when done.
class TopicScope {
 public:
  explicit TopicScope(int topic) : pushed_(topic >= 0) {
    if (pushed_) PushHelpTopic(topic);
  }
  ~TopicScope() {
    if (pushed_) PopHelpTopic();
  }
  TopicScope(const TopicScope&) = delete;
  TopicScope& operator=(const TopicScope&) = delete;

 private:
  bool pushed_;
};

}  // namespace

int YesNoBox(std::string_view question, const YesNoOptions& options) {
  const std::vector<std::string> lines = Lines(question);
  const std::string yes = ButtonLabel(MsgYes, "Yes");
  const std::string no = ButtonLabel(MsgNo, "No");
  const int buttons = static_cast<int>(yes.size() + no.size()) + 4;
  int widest = std::max<int>(buttons, static_cast<int>(options.title.size()) + 2);
  for (const std::string& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
  WindowShape shape;
  shape.rows = static_cast<int>(lines.size()) + 5;
  shape.columns = widest + 6;
  shape.title = options.title;
  shape.row = options.row;
  shape.display_mode = options.display_mode;
  const WindowHandle w = OpenWindow(shape);
  TopicScope topic(options.help_topic);
  SaveCursor();
  HideCursor();
  for (size_t i = 0; i < lines.size(); ++i) WindowWriteCentred(w, static_cast<int>(i) + 1, lines[i]);
  const int button_row = static_cast<int>(lines.size()) + 2;
  const int inner = WindowColumns(w);
  const int yes_col = (inner - buttons) / 2 + 1;
  const int no_col = yes_col + static_cast<int>(yes.size()) + 2;
  bool on_yes = options.default_yes;
  int answer = -1;
  // The button Enter takes is the only one in colour, between pointers;
  // the other looks like the box's text.
  auto draw_button = [&](int column, const std::string& text, bool selected) {
    std::string shown = text;
    if (selected) {
      shown.front() = static_cast<char>(kPointerRight);
      shown.back() = static_cast<char>(kPointerLeft);
    }
    WindowWrite(w, button_row, column, shown, selected ? attr::kSelected : attr::kWindow);
  };
  while (answer < 0) {
    draw_button(yes_col, yes, on_yes);
    draw_button(no_col, no, !on_yes);
    const Event e = GetEvent();
    if (e.IsEscape()) {
      answer = 0;
    } else if (e.type == EventType::Character) {
      const char c = static_cast<char>(std::tolower(e.value));
      if (c == Initial(yes)) answer = 1;
      else if (c == Initial(no)) answer = 0;
      else if (c == ' ') on_yes = !on_yes;
      else Beep();
    } else if (e.type == EventType::Mouse) {
      const int r = e.row - WindowTop(w), c = e.column - WindowLeft(w);
      if (e.button == MouseButton::Left && r == button_row) {
        if (c >= yes_col && c < yes_col + static_cast<int>(yes.size())) answer = 1;
        if (c >= no_col && c < no_col + static_cast<int>(no.size())) answer = 0;
      }
    } else {
      switch (e.value) {
        case key::kEnter: answer = on_yes ? 1 : 0; break;
        case key::kLeft: case key::kRight: case key::kTab: case key::kBackTab:
          on_yes = !on_yes;
          break;
        default: Beep(); break;
      }
    }
  }
  CloseWindow(w);
  RestoreCursor();
  RefreshScreen();
  return answer;
}

int TextEntryBox(std::string& text, const TextEntryOptions& options) {
  TextEditOptions edit;
  edit.width = std::clamp(options.width, 1, kScreenColumns - 4);
  edit.lines = std::clamp(options.lines, 1, kScreenRows - 6);
  edit.max_length = std::max(0, options.max_length);
  edit.allowed = options.allowed;
  edit.upper_case = options.upper_case;
  edit.leave_at_ends = false;
  WindowShape shape;
  shape.rows = edit.lines + 4;
  shape.columns = std::max(edit.width, static_cast<int>(options.title.size()) + 2) + 4;
  shape.row = options.row;
  shape.column = options.column;
  shape.title = options.title;
  const WindowHandle w = OpenWindow(shape);
  TopicScope topic(options.help_topic);
  SaveCursor();
  const int col = (WindowColumns(w) - edit.width) / 2;
  std::string entry = text;
  int result = 1;
  for (;;) {
    const TextEditEnd end = EditText(w, 1, col, entry, edit);
    edit.replace_on_first_key = false;  // only the very first key replaces the text
    edit.start_position = end.position;
    if (end.event.IsEscape()) break;
    if (end.event.IsKey(key::kEnter)) {
      text = entry;
      result = 0;
      break;
    }
  }
  CloseWindow(w);
  RestoreCursor();
  RefreshScreen();
  return result;
}

void SetExitHelpTopic(int topic) { detail::S().exit_help_topic = topic; }

bool AskExitConfirmation() {
  YesNoOptions o;
  o.help_topic = detail::S().exit_help_topic;
  return YesNoBox(MessageOr(MsgExitQuestion, "Do you want to leave the programmer?"), o) > 0;
}

void ExitConfirmation() {
  if (AskExitConfirmation()) EndProgram(0);
}

}  // namespace kvx::ui
