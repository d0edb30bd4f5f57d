#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using ui::NamedKey;
using ui::TerminalKey;

TEST(TerminalKeys, SequencesTerminfoMayNotName) {
  struct Case {
    const char* bytes;
    std::optional<NamedKey> key;
  };
  const Case cases[] = {
      {"[1;5A", NamedKey::CtrlUp},      {"[1;5B", NamedKey::CtrlDown},
      {"[1;5C", NamedKey::CtrlRight},   {"[1;5D", NamedKey::CtrlLeft},
      {"[1;5H", NamedKey::CtrlHome},    {"[1;5F", NamedKey::CtrlEnd},
      {"[5;5~", NamedKey::CtrlPageUp},  {"[6;5~", NamedKey::CtrlPageDown},
      {"[A", NamedKey::Up},             {"OB", NamedKey::Down},
      {"[5~", NamedKey::PageUp},        {"[3~", NamedKey::Delete},
      {"[11~", NamedKey::F1},           {"[24~", NamedKey::F12},
      {"[1;2P", NamedKey::ShiftF1},     {"[17;2~", NamedKey::ShiftF6},
      {"[Z", NamedKey::BackTab},
      {"[1;3A", std::nullopt},          // Alt-Up: no use here
      {"[99~", std::nullopt},           {"[?1049h", std::nullopt},
      {"[1;5", std::nullopt},           // not complete
      {"x", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto k = DecodeEscapeSequence(c.bytes);
    if (c.key) {
      ASSERT_TRUE(k.has_value()) << c.bytes;
      EXPECT_EQ(*k, TerminalKey::Named(*c.key)) << c.bytes;
    } else {
      EXPECT_FALSE(k.has_value()) << c.bytes;
    }
  }
  EXPECT_FALSE(EscapeSequenceComplete("[1;5"));
  EXPECT_TRUE(EscapeSequenceComplete("[1;5A"));
}

}  // namespace
}  // namespace kvx
