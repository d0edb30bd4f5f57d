// "Waiting for the radio...": a radio that does not answer keeps an
// exchange waiting for seconds; after one the screen says why nothing
// happens.
#include "dialogs/radio_wait.h"

#include <algorithm>
#include <vector>

#include "link/serial_link.h"
#include "text/message_file.h"
#include "ui/interface.h"
#include "ui/window.h"

namespace kvx {
namespace {

int g_scopes = 0;  // operations that talk to the radio, running
int g_holds = 0;   // windows of the operation open
std::vector<BoxHandle> g_held_boxes;
ui::WindowHandle g_notice = ui::kNoWindow;

void ShowNotice() {
  const std::string text = GetMessage(MessageOf(MsgWaitingForRadio));
  ui::WindowShape shape;
  shape.rows = 3;
  shape.columns = static_cast<int>(text.size()) + 6;
  g_notice = ui::OpenWindow(shape);
  ui::WindowWriteCentred(g_notice, 0, text);
  ui::RefreshScreen();
}

void CloseNotice() {
  if (g_notice == ui::kNoWindow) return;
  ui::CloseWindow(g_notice);
  g_notice = ui::kNoWindow;
  ui::RefreshScreen();
}

void Arm();

// The radio answers again: the notice goes, and a later silence brings it
// back (a long readout must not stay covered after one slow answer).
void Heard() {
  CloseNotice();
  Arm();
}

// A command that has waited a second without a byte from the radio shows
// the notice; the time between commands (a technician at a readout) is no
// wait.
void Arm() {
  if (g_scopes > 0 && g_holds == 0 && g_notice == ui::kNoWindow) WatchLinkWait(kRadioWaitNoticeMs, ShowNotice, Heard);
}

void Disarm() {
  WatchLinkWait(0, nullptr);
  CloseNotice();
}

}  // namespace

RadioWaitScope::RadioWaitScope() {
  ++g_scopes;
  Arm();
}

RadioWaitScope::~RadioWaitScope() {
  --g_scopes;
  Disarm();
  Arm();  // an outer operation goes on
}

void HoldRadioWait() {
  ++g_holds;
  Disarm();
}

void ReleaseRadioWait() {
  if (g_holds > 0) --g_holds;
  Arm();
}

void KeepHoldUntilClosed(BoxHandle box) { g_held_boxes.push_back(box); }

void ReleaseHoldOf(BoxHandle box) {
  auto it = std::find(g_held_boxes.begin(), g_held_boxes.end(), box);
  if (it == g_held_boxes.end()) return;
  g_held_boxes.erase(it);
  ReleaseRadioWait();
}

}  // namespace kvx
