// Whole screens against fixture files: the in-memory cell grid or the real
// program under libvterm, characters and colours, in one call.
//
//   ExpectScreen(term.screen(), "shell/memory_status");
//   ExpectScreen(session, "e2e/initial_menu");   // waits until it matches
//
// "area/name" is the file tests/area/golden/name.screen. A fixture holds the
// text rows (UTF-8, trailing blanks dropped), then one letter per cell for
// the colour role, then a legend of the letters used:
//
//   text
//   KVX40 Development Programmer ...
//   ...
//   attributes
//   TTTTTTTTTTTTTTTTTTTT...
//   ...
//   . 17 desktop
//   T 30 title line, key bar
//
// Attributes without a role get a, b, c ... in order of appearance; the
// legend gives their value in hex. On a mismatch the differing rows are
// shown with the cells marked. After a reviewed change,
// `KVX_UPDATE_GOLDEN=1 ctest -R <test>` (or scripts/update_golden.sh)
// writes the fixtures anew instead of comparing (docs/testing.md).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"
#include "ui/attributes.h"
#include "ui/cell_grid.h"

namespace kvx::test {

// A screen as the fixtures see it: characters and CGA attributes, row by row.
struct ScreenImage {
  int rows = 0;
  int columns = 0;
  std::u32string chars;                  // rows * columns
  std::vector<ui::Attribute> attributes;  // rows * columns
};

ScreenImage ImageOf(const ui::CellGrid& grid);
// The emulator's colours read back as the attributes the program drew with.
ScreenImage ImageOf(const PtySession& session);

// The fixture text of `image`.
std::string RenderScreen(const ScreenImage& image);

// tests/area/golden/name.screen for "area/name"; empty for a malformed name.
std::string GoldenPath(std::string_view name);
// True when KVX_UPDATE_GOLDEN is set (and not "0").
bool UpdatingGoldens();

// Compares `rendered` with the file at `path`, or with `update` writes it
// there when it differs. The failure message holds the readable diff.
::testing::AssertionResult MatchesGolden(const std::string& rendered, const std::string& path,
                                         bool update);

// Failures are reported at the caller's line.
void ExpectScreen(const ui::CellGrid& grid, std::string_view name,
                  const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Reads the program's output until its screen matches, at most `kDefaultWaitMs`
// (when updating: until the output settles).
void ExpectScreen(PtySession& session, std::string_view name,
                  const char* file = __builtin_FILE(), int line = __builtin_LINE());

}  // namespace kvx::test
