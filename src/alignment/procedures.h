// The procedure page sets the Alignment Menu opens.
#pragma once
#include <span>

#include "alignment/page_set.h"

namespace kvx {

// The transmitter pages as far as they are built: the VCO lock checks above
// and below the band and the TCXO page.
const PageSet& TransmitterPageSet();
void RunTransmitterAlignment();

// Waits for Escape or a page key (pushed back for the page set); other keys beep.
void WaitForPageKey();

}  // namespace kvx
