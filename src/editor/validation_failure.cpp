#include "editor/validation_failure.h"

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/error_help.h"
#include "dialogs/interference_dialog.h"
#include "editor/editor.h"
#include "text/message_file.h"
#include "ui/menu.h"

namespace kvx {
namespace {


FailureAnswer OnNoScreen(const FailureReport& f) {
  ShowMessage(MessageOf(ErrFieldOnNoScreen), static_cast<int>(f.parameter), static_cast<int>(f.index1),
              static_cast<int>(f.index2), static_cast<int>(f.index3));
  return FailureAnswer::kAccept;
}

FailureAnswer AskAboutFailure(Result code) {
  const std::vector<ui::MenuItem> items = {
      {GetMessage(TextAcceptValue), static_cast<std::int16_t>(FailureAnswer::kAccept)},
      {GetMessage(TextEditValue), static_cast<std::int16_t>(FailureAnswer::kEdit)},
      {GetMessage(TextAbort), static_cast<std::int16_t>(FailureAnswer::kAbort)},
  };
  ui::MenuOptions options;
  options.title = GetMessage(MessageOf(code));
  options.help_topic = ErrorHelpTopic(code);
  const int chosen = ui::ShowMenu(items, options);
  if (chosen == static_cast<int>(FailureAnswer::kAccept)) return FailureAnswer::kAccept;
  if (chosen == static_cast<int>(FailureAnswer::kEdit)) return FailureAnswer::kEdit;
  return FailureAnswer::kAbort;  // Esc too
}

}  // namespace

FailureAnswer ShowValidationFailure(ScreenList table, const FailureReport& failure) {
  const auto place = FindScreenField(table, failure.parameter, failure.index1);
  if (!place) return OnNoScreen(failure);
  const ScreenDescriptor& d = table[static_cast<std::size_t>(place->screen)];
  std::unique_ptr<ui::Form> form = d.create ? d.create(d, place->screen) : nullptr;
  if (!form) {
    ShowMessage(MessageOf(ErrNoMemory));
    return FailureAnswer::kAccept;
  }
  int position = place->position;
  if (d.hook) {
    d.hook(*form, place->screen, kNoParameterField, 0, 0, 0);
    const int at = d.hook(*form, place->screen, failure.parameter, failure.index1, failure.index2, failure.index3);
    if (at != kNotOnScreen) position = at;
  }
  if (position < 0 || position >= form->field_count() || ui::FieldIsHidden(form->field(position).flags)) {
    return OnNoScreen(failure);
  }
  form->SetCurrentField(position);
  ui::OpenForm(*form);
  ui::RedrawForm(*form);
  FailureAnswer answer = AskAboutFailure(failure.code);
  if (answer == FailureAnswer::kEdit) RunEditorForm(table, place->screen, *form);
  ui::CloseForm(*form);
  return answer;
}

FailureAnswer EditorValidationUser::ShowValidationFailure(const FailureReport& failure) {
  return kvx::ShowValidationFailure(table_, failure);
}

void EditorValidationUser::ShowMessage(Result code) { kvx::ShowMessage(MessageOf(code)); }

std::optional<std::uint8_t> EditorValidationUser::AskAlternativeReference(const ReferenceInterferenceCheck& check) {
  return kvx::AskAlternativeReference(check);
}

bool EditorValidationUser::ForceToPass() { return AskYesNo(MessageOf(MsgForceValidation)); }

void InstallEditorValidationUser() {
  static EditorValidationUser user;
  SetValidationUser(&user);
}

}  // namespace kvx
