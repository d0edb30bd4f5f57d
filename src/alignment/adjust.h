// The adjust loop of every procedure page with a value: the arrows step
// the value, each new value goes to the radio first and into the image only
// once the radio has acknowledged it.
#pragma once
#include <cstdint>
#include <functional>

#include "custdata/parameter_catalogue.h"
#include "platform/result.h"
#include "ui/keys.h"

namespace kvx {

class PageContext;

// What one key does to a value (pure).
enum class AdjustAction : std::uint8_t {
  kBeep,   // at a limit, or a key the loop does not use: nothing is sent
  kSend,   // send `value`, store it once the radio took it
  kLeave,  // Escape or a page key: pushed back for the page set
};
struct AdjustStep {
  AdjustAction action = AdjustAction::kBeep;
  std::uint8_t value = 0;
};
AdjustStep DecideAdjust(std::uint8_t value, std::uint8_t maximum, ui::LogicalKey key);

// One adjusted value: element `element` of `parameter` (index1; the other
// indices 0, one byte), stepped within 0..maximum.
struct AdjustRequest {
  ParameterNumber parameter = 0;
  std::uint8_t element = 0;
  std::uint8_t maximum = 255;
  std::function<Result(std::uint8_t)> send;  // the procedure's command for a value
  std::function<void(std::uint8_t)> show;    // puts the value into the page's field
};

// Sends the stored value, then runs the loop until Escape or a page key
// (pushed back into the look-ahead): ResultOk; or the first failed send,
// after which nothing more is sent or stored.
Result AdjustValue(const AdjustRequest& request);

// The loop on a page: the value shown on `row` after `label`; a failed send
// leaves the page set as any radio error does.
void AdjustOnPage(PageContext& page, int row, ParameterNumber parameter, std::uint8_t element,
                  std::uint8_t maximum, MessageNumber label, std::function<Result(std::uint8_t)> send);

// Reads and writes the element as the loop does.
std::uint8_t ReadAdjustedValue(ParameterNumber parameter, std::uint8_t element);
Result StoreAdjustedValue(ParameterNumber parameter, std::uint8_t element, std::uint8_t value);

}  // namespace kvx
