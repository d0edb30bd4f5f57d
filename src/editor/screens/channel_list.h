// The channel list pop-up of the bank screens (the "CHANNEL LIST" key, F2):
// the channels of a bank, its search groups, or both, one line each, for
// choosing the number a cell refers to.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/customer_data_image.h"

namespace kvx {

enum class ChannelListMode : std::uint8_t {
  Channels = 0,           // the bank's channels
  ChannelsAndGroups = 1,  // its channels, then its search groups
  Groups = 2,             // its search groups
};

struct ChannelListLine {
  std::uint16_t number = 0;
  std::string text{};  // code page 437
};

// A channel line: "%03u", the name as "  %-12s  ", the transmit and the
// receive frequency in MHz ("%3.5f  " and "%3.5f"; blanks for a channel
// that does not transmit). A search group line: its number and name.
std::vector<ChannelListLine> ChannelListLines(const CustomerDataImage& image, std::uint8_t bank,
                                              ChannelListMode mode);

// Shows the lines of the image of the run with the line of the number in
// `current` chosen first; the number of the line chosen, none for Esc or
// an empty list.
std::optional<std::uint16_t> ChannelList(std::uint8_t bank, std::string_view current, ChannelListMode mode);

}  // namespace kvx
