// A screen's field list: one row per form item, in item order (entry n is
// form item n). A row binds the item to a parameter and index1 (index2 and
// index3 are 0), says how its value is loaded and stored, and where the item
// sits inside the screen window. Parameter 9999 marks an item bound to no
// parameter: a heading, a computed display, a repeated label.
//
//   inline constexpr ScreenField kExampleFields[] = {
//       {.parameter = 280, .kind = ItemKind::Text, .label = TextBankName,
//        .label_row = 1, .label_column = 2, .row = 1, .column = 24, .width = 12},
//       {.parameter = 133, .kind = ItemKind::Toggle, .texts = kDisabledEnabled, ...},
//   };
//   static_assert(FieldsFit(kExampleFields));
#pragma once
#include <cstdint>
#include <span>

#include "custdata/parameter_catalogue.h"
#include "platform/result.h"
#include "text/text_table.h"

namespace kvx {

// How an item's value moves between the form and the image.
enum class ItemKind : std::uint8_t {
  Heading,      // a label and no value
  Display,      // a value the screen computes; never entered
  Byte,         // unsigned number, 1 byte
  Word,         // unsigned number, 2 bytes
  Tenths,       // 1 byte shown times ten; entries are rounded down to tens
  Toggle,       // two-way choice, 1 byte
  Choice,       // choice list, 1 byte; nothing is stored while no value is chosen
  EntryList,    // list of structured entries: the byte kept in the chosen entry
  Text,         // `width` characters
  EntryNumber,  // channel or entry number, 2 bytes, "%03u", 65535 = none (blank)
  Custom,       // loaded and stored by the screen itself
};

// How a choice item's list is built from its texts (BuildChoiceList).
enum class ChoiceSource : std::uint8_t {
  Values,        // text i offers value i
  Offset128,     // text i offers value i, kept in the entry as the byte i - 128
  KeyFunctions,  // each text names a key function and offers its code
};

// No text for this value: the value is never offered.
inline constexpr std::uint16_t kNoValueText = 65535;
inline constexpr MessageNumber kNoLabel = -1;
// A screen hook's answer for a field that is not on its screen.
inline constexpr int kNotOnScreen = -1;

// A feature test of a row, given the screen number (banks differ by screen).
using ScreenRule = bool (*)(int screen);
// An extra test on a value a choice list would offer.
using ValueFilter = bool (*)(std::int32_t value);

struct ScreenField {
  ParameterNumber parameter = kNoParameterField;
  std::uint8_t index1 = 0;
  ItemKind kind = ItemKind::Heading;
  MessageNumber label = kNoLabel;       // text table entry
  std::uint8_t label_row = 0, label_column = 0;
  std::uint8_t row = 0, column = 0;     // the value, inside the window
  std::uint8_t width = 0;               // value columns; Text: characters stored
  std::span<const std::uint16_t> texts{};  // choice kinds: the text of each value
  ChoiceSource source = ChoiceSource::Values;
  ValueFilter filter = nullptr;
  ScreenRule shown = nullptr;           // nullptr: always shown
  ScreenRule editable = nullptr;        // nullptr: editable whenever shown
  std::uint8_t flags = 0;               // fixed form flags (0x08 locked)
  bool per_bank = false;                // index1 is the screen's bank, not `index1`
};

using FieldList = std::span<const ScreenField>;

constexpr bool IsChoiceKind(ItemKind kind) {
  return kind == ItemKind::Toggle || kind == ItemKind::Choice || kind == ItemKind::EntryList;
}

constexpr bool BoundToParameter(const ScreenField& row) {
  return row.parameter != kNoParameterField && row.parameter >= 0;
}

// Inside size of every customer data screen: rows 1..23 of the screen with
// the frame, between the title line and the key bar.
inline constexpr int kEditScreenRows = 21;
inline constexpr int kEditScreenColumns = 78;

// Every label and value inside the window, every choice item with texts.
constexpr bool FieldsFit(FieldList fields) {
  for (const ScreenField& f : fields) {
    if (f.label != kNoLabel) {
      if (!IsTextTableNumber(f.label) || f.label_row >= kEditScreenRows ||
          f.label_column + TextTableEntry(f.label).size() > kEditScreenColumns)
        return false;
    }
    if (f.kind != ItemKind::Heading && (f.row >= kEditScreenRows || f.column + f.width > kEditScreenColumns))
      return false;
    if (IsChoiceKind(f.kind) && f.texts.empty()) return false;
    if (f.kind == ItemKind::Toggle && f.texts.size() != 2) return false;
  }
  return true;
}

}  // namespace kvx
