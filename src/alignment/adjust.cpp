#include "alignment/adjust.h"

#include "alignment/page_set.h"
#include "custdata/customer_data_image.h"
#include "ui/input.h"

namespace kvx {

AdjustStep DecideAdjust(std::uint8_t value, std::uint8_t maximum, ui::LogicalKey key) {
  if (key == ui::key::kUp) {
    if (value >= maximum) return {AdjustAction::kBeep, value};
    return {AdjustAction::kSend, static_cast<std::uint8_t>(value + 1)};
  }
  if (key == ui::key::kDown) {
    if (value == 0) return {AdjustAction::kBeep, value};
    return {AdjustAction::kSend, static_cast<std::uint8_t>(value - 1)};
  }
  if (key == ui::key::kEscape || ui::IsPageKey(key)) return {AdjustAction::kLeave, value};
  return {AdjustAction::kBeep, value};
}

std::uint8_t ReadAdjustedValue(ParameterNumber parameter, std::uint8_t element) {
  std::uint8_t value = 0;
  ReadParameter(parameter, element, 0, 0, &value, 1);
  return value;
}

Result StoreAdjustedValue(ParameterNumber parameter, std::uint8_t element, std::uint8_t value) {
  return WriteParameter(parameter, element, 0, 0, &value, 1);
}

Result AdjustValue(const AdjustRequest& request) {
  // The radio works with the stored value from the start.
  if (Result r = request.send(ReadAdjustedValue(request.parameter, request.element))) return r;
  for (;;) {
    const std::uint8_t value = ReadAdjustedValue(request.parameter, request.element);
    if (request.show) request.show(value);
    const ui::LogicalKey key = ui::GetKey();
    const AdjustStep step = DecideAdjust(value, request.maximum, key);
    switch (step.action) {
      case AdjustAction::kBeep: ui::Beep(); break;
      case AdjustAction::kLeave: ui::PushKey(key); return ResultOk;
      case AdjustAction::kSend:
        if (Result r = request.send(step.value)) return r;
        StoreAdjustedValue(request.parameter, request.element, step.value);
        break;
    }
  }
}

void AdjustOnPage(PageContext& page, int row, ParameterNumber parameter, std::uint8_t element,
                  std::uint8_t maximum, MessageNumber label, std::function<Result(std::uint8_t)> send) {
  AdjustRequest request;
  request.parameter = parameter;
  request.element = element;
  request.maximum = maximum;
  request.send = std::move(send);
  request.show = [&page, row, label](std::uint8_t v) { page.ShowValue(row, label, v); };
  if (Result r = AdjustValue(request)) LeaveAfterRadioError(r);
}

}  // namespace kvx
