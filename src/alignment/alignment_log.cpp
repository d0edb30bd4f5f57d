#include "alignment/alignment_log.h"

#include <cstdio>
#include <string>

#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"

namespace kvx {
namespace {

// The parameters of the radio information block, in order.
constexpr ParameterNumber kFirstBlockParameter = 23;
constexpr ParameterNumber kLastBlockParameter = 51;
constexpr ParameterNumber kBlockExtras[] = {352, 355};
constexpr std::uint8_t kMostElements = 18;

std::string ValueText(const std::vector<std::uint8_t>& bytes, ValueKind kind) {
  if (kind == ValueKind::kNumber && bytes.size() <= 4) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) value |= static_cast<std::uint32_t>(bytes[k]) << (8 * k);
    return std::to_string(value);
  }
  if (kind == ValueKind::kText) {
    std::string quoted = "\"";
    quoted += servicelog::PrintableText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return quoted += '"';
  }
  std::string hex = "0x";
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return hex;
}

void CompareParameter(const CustomerDataImage& old_image, const CustomerDataImage& new_image, ParameterNumber p,
                      std::vector<servicelog::ParameterChange>& changes) {
  const bool indexed = ShapeOf(new_image, p, 1, 0, 0).has_value();
  for (std::uint8_t i1 = 0; i1 < kMostElements; ++i1) {
    const std::optional<ElementShape> shape = ShapeOf(new_image, p, i1, 0, 0);
    if (!shape) break;
    std::vector<std::uint8_t> was(shape->size), now(shape->size);
    old_image.ReadParameter(p, i1, 0, 0, was.data(), shape->size);
    new_image.ReadParameter(p, i1, 0, 0, now.data(), shape->size);
    if (was == now) continue;
    std::string name = std::to_string(p);
    if (indexed) {
      name += '.';
      name += std::to_string(i1);
    }
    changes.push_back({name, ValueText(was, shape->kind), ValueText(now, shape->kind)});
  }
}

}  // namespace

std::vector<servicelog::ParameterChange> RadioInformationChanges(std::span<const std::uint8_t> before,
                                                                 std::span<const std::uint8_t> after) {
  CustomerDataImage old_image, new_image;
  old_image.InstallRadioInformation(before);
  new_image.InstallRadioInformation(after);
  std::vector<servicelog::ParameterChange> changes;
  for (ParameterNumber p = kFirstBlockParameter; p <= kLastBlockParameter; ++p)
    CompareParameter(old_image, new_image, p, changes);
  for (const ParameterNumber p : kBlockExtras) CompareParameter(old_image, new_image, p, changes);
  return changes;
}

std::vector<std::uint8_t> RadioInformationNow() {
  const std::span<const std::uint8_t> block = TheCustomerData().RadioInformationBlock();
  return {block.begin(), block.end()};
}

void NoteRadioInformationChanges(std::span<const std::uint8_t> before) {
  for (servicelog::ParameterChange& c : RadioInformationChanges(before, RadioInformationNow()))
    servicelog::NoteChange(std::move(c));
}

}  // namespace kvx
