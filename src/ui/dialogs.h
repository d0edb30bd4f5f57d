// The layer's own dialogs: the yes/no box, the single-field text entry box
// and the exit confirmation. Texts are code page 437.
//   if (YesNoBox("Delete all channels in this bank?") > 0) ...
//   std::string name = current;
//   if (TextEntryBox(name, {.title = "Enter source file:", .max_length = 64, .width = 64}) == 0) ...
//   ExitConfirmation();   // yes: terminal restored, status 0; no: returns
#pragma once
#include <string>
#include <string_view>

#include "ui/text_editor.h"

namespace kvx::ui {

struct YesNoOptions {
  std::string title{};        // empty = none
  int help_topic = -1;      // current topic while the box is shown; -1 = keep the current one
  bool default_yes = false; // button highlighted first
  int row = 0;              // screen row of the top edge; 0 = centred
  int display_mode = 0;     // as WindowShape
};

// 1 for yes, 0 for no or Esc. 'Y'/'N' answer at once; arrows and Tab move
// between the buttons; Enter takes the highlighted one. The question may
// have several lines ('\n').
int YesNoBox(std::string_view question, const YesNoOptions& options = {});

struct TextEntryOptions {
  std::string title{};        // text of the frame title; empty = none
  int max_length = 1;
  int width = 1;            // field columns; the box is 4 columns wider
  int lines = 1;
  std::string allowed{};      // see TextEditOptions
  bool upper_case = false;
  int help_topic = -1;      // -1 = keep the current one
  int row = 0, column = 0;  // box position; 0 = centred
};

// Edits `text` in a box; 0 when accepted with Enter (text holds the entry),
// 1 when left with Esc (text unchanged). Keys other than Enter/Esc that end
// the field edit (F2 and other hot keys run as bound) are ignored.
int TextEntryBox(std::string& text, const TextEntryOptions& options);

// Topic shown by F1 in the exit confirmation (the program sets 362).
void SetExitHelpTopic(int topic);
// The exit question (message MsgExitQuestion of the message file); true for
// yes. Nothing else happens.
bool AskExitConfirmation();
// Asks the exit question; yes ends the program with EndProgram(0), which
// restores the terminal first. No: returns.
void ExitConfirmation();

}  // namespace kvx::ui
