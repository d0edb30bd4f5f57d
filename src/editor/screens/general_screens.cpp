#include "editor/screens/general_screens.h"

#include <algorithm>

#include "custdata/customer_data_image.h"
#include "custdata/key_functions.h"
#include "dialogs/dialogs.h"
#include "editor/choice_list.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "editor/screen_table.h"
#include "editor/screens/general_fields.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/result_codes.h"
#include "ui/input.h"

namespace kvx {

namespace {

// The value the item's row holds in the image.
std::uint32_t Stored(const ui::Form& form, int item, std::uint8_t size = 1) {
  const ScreenField* row = RowOfItem(form, item);
  if (!row) return 0;
  const FieldBinding b = BindingOf(*row, ScreenOfForm(form));
  return TheCustomerData().ReadParameterValue(b.parameter, b.index1, b.index2, b.index3, size);
}

std::optional<std::uint32_t> Typed(const ui::Field& f) {
  if (f.text.empty() || !DigitsOnly(f.text)) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<unsigned long>(std::stoul(f.text), 65535));
}

// The choice the item shows (kNoChoice when none).
std::int32_t Chosen(const ui::Form& form, int item) { return form.field(item).value; }

void ReloadAll(ui::Form& form) {
  for (int item = 0; item < form.field_count(); ++item) LoadField(form, item);
}

// Stores the item now, the editor then finds nothing left to store.
ui::LeaveResult StoreNow(ui::Form& form, int item) {
  const Result r = StoreField(form, item);
  if (r != ResultOk) return ui::LeaveResult::Stay;
  form.field(item).edited = false;
  ReloadAll(form);
  return ui::LeaveResult::Accept;
}

// A "no" puts the stored value back.
ui::LeaveResult GiveUp(ui::Form& form, int item) {
  LoadField(form, item);
  form.field(item).edited = false;
  return ui::LeaveResult::Accept;
}

ui::LeaveResult Refuse(Result message) {
  ShowMessage(MessageOf(message));
  return ui::LeaveResult::Stay;
}

template <typename Rule>
void OnLeave(ui::Form& form, int item, Rule rule) {
  form.field(item).on_leave = [rule](ui::Form& f, int i, const ui::Event&) {
    if (!f.field(i).edited) return ui::LeaveResult::Accept;
    return rule(f, i);
  };
}

// ---- Hardware System Data

void ShowHardwareCode(ui::Form& form) {
  std::string code = TheCustomerData().ReadHardwareCode().substr(0, kHardwareCodeCharacters);
  std::replace(code.begin(), code.end(), '\0', ' ');
  form.field(general::kHwCodeItem).text = code;
  ui::RedrawField(form, general::kHwCodeItem);
}

// ---- Software System Data: the bits of 137 and of 151 index1 1

struct BitItem {
  int item;
  ParameterNumber p;
  std::uint8_t index1, mask, shift;
};
constexpr BitItem kBitItems[] = {
    {general::kSwAnalogue, 137, 0, 0x03, 0},
    {general::kSwSecureOnly, 137, 0, 0x04, 2},
    {general::kSwMascVersion, 151, 1, 0x7F, 0},
    {general::kSwMascAlgorithm, 151, 1, 0x80, 7},
};

void LoadBits(ui::Form& form, const BitItem& b) {
  const std::uint8_t byte = ParameterByte(b.p, b.index1);
  const std::int32_t v = (byte & b.mask) >> b.shift;
  ui::Field& f = form.field(b.item);
  if (f.choices.empty()) {
    f.value = v;
    f.text = std::to_string(v);
  } else {
    form.SelectChoice(b.item, v);
  }
  ui::RedrawField(form, b.item);
}

void LoadAllBits(ui::Form& form) {
  for (const BitItem& b : kBitItems) LoadBits(form, b);
}

std::optional<std::int32_t> BitsValue(const ui::Form& form, const BitItem& b) {
  const ui::Field& f = form.field(b.item);
  if (!f.choices.empty()) return f.value == kNoChoice ? std::nullopt : std::optional<std::int32_t>(f.value);
  const auto typed = Typed(f);
  if (!typed || *typed > static_cast<std::uint32_t>(b.mask >> b.shift)) return std::nullopt;
  return static_cast<std::int32_t>(*typed);
}

ui::LeaveResult StoreBits(ui::Form& form, const BitItem& b) {
  const auto v = BitsValue(form, b);
  if (!v) {
    ui::Beep();
    return ui::LeaveResult::Stay;
  }
  const std::uint8_t old = ParameterByte(b.p, b.index1);
  const auto byte = static_cast<std::uint8_t>((old & ~b.mask) | ((*v << b.shift) & b.mask));
  if (b.item == general::kSwAnalogue && byte != old && !AskYesNo(TextApplyToRelated)) {
    LoadBits(form, b);
    form.field(b.item).edited = false;
    return ui::LeaveResult::Accept;
  }
  WriteParameter(b.p, b.index1, 0, 0, &byte, 1);
  form.field(b.item).edited = false;
  ReloadAll(form);
  LoadAllBits(form);
  return ui::LeaveResult::Accept;
}

}  // namespace

