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

}  // namespace

TextEditEnd EditText(WindowHandle w, int row, int column, std::string& text, const TextEditOptions& options) {
  TextEditOptions o = options;
  o.width = std::max(1, o.width);
  o.lines = std::max(1, o.lines);
  o.max_length = std::clamp(o.max_length, 0, 4096);
  const std::string original = text;
  std::string buf = text.substr(0, static_cast<size_t>(o.max_length));
  int pos = o.start_position < 0 ? static_cast<int>(buf.size())
                                 : std::min(o.start_position, static_cast<int>(buf.size()));
  bool fresh = o.replace_on_first_key;
  bool insert = true;
  const int size_max = o.max_length;

  for (;;) {
    Draw(w, row, column, buf, o, pos);
    const Event e = GetEvent();
    const int size = static_cast<int>(buf.size());
    if (e.type == EventType::Character) {
      std::uint8_t c = e.value;
      if (o.upper_case && c < 0x80) c = static_cast<std::uint8_t>(std::toupper(c));
      if (!Accepts(o, c)) {
        Beep();
        continue;
      }
      if (fresh) {
        buf.clear();
        pos = 0;
        fresh = false;
      }
      if (insert || pos >= static_cast<int>(buf.size())) {
        if (static_cast<int>(buf.size()) >= size_max) {
          Beep();
          continue;
        }
        buf.insert(buf.begin() + pos, static_cast<char>(c));
      } else {
        buf[static_cast<size_t>(pos)] = static_cast<char>(c);
      }
      ++pos;
      continue;
    }
    if (e.type == EventType::Key) {
      bool used = true;
      switch (e.value) {
        case key::kLeft:
          if (pos == 0) used = !o.leave_at_ends; else --pos;
          break;
        case key::kRight:
          if (pos >= size) used = !o.leave_at_ends; else ++pos;
          break;
        case key::kHome: pos = 0; break;
        case key::kEnd: pos = size; break;
        case key::kWordLeft:
          while (pos > 0 && !IsWordChar(buf[static_cast<size_t>(pos - 1)])) --pos;
          while (pos > 0 && IsWordChar(buf[static_cast<size_t>(pos - 1)])) --pos;
          break;
        case key::kWordRight:
          while (pos < size && IsWordChar(buf[static_cast<size_t>(pos)])) ++pos;
          while (pos < size && !IsWordChar(buf[static_cast<size_t>(pos)])) ++pos;
          break;
        case key::kBackspace:
          if (pos > 0) buf.erase(static_cast<size_t>(--pos), 1); else Beep();
          break;
        case key::kDelete:
          if (pos < size) buf.erase(static_cast<size_t>(pos), 1); else Beep();
          break;
        case key::kInsert: insert = !insert; break;
        case key::kUp:
          if (o.lines > 1 && pos >= o.width) pos -= o.width; else used = false;
          break;
        case key::kDown:
          if (o.lines > 1 && pos + o.width <= size) pos += o.width; else used = false;
          break;
        default: used = false; break;
      }
      if (used) {
        fresh = false;
        continue;
      }
    }
    // Anything else ends the edit.
    TextEditEnd end;
    end.event = e;
    if (e.IsEscape() && o.escape_restores) {
      text = original;
    } else {
      text = buf;
    }
    end.changed = text != original;
    end.position = pos;
    Draw(w, row, column, text, o, 0);
    HideCursor();
    return end;
  }
}

}  // namespace kvx::ui
