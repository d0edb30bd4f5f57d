#include "alignment/page_set.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include "alignment/readout.h"
#include "alignment/alignment_tables.h"
#include "dialogs/dialogs.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/attributes.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace kvx {
namespace {

// Line-drawing characters of code page 437.
constexpr std::uint8_t kHorizontal = 0xC4;
constexpr std::uint8_t kVertical = 0xB3;
constexpr std::uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr std::uint8_t kTeeLeft = 0xC3, kTeeRight = 0xB4;
constexpr std::uint8_t kPointer = 0x18;
constexpr int kInstructionColumn = 3;

// Standard bindings of F1 and the exit key, no idle routine; the exit key
// stays disabled while a page set runs.
void StandardPageKeys() {
  ui::RestoreStandardBindings();
  ui::DisableKey(ui::key::kExit);
  ui::BindKey(ui::key::kHelp, [] { ShowHelp(); });
}

int GotoMenu(const PageSet& set, int page) {
  std::vector<ui::MenuItem> items;
  for (std::size_t i = 0; i < set.goto_items.size(); ++i) {
    std::string text = GetMessage(set.goto_items[i].text);
    text.erase(text.find_last_not_of(' ') + 1);  // page titles are padded
    items.push_back({std::move(text), static_cast<std::int16_t>(i)});
  }
  ui::MenuOptions options;
  options.title = GetMessage(TextGotoTitle);
  options.help_topic = set.goto_help_topic;
  options.selected_value = set.highlight ? set.highlight(page) : GotoHighlight(set.goto_items, page);
  const int chosen = ui::ShowMenu(items, options);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= set.goto_items.size()) return -1;
  return set.goto_items[static_cast<std::size_t>(chosen)].page;
}

}  // namespace

int WrapPageTurn(ui::PageDirection direction, PageSetState& state, int page_count) {
  if (page_count <= 0) return 0;
  const int step = direction == ui::PageDirection::Backward ? -1 : 1;
  return ((state.page + step) % page_count + page_count) % page_count;
}

namespace {

bool Applies(const RunPage& p, PageTurnConditions c) {
  if (p.page < 0) return false;
  switch (p.needs) {
    case PageNeeds::kNarrowband: return c.narrowband;
    case PageNeeds::kDigital: return c.digital;
    case PageNeeds::kNothing: break;
  }
  return true;
}

// The first (or last) page of a run that applies; -1 when none does.
int EndPage(const PageRun& run, PageTurnConditions c, bool last) {
  int found = -1;
  for (const RunPage& p : run.pages) {
    if (!Applies(p, c)) continue;
    found = p.page;
    if (!last) break;
  }
  return found;
}

// Steps the run's counters one sub-step on (or back); false when they are at
// their last (or first) step already, and then they are left as they are.
bool StepCounters(const PageRun& run, PageSetState& state, int by) {
  auto& c = state.counters;
  const auto at_end = [&](const SubStepCounter& s) {
    return s.counter < 0 || (by > 0 ? c[s.counter] >= s.count : c[s.counter] <= 1);
  };
  if (at_end(run.outer) && at_end(run.inner)) return false;
  if (run.inner.counter >= 0 && !at_end(run.inner)) {
    c[run.inner.counter] = static_cast<std::uint8_t>(c[run.inner.counter] + by);
  } else {
    if (run.inner.counter >= 0) c[run.inner.counter] = by > 0 ? 1 : run.inner.count;
    c[run.outer.counter] = static_cast<std::uint8_t>(c[run.outer.counter] + by);
  }
  if (run.follower >= 0 && run.outer.counter >= 0) c[run.follower] = c[run.outer.counter];
  return true;
}

void EnterRun(const PageRun& run, PageSetState& state, bool at_last) {
  for (const SubStepCounter& s : {run.outer, run.inner, run.also[0], run.also[1]})
    if (s.counter >= 0) state.counters[s.counter] = at_last ? s.count : 1;
  if (run.follower >= 0 && run.outer.counter >= 0) state.counters[run.follower] = state.counters[run.outer.counter];
}

}  // namespace

