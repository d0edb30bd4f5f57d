#include "editor/screens/search_group_screens.h"

#include <algorithm>
#include <vector>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "editor/screens/bank_screen_common.h"
#include "editor/screens/channel_list.h"
#include "editor/screens/search_group_records.h"
#include "text/message_file.h"
#include "ui/input.h"
#include "ui/window.h"

namespace kvx {

namespace {

namespace key = ui::key;
using namespace search_group_layout;

constexpr std::uint8_t kNameLength = 12;

// The screen shown: one at a time, reset by its create.
struct ScreenState {
  std::uint8_t bank = 0;
  int top = 0;
  OwnCells cells{};
};
ScreenState& State() {
  static ScreenState state;
  return state;
}

CustomerDataImage& Image() { return TheCustomerData(); }
int GroupCount() { return Image().SearchGroupCount(State().bank); }
// Scrolled as far as the row after the last group standing last.
int LastTop() { return std::max(0, GroupCount() + 1 - kRows); }

struct CellPlace {
  int row = -1;
  int cell = -1;
  bool valid() const { return row >= 0; }
  int group() const { return State().top + row; }
};
CellPlace PlaceOf(int item) {
  if (item < kHeaderItems || item >= CellItem(kRows, 0)) return {};
  return {(item - kHeaderItems) / kCells, (item - kHeaderItems) % kCells};
}
int EntryOf(int cell) { return cell - kCellFirstEntry; }
bool IsEntryCell(int cell) { return cell >= kCellFirstEntry && cell < kCellProtected; }

void Blank(ui::Form& form, int item) {
  const ui::Field& f = form.field(item);
  if (form.is_open()) ui::WindowFill(form.window(), f.row, f.column, 1, f.width, ' ', ui::attr::kWindow);
}

// One cell from the image: a group's value; on the row after the last
// group only "No." can be entered; rows below it are not shown.
void LoadCell(ui::Form& form, int item) {
  const CellPlace place = PlaceOf(item);
  const ScreenField* row = RowOfItem(form, item);
  if (!place.valid() || !row) return;
  ui::Field& f = form.field(item);
  const ScreenState& s = State();
  const int group = place.group();
  const int count = GroupCount();
  std::uint8_t flags = FieldFlags(*row, ScreenOfForm(form), 0);
  f.text.clear();
  if (group > count) {
    flags |= ui::kFieldHidden;
  } else if (group == count) {
    if (place.cell != kCellNumber) flags |= ui::kFieldLocked;
    if (place.cell == kCellProtected) form.SelectChoice(item, kNoChoice);
  } else {
    const auto g = static_cast<std::uint16_t>(group);
    switch (place.cell) {
      case kCellNumber: f.text = FormatEntryNumber(SearchGroupNumber(Image(), s.bank, g)); break;
      case kCellName: {
        std::string name = Image().ReadParameterText(kParamGroupName, s.bank, g, 0, kNameLength);
        name.resize(std::min(name.size(), name.find('\0')));
        f.text = std::move(name);
        break;
      }
      case kCellProtected:
        form.SelectChoice(item, static_cast<std::int32_t>(Image().ReadParameterValue(kParamGroupProtect, s.bank, g)));
        break;
      default:
        f.text = FormatEntryNumber(Image().ReadParameterValue(
            kParamGroupEntry, s.bank, g, static_cast<std::uint8_t>(EntryOf(place.cell)), 2));
    }
  }
  f.flags = flags;
  if (ui::FieldIsHidden(flags)) Blank(form, item);
  ui::RedrawField(form, item);
}

void LoadRows(ui::Form& form) {
  for (int item = kHeaderItems; item < CellItem(kRows, 0); ++item) LoadCell(form, item);
}

Result StoreNumber(ui::Field& f, int group) {
  const std::uint8_t bank = State().bank;
  const int number = ParseChannelNumber(f.text);
  const bool new_group = group == GroupCount();
  if (number == -2) return RefuseWithBeep();
  if (number == -1) return new_group ? ResultOk : RefuseWithBeep();
  const auto n = static_cast<std::uint16_t>(number);
  if (new_group) return ShowFailure(AddSearchGroup(Image(), bank, n));
  if (SearchGroupNumber(Image(), bank, static_cast<std::uint16_t>(group)) == n) return ResultOk;
  return ShowFailure(SetSearchGroupNumber(Image(), bank, static_cast<std::uint16_t>(group), n));
}

Result StoreName(ui::Field& f, int group) {
  const std::string text = TrimText(f.text);
  if (!TextCharactersAllowed(text)) return ShowFailure(ErrTextCharacter);
  return ShowFailure(Image().WriteParameterText(kParamGroupName, State().bank, static_cast<std::uint16_t>(group),
                                                0, text, kNameLength));
}

Result StoreEntry(ui::Field& f, int group, int entry) {
  const int number = ParseChannelNumber(f.text);
  if (number == -2) return RefuseWithBeep();
  const auto value = number == -1 ? kNoEntry : static_cast<std::uint16_t>(number);
  return ShowFailure(SetSearchListEntry(Image(), State().bank, static_cast<std::uint16_t>(group), entry, value));
}

Result StoreCell(ui::Form& form, int item) {
  const CellPlace place = PlaceOf(item);
  const int group = place.group();
  if (!place.valid() || group > GroupCount()) return ResultOk;
  ui::Field& f = form.field(item);
  if (place.cell == kCellNumber) return StoreNumber(f, group);
  if (group == GroupCount()) return ResultOk;  // only the number makes a group
  if (place.cell == kCellName) return StoreName(f, group);
  if (place.cell == kCellProtected) {
    if (f.value < 0 || f.value > 1) return ResultOk;
    return ShowFailure(Image().WriteParameterValue(kParamGroupProtect, State().bank, static_cast<std::uint16_t>(group), 0,
                                            static_cast<std::uint32_t>(f.value)));
  }
  return StoreEntry(f, group, EntryOf(place.cell));
}

ui::LeaveResult LeaveCell(ui::Form& form, int item, const ui::Event& end) {
  return State().cells.Leave(form, item, end, StoreCell, LoadRows);
}

// After the rows changed under the cursor: a cell that cannot be entered
// gives the cursor to its row's number.
void KeepCursorOnItsRow(ui::Form& form) {
  const int item = form.current_field();
  if (form.CanEnter(item)) return;
  const CellPlace place = PlaceOf(item);
  if (place.valid() && form.SetCurrentField(CellItem(place.row, kCellNumber))) return;
  for (int r = kRows - 1; r >= 0; --r) {
    if (form.SetCurrentField(CellItem(r, kCellNumber))) return;
  }
}

bool Scroll(ui::Form& form, int by) {
  ScreenState& s = State();
  const int top = std::clamp(s.top + by, 0, std::max(s.top, LastTop()));
  if (top == s.top) return false;
  s.top = top;
  s.cells.ClearRefusals();
  LoadRows(form);
  KeepCursorOnItsRow(form);
  return true;
}

ui::KeyResult ChooseFromList(ui::Form& form, int item) {
  const CellPlace place = PlaceOf(item);
  if (!place.valid() || !IsEntryCell(place.cell) || place.group() >= GroupCount()) {
    ui::Beep();
    return ui::KeyResult::Handled;
  }
  const int entry = EntryOf(place.cell);
  const bool priority = entry == kPriorityEntry1 || entry == kPriorityEntry2;
  const auto chosen = ChannelList(State().bank, form.field(item).text,
                                  priority ? ChannelListMode::Channels : ChannelListMode::ChannelsAndGroups);
  if (!chosen) return ui::KeyResult::Handled;
  form.field(item).text = FormatEntryNumber(*chosen);
  StoreEntry(form.field(item), place.group(), entry);
  State().cells.ClearRefusals();
  LoadRows(form);
  return ui::KeyResult::Handled;
}

ui::KeyResult DeleteGroup(ui::Form& form, int item) {
  const CellPlace place = PlaceOf(item);
  if (!place.valid() || place.group() >= GroupCount()) {
    ui::Beep();
    return ui::KeyResult::Handled;
  }
  if (!AskYesNo(TextDeleteSearchGroupQuestion)) return ui::KeyResult::Handled;
  ShowFailure(DeleteSearchGroup(Image(), State().bank, static_cast<std::uint16_t>(place.group())));
  ScreenState& s = State();
  s.top = std::min(s.top, LastTop());
  s.cells.ClearRefusals();
  LoadRows(form);
  KeepCursorOnItsRow(form);
  return ui::KeyResult::Handled;
}

}  // namespace

bool SearchGroupProtectedShown(int) { return HasExtraRotaryBanks(TheCustomerData()); }
bool SearchGroupPr2Shown(int) { return !HasExtraRotaryBanks(TheCustomerData()); }

int SearchGroupTop() { return State().top; }

int ShowSearchGroupsFrom(ui::Form& form, int first) {
  ScreenState& s = State();
  s.top = std::clamp(first, 0, GroupCount());
  s.cells.ClearRefusals();
  LoadRows(form);
  return s.top;
}

std::unique_ptr<ui::Form> CreateSearchGroupScreen(const ScreenDescriptor& descriptor, int screen) {
  std::unique_ptr<ui::Form> form = CreateScreenForm(descriptor, screen);
  if (!form) return nullptr;
  ScreenState& s = State();
  s.bank = static_cast<std::uint8_t>(ScreenBank(screen));
  s.top = 0;
  s.cells.Reset(form->field_count());

  std::string name = Image().ReadParameterText(kParamBankName, s.bank, 0, 0, kNameLength);
  name.resize(std::min(name.size(), name.find('\0')));
  form->field(0).label = BankTitleLine(GetMessage(TextSearchGroupsTitleLine), name, s.bank + 1, Image().BankCount());
  if (!SearchGroupProtectedShown(screen)) form->field(kItemProtectedHeading).flags |= ui::kFieldHidden;
  if (!SearchGroupPr2Shown(screen)) form->field(kItemPr2Heading).flags |= ui::kFieldHidden;

  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCells; ++c) {
      ui::Field& f = form->field(CellItem(r, c));
      if (c == kCellProtected) {
        f.type = ui::FieldType::Toggle;
        form->AttachChoices(CellItem(r, c), {{GetMessage(TextNo), 0}, {GetMessage(TextYes), 1}});
      }
      f.on_leave = LeaveCell;
    }
  }
  KeepWithForm(*form, std::make_shared<const ScreenKeyBar>(
                          TextBarSearchGroups, std::initializer_list<ScreenKeyName>{
                                       {key::kF2, TextChannelListKeyName, TextChannelListKeyDescription},
                                       {key::kF4, TextDeleteKeyName, TextDeleteSearchGroupDescription}}));
  LoadRows(*form);
  return form;
}

int SearchGroupHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                    std::uint16_t index2, std::uint8_t index3) {
  ScreenState& s = State();
  if (parameter == kNoParameterField) {
    s.top = 0;
    LoadRows(form);
    return kNotOnScreen;
  }
  if (index1 != ScreenBank(screen) || index2 >= GroupCount()) return kNotOnScreen;
  int cell = -1;
  if (parameter == kParamGroupNumber && index3 == 0) cell = kCellNumber;
  if (parameter == kParamGroupName && index3 == 0) cell = kCellName;
  if (parameter == kParamGroupProtect && index3 == 0) cell = kCellProtected;
  if (parameter == kParamGroupEntry && index3 < kSearchListEntries) cell = kCellFirstEntry + index3;
  if (cell < 0) return kNotOnScreen;
  s.top = index2;
  s.cells.ClearRefusals();
  LoadRows(form);
  const int item = CellItem(0, cell);
  return form.CanEnter(item) ? item : kNotOnScreen;
}

ui::KeyResult SearchGroupKeys(ui::Form& form, int, const ui::Event& event) {
  if (!event.IsKey()) return ui::KeyResult::NotHandled;
  const int item = form.current_field();
  const CellPlace place = PlaceOf(item);
  switch (event.value) {
    case key::kScrollUp: return Scroll(form, -1) ? ui::KeyResult::Handled : ui::KeyResult::NotHandled;
    case key::kScrollDown: return Scroll(form, +1) ? ui::KeyResult::Handled : ui::KeyResult::NotHandled;
    // Up and Down come here only where no row lies beyond the cursor's.
    case key::kUp:
      return place.row == 0 && Scroll(form, -1) ? ui::KeyResult::Handled : ui::KeyResult::NotHandled;
    case key::kDown:
      return place.valid() && Scroll(form, +1) ? ui::KeyResult::Handled : ui::KeyResult::NotHandled;
    case key::kF2: return ChooseFromList(form, item);
    case key::kF4: return DeleteGroup(form, item);
    default: return ui::KeyResult::NotHandled;
  }
}

}  // namespace kvx
