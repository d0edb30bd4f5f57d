// The editor's side of validation: each failure opens the screen that holds
// the offending field, with the field current, and asks "Accept Value",
// "Edit Value" or "Abort" under the text of the failure's code.
#pragma once
#include "editor/screen_table.h"
#include "validate/validation.h"

namespace kvx {

// The answer to one failure over `table`: 0x80DB (accept) when no available
// screen shows the field, 0x80DA (accept) when the screen cannot be built;
// "Edit Value" returns once the user has left the screen.
FailureAnswer ShowValidationFailure(ScreenList table, const FailureReport& failure);
inline FailureAnswer ShowValidationFailure(const FailureReport& failure) {
  return ShowValidationFailure(ScreenTable, failure);
}

// The programmer's ValidationUser: failures through ShowValidationFailure,
// messages as message boxes, the interference report and its offer, and
// the force question as a yes/no box.
class EditorValidationUser final : public ValidationUser {
 public:
  explicit EditorValidationUser(ScreenList table = ScreenTable) : table_(table) {}
  FailureAnswer ShowValidationFailure(const FailureReport& failure) override;
  void ShowMessage(Result code) override;
  std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck& check) override;
  bool ForceToPass() override;

 private:
  ScreenList table_;
};

// Installs one EditorValidationUser over the screen table as the current user.
void InstallEditorValidationUser();

}  // namespace kvx
