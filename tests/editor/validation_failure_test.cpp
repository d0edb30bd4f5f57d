// A validation failure on the in-memory terminal: the screen of the field
// opened at the field under the menu of the failure's code, the three
// answers, an edit that mends the data so that the run passes, and a field
// that no available screen shows.
#include "editor/validation_failure.h"

#include "custdata/value_conversions.h"
#include "editor_fixture.h"
#include "setup/setup.h"
#include "validate/validation.h"

namespace kvx::test {
namespace {

class ValidationFailureTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Banks({"FIRE"});
    Set(111, 1);  // the Channel menu in slot 1
    for (std::uint16_t c = 0; c < 4; ++c) SetChannelNumber(c, c + 1);
    ASSERT_TRUE(FindValidationFailures(TheCustomerData(), setup_).Passed());
  }
  static std::string TextOf(Result code) { return GetMessage(MessageOf(code)); }
  static void SetChannelNumber(std::uint16_t channel, std::uint32_t number) {
    ASSERT_EQ(TheCustomerData().WriteParameterValue(0, 0, channel, 0, number, 2), ResultOk);
  }
  static std::uint32_t ChannelNumber(std::uint16_t channel) {
    return TheCustomerData().ReadParameterValue(0, 0, channel, 0, 2);
  }
  // Selcall decoding with the user defined tone set, its rejection only 10
  // above acceptance: 0x817A on 348, the "User defined tone set" screen.
  static void NarrowDecodeMargin() {
    Set(134, 2);
    Set(234, 9);
    Set(238, 255);
    Set(347, 40);
    Set(348, 50);
  }
  void Press(ui::LogicalKey k) {
    Then([k](auto& t) { t.Key(k); });
  }
  int Validate() { return ValidateCustomerData(TheCustomerData(), setup_, &user_); }

  SetupRecord setup_;
  EditorValidationUser user_;
};

constexpr FailureReport kSameNumber{0, 0, 2, 0, ErrChannelNumberTwice};  // channels 1, 2, 3, 3

TEST_F(ValidationFailureTest, TheChannelScreenOpensAtTheChannelUnderTheFailuresMenu) {
  struct Case {
    const char* what;
    std::vector<ui::LogicalKey> keys;
    FailureAnswer answer;
  };
  const Case cases[] = {
      {"Accept Value", {key::kEnter}, FailureAnswer::kAccept},
      {"Abort", {key::kDown, key::kDown, key::kEnter}, FailureAnswer::kAbort},
      {"Esc", {key::kEscape}, FailureAnswer::kAbort},
  };
  SetChannelNumber(3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steps_.clear();
    seen_.clear();
    Then([keys = c.keys](auto& t) {
      for (ui::LogicalKey k : keys) t.Key(k);
    });
    FailureAnswer answer{};
    Run([&] {
      RefreshWorkingHardwareCode();  // as a validation run does first
      answer = ShowValidationFailure(kSameNumber);
    });
    EXPECT_EQ(answer, c.answer);
    const ui::CellGrid& menu = Seen(0);
    EXPECT_TRUE(TitleIs(menu, "Channel data") && TitleIs(menu, "Bank  1 of  1")) << menu.ToUtf8();
    // The reported channel (the first of the two numbered 3) is the top block.
    EXPECT_TRUE(menu.Contains("003 CHANNEL 3    TX 441.02500")) << menu.ToUtf8();
    EXPECT_TRUE(menu.Contains(TextOf(ErrChannelNumberTwice))) << menu.ToUtf8();
    for (const char* item : {"Accept Value", "Edit Value", "Abort"}) EXPECT_TRUE(menu.Contains(item)) << item;
    EXPECT_EQ(seen_.size(), 1u);  // no editing after the answer
    EXPECT_EQ(ChannelNumber(2), 3u);
  }
}

TEST_F(ValidationFailureTest, EditValueOnTheChannelScreenMendsTheDataAndTheRunPasses) {
  SetChannelNumber(3, 3);
  Then([](auto& t) {
    t.Key(key::kDown);
    t.Key(key::kEnter);  // Edit Value
  });
  Then([](auto& t) {
    t.Type("7");  // into the cursor's cell: "No." of the reported channel
    t.Key(key::kTab);
    t.Key(key::kEscape);
  });
  int result = -1;
  Run([&] { result = Validate(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ChannelNumber(2), 7u);
  EXPECT_EQ(ChannelNumber(3), 3u);
  // Once asked; the new run found nothing, so no force question either.
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_FALSE(Seen(1).Contains("Accept Value")) << Seen(1).ToUtf8();
}

TEST_F(ValidationFailureTest, EditValueOnASignallingScreenMendsTheDataAndTheRunPasses) {
  NarrowDecodeMargin();
  Then([](auto& t) {
    t.Key(key::kDown);
    t.Key(key::kEnter);
  });
  Then([](auto& t) {
    t.Type("55");  // "Decode rejection %", where the cursor is
    t.Key(key::kTab);
    t.Key(key::kEscape);
  });
  int result = -1;
  Run([&] { result = Validate(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Get(348), 55u);
  EXPECT_EQ(Get(347), 40u);
  const ui::CellGrid& menu = Seen(0);
  EXPECT_TRUE(TitleIs(menu, GetMessage(ScreenTable[kUserToneScreen].title))) << menu.ToUtf8();
  EXPECT_TRUE(menu.Contains(TextOf(ErrDecodeRejectionMargin))) << menu.ToUtf8();
}

TEST_F(ValidationFailureTest, AcceptValueGoesOnToTheEndOfTheRun) {
  NarrowDecodeMargin();
  SetChannelNumber(3, 3);  // fails first, in the channel rules
  Press(key::kEnter);      // accept 0x80FE
  Press(key::kEnter);      // accept 0x817A
  Then([](auto& t) { t.Type("n"); });  // do not force it to pass
  int result = -1;
  Run([&] { result = Validate(); });
  EXPECT_EQ(result, 0);
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_TRUE(Seen(0).Contains(TextOf(ErrChannelNumberTwice))) << Seen(0).ToUtf8();
  EXPECT_TRUE(Seen(1).Contains(TextOf(ErrDecodeRejectionMargin))) << Seen(1).ToUtf8();
  EXPECT_TRUE(Seen(2).Contains("VALIDATION FAILED")) << Seen(2).ToUtf8();
  EXPECT_EQ(Get(348), 50u);
  EXPECT_EQ(ChannelNumber(2), 3u);
}

TEST_F(ValidationFailureTest, AFieldOnNoAvailableScreenShows80DBAndCountsAsAccepted) {
  struct Case {
    const char* what;
    FailureReport failure;
    const char* shown;
  };
  const Case cases[] = {
      // 292 is on no screen at all.
      {"no screen", {292, 0, 0, 0, ErrSearchOptionWithoutKey}, "Parameter 292 (index 0, 0, 0)"},
      // The user defined tone set is not available while decoding uses a standard system.
      {"a screen not available", {348, 0, 0, 0, ErrDecodeRejectionMargin}, "Parameter 348 (index 0, 0, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steps_.clear();
    seen_.clear();
    Press(key::kEnter);
    FailureAnswer answer{};
    Run([&] { answer = ShowValidationFailure(c.failure); });
    EXPECT_EQ(answer, FailureAnswer::kAccept);
    const ui::CellGrid& box = Seen(0);
    EXPECT_TRUE(box.Contains(c.shown)) << box.ToUtf8();
    EXPECT_FALSE(box.Contains("Accept Value")) << box.ToUtf8();
  }
}

}  // namespace
}  // namespace kvx::test
