// Every result code and library message by name, from one list
// (platform/result_codes.def), so no code has two names. The texts are in
// the message library file, read by the text layer.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/result.h"

namespace kvx {

#define KVX_RESULT(name, code) inline constexpr Result name = code;
#include "platform/result_codes.def"
#undef KVX_RESULT

struct ResultCodeName {
  Result code;
  std::string_view name;
};

inline constexpr ResultCodeName ResultCodeTable[] = {
#define KVX_RESULT(name, code) {code, #name},
#include "platform/result_codes.def"
#undef KVX_RESULT
};

namespace result_codes_detail {
constexpr bool EveryCodeOnce() {
  const std::size_t n = std::size(ResultCodeTable);
  for (std::size_t i = 0; i < n; ++i) {
    if (ResultCodeTable[i].code <= 0x8000) return false;  // a message: top bit set, n > 0
    for (std::size_t j = i + 1; j < n; ++j)
      if (ResultCodeTable[i].code == ResultCodeTable[j].code) return false;
  }
  return true;
}
}  // namespace result_codes_detail
static_assert(result_codes_detail::EveryCodeOnce(), "every result code is listed once, above 0x8000");

}  // namespace kvx
