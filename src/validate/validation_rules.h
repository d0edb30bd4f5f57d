// The validation rules as plain code over the customer data image: each rule
// reads parameters (and, for identities, the setup's tone tables) and either
// passes or reports the offending field with the code of the failure. The
// rules ask nothing and show nothing; validation.h runs them and asks.
#pragma once
#include <cstdint>
#include <functional>

#include "custdata/customer_data_image.h"
#include "platform/result_codes.h"
#include "setup/setup.h"

namespace kvx {

// The field a failed rule names (indices it does not set are 0) and the
// code whose text says what is wrong.
struct FailureReport {
  ParameterNumber parameter = 0;
  std::uint8_t index1 = 0;
  std::uint16_t index2 = 0;
  std::uint8_t index3 = 0;
  Result code = ResultOk;
  friend bool operator==(const FailureReport&, const FailureReport&) = default;
};

// Takes each failure in the order of the run; false ends the run there.
using FailureSink = std::function<bool(const FailureReport&)>;

// Runs every rule group whose condition holds, in the order of the run,
// handing each failure to `sink`. Counts and references the image cannot
// back (records a damaged count claims, references past the end) are
// failures of their rule or are passed over; nothing outside the image's
// storage is read.
void RunRules(const CustomerDataImage& image, const SetupRecord& setup, const FailureSink& sink);

}  // namespace kvx