// ---- Tests and rules

bool PasswordAvailable(int) {
  const std::uint8_t function = ParameterByte(kParamSwitchOnFunction);
  return function == 1 || function == 3;
}

// "6-key & keypad", "6-key & keypad extended", "3-key & keypad" and
// "3-key & keypad extended".
bool KeypadSoftKeysAvailable(int) { return HardwareCodeFieldIs(kFieldCaseType, {2, 5, 6, 7}); }

bool AnalogueEncryptionAvailable(int) {
  const std::uint8_t mode = AnalogueEncryption();
  return mode == 1 || mode == 2;
}

bool DigitalEncryptionAvailable(int) { return ParameterByte(kParamDigitalEncryption) == 1; }

bool SearchingDualWatchAvailable(int) { return SearchingOn() || DualWatchOn(); }

namespace general {
bool ChannelIdentitiesShown(int) { return SelcallEncodes(); }
bool AlarmShown(int) { return SelcallEncodes() || AnalogueEncryption() != 0; }
bool SearchingShown(int) { return SearchingOn(); }
bool DualWatchShown(int) { return DualWatchOn(); }
bool KeyFunctionOffered(std::int32_t code) { return KeyFunctionAvailable(TheCustomerData(), code); }
}  // namespace general

bool DigitsOnly(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- 0: notes

std::vector<std::string> NotesLines(std::string_view notes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : notes) {
    if (c == '\n' || line.size() == general::kNotesLineLength) {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\n') continue;
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  lines.resize(general::kNotesLines);
  return lines;
}

std::string JoinNotesLines(std::span<const std::string> lines) {
  std::vector<std::string> kept;
  for (const std::string& l : lines) kept.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
  while (!kept.empty() && kept.back().empty()) kept.pop_back();
  std::string notes;
  for (std::size_t k = 0; k < kept.size(); ++k) notes += (k ? "\n" : "") + kept[k];
  if (notes.size() > kNotesAreaSize) notes.resize(kNotesAreaSize);
  return notes;
}

std::unique_ptr<ui::Form> CreateNotesScreen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  const std::vector<std::string> lines = NotesLines(CustomerDataNotes());
  for (int item = 0; item < form->field_count(); ++item) {
    form->field(item).text = lines[static_cast<std::size_t>(item)];
    form->field(item).max_length = general::kNotesLineLength;
    OnLeave(*form, item, [](ui::Form& f, int) {
      std::vector<std::string> now;
      for (int i = 0; i < f.field_count(); ++i) now.push_back(f.field(i).text);
      const std::string notes = JoinNotesLines(now);
      // Kept only in the file: the modified flag makes the exit offer to save.
      if (notes != CustomerDataNotes()) SetDataModifiedFlag(true);
      CustomerDataNotes() = notes;
      return ui::LeaveResult::Accept;
    });
  }
  return form;
}

// ---- 1: Hardware System Data

bool HardwareFieldAsks(int field) {
  return field == kFieldCaseType || field == kFieldMajorOptions || field == kFieldTransceiverModel ||
         field == kFieldLcdType;
}

std::unique_ptr<ui::Form> CreateHardwareScreen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  // Shown, never entered: the fields below edit it.
  form->field(general::kHwCodeItem).type = ui::FieldType::Text;
  ShowHardwareCode(*form);
  for (int item = general::kHwCodeItem + 1; item < form->field_count(); ++item) {
    OnLeave(*form, item, [](ui::Form& f, int i) {
      const ScreenField* row = RowOfItem(f, i);
      if (Chosen(f, i) == kNoChoice || !row) return GiveUp(f, i);
      if (static_cast<std::uint32_t>(Chosen(f, i)) == Stored(f, i)) return GiveUp(f, i);
      if (HardwareFieldAsks(row->index1) && !AskYesNo(TextApplyToRelatedHardware)) return GiveUp(f, i);
      const ui::LeaveResult r = StoreNow(f, i);
      ShowHardwareCode(f);
      return r;
    });
  }
  return form;
}

ui::KeyResult HardwareScreenKeys(ui::Form& form, int, const ui::Event&) {
  // The code shown follows any write of the code (F7 of Modify Hardware Code).
  ShowHardwareCode(form);
  return ui::KeyResult::NotHandled;
}

// ---- 2: Software System Data