int TurnThroughRuns(std::span<const PageRun> runs, ui::PageDirection direction, PageSetState& state,
                    PageTurnConditions conditions) {
  if (direction == ui::PageDirection::None) return state.page;
  const bool forward = direction == ui::PageDirection::Forward;
  const int n = static_cast<int>(runs.size());
  for (int r = 0; r < n; ++r) {
    const PageRun& run = runs[static_cast<std::size_t>(r)];
    const auto& pages = run.pages;
    const auto here = std::find_if(pages.begin(), pages.end(), [&](const RunPage& p) { return p.page == state.page; });
    if (here == pages.end()) continue;
    // The next page of this run that applies.
    if (forward) {
      for (auto p = here + 1; p != pages.end(); ++p)
        if (Applies(*p, conditions)) return p->page;
      if (run.backward_only) return state.page;
    } else {
      for (auto p = here; p != pages.begin();)
        if (Applies(*--p, conditions)) return p->page;
    }
    if (StepCounters(run, state, forward ? 1 : -1)) return EndPage(run, conditions, !forward);
    // On to the next run that applies, round the ring.
    for (int k = 1; k <= n; ++k) {
      const PageRun& next = runs[static_cast<std::size_t>(((r + (forward ? k : -k)) % n + n) % n)];
      if (forward && next.backward_only) continue;
      const int page = EndPage(next, conditions, !forward);
      if (page < 0) continue;
      EnterRun(next, state, !forward);
      return page;
    }
    return state.page;
  }
  return state.page;
}

int GotoHighlight(std::span<const GotoItem> items, int page) {
  int chosen = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].page <= page) chosen = static_cast<int>(i);
  return chosen;
}

void LeaveAfterRadioError(Result result) {
  ShowMessage(result);
  ui::PushKey(ui::key::kEscape);
}

void InstallReadout(std::function<Result()> read, bool limited) {
  ResetReadoutClock();
  // A limited readout sleeps until its next reading is due, so the program
  // wakes once per reading while no key comes.
  ui::SetIdleInterval(limited ? static_cast<int>(ReadoutIntervalMs(TheSetupRecord().ReadoutRate())) + 1
                              : ui::kDefaultIdleIntervalMs);
  ui::SetIdleHook([read = std::move(read), limited] {
    if (limited && !ReadoutDue()) {
      ui::SetIdleInterval(static_cast<int>(ReadoutWaitMs()));
      return;
    }
    if (Result r = read()) {
      // One message per failure: the page set closes on the Escape pushed.
      ui::ClearIdleHook();
      LeaveAfterRadioError(r);
      return;
    }
    if (limited) ui::SetIdleInterval(static_cast<int>(ReadoutWaitMs()));
  });
}

