// The dialogs' side of the "Waiting for the radio..." notice: every window
// they open counts as a window of the running operation.
#pragma once
#include "dialogs/dialogs.h"

namespace kvx {

// A window of the operation opens: the notice closes and waits no longer
// show it. Each Hold is matched by a Release.
void HoldRadioWait();
void ReleaseRadioWait();

// Holds for as long as it lives (a dialog that waits for the user).
class RadioWaitHold {
 public:
  RadioWaitHold() { HoldRadioWait(); }
  ~RadioWaitHold() { ReleaseRadioWait(); }
  RadioWaitHold(const RadioWaitHold&) = delete;
  RadioWaitHold& operator=(const RadioWaitHold&) = delete;
};

// A box left open (a progress window) keeps the Hold made for it until
// CloseBox releases it.
void KeepHoldUntilClosed(BoxHandle box);
void ReleaseHoldOf(BoxHandle box);

}  // namespace kvx
