// Every result code and library message by name, from one list
// (platform/result_codes.def), so no code has two names. The texts are in
// the message library file, read by the text layer.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/result.h"

namespace kvx {

#define KVX_RESULT(name, code) inline constexpr Result name = code;
#define KVX_OUTCOME(name, code) inline constexpr Result name = code;
#include "platform/result_codes.def"
#undef KVX_OUTCOME
#undef KVX_RESULT

struct ResultCodeName {
  Result code;
  std::string_view name;
};

// The codes that show a message.
inline constexpr ResultCodeName ResultCodeTable[] = {
#define KVX_RESULT(name, code) {code, #name},
#define KVX_OUTCOME(name, code)
#include "platform/result_codes.def"
#undef KVX_OUTCOME
#undef KVX_RESULT
};

// The outcomes that show none.
inline constexpr ResultCodeName ResultOutcomeTable[] = {
#define KVX_RESULT(name, code)
#define KVX_OUTCOME(name, code) {code, #name},
#include "platform/result_codes.def"
#undef KVX_OUTCOME
#undef KVX_RESULT
};

namespace result_codes_detail {
constexpr bool Listed(Result code) {
  for (const ResultCodeName& r : ResultCodeTable)
    if (r.code == code) return true;
  return false;
}
constexpr bool EveryCodeOnce() {
  const std::size_t n = std::size(ResultCodeTable);
  for (std::size_t i = 0; i < n; ++i) {
    if (ResultCodeTable[i].code <= 0x8000) return false;  // a message: top bit set, n > 0
    for (std::size_t j = i + 1; j < n; ++j)
      if (ResultCodeTable[i].code == ResultCodeTable[j].code) return false;
  }
  const std::size_t m = std::size(ResultOutcomeTable);
  for (std::size_t i = 0; i < m; ++i) {
    if (ResultOutcomeTable[i].code == ResultOk || Listed(ResultOutcomeTable[i].code)) return false;
    for (std::size_t j = i + 1; j < m; ++j)
      if (ResultOutcomeTable[i].code == ResultOutcomeTable[j].code) return false;
  }
  return true;
}
}  // namespace result_codes_detail
static_assert(result_codes_detail::EveryCodeOnce(),
              "every result code is listed once, above 0x8000; every outcome once, apart from them and from 0");

}  // namespace kvx
