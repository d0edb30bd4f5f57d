// The validation run: the EEPROM limit, the answers to failures, the edit
// that starts the run again, the interference offer and the force question.
#include <gtest/gtest.h>

#include <vector>

#include "custdata/customer_data_image.h"
#include "validate/validation.h"

namespace kvx {
namespace {

CustomerDataImage ValidImage() {
  CustomerDataImage image = MakeDefaultImage(kSampleHardwareCode);
  image.WriteParameterValue(279, 0, 0, 0, 4, 2);
  for (std::uint16_t c = 0; c < 4; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.WriteParameterValue(111, 0, 0, 0, 1);
  return image;
}

// Answers from a script; an edit "fixes" the image through a callback.
class ScriptedUser final : public ValidationUser {
 public:
  std::vector<FailureAnswer> answers;  // used in turn; accept when out
  std::vector<FailureReport> shown;
  std::vector<Result> messages;
  std::function<void()> on_edit;
  std::optional<std::uint8_t> alternative;
  int offers = 0;
  bool force = false;
  int force_questions = 0;

  FailureAnswer ShowValidationFailure(const FailureReport& f) override {
    shown.push_back(f);
    const FailureAnswer a = answers.empty() ? FailureAnswer::kAccept : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (a == FailureAnswer::kEdit && on_edit) on_edit();
    return a;
  }
  void ShowMessage(Result code) override { messages.push_back(code); }
  std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck&) override {
    ++offers;
    return alternative;
  }
  bool ForceToPass() override {
    ++force_questions;
    return force;
  }
};

TEST(ValidationRun, ValidDataPassWithoutAQuestion) {
  CustomerDataImage image = ValidImage();
  ScriptedUser user;
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 1);
  EXPECT_TRUE(user.shown.empty());
  EXPECT_EQ(user.force_questions, 0);
}

TEST(ValidationRun, AcceptingEveryFailureFailsAndYesToTheForceQuestionPasses) {
  CustomerDataImage image = ValidImage();
  image.WriteParameterValue(111, 0, 0, 0, 0);
  image.WriteParameterValue(63, 0, 0, 0, 1);
  image.WriteParameterValue(66, 0, 0, 0, 2);
  ScriptedUser user;
  EXPECT_EQ(RunValidationRules(image, {}, &user), ErrTransmissionTimers);  // the last accepted
  EXPECT_EQ(user.shown.size(), 2u);
  user.shown.clear();
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 0);
  EXPECT_EQ(user.force_questions, 1);
  user.force = true;
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 1);
}

TEST(ValidationRun, AbortEndsTheRunAsFailedWithoutFurtherQuestions) {
  CustomerDataImage image = ValidImage();
  image.WriteParameterValue(111, 0, 0, 0, 0);
  image.WriteParameterValue(63, 0, 0, 0, 1);
  image.WriteParameterValue(66, 0, 0, 0, 2);
  ScriptedUser user;
  user.answers = {FailureAnswer::kAbort};
  user.force = true;
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 0);
  EXPECT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.force_questions, 0);
}

TEST(ValidationRun, EditStartsTheRunAgainFromTheFirstRule) {
  CustomerDataImage image = ValidImage();
  image.WriteParameterValue(111, 0, 0, 0, 0);
  ScriptedUser user;
  user.answers = {FailureAnswer::kEdit};
  user.on_edit = [&] { image.WriteParameterValue(111, 0, 0, 0, 1); };
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 1);
  EXPECT_EQ(user.shown.size(), 1u);
}

TEST(ValidationRun, DataOverTheEepromStopWith80FC) {
  CustomerDataImage image = ValidImage();
  // 8015 bytes and the radio's own 178 are just over the 8192: 101 %.
  const std::uint32_t channels = 4 + (8015 - image.TransferSize() + 23) / 24;
  ASSERT_EQ(image.WriteParameterValue(279, 0, 0, 0, channels - 1, 2), ResultOk);
  ASSERT_LT(image.TransferSize(), 8015u);
  EXPECT_EQ(FindValidationFailures(image, {}).too_large, false);
  ASSERT_EQ(image.WriteParameterValue(279, 0, 0, 0, channels, 2), ResultOk);
  ASSERT_GE(image.TransferSize(), 8015u);
  ASSERT_EQ(image.EepromUsagePercent(), 101);
  ScriptedUser user;
  EXPECT_EQ(ValidateCustomerData(image, {}, &user), 0);
  EXPECT_EQ(user.messages, std::vector<Result>{ErrEepromOverfull});
  EXPECT_TRUE(user.shown.empty());
}

TEST(ValidationRun, WithoutAUserOnlyDataWithoutFailuresPass) {
  CustomerDataImage image = ValidImage();
  EXPECT_EQ(ValidateCustomerData(image, {}, nullptr), 1);
  image.WriteParameterValue(111, 0, 0, 0, 0);
  EXPECT_EQ(ValidateCustomerData(image, {}, nullptr), 0);
}

TEST(ValidationRun, TheFindingsListEveryFailure) {
  CustomerDataImage image = ValidImage();
  image.WriteParameterValue(111, 0, 0, 0, 0);
  image.WriteParameterValue(63, 0, 0, 0, 1);
  image.WriteParameterValue(66, 0, 0, 0, 2);
  const ValidationFindings findings = FindValidationFailures(image, {});
  ASSERT_EQ(findings.failures.size(), 2u);
  EXPECT_EQ(findings.failures[1].code, ErrTransmissionTimers);
  EXPECT_FALSE(findings.Passed());
}

}  // namespace
}  // namespace kvx
