// The shipped sample files pass validation against the shipped setup's tone
// tables, as a technician would check them before a download.
#include <gtest/gtest.h>

#include <string>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "setup/setup.h"
#include "temp_dir.h"
#include "validate/validation.h"

namespace kvx {
namespace {

class ShippedSample : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    ClearCustomerData();
    CustomerDataNotes().clear();
  }
};

TEST_P(ShippedSample, PassesValidationUnderOneHundredPercent) {
  SetupRecord setup;
  ASSERT_EQ(ParseSetupFile(test::ReadBytes(KVX_DATA_DIR "/KVXSETUP.DAT"), setup), ResultOk);
  ASSERT_EQ(ReadCustomerDataFile(std::string(KVX_DATA_DIR) + "/" + GetParam()), ResultOk);
  const CustomerDataImage& image = TheCustomerData();
  EXPECT_LT(image.EepromUsagePercent(), 100);
  const ValidationFindings findings = FindValidationFailures(image, setup);
  for (const FailureReport& f : findings.failures) {
    ADD_FAILURE() << std::hex << "0x" << f.code << std::dec << ": parameter " << f.parameter << " (" << int(f.index1)
                  << ", " << f.index2 << ", " << int(f.index3) << ")";
  }
  EXPECT_TRUE(findings.Passed());
  EXPECT_FALSE(findings.reference.interference.found);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedSample, ::testing::Values("SAMPLE.DPC", "FULL.DPC"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

}  // namespace
}  // namespace kvx
