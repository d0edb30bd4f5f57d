// The channel table of a customer data image as text columns and as JSON,
// for `kvx40-cli channels`.
#pragma once
#include <optional>
#include <string>

#include "custdata/customer_data_image.h"

namespace kvx::cli {

// One bank (index1 `bank`), or every bank when `bank` is empty. Frequencies
// come from the band base of the image's hardware code; without one they
// are left out ("-", null). Only the records the data hold are listed.
std::string ChannelTableText(const CustomerDataImage& image, std::optional<std::uint8_t> bank);
std::string ChannelTableJson(const CustomerDataImage& image, std::optional<std::uint8_t> bank,
                             std::string_view path);

}  // namespace kvx::cli
