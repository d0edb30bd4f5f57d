#include "terminal/terminal_keys.h"

#include <charconv>

namespace kvx {

using ui::NamedKey;
using ui::TerminalKey;

bool EscapeSequenceComplete(std::string_view b) {
  if (b.size() < 2 || (b[0] != '[' && b[0] != 'O')) return false;
  const unsigned char last = static_cast<unsigned char>(b.back());
  return last >= 0x40 && last <= 0x7E;
}

namespace {

// "a;b" -> a and b (missing = 1, as terminals omit them).
void Params(std::string_view p, int& a, int& b) {
  a = 1, b = 1;
  const size_t semi = p.find(';');
  const std::string_view first = p.substr(0, semi);
  if (!first.empty()) std::from_chars(first.data(), first.data() + first.size(), a);
  if (semi != std::string_view::npos) {
    const std::string_view second = p.substr(semi + 1);
    std::from_chars(second.data(), second.data() + second.size(), b);
  }
}

std::optional<NamedKey> Plain(char final, int number) {
  switch (final) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'H': return NamedKey::Home;
    case 'F': return NamedKey::End;
    case 'Z': return NamedKey::BackTab;
    case 'P': return NamedKey::F1;
    case 'Q': return NamedKey::F2;
    case 'R': return NamedKey::F3;
    case 'S': return NamedKey::F4;
    case '~':
      switch (number) {
        case 1: case 7: return NamedKey::Home;
        case 4: case 8: return NamedKey::End;
        case 2: return NamedKey::Insert;
        case 3: return NamedKey::Delete;
        case 5: return NamedKey::PageUp;
        case 6: return NamedKey::PageDown;
        case 11: return NamedKey::F1;
        case 12: return NamedKey::F2;
        case 13: return NamedKey::F3;
        case 14: return NamedKey::F4;
        case 15: return NamedKey::F5;
        case 17: return NamedKey::F6;
        case 18: return NamedKey::F7;
        case 19: return NamedKey::F8;
        case 20: return NamedKey::F9;
        case 21: return NamedKey::F10;
        case 23: return NamedKey::F11;
        case 24: return NamedKey::F12;
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

std::optional<NamedKey> WithCtrl(NamedKey k) {
  switch (k) {
    case NamedKey::Up: return NamedKey::CtrlUp;
    case NamedKey::Down: return NamedKey::CtrlDown;
    case NamedKey::Left: return NamedKey::CtrlLeft;
    case NamedKey::Right: return NamedKey::CtrlRight;
    case NamedKey::Home: return NamedKey::CtrlHome;
    case NamedKey::End: return NamedKey::CtrlEnd;
    case NamedKey::PageUp: return NamedKey::CtrlPageUp;
    case NamedKey::PageDown: return NamedKey::CtrlPageDown;
    default: return std::nullopt;
  }
}

std::optional<NamedKey> WithShift(NamedKey k) {
  if (k >= NamedKey::F1 && k <= NamedKey::F6)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::ShiftF1) + static_cast<int>(k) - static_cast<int>(NamedKey::F1));
  return std::nullopt;
}

}  // namespace

std::optional<TerminalKey> DecodeEscapeSequence(std::string_view b) {
  if (!EscapeSequenceComplete(b)) return std::nullopt;
  const char final = b.back();
  const std::string_view params = b.substr(1, b.size() - 2);
  for (char c : params)
    if (!((c >= '0' && c <= '9') || c == ';')) return std::nullopt;  // private or odd sequences
  int number = 1, modifier = 1;
  Params(params, number, modifier);
  const auto key = Plain(final, number);
  if (!key) return std::nullopt;
  // Modifier: 1 + (shift 1, alt 2, ctrl 4).
  switch (modifier) {
    case 1: return TerminalKey::Named(*key);
    case 2:
      if (auto k = WithShift(*key)) return TerminalKey::Named(*k);
      if (*key == NamedKey::Tab) return TerminalKey::Named(NamedKey::BackTab);
      return TerminalKey::Named(*key);
    case 5:
      if (auto k = WithCtrl(*key)) return TerminalKey::Named(*k);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace kvx
