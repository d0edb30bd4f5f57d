// "Print Alignment Params": the twelve parameter pages of the Universal Cal
// Adjustment laid out on paper as on the screen, under a page header with
// the hardware code, the date and the radio's serial number. Six printed
// pages: the transmitter and receiver pages, two tone systems on each of
// the next four, the ninth tone system with the other parameters.
#pragma once
#include "platform/result.h"

namespace kvx {

// The item: the setup's destination, the progress box, the pages. 0, also
// when Esc stopped it, or the failure (shown).
Result PrintAlignmentParameters();
void RunAlignmentPrintout();

// The pages alone, on the printer already open.
Result PrintAlignmentPages();

}  // namespace kvx
