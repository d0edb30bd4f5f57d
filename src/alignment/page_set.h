// Procedure page sets: full-screen pages the technician pages through, each
// running its procedure routine when entered; sub-step counters, the set's
// page-change rules, the Goto menu, live readouts and the two field drawings
// of the alignment (bar graph, two-state indicator).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "ui/form.h"

namespace kvx {

inline constexpr int kPageRows = 20;
inline constexpr int kPageColumns = 78;
inline constexpr int kPageTitleFrequencyColumn = 63;

// The state a page set keeps while it runs: the page shown, the sub-step
// counters (power level, frequency, filter, squelch level ...; each starts
// at 1) and the Goto request of F5.
struct PageSetState {
  int page = 0;
  std::array<std::uint8_t, 8> counters{1, 1, 1, 1, 1, 1, 1, 1};
  bool goto_requested = false;
  void ResetCounters() { counters.fill(1); }
};

// An instruction broken into lines of at most `width` characters between
// words ('\n' where a line ends); the blank a line is broken at goes, so no
// line that a break starts begins with one. Lines the text itself starts
// keep their indent.
std::string WrapInstruction(std::string_view text, std::size_t width);

class PageContext;
using ProcedureRoutine = void (*)(PageContext& page);

struct ProcedurePage {
  ProcedureRoutine run;  // sets the page up and runs it until a key leaves it
  int help_topic;
};

struct GotoItem {
  MessageNumber text;
  int page;
};

// Where a page key takes the set; the rules may change the counters.
using PageTurnRule = int (*)(ui::PageDirection direction, PageSetState& state, int page_count);

struct PageSet {
  std::span<const ProcedurePage> pages;
  std::span<const GotoItem> goto_items;
  int goto_help_topic = -1;
  PageTurnRule turn = nullptr;  // nullptr: one page on, one back, wrapping
  int (*highlight)(int page) = nullptr;  // the Goto item of a page; nullptr: GotoHighlight
};

// A set's page turns as data: the set is a ring of runs, each run some pages
// visited in order once for every sub-step of its counters. A page key moves
// to the next page of the run, then steps the run's counters and starts it
// again, then enters the next run with its counters at their first step (or,
// backward, at their last). Each count is written once, here.
enum class PageNeeds : std::uint8_t { kNothing, kNarrowband, kDigital };
struct PageTurnConditions {
  bool narrowband = false;
  bool digital = false;
};
struct RunPage {
  int page = -1;  // -1: no page
  PageNeeds needs = PageNeeds::kNothing;
};
struct SubStepCounter {
  int counter = -1;  // index into PageSetState::counters; -1: none
  std::uint8_t count = 1;
};
struct PageRun {
  std::array<RunPage, 4> pages{};
  SubStepCounter outer{}, inner{};  // the inner counter turns fastest
  int follower = -1;               // a counter that keeps the outer one's value
  std::array<SubStepCounter, 2> also{};  // set with the run's own when it is entered
  bool backward_only = false;      // entered only by paging back; forward stays
};
int TurnThroughRuns(std::span<const PageRun> runs, ui::PageDirection direction, PageSetState& state,
                    PageTurnConditions conditions);

// The default rule: the next or previous page, wrapping at both ends.
int WrapPageTurn(ui::PageDirection direction, PageSetState& state, int page_count);
// The Goto item highlighted on `page`: the last whose page is not above it.
int GotoHighlight(std::span<const GotoItem> items, int page);

// Shows the set from state.page until it is left with Escape: ResultOk, or
// ErrNoMemory when the pages cannot be built.
Result RunPageSet(const PageSet& set, PageSetState& state);

// Shows `result` and closes the page set (Escape into the look-ahead).
void LeaveAfterRadioError(Result result);

// What a procedure routine works with: the page's window and the set's state.
class PageContext {
 public:
  PageContext(ui::Form& form, PageSetState& state) : form_(form), state_(state) {}
  ui::Form& form() { return form_; }
  PageSetState& state() { return state_; }
  std::uint8_t& counter(int i) { return state_.counters[static_cast<std::size_t>(i & 7)]; }

  // Title (a text table entry) on row 0, texts at their rows from column 3
  // ('\n' continues on the next row), a text at a place of its own.
  void Title(MessageNumber text);
  void TitleAt(int column, std::string_view text);
  void Instruction(int row, int number);
  void TextAt(int row, int column, std::string_view cp437);
  // The value field: label and number on `row`.
  void ShowValue(int row, MessageNumber label, unsigned value);
  void Refresh();

 private:
  ui::Form& form_;
  PageSetState& state_;
};

// The page's live readout: `read` runs from the idle hook whenever the
// program waits for a key (limited by ReadoutDue when `limited`); a failed
// read leaves the page set. Removed by the next page change.
void InstallReadout(std::function<Result()> read, bool limited = true);

// Pure drawing of the two alignment field kinds into a window.
// Bar graph of a reading 0..255 at (row, column): scale, "0" and "255",
// the range marks of "LOW..HIGH", the pointer and the reading under it;
// with a range the verdict ("OUT OF RANGE" or blank) goes to row
// `verdict_row`, column `verdict_column`.
struct BarRange {
  bool present = false;
  unsigned low = 0, high = 255;
};
BarRange ParseBarRange(std::string_view text);  // "119..135"; anything else = none
bool ReadingInRange(const BarRange& range, unsigned reading);
void DrawBarGraph(ui::WindowHandle w, int row, int column, unsigned reading, const BarRange& range,
                  int verdict_row, int verdict_column);
// Two-state box of width `width` at (row, column): state 1 text above,
// state 0 below, the current one highlighted.
void DrawIndicator(ui::WindowHandle w, int row, int column, int width, std::string_view state0,
                   std::string_view state1, int state);

}  // namespace kvx
