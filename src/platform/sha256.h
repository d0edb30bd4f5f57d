// SHA-256 of a byte string (FIPS 180-4), as lower-case hex: the digest the
// fleet's report and the service log give of the data written to or read
// from a radio.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace kvx {

// 64 hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace kvx
