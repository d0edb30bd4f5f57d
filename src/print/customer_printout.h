// The two customer data printouts: the editor's screens as paper, each
// screen's form built by its own create operation and hook, every visible
// item printed as label and value at its place on the screen.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kvx {

// "Print customer data" and "Short form printout": the destination of the
// setup, the progress box, the walk. Failures have been shown.
Result PrintCustomerData();
Result PrintShortForm();

enum class PrintoutForm : bool { Full, Short };
// The walk alone, on the printer already open: 0 (also when Esc stopped
// it), or the failure that ended it (shown).
Result PrintScreens(PrintoutForm form);

// The date in the page headers of every printout; empty: today's (tests fix it).
void SetPrintoutDate(std::string date);
std::string PrintoutDate();

// Text broken into lines of at most `width` characters: at the last blank
// before the limit, a word longer than the limit cut, a newline starting a
// new line. More than `max_lines` lines: the last one ends with "...".
std::vector<std::string> WrapPrintText(std::string_view text, std::size_t width, std::size_t max_lines);

}  // namespace kvx
