// The validation run: the EEPROM use, the rules in their order with the
// user's answer to each failure, the reference frequency check at the end
// and the question whether to force a failed run to pass. Validation asks
// through ValidationUser, which the editor implements (it opens the screen
// of the failing field); kvx40-cli and tests implement their own.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/frequency_checks.h"
#include "setup/setup.h"
#include "validate/validation_rules.h"

namespace kvx {

// The answer to one failure (the values ShowValidationFailure returns).
enum class FailureAnswer : std::uint8_t {
  kAbort = 1,   // end the run now: the data are not valid
  kEdit = 2,    // the user has edited on the field's screen and left it: run again
  kAccept = 3,  // the failure stands; go on with the next rule
};

class ValidationUser {
 public:
  virtual ~ValidationUser() = default;
  // One failed rule: show where and what, and answer.
  virtual FailureAnswer ShowValidationFailure(const FailureReport& failure) = 0;
  // A message that ends the run (0x80FC).
  virtual void ShowMessage(Result code) = 0;
  // The reference frequency check found interference (check.interference.found):
  // the option to write into hardware-code field 8, or none to keep it.
  virtual std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck& check) = 0;
  // "VALIDATION FAILED - do you want to force it to pass?": true = pass.
  virtual bool ForceToPass() = 0;
};

// The user validation asks; nullptr (the default) accepts every failure,
// shows nothing, keeps the reference option and forces nothing, so a run
// without a user passes only data without failures.
ValidationUser* CurrentValidationUser();
void SetValidationUser(ValidationUser* user);

// Result of RunValidationRules besides 0 (passed) and an accepted code.
inline constexpr int kRulesAborted = 1;
inline constexpr int kRulesEditRequested = 2;

// Runs the rules, handing each failure to `user` (nullptr: accept): 0 all
// passed, 1 abort, 2 edit, or the code of the last accepted failure.
int RunValidationRules(const CustomerDataImage& image, const SetupRecord& setup, ValidationUser* user);
int RunValidationRules();  // the image and setup of the run, CurrentValidationUser()

// The whole validation: 1 passed (or forced to pass), 0 failed. Refreshes
// the working hardware code from 219 first, and writes hardware-code field
// 8 when the user takes an alternative reference option.
int ValidateCustomerData(CustomerDataImage& image, const SetupRecord& setup, ValidationUser* user);
int ValidateCustomerData();  // the image and setup of the run, CurrentValidationUser()

// Everything a run without questions finds, for reports: 0x80FC alone when
// the data are too large, else every failure in the order of the run (each
// accepted), then the reference check.
struct ValidationFindings {
  bool too_large = false;
  std::vector<FailureReport> failures;
  ReferenceInterferenceCheck reference;
  bool Passed() const { return !too_large && failures.empty(); }
};
ValidationFindings FindValidationFailures(const CustomerDataImage& image, const SetupRecord& setup);

}  // namespace kvx
