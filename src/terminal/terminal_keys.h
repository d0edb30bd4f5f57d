// Escape sequences that terminfo did not name, decoded by hand: the xterm
// style "CSI 1;5A" (Ctrl-Up) and friends that a terminal may send even when
// its terminfo entry lacks them. Pure; the terminal backend feeds it the
// bytes it read after Esc.
//   DecodeEscapeSequence("[1;5A") == TerminalKey::Named(NamedKey::CtrlUp)
#pragma once
#include <optional>
#include <string_view>

#include "ui/key_table.h"

namespace kvx {

// True when `bytes` (what followed Esc, starting with '[' or 'O') is a whole
// sequence: a final byte 0x40..0x7E after parameters and intermediates.
bool EscapeSequenceComplete(std::string_view bytes);
// The key of a complete sequence; nothing for one this program has no use
// for (it is then dropped, never typed as text).
std::optional<ui::TerminalKey> DecodeEscapeSequence(std::string_view bytes);

}  // namespace kvx
