// SIGINT, SIGTERM and SIGHUP as a request to stop, for a program that talks
// to the radio with no terminal interface of its own (kvx40-cli).
//   InstallStopSignals("kvx40-cli: ended at once by a second signal\n");
//   ... transfers: the first signal wakes the serial wait under way, the
//   link ends that exchange (ErrStoppedBySignal), what must still be sent
//   (a download's end frame) is sent ...
//   if (StopSignal() != 0) return 128 + StopSignal();
// A second signal ends the program at once with 128 + that signal, after
// clearing the port's exclusive mode and removing the file being written,
// so that neither outlives the program.
#pragma once
#include <string>

namespace kvx {

// `second_signal_note` (static text, may be null) is written to stderr when
// a second signal ends the program.
void InstallStopSignals(const char* second_signal_note);
// Back to the default actions; forgets a stop that arrived.
void RemoveStopSignals();

// The first signal that arrived since the install, 0 = none.
int StopSignal();
// A stop arrived and no exchange has ended because of it yet (and no
// StopDeferral is alive).
bool StopPending();
// The exchange under way ended because of the stop: later exchanges (what
// finishes the transfer safely) run as usual.
void TakeStop();
// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for any other.
std::string SignalName(int signal_number);

// For waits for input to poll beside their own descriptor: readable once a
// stop is pending; -1 while no stop may end a wait (none installed, taken,
// or deferred).
int StopWakeDescriptor();

// While one is alive, a stop is not pending: an exchange that must complete
// (the end frame of a download) is not cut short.
class StopDeferral {
 public:
  StopDeferral();
  ~StopDeferral();
  StopDeferral(const StopDeferral&) = delete;
  StopDeferral& operator=(const StopDeferral&) = delete;
};

// What a second signal cleans up: the descriptor of the port whose
// exclusive mode this program set (-1 = none), and the temporary file being
// written (copied; null or "" = none).
void NoteExclusivePort(int fd);
void NoteFileBeingWritten(const char* path);

}  // namespace kvx
