// The "Field Validation Data" view: the descriptor behind a screen item,
// with its range string open to editing.
#include <string>

#include "custdata/parameter_catalogue.h"
#include "dialogs/dialogs.h"
#include "editor/choice_list.h"
#include "editor/editor.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "text/message_file.h"
#include "ui/input.h"

namespace kvx {

namespace {

constexpr int kLabelColumn = 2;
constexpr int kValueColumn = 16;
constexpr int kRangeLength = static_cast<int>(kRangeStringSize) - 1;  // and its NUL

int AddNumber(ui::Form& view, MessageNumber label, int label_row, int label_column, int column,
              unsigned value) {
  ui::Field f;
  if (label != kNoLabel) f.label = GetMessage(label);
  f.label_row = f.row = label_row;
  f.label_column = label_column;
  f.column = column;
  f.width = 3;
  f.type = ui::FieldType::Number;
  f.flags = ui::kFieldLocked;
  f.value = static_cast<std::int32_t>(value);
  f.text = std::to_string(value);
  return view.AddField(std::move(f));
}

}  // namespace

bool RangeStringAccepted(std::string_view range) {
  for (std::size_t i = 0; i < range.size();) {
    if (range[i] != '.') {
      ++i;
      continue;
    }
    std::size_t run = 0;
    while (i < range.size() && range[i] == '.') ++run, ++i;
    if (run != 2) return false;
  }
  return true;
}

void ShowFieldValidationData(ui::Form& form, int item) {
  const ScreenField* row = RowOfItem(form, item);
  if (!row || !BoundToParameter(*row)) {
    ui::Beep();
    return;
  }
  const int screen = ScreenOfForm(form);
  const FieldBinding b = BindingOf(*row, screen);
  ParameterDescriptor descriptor;
  LookupDescriptor(b.parameter, b.index1, descriptor);

  auto view = ui::CreateForm({.title = GetMessage(TextValidationDataTitle), .rows = 5,
                              .columns = kValueColumn + kRangeLength + 3});
  AddNumber(*view, TextFieldNumberHeading, 1, kLabelColumn, kValueColumn, static_cast<unsigned>(item));
  AddNumber(*view, TextParameterNumberHeading, 2, kLabelColumn, kValueColumn, static_cast<unsigned>(b.parameter));
  AddNumber(*view, TextIndexDot, 2, kValueColumn + 3, kValueColumn + 4, b.index1);
  ui::Field range;
  range.label = GetMessage(TextRangeStringHeading);
  range.label_row = range.row = 3;
  range.label_column = kLabelColumn;
  range.column = kValueColumn;
  range.width = kRangeLength;
  range.max_length = kRangeLength;
  range.type = ui::FieldType::Text;
  range.text = std::string(descriptor.RangeText());
  const int range_item = view->AddField(std::move(range));

  bool refused = false;
  view->on_field_leave = [&](ui::Form& v, int i, const ui::Event& end) {
    if (i != range_item || (!v.field(i).edited && !refused)) return ui::LeaveResult::Accept;
    if (end.IsEscape() && refused && !v.field(i).edited) return ui::LeaveResult::Accept;  // given up: the descriptor stays
    const std::string& text = v.field(i).text;
    if (!RangeStringAccepted(text)) {
      ShowMessage(MessageOf(ErrRangeStringDots));
      refused = true;
      return ui::LeaveResult::Stay;
    }
    refused = false;
    descriptor.SetRangeText(text);
    UpdateDescriptor(b.parameter, b.index1, descriptor);
    return ui::LeaveResult::Accept;
  };
  SuspendHotKeys();
  (void)ui::RunForm(*view);
  ui::CloseForm(*view);
  ResumeHotKeys();

  // The item as the descriptor now says.
  ui::Field& f = form.field(item);
  f.flags = FieldFlags(*row, screen, f.flags);
  f.range = FieldRange(*row, screen);
  if (IsChoiceKind(row->kind)) {
    form.AttachChoices(item, ChoicesOfRow(*row, screen));
    LoadField(form, item);
  }
  ui::RedrawForm(form);
}

}  // namespace kvx