Result RunPageSet(const PageSet& set, PageSetState& state) {
  const int count = static_cast<int>(set.pages.size());
  if (count == 0) return ErrNoMemory;
  std::vector<std::unique_ptr<ui::Form>> forms;
  std::vector<ui::Form*> pages;
  for (int i = 0; i < count; ++i) {
    const ProcedurePage& page = set.pages[static_cast<std::size_t>(i)];
    auto form = ui::CreateForm({.title = "", .rows = kPageRows, .columns = kPageColumns, .row = 1,
                                .column = 0, .help_topic = page.help_topic});
    if (!form) return ErrNoMemory;
    ui::Field field;
    field.type = ui::FieldType::Action;
    field.flags = ui::kFieldKeepHotKeys;  // F5 and F1 stay bound inside the routine
    field.row = kPageRows - 1;
    field.column = kPageColumns - 1;
    field.width = 1;
    ui::Form* self = form.get();
    field.edit = [&state, run = page.run, self](ui::Form&, int) {
      ui::WindowClear(self->window());
      PageContext context(*self, state);
      if (run) run(context);
      return ui::FieldEditEnd{};  // the key that ended the routine is in the look-ahead
    };
    form->AddField(std::move(field));
    pages.push_back(form.get());
    forms.push_back(std::move(form));
  }

  const ui::KeyBindings saved = ui::SaveAllKeys();
  const ui::IdleHook saved_idle = ui::CurrentIdleHook();
  const int saved_interval = ui::IdleInterval();
  StandardPageKeys();
  ui::BindKey(ui::key::kGoto, [&state] {
    state.goto_requested = true;
    ui::PushKey(ui::key::kEscape);
  });
  const ui::PageHook hook = [&](ui::PageDirection direction, int page) -> ui::PageDecision {
    // The page being left loses its readout and key bindings.
    StandardPageKeys();
    state.page = page;
    if (direction == ui::PageDirection::None) {
      if (!state.goto_requested) return {true, page};
      state.goto_requested = false;
      const int chosen = GotoMenu(set, page);
      if (chosen >= 0 && chosen < count) {
        state.page = chosen;
        state.ResetCounters();
      }
      return {false, state.page};
    }
    const PageTurnRule turn = set.turn ? set.turn : WrapPageTurn;
    state.page = std::clamp(turn(direction, state, count), 0, count - 1);
    return {false, state.page};
  };
  const ui::FormExit exit = ui::RunPages(pages, hook, std::clamp(state.page, 0, count - 1));
  for (auto& form : forms) ui::CloseForm(*form);
  ui::RestoreKeys(saved);
  if (saved_idle) ui::SetIdleHook(saved_idle);
  else ui::ClearIdleHook();
  ui::SetIdleInterval(saved_interval);
  ui::RefreshScreen();
  return exit.reason == ui::FormExit::Reason::NoMemory ? ErrNoMemory : ResultOk;
}

// ---- The page's texts

void PageContext::Title(MessageNumber text) { TextAt(0, 0, GetMessage(text)); }

void PageContext::TitleAt(int column, std::string_view text) { TextAt(0, column, text); }

std::string WrapInstruction(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t line_start = 0;  // where the line being filled starts in `out`
  bool broken = false;         // that line was started by a break
  for (const char c : text) {
    if (c == '\n') {
      out += c;
      line_start = out.size();
      broken = false;
      continue;
    }
    if (c == ' ' && broken && out.size() == line_start) continue;
    if (out.size() - line_start >= width) {
      broken = true;
      if (c == ' ') {
        out += '\n';
        line_start = out.size();
        continue;
      }
      const std::size_t space = out.rfind(' ');
      if (space != std::string::npos && space > line_start) {
        out[space] = '\n';
        line_start = space + 1;
        const std::size_t word = out.find_first_not_of(' ', line_start);
        out.erase(line_start, (word == std::string::npos ? out.size() : word) - line_start);
      } else {
        out += '\n';  // a word longer than the line is cut
        line_start = out.size();
      }
    }
    out += c;
  }
  return out;
}

void PageContext::Instruction(int row, int number) {
  constexpr std::size_t width = kPageColumns - kInstructionColumn;
  TextAt(row, kInstructionColumn, WrapInstruction(AlignmentInstruction(number), width));
}

