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

struct FinalKey {
  char final;
  NamedKey key;
};
// CSI / SS3 sequences named by their final byte ("[A", "OP").
constexpr FinalKey kFinalKeys[] = {
    {'A', NamedKey::Up},   {'B', NamedKey::Down}, {'C', NamedKey::Right},   {'D', NamedKey::Left},
    {'H', NamedKey::Home}, {'F', NamedKey::End},  {'Z', NamedKey::BackTab}, {'P', NamedKey::F1},
    {'Q', NamedKey::F2},   {'R', NamedKey::F3},   {'S', NamedKey::F4},
};

struct NumberKey {
  int number;
  NamedKey key;
};
// "CSI n ~" sequences named by their number.
constexpr NumberKey kTildeKeys[] = {
    {1, NamedKey::Home},   {7, NamedKey::Home},   {4, NamedKey::End},    {8, NamedKey::End},
    {2, NamedKey::Insert}, {3, NamedKey::Delete}, {5, NamedKey::PageUp}, {6, NamedKey::PageDown},
    {11, NamedKey::F1},    {12, NamedKey::F2},    {13, NamedKey::F3},    {14, NamedKey::F4},
    {15, NamedKey::F5},    {17, NamedKey::F6},    {18, NamedKey::F7},    {19, NamedKey::F8},
    {20, NamedKey::F9},    {21, NamedKey::F10},   {23, NamedKey::F11},   {24, NamedKey::F12},
};

struct CtrlKey {
  NamedKey plain, ctrl;
};
constexpr CtrlKey kCtrlKeys[] = {
    {NamedKey::Up, NamedKey::CtrlUp},         {NamedKey::Down, NamedKey::CtrlDown},
    {NamedKey::Left, NamedKey::CtrlLeft},     {NamedKey::Right, NamedKey::CtrlRight},
    {NamedKey::Home, NamedKey::CtrlHome},     {NamedKey::End, NamedKey::CtrlEnd},
    {NamedKey::PageUp, NamedKey::CtrlPageUp}, {NamedKey::PageDown, NamedKey::CtrlPageDown},
};

std::optional<NamedKey> Plain(char final, int number) {
  if (final == '~') {
    for (const NumberKey& k : kTildeKeys)
      if (k.number == number) return k.key;
    return std::nullopt;
  }
  for (const FinalKey& k : kFinalKeys)
    if (k.final == final) return k.key;
  return std::nullopt;
}

std::optional<NamedKey> WithCtrl(NamedKey key) {
  for (const CtrlKey& k : kCtrlKeys)
    if (k.plain == key) return k.ctrl;
  return std::nullopt;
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
