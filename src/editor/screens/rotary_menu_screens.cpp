#include "editor/screens/rotary_menu_screens.h"

#include <algorithm>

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

namespace kvx {

namespace {

namespace key = ui::key;
using namespace rotary_layout;

constexpr std::uint8_t kNameLength = 12;

struct ScreenState {
  std::uint8_t bank = 0;
  OwnCells cells{};
};
ScreenState& State() {
  static ScreenState state;
  return state;
}

CustomerDataImage& Image() { return TheCustomerData(); }

struct Cell {
  int column = -1;  // 0 Channel Mode, 1 Search Mode
  int position = 0;
  bool valid() const { return column >= 0; }
};
Cell CellOf(int item) {
  if (item < kHeaderItems || item >= CellItem(2, 0)) return {};
  return {(item - kHeaderItems) / kPositions, (item - kHeaderItems) % kPositions};
}

std::optional<std::uint8_t> RecordOf(const Cell& cell) {
  if (cell.column == 0) return ChannelModeRecord(State().bank);
  return SearchModeRecord(Image(), State().bank);
}

void LoadCells(ui::Form& form) {
  for (int item = kHeaderItems; item < CellItem(2, 0); ++item) {
    const auto record = RecordOf(CellOf(item));
    form.field(item).text =
        record ? FormatEntryNumber(Image().ReadParameterValue(kParamRotaryMenu, *record,
                                                              static_cast<std::uint16_t>(CellOf(item).position), 0, 2))
               : std::string();
    ui::RedrawField(form, item);
  }
}

Result StoreCell(ui::Form& form, int item) {
  const Cell cell = CellOf(item);
  const auto record = RecordOf(cell);
  if (!cell.valid() || !record) return ResultOk;
  const int number = ParseChannelNumber(form.field(item).text);
  if (number == -2) return ShowFailure(ErrRotaryEntryInvalid);
  const auto value = number == -1 ? kNoEntry : static_cast<std::uint16_t>(number);
  return ShowFailure(Image().WriteParameterValue(kParamRotaryMenu, *record,
                                                 static_cast<std::uint16_t>(cell.position), 0, value, 2));
}

ui::LeaveResult LeaveCell(ui::Form& form, int item, const ui::Event& end) {
  return State().cells.Leave(form, item, end, StoreCell, LoadCells);
}

ui::KeyResult ChooseFromList(ui::Form& form, int item) {
  const Cell cell = CellOf(item);
  if (!cell.valid()) {
    ui::Beep();
    return ui::KeyResult::Handled;
  }
  const auto chosen = ChannelList(State().bank, form.field(item).text,
                                  cell.column == 0 ? ChannelListMode::ChannelsAndGroups : ChannelListMode::Groups);
  if (!chosen) return ui::KeyResult::Handled;
  form.field(item).text = FormatEntryNumber(*chosen);
  StoreCell(form, item);
  State().cells.ClearRefusals();
  LoadCells(form);
  return ui::KeyResult::Handled;
}

}  // namespace

bool RotarySearchModeShown(int screen) {
  return SearchModeRecord(TheCustomerData(), static_cast<std::uint8_t>(ScreenBank(screen))).has_value();
}

std::unique_ptr<ui::Form> CreateRotaryMenuScreen(const ScreenDescriptor& descriptor, int screen) {
  std::unique_ptr<ui::Form> form = CreateScreenForm(descriptor, screen);
  if (!form) return nullptr;
  ScreenState& s = State();
  s.bank = static_cast<std::uint8_t>(ScreenBank(screen));
  s.cells.Reset(form->field_count());

  std::string name = Image().ReadParameterText(editor::param::kBankName, s.bank, 0, 0, kNameLength);
  name.resize(std::min(name.size(), name.find('\0')));
  std::string title = BankTitleLine(GetMessage(TextRotaryMenuTitleLine), name, s.bank + 1, Image().BankCount());
  if (title.size() > kEditScreenColumns) title.resize(kEditScreenColumns);  // only its trailing blanks
  form->field(0).label = std::move(title);
  if (!RotarySearchModeShown(screen)) form->field(kItemSearchModeHeading).flags |= ui::kFieldHidden;
  for (int item = kHeaderItems; item < CellItem(2, 0); ++item) form->field(item).on_leave = LeaveCell;
  KeepWithForm(*form, std::make_shared<const ScreenKeyBar>(
                          TextBarRotaryMenu, std::initializer_list<ScreenKeyName>{
                                       {key::kF2, TextChannelListKeyName, TextChannelListKeyDescription}}));
  LoadCells(*form);
  return form;
}

int RotaryMenuHook(ui::Form& form, int screen, ParameterNumber parameter, std::uint8_t index1,
                   std::uint16_t index2, std::uint8_t) {
  if (parameter == kNoParameterField) {
    LoadCells(form);
    return kNotOnScreen;
  }
  if (parameter != kParamRotaryMenu || index1 != ScreenBank(screen) || index2 < 2) return kNotOnScreen;
  const bool search_mode = index2 % 2 == 1;
  const int position = search_mode ? (index2 - 3) / 2 : index2 / 2 - 1;
  if (position < 0 || position >= kPositions) return kNotOnScreen;
  const int item = CellItem(search_mode ? 1 : 0, position);
  return form.CanEnter(item) ? item : kNotOnScreen;
}

ui::KeyResult RotaryMenuKeys(ui::Form& form, int, const ui::Event& event) {
  if (event.IsKey(key::kF2)) return ChooseFromList(form, form.current_field());
  return ui::KeyResult::NotHandled;
}

}  // namespace kvx
