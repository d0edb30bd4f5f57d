// Moving one field between a screen form and the image, and the per-field
// answers the form needs (flags, range string). Items of a screen form carry
// their row of the field list in Field::tag and the form carries its screen
// number in Form::tag (CreateScreenForm sets both); items without a row are
// the screen's own and are left alone here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "custdata/parameter_shapes.h"  // TextCharactersAllowed, the screens' character rule
#include "editor/screen_field.h"
#include "platform/result_codes.h"
#include "ui/form.h"

namespace kvx {

// Where a row's value lives on a screen.
struct FieldBinding {
  ParameterNumber parameter = kNoParameterField;
  std::uint8_t index1 = 0;
  std::uint16_t index2 = 0;
  std::uint8_t index3 = 0;
};
FieldBinding BindingOf(const ScreenField& row, int screen);

// The row of a screen form item; nullptr for an item the screen added itself.
const ScreenField* RowOfItem(const ui::Form& form, int item);
int ScreenOfForm(const ui::Form& form);
// Ties an item to its row (CreateScreenForm does this for every row).
void BindItem(ui::Form& form, int item, const ScreenField& row);

// The flags of a screen item: the given flags together with the row's fixed
// flags and its rules (hidden while `shown` fails, locked while `editable`
// fails). A placeholder keeps the given flags unchanged.
std::uint8_t FieldFlags(const ScreenField& row, int screen, std::uint8_t flags);
// The range string of the row's parameter; empty for a placeholder (and
// while no descriptor table is installed, which allows every value).
std::string FieldRange(const ScreenField& row, int screen);
std::string FieldRange(const ui::Form& form, int item);

// Value of a choice item while no value is chosen (nothing is stored).
inline constexpr std::int32_t kNoChoice = 65535;

// Loads the item's value from the image (Heading, Display and Custom items
// and items without a row are left alone) and redraws it.
void LoadField(ui::Form& form, int item);

// Writes the item's value through WriteParameter, so its consequential
// changes apply at once. ResultOk (also when there is nothing to store),
// ResultRefused, 0x816D for a text character outside 32..122 (the message
// has been shown), or the write's failure (shown too). After a refusal the
// form still shows the refused value.
Result StoreField(ui::Form& form, int item);

// Leading blanks skipped, trailing blanks removed.
std::string TrimText(std::string_view text);
// Channel and entry numbers: "%03u"; 65535 and values from 1000 up blank.
std::string FormatEntryNumber(std::uint32_t number);

}  // namespace kvx
