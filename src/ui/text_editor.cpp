#include "ui/text_editor.h"

#include <algorithm>
#include <cctype>

#include "ui/interface.h"

namespace kvx::ui {

namespace {

bool Accepts(const TextEditOptions& o, std::uint8_t c) {
  if (c < 32 || c == 0x7F || c == 0xFF) return false;
  if (o.allowed.empty()) return true;
  return o.allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

void Draw(WindowHandle w, int row, int column, const std::string& text, const TextEditOptions& o, int pos) {
  for (int line = 0; line < o.lines; ++line) {
    for (int c = 0; c < o.width; ++c) {
      const size_t i = static_cast<size_t>(line * o.width + c);
      const std::uint8_t ch = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
      WindowPut(w, row + line, column + c, ch, o.attr);
    }
  }
  int at = std::min(pos, o.width * o.lines - 1);
  SetWindowCursor(w, row + at / o.width, column + at % o.width, true);
}

bool IsWordChar(char c) { return c != ' '; }

// The text being edited and the cursor in it.
struct EditState {
  std::string buf;
  int pos = 0;
  bool fresh = false;   // the first typed character replaces the whole text
  bool insert = true;

  int size() const { return static_cast<int>(buf.size()); }
  bool WordAt(int i) const { return IsWordChar(buf[static_cast<size_t>(i)]); }

  void Type(const TextEditOptions& o, std::uint8_t c) {
    if (o.upper_case && c < 0x80) c = static_cast<std::uint8_t>(std::toupper(c));
    if (!Accepts(o, c)) return Beep();
    if (fresh) {
      buf.clear();
      pos = 0;
      fresh = false;
    }
    if (insert || pos >= size()) {
      if (size() >= o.max_length) return Beep();
      buf.insert(buf.begin() + pos, static_cast<char>(c));
    } else {
      buf[static_cast<size_t>(pos)] = static_cast<char>(c);
    }
    ++pos;
  }

  // False for a key the editor does not use, which ends the edit.
  bool UseKey(const TextEditOptions& o, int k) {
    const int n = size();
    switch (k) {
      case key::kLeft:
        if (pos == 0) return !o.leave_at_ends;
        --pos;
        return true;
      case key::kRight:
        if (pos >= n) return !o.leave_at_ends;
        ++pos;
        return true;
      case key::kHome: pos = 0; return true;
      case key::kEnd: pos = n; return true;
      case key::kWordLeft:
        while (pos > 0 && !WordAt(pos - 1)) --pos;
        while (pos > 0 && WordAt(pos - 1)) --pos;
        return true;
      case key::kWordRight:
        while (pos < n && WordAt(pos)) ++pos;
        while (pos < n && !WordAt(pos)) ++pos;
        return true;
      case key::kBackspace:
        if (pos > 0) buf.erase(static_cast<size_t>(--pos), 1); else Beep();
        return true;
      case key::kDelete:
        if (pos < n) buf.erase(static_cast<size_t>(pos), 1); else Beep();
        return true;
      case key::kInsert: insert = !insert; return true;
      case key::kUp:
        if (o.lines <= 1 || pos < o.width) return false;
        pos -= o.width;
        return true;
      case key::kDown:
        if (o.lines <= 1 || pos + o.width > n) return false;
        pos += o.width;
        return true;
      default: return false;
    }
  }
};

}  // namespace

TextEditEnd EditText(WindowHandle w, int row, int column, std::string& text, const TextEditOptions& options) {
  TextEditOptions o = options;
  o.width = std::max(1, o.width);
  o.lines = std::max(1, o.lines);
  o.max_length = std::clamp(o.max_length, 0, 4096);
  const std::string original = text;
  EditState edit;
  edit.buf = text.substr(0, static_cast<size_t>(o.max_length));
  edit.pos = o.start_position < 0 ? edit.size() : std::min(o.start_position, edit.size());
  edit.fresh = o.replace_on_first_key;

  for (;;) {
    Draw(w, row, column, edit.buf, o, edit.pos);
    const Event e = GetEvent();
    if (e.type == EventType::Character) {
      edit.Type(o, e.value);
      continue;
    }
    if (e.type == EventType::Key && edit.UseKey(o, e.value)) {
      edit.fresh = false;
      continue;
    }
    // Anything else ends the edit.
    TextEditEnd end;
    end.event = e;
    text = e.IsEscape() && o.escape_restores ? original : edit.buf;
    end.changed = text != original;
    end.position = edit.pos;
    Draw(w, row, column, text, o, 0);
    HideCursor();
    return end;
  }
}

}  // namespace kvx::ui
