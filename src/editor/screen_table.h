// The screen table: the 61 customer data screens, numbered 0..60
// (editor/screen_numbers.h). A row holds the screen's number, kind and
// place among the screens of its kind, its available test, its create, hook
// and keys operations, its field list, the text of its title and its help
// topic. Navigation, the GOTO menu, the
// printouts and the validation's field search all walk this one table, so a
// screen takes part in each of them through its row alone.
//
// The operations a screen family provides (editor/screens/):
//
//  - available(screen) -> whether the screen's data exists (nullptr:
//    always). Besides this test a screen needs at least one row that is
//    bound to a parameter and not hidden by its rules (ScreenAvailable).
//  - create(descriptor, screen) -> the screen's form, nullptr when it could
//    not be built (the editor shows 0x80DA and is left). CreateScreenForm
//    builds the form of the field list and loads every item; a family's own
//    create usually calls it and then adjusts flags, texts or its own items.
//    The form's tag is the screen number and each item's tag its row.
//  - hook(form, screen, parameter, index1, index2, index3) -> the position
//    of the field, or kNotOnScreen. Called with parameter 9999 right after
//    the form is built (reset the screen's state: bank, top channel ...),
//    and with a parameter and its indices when validation or the printout
//    needs a particular bank, channel or entry: the screen selects it,
//    reloads what it shows and answers where the field now is (kNotOnScreen
//    when the indices are not on this screen). nullptr: the position is
//    the row FindScreenField found.
//  - keys(form, screen, event) -> for keys the form itself does not use,
//    before the editor's own (F5 GOTO, Alt-V): Handled, NotHandled, or
//    LeaveForm, after which the editor builds the same screen again (for a
//    screen whose layout changed). The form's current field says where the
//    cursor is.
//
// Items are stored by the editor when they are left (StoreField). An item of
// kind Custom is loaded and stored by its screen: give the form item an
// on_leave of its own; it runs before the editor's store.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "editor/screen_field.h"
#include "editor/screen_numbers.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/form.h"

namespace kvx {

struct ScreenDescriptor;

using AvailableTest = bool (*)(int screen);
using CreateScreen = std::unique_ptr<ui::Form> (*)(const ScreenDescriptor& descriptor, int screen);
using ScreenHook = int (*)(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                           std::uint16_t index2, std::uint8_t index3);
using ScreenKeys = ui::KeyResult (*)(ui::Form& form, int screen, const ui::Event& event);

// The form of a field list: the window between the title line and the key
// bar, titled with the screen's title, one item per row with its flags
// (FieldFlags), its choice list and its value loaded from the image.
std::unique_ptr<ui::Form> CreateScreenForm(const ScreenDescriptor& descriptor, int screen);
// The same under a title of the screen's own (a bank screen's formatted line).
std::unique_ptr<ui::Form> CreateScreenForm(const ScreenDescriptor& descriptor, int screen,
                                           std::string title);

struct ScreenDescriptor {
  int number = 0;
  ScreenKind kind = ScreenKind::kPlain;
  // Which of its kind's screens it is: the bank (0..9) of a bank screen, the
  // page (0..3) of an encode or decode screen.
  int place = 0;
  AvailableTest available = nullptr;
  CreateScreen create = CreateScreenForm;
  ScreenHook hook = nullptr;
  ScreenKeys keys = nullptr;
  FieldList fields{};
  MessageNumber title = NoTableText;
  HelpTopic help = NoHelpTopic;  // F1 on the screen
};

using ScreenList = std::span<const ScreenDescriptor>;

extern const std::array<ScreenDescriptor, kScreenCount> ScreenTable;

// The row of a screen number; none outside the table.
const ScreenDescriptor* ScreenRow(int screen);
// The row's kind; kPlain outside the table.
ScreenKind KindOfScreen(int screen);
// The bank (0..9) a bank screen edits; 0 for other screens.
int ScreenBank(int screen);
// The page (0..3) of an encode or decode screen; 0 for other screens.
int ScreenPage(int screen);

// The available test passes and some row is bound and not hidden.
bool ScreenAvailable(ScreenList table, int screen);
inline bool ScreenAvailable(int screen) { return ScreenAvailable(ScreenTable, screen); }

// From `screen` on (it included) in the direction given (+1 or -1), wrapping
// from the last screen to 0 and from 0 to the last: the first available
// screen; none when no screen is available.
std::optional<int> FindAvailableScreen(ScreenList table, int screen, int direction);
// The screen after or before `screen`, wrapping.
int StepScreen(ScreenList table, int screen, int direction);

struct ScreenFieldPlace {
  int screen = 0;
  int position = 0;
  friend bool operator==(const ScreenFieldPlace&, const ScreenFieldPlace&) = default;
};
// Walks the screens whose available test passes, in table order: the last
// row with the parameter and index1, or else the first row with the
// parameter; none when no such row. A per-bank row's index1 is its screen's
// bank, so a bank's field is found on that bank's screen.
std::optional<ScreenFieldPlace> FindScreenField(ScreenList table, ParameterNumber parameter,
                                                std::uint8_t index1);
inline std::optional<ScreenFieldPlace> FindScreenField(ParameterNumber parameter, std::uint8_t index1) {
  return FindScreenField(ScreenTable, parameter, index1);
}

}  // namespace kvx