void PageContext::TextAt(int row, int column, std::string_view cp437) {
  std::size_t start = 0;
  for (int r = row; start <= cp437.size(); ++r) {
    const std::size_t end = cp437.find('\n', start);
    const std::string_view line = cp437.substr(start, end == std::string_view::npos ? end : end - start);
    ui::WindowWrite(form_.window(), r, column, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void PageContext::ShowValue(int row, MessageNumber label, unsigned value) {
  const std::string text = GetMessage(label);
  char number[8];
  std::snprintf(number, sizeof number, "%3u", value);
  const int column = kInstructionColumn + static_cast<int>(text.size()) + 1;
  ui::WindowWrite(form_.window(), row, kInstructionColumn, text);
  ui::WindowWrite(form_.window(), row, column, number, ui::attr::kField);
  Refresh();
}

void PageContext::Refresh() { ui::RefreshScreen(); }

// ---- Field drawings

BarRange ParseBarRange(std::string_view text) {
  BarRange range;
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos || dots == 0 || dots + 2 >= text.size()) return range;
  unsigned low = 0, high = 0;
  const char* first = text.data();
  const auto a = std::from_chars(first, first + dots, low);
  const auto b = std::from_chars(first + dots + 2, first + text.size(), high);
  if (a.ec != std::errc{} || a.ptr != first + dots || b.ec != std::errc{} || b.ptr != first + text.size() ||
      low > 255 || high > 255 || low > high) {
    return range;
  }
  return {true, low, high};
}

bool ReadingInRange(const BarRange& range, unsigned reading) {
  return !range.present || (reading >= range.low && reading <= range.high);
}

void DrawBarGraph(ui::WindowHandle w, int row, int column, unsigned reading, const BarRange& range,
                  int verdict_row, int verdict_column) {
  reading = std::min(reading, 255u);
  const int c = column;
  ui::WindowFill(w, row + 1, c, 2, 66, ' ');
  ui::WindowPut(w, row, c + 1, kTeeLeft);
  ui::WindowFill(w, row, c + 2, 1, 62, kHorizontal);
  ui::WindowPut(w, row, c + 64, kTeeRight);
  ui::WindowWrite(w, row + 1, c, "0");
  ui::WindowWrite(w, row + 1, c + 65, "255");
  if (range.present) {
    if (range.low != 0) ui::WindowPut(w, row, c + 1 + static_cast<int>(range.low / 4), '>');
    if (range.high < 255) ui::WindowPut(w, row, c + 1 + static_cast<int>(range.high / 4), '<');
  }
  ui::WindowPut(w, row + 1, c + 1 + static_cast<int>(reading / 4), kPointer);
  char text[8];
  std::snprintf(text, sizeof text, reading > 9 ? "%3u" : " %1u ", reading);
  ui::WindowWrite(w, row + 2, c + static_cast<int>(reading / 4), text);
  if (range.present) {
    if (ReadingInRange(range, reading)) ui::WindowFill(w, verdict_row, verdict_column, 1, 15, ' ');
    else ui::WindowWrite(w, verdict_row, verdict_column, GetMessage(TextOutOfRange), ui::attr::kHighlight);
  }
}

void DrawIndicator(ui::WindowHandle w, int row, int column, int width, std::string_view state0,
                   std::string_view state1, int state) {
  const int c = column, r = row, wd = width;
  for (int k : {0, 2, 4}) ui::WindowFill(w, r + k, c + 1, 1, wd - 1, kHorizontal);
  for (int k : {1, 3}) {
    ui::WindowPut(w, r + k, c, kVertical);
    ui::WindowPut(w, r + k, c + wd, kVertical);
  }
  ui::WindowPut(w, r, c, kTopLeft);
  ui::WindowPut(w, r, c + wd, kTopRight);
  ui::WindowPut(w, r + 4, c, kBottomLeft);
  ui::WindowPut(w, r + 4, c + wd, kBottomRight);
  ui::WindowPut(w, r + 2, c, kTeeLeft);
  ui::WindowPut(w, r + 2, c + wd, kTeeRight);
  const std::string blank(static_cast<std::size_t>(std::max(wd - 2, 0)), ' ');
  ui::WindowWrite(w, r + 1, c + 1, blank);
  ui::WindowWrite(w, r + 3, c + 1, blank);
  ui::WindowWrite(w, r + 1, c + 2, state1, state == 1 ? ui::attr::kHighlight : ui::attr::kWindow);
  ui::WindowWrite(w, r + 3, c + 2, state0, state == 0 ? ui::attr::kHighlight : ui::attr::kWindow);
}

}  // namespace kvx
