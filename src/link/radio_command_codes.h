// The radio's command codes by name, from one list
// (link/radio_command_codes.def) that the programmer's wrappers and the
// simulated radio both use, so the two cannot disagree on a number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

#define KVX_RADIO_COMMAND(code, name, sends, reply) inline constexpr std::uint8_t kCmd##name = code;
#include "link/radio_command_codes.def"
#undef KVX_RADIO_COMMAND

// Reply codes of their own (the other replies carry their command's code).
inline constexpr std::uint8_t kReplyRefused = 0xD6;  // upload or download block refused
inline constexpr std::uint8_t kReplyErased = 0xD4;   // FLASH erased

struct RadioCommandInfo {
  std::uint8_t code;
  std::string_view name;   // of the wrapper: "CmdReadHardwareCode"
  std::string_view sends;  // data bytes of the command
  std::string_view reply;  // what the radio sends back
};

inline constexpr RadioCommandInfo RadioCommandTable[] = {
#define KVX_RADIO_COMMAND(code, name, sends, reply) {code, "Cmd" #name, sends, reply},
#include "link/radio_command_codes.def"
#undef KVX_RADIO_COMMAND
};

namespace radio_command_detail {
// Every code once; information requests below 0x80, acknowledged settings from 0x80.
constexpr bool TableIsConsistent() {
  const std::size_t n = std::size(RadioCommandTable);
  for (std::size_t i = 0; i < n; ++i) {
    const RadioCommandInfo& c = RadioCommandTable[i];
    if ((c.code >= 0x80) != (c.reply == "acknowledgement")) return false;
    if (c.code == kReplyRefused || c.code == kReplyErased) return false;
    for (std::size_t j = i + 1; j < n; ++j)
      if (c.code == RadioCommandTable[j].code) return false;
  }
  return true;
}
}  // namespace radio_command_detail
static_assert(radio_command_detail::TableIsConsistent(),
              "each command code once; below 0x80 answered with data, from 0x80 acknowledged");

}  // namespace kvx
