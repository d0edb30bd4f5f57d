// The reference frequency interference report and the offer of another
// reference option, shown for a check made by custdata/frequency_checks.h.
// The validation's interface calls it at the end of a run; the boxes open
// over whatever is on the screen (the validation's progress box stays open
// behind them, and the caller makes it current again).
#pragma once
#include <cstdint>
#include <optional>

#include "custdata/frequency_checks.h"

namespace kvx {

// Shows the receive frequencies that interfere ("Press any key to
// continue"), then, when the check found an alternative, the new reference
// frequencies with the question whether to set the hardware code for them.
// True when the user answered yes. With no room for the report ErrNoMemory
// is shown and the result is false.
bool ShowInterferenceReport(const ReferenceInterferenceCheck& check);

// The user's part of the check: nothing shown when nothing interferes;
// otherwise the report, and the option to write into field 8 of parameter
// 219 when the user accepted the alternative.
std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck& check);

}  // namespace kvx
