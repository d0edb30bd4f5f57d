// Whether terminfo knows the terminal named by TERM, asked without starting
// curses: a failed newterm() keeps memory that nothing can free.
#pragma once

namespace kvx {

bool TerminfoKnowsTerminal(int fd);

}  // namespace kvx
