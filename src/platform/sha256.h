// SHA-256 of a byte string, as lower-case hex: the service log names the
// data written to or read from a radio by it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace kvx {

// 64 hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace kvx
