// SHA-256 of a byte string (FIPS 180-4), as lower-case hex: the digest the
// fleet's report gives of the data written into each radio.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace kvx {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace kvx
