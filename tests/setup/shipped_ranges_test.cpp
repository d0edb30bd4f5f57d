// The shipped customer data keep to the ranges of the descriptor table they
// carry: every value can be shown and entered again in the editor.
#include <gtest/gtest.h>

#include <string>

#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

TEST(ShippedRanges, EveryValueOfTheShippedFilesIsInItsRange) {
  for (const char* name : {"KVX40STD.DPC", "KVXALIGN.DPC", "SAMPLE.DPC"}) {
    ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/" + name), ResultOk) << name;
    const CustomerDataImage& image = TheCustomerData();
    ASSERT_TRUE(image.Descriptors().Present()) << name;
    int checked = 0;
    ForEachElement(image, [&](const ElementName& e) {
      if (e.shape.kind != ValueKind::kNumber) return;
      ParameterDescriptor d;
      image.Descriptors().Lookup(e.p, e.i1, d);
      const std::uint32_t value = image.ReadParameterValue(e.p, e.i1, e.i2, e.i3, e.shape.size);
      EXPECT_TRUE(RangeAllows(d.RangeText(), value))
          << name << ": " << e.p << "/" << int{e.i1} << "/" << e.i2 << " = " << value << " not in \""
          << d.RangeText() << "\"";
      ++checked;
    });
    EXPECT_GT(checked, 100) << name;
    const std::string code = image.ReadHardwareCode();
    for (int field = 0; field < kHardwareCodeFieldCount; ++field) {
      const auto index = DecodeHardwareCodeField(code, field);
      ASSERT_TRUE(index.has_value()) << name << " field " << field;
      ParameterDescriptor d;
      image.Descriptors().Lookup(kParamHardwareCode, static_cast<std::uint8_t>(field), d);
      EXPECT_TRUE(RangeAllows(d.RangeText(), *index)) << name << " field " << field;
    }
  }
}

}  // namespace
}  // namespace kvx
