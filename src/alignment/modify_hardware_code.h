// Modify Hardware Code: the radio's code on the editor's Hardware System
// Data screen; the technician edits its fields there and F7 (after a
// warning and a yes) writes the code into the radio.
#pragma once
#include "platform/result.h"

namespace kvx {

// The whole item: the radio's code read into parameter 219, screen 1 run
// until Esc with F7 bound, the code read again afterwards. A changed
// transceiver model sets the alignment's skip-restore mark (the saved data
// are another model's). Radio failures are shown here and returned;
// ErrNoMemory (the form could not be built) is only returned.
Result ModifyHardwareCode();

// F7 while the screen runs: the warning, "Continue to modify hardware
// code ?", on yes the image's code to the radio; after a no or a write
// that went through, the radio's code back into the image and the screen.
void WriteHardwareCodeKey();

// The Alignment Menu's item: ModifyHardwareCode, showing 0x80DA.
void RunModifyHardwareCode();

}  // namespace kvx