std::unique_ptr<ui::Form> CreateSoftwareScreen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  using namespace general;
  for (const BitItem& b : kBitItems) {
    ui::Field& f = form->field(b.item);
    const ScreenField& row = kSoftwareFields[static_cast<std::size_t>(b.item)];
    if (!row.texts.empty()) {
      f.type = ui::FieldType::Choice;
      form->AttachChoices(b.item, BuildChoiceList(FieldRange(row, screen), nullptr, row.texts));
    } else {
      f.type = ui::FieldType::Number;
      f.max_length = 3;
    }
    OnLeave(*form, b.item, [b](ui::Form& fm, int) { return StoreBits(fm, b); });
  }
  LoadAllBits(*form);
  OnLeave(*form, kSwBanks, [](ui::Form& f, int i) {
    const auto typed = Typed(f.field(i));
    if (typed && *typed > ParameterByte(52)) return Refuse(ErrAboveMaxBanks);
    return StoreNow(f, i);
  });
  OnLeave(*form, kSwMaxBanks, [](ui::Form& f, int i) {
    const auto typed = Typed(f.field(i));
    if (typed && *typed < BankCount() && !AskYesNo(TextApplyToRelated)) return GiveUp(f, i);
    return StoreNow(f, i);
  });
  OnLeave(*form, kSwMaxChannels, [](ui::Form& f, int i) {
    const auto typed = Typed(f.field(i));
    if (typed && *typed < Stored(f, i, 2) && !AskYesNo(TextApplyToRelated)) return GiveUp(f, i);
    return StoreNow(f, i);
  });
  OnLeave(*form, kSwSelcall, [](ui::Form& f, int i) {
    if (Chosen(f, i) == kNoChoice || static_cast<std::uint32_t>(Chosen(f, i)) == Stored(f, i)) return GiveUp(f, i);
    if (!AskYesNo(TextApplyToRelated)) return GiveUp(f, i);
    const ui::LeaveResult r = StoreNow(f, i);
    LoadAllBits(f);
    return r;
  });
  OnLeave(*form, kSwPackage, [](ui::Form& f, int i) {
    const std::string text = TrimText(f.field(i).text);
    if (!text.empty() && !DigitsOnly(text)) return Refuse(ErrNotDigits);
    return ui::LeaveResult::Accept;
  });
  return form;
}

// ---- 3: password

Result CheckPassword(std::string_view entry) {
  const std::string text = TrimText(entry);
  if (!text.empty() && !DigitsOnly(text)) return ErrNotDigits;
  if (text.size() != 4) return ErrNotFourDigits;
  return ResultOk;
}

std::unique_ptr<ui::Form> CreatePasswordScreen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  OnLeave(*form, general::kPasswordItem, [](ui::Form& f, int i) {
    const Result r = CheckPassword(f.field(i).text);
    return r == ResultOk ? ui::LeaveResult::Accept : Refuse(r);
  });
  return form;
}

// ---- 40: power levels

// Low power radios step from 100mW to 1W; high power radios from 500mW to
// 5W on the VHF bands and to 4W on the UHF bands.
std::array<std::uint16_t, 4> PowerLevelTexts() {
  if (HardwareCodeFieldIs(kFieldTransmitterPower, {1}))
    return {TextPowerLevel100mW, TextPowerLevel200mW, TextPowerLevel500mW, TextPowerLevel1W};
  if (HardwareCodeFieldIs(kFieldFrequencyBand, {0, 1, 2}))
    return {TextPowerLevel500mW, TextPowerLevel1W, TextPowerLevel2p5W, TextPowerLevel5W};
  return {TextPowerLevel500mW, TextPowerLevel1W, TextPowerLevel2p5W, TextPowerLevel4W};
}

std::unique_ptr<ui::Form> CreateGeneral1Screen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  const std::array<std::uint16_t, 4> texts = PowerLevelTexts();
  for (int item : {general::kG1LowPower, general::kG1HighPower}) {
    const ScreenField& row = general::kGeneral1Fields[static_cast<std::size_t>(item)];
    form->AttachChoices(item, BuildChoiceList(FieldRange(row, screen), nullptr, texts));
    LoadField(*form, item);
  }
  return form;
}

// ---- 55: searching and dual watch

std::unique_ptr<ui::Form> CreateSearchDualWatchScreen(const ScreenDescriptor& descriptor, int screen) {
  auto form = CreateScreenForm(descriptor, screen);
  if (!SearchingOn()) form->field(general::kSdSearchHeading).flags |= ui::kFieldHidden;
  if (!DualWatchOn()) form->field(general::kSdDualWatchHeading).flags |= ui::kFieldHidden;
  return form;
}

}  // namespace kvx
