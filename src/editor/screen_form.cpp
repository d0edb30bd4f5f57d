// The form of a screen's field list.
#include <algorithm>

#include "editor/choice_list.h"
#include "editor/field_io.h"
#include "editor/screen_help.h"
#include "editor/screen_table.h"
#include "text/message_file.h"

namespace kvx {

namespace {

ui::FieldType TypeOf(ItemKind kind) {
  switch (kind) {
    case ItemKind::Byte:
    case ItemKind::Word: return ui::FieldType::Number;
    case ItemKind::Tenths: return ui::FieldType::Tenths;
    case ItemKind::Toggle: return ui::FieldType::Toggle;
    case ItemKind::Choice: return ui::FieldType::Choice;
    case ItemKind::EntryList: return ui::FieldType::EntryList;
    case ItemKind::Text:
    case ItemKind::Custom: return ui::FieldType::Text;
    case ItemKind::EntryNumber: return ui::FieldType::Number;
    case ItemKind::Heading:
    case ItemKind::Display: break;
  }
  return ui::FieldType::Label;
}

// Room for the largest value of the kind, whatever the row's width says.
int LengthOf(const ScreenField& row) {
  switch (row.kind) {
    case ItemKind::Byte: return 3;
    case ItemKind::Word: return 5;
    case ItemKind::Tenths: return 4;
    case ItemKind::EntryNumber: return 3;
    default: return row.width;
  }
}

}  // namespace

std::unique_ptr<ui::Form> CreateScreenForm(const ScreenDescriptor& descriptor, int screen) {
  return CreateScreenForm(descriptor, screen, GetMessage(descriptor.title));
}

std::unique_ptr<ui::Form> CreateScreenForm(const ScreenDescriptor& descriptor, int screen,
                                           std::string title) {
  auto form = ui::CreateForm({.title = std::move(title), .rows = kEditScreenRows, .columns = kEditScreenColumns,
                              .row = 1, .column = 0, .help_topic = descriptor.help});
  form->tag = screen;
  for (const ScreenField& row : descriptor.fields) {
    ui::Field f;
    if (row.label != kNoLabel) f.label = GetMessage(row.label);
    f.label_row = row.label_row;
    f.label_column = row.label_column;
    f.row = row.row;
    f.column = row.column;
    f.width = row.width;
    f.max_length = std::max(1, std::min<int>(row.width, LengthOf(row)));
    f.type = TypeOf(row.kind);
    f.flags = FieldFlags(row, screen, 0);
    f.range = FieldRange(row, screen);
    const int item = form->AddField(std::move(f));
    BindItem(*form, item, row);
    if (IsChoiceKind(row.kind))
      form->AttachChoices(item, ChoicesOfRow(row, screen));
    LoadField(*form, item);
  }
  return form;
}

}  // namespace kvx
