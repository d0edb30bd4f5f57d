// Starting and ending the interface layer, the screen as a whole, the title
// line and the standard bindings.
//   ScriptedBackend term; StartInterface(term);     // tests
//   StartInterface(terminal);                        // the program (terminal/terminal.h)
//   SetStandardBindings([] { ShowHelp(); }, [] { ExitProgram(); });
//   ... RestoreStandardBindings();   // key 8, key 1 and the idle hook as standard
//   if (ExitConfirmation(question, 362)) EndProgram(0);  // restores the terminal first
#pragma once
#include <functional>
#include <string_view>

#include "ui/backend.h"
#include "ui/cell_grid.h"
#include "ui/keys.h"

namespace kvx::ui {

// Resets every piece of state (windows, keys, look-ahead, idle hook, help
// topics, menus) and draws the empty desktop. The backend must outlive the
// interface (until StopInterface or the next StartInterface).
void StartInterface(TerminalBackend& backend);
// Detaches the backend; the layer can be started again.
void StopInterface();
TerminalBackend* Backend();

// The screen as composed from the desktop and the open windows. Drawing
// calls only change the grid; RefreshScreen presents it. Waits for input
// present the screen first, so a test or a user always sees the last state.
const CellGrid& Screen();
void RefreshScreen();
// The desktop (what lies beneath every window): write onto it.
void WriteDesktop(int row, int column, std::string_view cp437, Attribute a);

// Program title on row 0 of the desktop, centred.
void ShowTitleLine(std::string_view cp437);

// The text cursor (screen coordinates). Save/Restore keep a stack of 32.
void SetCursor(int row, int column, bool visible);
void HideCursor();
CursorState Cursor();
void SaveCursor();
void RestoreCursor();
// The mouse pointer: terminals draw their own, so these only keep the state
// that the dialogs save and restore. HideMouseCursor returns whether it was
// shown.
bool HideMouseCursor();
void ShowMouseCursor();

// Standard bindings of logical key 8 (help) and key 1 (exit).
// RestoreStandardBindings binds them again and removes the idle hook.
void SetStandardBindings(KeyHandler help, KeyHandler exit);
void RestoreStandardBindings();

// The one exit path from inside the interface: runs the terminal restorer
// (set by the terminal backend), flushes the standard streams and ends the
// process with `status`. Nothing else in the program calls exit().
using TerminalRestorer = std::function<void()>;
void SetTerminalRestorer(TerminalRestorer restore);
[[noreturn]] void EndProgram(int status);

// The end when the terminal goes away or a signal (SIGTERM, SIGHUP, SIGINT)
// tells the program to end: the terminal is given back, the hang-up work
// runs once (what must not be left half done, told on stderr), and the
// program ends with status 1. `signal_number` 0 = the terminal went away.
using HangupWork = std::function<void(int signal_number)>;
void SetHangupWork(HangupWork work);
[[noreturn]] void EndAfterHangup(int signal_number);
// The backend's PendingEndSignal (0 without a backend).
int PendingEndSignal();

}  // namespace kvx::ui
