// The names of the parameters the code uses, one per number for every
// layer; the list itself is parameter_names.def.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace kvx {

// Name of a customer data value; used with index1 (8-bit), index2 (16-bit)
// and index3 (8-bit), 0 where a parameter does not use an index.
using ParameterNumber = std::int16_t;

inline constexpr ParameterNumber kHighestParameter = 358;

#define KVX_PARAMETER(name, number) inline constexpr ParameterNumber name = number;
#include "custdata/parameter_names.def"
#undef KVX_PARAMETER

// The encode records run from SEND 1 to PTT off.
inline constexpr ParameterNumber kParamFirstEncodeRecord = kParamSend1Record;
inline constexpr ParameterNumber kParamLastEncodeRecord = kParamPttOffRecord;

// A number named twice, or one beyond the catalogue, is refused here.
namespace parameter_names {
inline constexpr auto kNamed = std::to_array<ParameterNumber>({
#define KVX_PARAMETER(name, number) name,
#include "custdata/parameter_names.def"
#undef KVX_PARAMETER
});
consteval bool EachNumberNamedOnce() {
  auto sorted = kNamed;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() && sorted.front() >= 0 &&
         sorted.back() <= kHighestParameter;
}
static_assert(EachNumberNamedOnce());
}  // namespace parameter_names

// ---- Field list markers: numbers of no parameter
inline constexpr ParameterNumber kNoParameterField = 9999;  // heading, button...
inline constexpr ParameterNumber kNotesLineField = 9998;    // a notes line of the data file
inline constexpr ParameterNumber kEndOfFieldList = -1;

}  // namespace kvx
