#include "editor/field_io.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/numbers.h"
#include "ui/input.h"

namespace kvx {

namespace {

// Items whose value the editor moves itself.
bool Moved(const ScreenField& row) {
  if (!BoundToParameter(row)) return false;
  return row.kind != ItemKind::Heading && row.kind != ItemKind::Display && row.kind != ItemKind::Custom;
}

std::uint32_t ReadValue(const FieldBinding& b, std::uint8_t size) {
  return TheCustomerData().ReadParameterValue(b.parameter, b.index1, b.index2, b.index3, size);
}

Result Write(const FieldBinding& b, std::uint32_t value, std::uint8_t size) {
  return TheCustomerData().WriteParameterValue(b.parameter, b.index1, b.index2, b.index3, value, size);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number typed into an item; no value when it is not one or too long.
std::optional<std::uint32_t> TypedNumber(const ui::Field& f) {
  const std::string text = TrimText(f.text);
  if (text.empty()) return 0;
  if (!AllDigits(text) || text.size() > 9) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

void ShowNumber(ui::Field& f, std::uint32_t value) {
  f.value = static_cast<std::int32_t>(value);
  f.text = std::to_string(value);
}

Result Refuse() {
  ui::Beep();
  return ResultRefused;
}

}  // namespace

FieldBinding BindingOf(const ScreenField& row, int screen) {
  const std::uint8_t index1 = row.per_bank ? static_cast<std::uint8_t>(ScreenBank(screen)) : row.index1;
  return {row.parameter, index1, 0, 0};
}

const ScreenField* RowOfItem(const ui::Form& form, int item) {
  if (item < 0 || item >= form.field_count()) return nullptr;
  return reinterpret_cast<const ScreenField*>(form.field(item).tag);
}

int ScreenOfForm(const ui::Form& form) { return static_cast<int>(form.tag); }

void BindItem(ui::Form& form, int item, const ScreenField& row) {
  if (item >= 0 && item < form.field_count()) form.field(item).tag = reinterpret_cast<std::intptr_t>(&row);
}

std::uint8_t FieldFlags(const ScreenField& row, int screen, std::uint8_t flags) {
  if (!BoundToParameter(row)) return flags;
  flags |= row.flags;
  if (row.shown && !row.shown(screen)) flags |= ui::kFieldHidden;
  if (row.editable && !row.editable(screen)) flags |= ui::kFieldLocked;
  return flags;
}

std::string FieldRange(const ScreenField& row, int screen) {
  if (!BoundToParameter(row)) return {};
  const FieldBinding b = BindingOf(row, screen);
  ParameterDescriptor d;
  LookupDescriptor(b.parameter, b.index1, d);
  return std::string(d.RangeText());
}

std::string FieldRange(const ui::Form& form, int item) {
  const ScreenField* row = RowOfItem(form, item);
  return row ? FieldRange(*row, ScreenOfForm(form)) : std::string();
}

void LoadField(ui::Form& form, int item) {
  const ScreenField* row = RowOfItem(form, item);
  if (!row || !Moved(*row)) return;
  const FieldBinding b = BindingOf(*row, ScreenOfForm(form));
  ui::Field& f = form.field(item);
  switch (row->kind) {
    case ItemKind::Byte: ShowNumber(f, ReadValue(b, 1)); break;
    case ItemKind::Word: ShowNumber(f, ReadValue(b, 2)); break;
    case ItemKind::Tenths: ShowNumber(f, ReadValue(b, 1) * 10); break;
    case ItemKind::Toggle:
    case ItemKind::Choice:
    case ItemKind::EntryList: {
      // A hardware-code field that matches no candidate leaves the buffer
      // as it was: no value is chosen then.
      std::uint8_t byte = 0xFF;
      ReadParameter(b.parameter, b.index1, b.index2, b.index3, &byte, 1);
      const bool offered = std::any_of(f.choices.begin(), f.choices.end(),
                                       [&](const ui::Choice& c) { return c.value == byte; });
      form.SelectChoice(item, offered ? byte : kNoChoice);
      break;
    }
    case ItemKind::Text: {
      std::string text = TheCustomerData().ReadParameterText(b.parameter, b.index1, b.index2, b.index3, row->width);
      text.resize(std::min(text.size(), text.find('\0')));
      f.text = std::move(text);
      break;
    }
    case ItemKind::EntryNumber: {
      const std::uint32_t v = ReadValue(b, 2);
      f.value = static_cast<std::int32_t>(v);
      f.text = FormatEntryNumber(v);
      break;
    }
    default: break;
  }
  ui::RedrawField(form, item);
}

Result StoreField(ui::Form& form, int item) {
  const ScreenField* row = RowOfItem(form, item);
  if (!row || !Moved(*row)) return ResultOk;
  const int screen = ScreenOfForm(form);
  const FieldBinding b = BindingOf(*row, screen);
  ui::Field& f = form.field(item);
  const std::string range = FieldRange(*row, screen);
  Result written = ResultOk;
  switch (row->kind) {
    case ItemKind::Byte:
    case ItemKind::Word:
    case ItemKind::Tenths: {
      const auto typed = TypedNumber(f);
      if (!typed) return Refuse();
      const std::uint32_t stored = row->kind == ItemKind::Tenths ? *typed / 10 : *typed;
      const std::uint32_t highest = row->kind == ItemKind::Word ? 0xFFFF : 0xFF;
      if (stored > highest || !RangeAllows(range, static_cast<std::int64_t>(stored))) return Refuse();
      written = Write(b, stored, row->kind == ItemKind::Word ? 2 : 1);
      ShowNumber(f, row->kind == ItemKind::Tenths ? stored * 10 : stored);
      break;
    }
    case ItemKind::Toggle:
    case ItemKind::Choice:
    case ItemKind::EntryList:
      if (f.value < 0 || f.value > 0xFF) return ResultOk;  // no value chosen
      written = Write(b, static_cast<std::uint32_t>(f.value), 1);
      break;
    case ItemKind::Text: {
      std::string text = TrimText(f.text);
      if (!TextCharactersAllowed(text)) {
        ShowMessage(MessageOf(ErrTextCharacter));
        return ErrTextCharacter;
      }
      if (text.size() > row->width) text.resize(row->width);
      written = TheCustomerData().WriteParameterText(b.parameter, b.index1, b.index2, b.index3, text, row->width);
      f.text = std::move(text);
      break;
    }
    case ItemKind::EntryNumber: {
      const std::string text = TrimText(f.text);
      std::uint32_t number = 65535;
      if (!text.empty()) {
        if (!AllDigits(text) || text.size() > 5) return Refuse();
        number = static_cast<std::uint32_t>(std::stoul(text));
        if (number > 0xFFFF || !RangeAllows(range, static_cast<std::int64_t>(number))) return Refuse();
      }
      written = Write(b, number, 2);
      f.value = static_cast<std::int32_t>(number);
      f.text = FormatEntryNumber(number);
      break;
    }
    default: return ResultOk;
  }
  ui::RedrawField(form, item);
  if (written != ResultOk) ShowMessage(MessageOf(written));
  return written;
}

std::string TrimText(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string FormatEntryNumber(std::uint32_t number) {
  if (number == 65535 || number >= 1000) return {};
  char text[8];
  std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(number));
  return text;
}

}  // namespace kvx
