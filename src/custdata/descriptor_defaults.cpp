#include <array>
#include <string>

#include "custdata/parameter_catalogue.h"
#include "custdata/parameter_shapes.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

// Values narrower than their storage: the choice lists (0 .. the last value
// text) and the numbers whose range the catalogue gives. index1 -1 stands for
// every index1; a row with an index1 of its own comes first.
struct RangeRow {
  ParameterNumber first;
  ParameterNumber last;
  int index1;
  std::string_view range;
};

constexpr auto kRangeRows = std::to_array<RangeRow>({
    // Channel record.
    {0, 0, -1, "0..1023"},    // 10-bit channel number
    {4, 4, -1, "0..15"},      // 4-bit selcall identity number
    {5, 14, -1, "0..1"},
    {15, 15, -1, "0..2"},     // no / on_busy / comm_rep
    {16, 19, -1, "0..1"},
    {356, 356, -1, "0..1"},   // 12.5 / 25 kHz
    // General area.
    {56, 60, -1, "0..1"},
    {62, 62, -1, "0..3"},
    {65, 65, -1, "0..1"},
    {67, 68, -1, "0..3"},     // power level index
    {69, 70, -1, "0..3"},
    {71, 76, -1, "0..1"},
    {78, 78, -1, "0..1"},
    {85, 85, -1, "0..1"},
    {89, 90, -1, "0..1"},
    {91, 91, -1, "0..2"},
    {93, 93, -1, "0..1"},
    {94, 94, -1, "0..3"},
    {96, 96, -1, "0..1"},
    {97, 97, -1, "1..2"},     // the list starts at 1
    {99, 99, -1, "0..1"},
    {101, 102, -1, "0..1"},
    {106, 106, -1, "0..1"},
    {110, 123, -1, "0..13"},  // "none" .. "User ID menu"
    {125, 129, -1, "0..15"},  // "None" .. "Force Download"
    {132, 132, -1, "0..3"},
    {133, 133, -1, "0..1"},
    {134, 134, -1, "0..3"},
    {135, 136, -1, "0..1"},
    {137, 137, -1, "0..2"},
    {138, 140, -1, "0..1"},
    {143, 143, -1, "0..1"},   // one bit per index1
    {145, 146, -1, "0..1"},
    {150, 150, -1, "0..2"},
    // Sections.
    {220, 223, -1, "0..1"},
    {229, 230, -1, "0..1"},
    {232, 232, -1, "0..9"},
    {233, 233, -1, "0..10"},  // also "none"
    {234, 234, -1, "0..9"},
    {239, 240, -1, "0..1"},
    // Encode records by sub-field.
    {247, 253, 1, "0..3"},
    {247, 253, 2, "0..3"},
    {247, 253, 4, "0..2"},
    {247, 253, 6, "0..1"},
    {247, 253, 7, "0..2"},
    {247, 253, 10, "0..2"},
    // Decode records: the sub-fields whose value lists are known.
    {254, 261, 1, "0..3"},
    {254, 261, 2, "0..3"},
    {254, 261, 4, "0..2"},
    {254, 261, 5, "0..3"},
    {266, 266, -1, "0..2"},
    {284, 284, -1, "0..3"},
    {285, 285, -1, "0..19"},  // wait, 1.0 .. 10.0 s, 0.1 .. 0.9 s
    {287, 287, -1, "0..1"},
    {288, 288, -1, "0..5"},
    {289, 289, -1, "0..1"},
    {290, 290, -1, "0..4"},
    {293, 293, -1, "0..1"},
    {301, 303, -1, "0..1"},
    {306, 306, -1, "0..1"},
    {318, 318, -1, "0..1"},
    {325, 325, -1, "0..2"},
    {337, 337, -1, "0..1"},
    {342, 342, -1, "0..2"},
    {350, 350, -1, "0..1"},
    {353, 353, -1, "0..2"},
});

}  // namespace

std::string DefaultRangeString(ParameterNumber p, std::uint8_t index1) {
  if (p == kParamHardwareCode) {
    const int count = HardwareCodeCandidateCount(index1);
    return count == 0 ? std::string() : "0.." + std::to_string(count - 1);
  }
  for (const RangeRow& row : kRangeRows) {
    if (p >= row.first && p <= row.last && (row.index1 < 0 || row.index1 == index1)) {
      return std::string(row.range);
    }
  }
  const std::optional<ElementShape> shape = ShapeForWrite(p, index1, 0);
  if (!shape || shape->kind != ValueKind::kNumber) return {};  // texts, byte strings, no storage
  return shape->size == 1 ? "0..255" : "0..65535";
}

}  // namespace kvx
