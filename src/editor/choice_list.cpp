#include "editor/choice_list.h"

#include "custdata/parameter_catalogue.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "text/message_file.h"

namespace kvx {

namespace {

template <typename ValueOf>
std::vector<ui::Choice> Build(std::string_view range, ValueFilter filter,
                              std::span<const std::uint16_t> texts, ValueOf value_of) {
  std::vector<ui::Choice> list;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == kNoValueText) continue;
    const int value = value_of(static_cast<int>(i), texts[i]);
    if (value < 0 || !RangeAllows(range, value)) continue;
    if (filter && !filter(value)) continue;
    list.push_back({GetMessage(static_cast<MessageNumber>(texts[i])), value});
  }
  return list;
}

// Codes without a name of their own (their texts belong to other lists).
constexpr bool UnnamedKeyFunction(int code) { return code == 142 || code == 165 || code == 166; }

}  // namespace

std::vector<ui::Choice> BuildChoiceList(std::string_view range, ValueFilter filter,
                                        std::span<const std::uint16_t> texts) {
  return Build(range, filter, texts, [](int i, std::uint16_t) { return i; });
}

std::vector<ui::Choice> BuildOffsetChoiceList(std::string_view range, ValueFilter filter,
                                              std::span<const std::uint16_t> texts) {
  std::vector<ui::Choice> list = BuildChoiceList(range, filter, texts);
  for (ui::Choice& c : list) c.value = static_cast<std::uint8_t>(c.value - 128);
  return list;
}

std::vector<ui::Choice> BuildKeyFunctionList(std::string_view range, ValueFilter filter,
                                             std::span<const std::uint16_t> texts) {
  return Build(range, filter, texts, [](int, std::uint16_t t) { return KeyFunctionCode(t); });
}

int KeyFunctionCode(std::uint16_t text) {
  const int t = text;
  if (t == TextNone) return 0;
  if (t == TextKeyHash) return '#';
  if (t == TextKeyStar) return '*';
  if (t >= TextKeyDigit0 && t < TextKeyDigit0 + 10) return '0' + (t - TextKeyDigit0);
  if (t >= TextFirstKeyFunction && t <= TextLastKeyFunction) {
    const int code = 129 + (t - TextFirstKeyFunction);
    return UnnamedKeyFunction(code) ? -1 : code;
  }
  return -1;
}

std::vector<ui::Choice> ChoicesOfRow(const ScreenField& row, int screen) {
  const std::string range = FieldRange(row, screen);
  switch (row.source) {
    case ChoiceSource::Offset128: return BuildOffsetChoiceList(range, row.filter, row.texts);
    case ChoiceSource::KeyFunctions: return BuildKeyFunctionList(range, row.filter, row.texts);
    case ChoiceSource::Values: break;
  }
  return BuildChoiceList(range, row.filter, row.texts);
}

}  // namespace kvx
