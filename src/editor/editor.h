// The customer data editor: the screens of the screen table one at a time,
// paged with PgUp/PgDn (and Ctrl-PgUp/Ctrl-PgDn), F5 for the GOTO menu,
// Alt-V for the "Field Validation Data" of the current field, Esc to leave.
// Every field is written to the image when it is left; nothing is saved to
// disk (the image's modified flag tells the shell).
#pragma once
#include <optional>
#include <string_view>

#include "editor/screen_table.h"
#include "ui/form.h"

namespace kvx {

// "Edit customer data": starts at screen 0 going forward; returns when the
// user leaves with Esc, or when a form cannot be built (0x80DA shown). The
// caller's keys and key bar are as they were afterwards.
void EditCustomerData();
// The same over another table (tests).
void RunScreenEditor(ScreenList table);

// One screen's form run as the editor runs it (its keys and key bar, items
// stored when left), until the user leaves the screen in any way; the form
// stays open for the caller to close.
ui::FormExit RunEditorForm(ScreenList table, int screen, ui::Form& form);

// The menu of available screens titled "Goto", the current one preselected:
// the screen chosen, or none for Esc.
std::optional<int> GotoMenu(ScreenList table, int current);

// The "Field Validation Data" view of a screen item: its position, parameter,
// index1 and range string, which can be edited. An accepted range string is
// written to the parameter's descriptor and the item's flags and choices
// are made anew. Items bound to no parameter have none: a beep.
void ShowFieldValidationData(ui::Form& form, int item);
// Every "." of the text stands in a pair "..".
bool RangeStringAccepted(std::string_view range);

}  // namespace kvx
