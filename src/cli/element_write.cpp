#include "cli/element_write.h"

#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "cli/cli_command.h"
#include "cli/value_syntax.h"
#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"
#include "custdata/selcall_identity.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx::cli {

bool ParseElementArgs(std::span<const std::string_view> args, ElementArgs& e) {
  if (args.empty() || !ParseNumber(args[0], e.p, kHighestParameter)) return false;
  if (args.size() > 1 && !ParseNumber(args[1], e.i1, 255)) return false;
  if (args.size() > 2 && !ParseNumber(args[2], e.i2, 65535)) return false;
  if (args.size() > 3 && !ParseNumber(args[3], e.i3, 255)) return false;
  return args.size() <= 4;
}

bool ParseElementAddress(std::string_view address, ElementArgs& e) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t dot = address.find('.', start);
    words.push_back(address.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  e = {};
  return ParseElementArgs(words, e);
}

std::string ElementText(const ElementArgs& e) {
  return "parameter " + std::to_string(e.p) + " (" + std::to_string(e.i1) + ", " +
         std::to_string(e.i2) + ", " + std::to_string(e.i3) + ")";
}

namespace {

// A text value holds only what the screens let a technician type (its NUL
// padding aside); the first character that it may not hold, if any.
std::optional<std::size_t> RefusedTextCharacter(std::span<const std::uint8_t> bytes) {
  std::size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] == 0) --length;
  for (std::size_t k = 0; k < length; ++k) {
    if (!TextCharacterAllowed(static_cast<char>(bytes[k]))) return k;
  }
  return std::nullopt;
}

// The bytes of an identity typed in its screen's text form.
std::optional<std::vector<std::uint8_t>> IdentityValue(const ElementArgs& e, std::string_view typed,
                                                       std::string& error) {
  const std::optional<IdentityText> text = SplitIdentityWord(typed);
  if (!text) {
    error = ElementText(e) + " is a selcall identity: TONES[/DURATIONS[/SYSTEMS]] or 0x hex bytes, not \"" +
            std::string(typed) + "\"";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(kIdentityDigits, kIdentityEnd);
  if (const Result r = ParseImageIdentity(e.p, e.i1, *text, bytes); r != ResultOk) {
    error = ElementText(e) + " \"" + std::string(typed) + "\": " + ResultText(r);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::string WriteElementValue(const ElementArgs& e, std::string_view typed, std::string_view argument) {
  CustomerDataImage& image = TheCustomerData();
  // An element beyond a count may be one that the write creates (a channel,
  // search group or status entry): the write decides, and afterwards the
  // element must be there.
  const bool held = ShapeOf(image, e.p, e.i1, e.i2, e.i3).has_value();
  auto shape = held ? ShapeOf(image, e.p, e.i1, e.i2, e.i3) : ShapeForWrite(e.p, e.i1, e.i2);
  if (!shape) return ElementText(e) + " is not in this customer data";
  if (shape->kind == ValueKind::kHardwareCode) {
    shape = ElementShape{ValueKind::kNumber, 1};
    if (e.i1 > 12) return "parameter 219 takes a hardware code field 0..12 as I1";
  }
  std::string error;
  const bool identity_text = IdentityKindOf(e.p, e.i1) != IdentityKind::kNone && !typed.starts_with("0x");
  const auto value = identity_text ? IdentityValue(e, typed, error) : ParseValue(typed, *shape, error);
  if (!value) return error;
  if (const auto at = shape->kind == ValueKind::kText ? RefusedTextCharacter(*value) : std::nullopt) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", (*value)[*at]);
    return "character " + std::to_string(*at + 1) + " of the text (" + code +
           ") is one that a text of the customer data cannot hold: only space to z (codes 32 to 122), as on "
           "the programmer's screens";
  }
  if (e.p == 219 && (*value)[0] >= HardwareCodeCandidateCount(e.i1)) {
    return "hardware code field " + std::to_string(e.i1) + " has " +
           std::to_string(HardwareCodeCandidateCount(e.i1)) + " candidates";
  }
  if (const Result written = image.WriteParameter(e.p, e.i1, e.i2, e.i3, value->data(), shape->size)) {
    return ResultText(written, argument);
  }
  if (!held && !ShapeOf(image, e.p, e.i1, e.i2, e.i3)) {
    return ElementText(e) + " is not in this customer data; nothing was written";
  }
  return {};
}

}  // namespace kvx::cli
