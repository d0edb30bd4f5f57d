// Which elements an image holds, and their shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/image_layout.h"
#include "custdata/parameter_shapes.h"

namespace kvx {
namespace {

// One bank of four channels, sections off but for the selcall system (3).
CustomerDataImage DefaultImageWithSelcall() {
  CustomerDataImage image = MakeDefaultImage("01H1111SA91AZ001");
  EXPECT_EQ(image.AddSection(3, layout::kSectionSize[3]), ResultOk);
  return image;
}

TEST(ParameterShapes, ElementsExistWhereTheImageHasThem) {
  const CustomerDataImage image = DefaultImageWithSelcall();
  using V = ValueKind;
  struct Case {
    ParameterNumber p;
    std::uint8_t i1;
    std::uint16_t i2;
    std::uint8_t i3;
    bool exists;
    V kind = V::kNumber;
    std::uint8_t size = 0;
  } cases[] = {
      {0, 0, 3, 0, true, V::kNumber, 2},   // last channel of the bank
      {1, 0, 3, 0, true, V::kText, 12},
      {1, 0, 4, 0, false},                 // past the bank's channels
      {1, 1, 0, 0, false},                 // no second bank
      {219, 12, 0, 0, true, V::kHardwareCode, 17},
      {219, 13, 0, 0, false},              // fields 0..12 only
      {219, 0, 1, 0, false},
      {143, 7, 0, 0, true, V::kNumber, 1},
      {143, 8, 0, 0, false},               // eight flags
      {23, 0, 0, 0, false},                // radio information before an upload
      {220, 0, 0, 0, false},               // section 1 is off
      {244, 15, 1, 0, true, V::kNumber, 2},  // the tone table's columns: 2, 2, 1, 1 bytes
      {244, 15, 2, 0, true, V::kNumber, 1},
      {244, 15, 3, 0, true, V::kNumber, 1},
      {244, 16, 0, 0, false},
      {244, 0, 4, 0, false},
      {1000, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const auto shape = ShapeOf(image, c.p, c.i1, c.i2, c.i3);
    ASSERT_EQ(shape.has_value(), c.exists) << c.p << " " << int{c.i1} << " " << c.i2;
    if (!shape) continue;
    EXPECT_EQ(shape->kind, c.kind) << c.p;
    EXPECT_EQ(shape->size, c.size) << c.p << " " << c.i2;
  }
}

TEST(ParameterShapes, EveryElementIsVisitedOnceInParameterOrder) {
  const CustomerDataImage image = DefaultImageWithSelcall();
  std::vector<std::tuple<ParameterNumber, int, int, int>> seen;
  ForEachElement(image, [&](const ElementName& e) {
    const auto shape = ShapeOf(image, e.p, e.i1, e.i2, e.i3);
    ASSERT_TRUE(shape.has_value()) << e.p;
    EXPECT_EQ(shape->kind, e.shape.kind) << e.p;
    EXPECT_EQ(shape->size, e.shape.size) << e.p;
    if (!seen.empty()) {
      EXPECT_GE(e.p, std::get<0>(seen.back()));
    }
    seen.emplace_back(e.p, e.i1, e.i2, e.i3);
  });
  std::vector<std::tuple<ParameterNumber, int, int, int>> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an element visited twice";
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& t) { return std::get<0>(t) == 1; }), 4);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& t) { return std::get<0>(t) == 244; }), 64);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& t) { return std::get<0>(t) == 220; }), 0);
}

TEST(ParameterShapes, AnImageWithoutDataHasNoElements) {
  const CustomerDataImage empty;
  int visited = 0;
  ForEachElement(empty, [&](const ElementName&) { ++visited; });
  EXPECT_EQ(visited, 0);
  EXPECT_FALSE(ShapeOf(empty, 0, 0, 0, 0).has_value());
}

}  // namespace
}  // namespace kvx
