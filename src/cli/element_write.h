// One element of the customer data named by its parameter address and
// written from a typed value, as `set` writes it: the programmer's
// parameter write with its consequential changes and the derived selcall
// values. `set` and the fleet's roster share it.
#pragma once
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "custdata/parameter_catalogue.h"

namespace kvx::cli {

// A decimal number of at most `limit`, the whole text.
template <typename T>
bool ParseNumber(std::string_view text, T& out, unsigned long limit) {
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > limit) return false;
  out = static_cast<T>(value);
  return true;
}

struct ElementArgs {
  ParameterNumber p = 0;
  std::uint8_t i1 = 0;
  std::uint16_t i2 = 0;
  std::uint8_t i3 = 0;
};

// "P [I1 [I2 [I3]]]" as words; false for a number out of its range.
bool ParseElementArgs(std::span<const std::string_view> args, ElementArgs& e);
// "P.I1.I2.I3", trailing indices left out meaning 0 ("1.0.0", "254").
bool ParseElementAddress(std::string_view address, ElementArgs& e);
// "parameter P (I1, I2, I3)"
std::string ElementText(const ElementArgs& e);

// Writes `typed` (a value as docs/cli.md has it, or for an identity element
// its text form TONES[/DURATIONS[/SYSTEMS]]) into element `e` of the image
// of the run. "" when written; otherwise why not, and the image may be
// partly changed (the caller reads its file again or drops the image).
// `argument` fills the %s of a result code's text (the file's name).
std::string WriteElementValue(const ElementArgs& e, std::string_view typed, std::string_view argument = {});

}  // namespace kvx::cli
