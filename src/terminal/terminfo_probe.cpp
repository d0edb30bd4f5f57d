#include "terminal/terminfo_probe.h"

// term.h names every capability as a macro; it stays in this file alone.
#include <curses.h>
#include <term.h>

namespace kvx {

bool TerminfoKnowsTerminal(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return false;
  // newterm() reads the entry again for its own screen.
  del_curterm(cur_term);
  return true;
}

}  // namespace kvx
