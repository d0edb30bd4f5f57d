#include "validate/validation.h"

#include "custdata/value_conversions.h"
#include "hwcode/hardware_code_layout.h"

namespace kvx {
namespace {

ValidationUser* g_user = nullptr;

// No one to ask: every failure stands, nothing changes, nothing is forced.
class UnattendedUser final : public ValidationUser {
 public:
  FailureAnswer ShowValidationFailure(const FailureReport&) override { return FailureAnswer::kAccept; }
  void ShowMessage(Result) override {}
  std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck&) override {
    return std::nullopt;
  }
  bool ForceToPass() override { return false; }
};

ValidationUser& UserOrUnattended(ValidationUser* user) {
  static UnattendedUser unattended;
  return user ? *user : unattended;
}

std::string WorkingCode() {
  const HardwareCode& code = WorkingHardwareCode();
  return std::string(code.data(), code.size());
}

}  // namespace

ValidationUser* CurrentValidationUser() { return g_user; }
void SetValidationUser(ValidationUser* user) { g_user = user; }

int RunValidationRules(const CustomerDataImage& image, const SetupRecord& setup, ValidationUser* user) {
  ValidationUser& asked = UserOrUnattended(user);
  int result = 0;
  RunRules(image, setup, [&](const FailureReport& failure) {
    const FailureAnswer answer = asked.ShowValidationFailure(failure);
    if (answer == FailureAnswer::kAbort) {
      result = kRulesAborted;
      return false;
    }
    if (answer == FailureAnswer::kEdit) {
      result = kRulesEditRequested;
      return false;
    }
    result = failure.code;
    return true;
  });
  return result;
}

int RunValidationRules() { return RunValidationRules(TheCustomerData(), TheSetupRecord(), CurrentValidationUser()); }

int ValidateCustomerData(CustomerDataImage& image, const SetupRecord& setup, ValidationUser* user) {
  ValidationUser& asked = UserOrUnattended(user);
  int rules = kRulesEditRequested;
  // Every edit starts the run again from the first rule.
  while (rules == kRulesEditRequested) {
    RefreshWorkingHardwareCode(image);
    if (image.EepromUsagePercent() > 100) {
      asked.ShowMessage(ErrEepromOverfull);
      return 0;
    }
    rules = RunValidationRules(image, setup, &asked);
  }
  if (rules == kRulesAborted) return 0;
  bool failed = rules != 0;
  const ReferenceInterferenceCheck check = CheckReferenceInterference(image, WorkingCode());
  if (check.interference.found) {
    if (const std::optional<std::uint8_t> option = asked.AskAlternativeReference(check)) {
      (void)image.WriteParameter(kParamHardwareCode, kFieldReferenceFrequency, 0, 0, &*option, 1);
      RefreshWorkingHardwareCode(image);
    }
  }
  if (failed && asked.ForceToPass()) failed = false;
  return failed ? 0 : 1;
}

int ValidateCustomerData() { return ValidateCustomerData(TheCustomerData(), TheSetupRecord(), CurrentValidationUser()); }

ValidationFindings FindValidationFailures(const CustomerDataImage& image, const SetupRecord& setup) {
  ValidationFindings findings;
  if (image.EepromUsagePercent() > 100) {
    findings.too_large = true;
    return findings;
  }
  RunRules(image, setup, [&](const FailureReport& failure) {
    findings.failures.push_back(failure);
    return true;
  });
  const std::string code = image.ReadHardwareCode();
  findings.reference = CheckReferenceInterference(image, code);
  return findings;
}

}  // namespace kvx
