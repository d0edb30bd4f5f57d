// The printout walk over the editor's screen table. Ordinary screens print
// their form once; the screens that list entries (a bank's channels, its
// search groups, the status messages) are walked by one routine from a
// table of their layouts, loading their entries through the screens' own
// loads.
#include "print/customer_printout.h"

#include <algorithm>
#include <memory>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/screen_table.h"
#include "editor/screens/channel_data_screen.h"
#include "editor/screens/search_group_screens.h"
#include "editor/screens/signalling_screens.h"
#include "platform/result_codes.h"
#include "platform/system_info.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "text/text_table.h"

namespace kvx {

namespace {

constexpr int kScreensPerStep = 2;
constexpr int kLinesAfterScreen = 6;
constexpr int kLinesAfterHeader = 2;
// Page header places; the rest of the line is the date's and the page's.
constexpr int kHeaderTitleColumn = 1;
constexpr int kHeaderVersionColumn = 40;
constexpr int kHeaderDateColumn = 52;
constexpr int kHeaderPageColumn = 68;
// Wrapped text: characters on a line, lines on a page below the block's start.
constexpr std::size_t kWrapWidth = 77;
constexpr int kPageLines = 60;

// The screens of a kind that lists entries: `per_load` entries per form
// load, loaded by the screen's own `show_from`; `block_of` tells an item's
// block (-1: the header, printed with the first load only); a page break
// before entry `first_break` and every `break_every` after it.
struct EntryLayout {
  ScreenKind kind;
  int (*count)(int screen);
  int (*show_from)(ui::Form& form, int first);
  int (*block_of)(int item);
  int per_load;
  int first_break;
  int break_every;
};

int ChannelsOf(int s) { return TheCustomerData().ChannelCount(static_cast<std::uint8_t>(ScreenBank(s))); }
int GroupsOf(int s) { return TheCustomerData().SearchGroupCount(static_cast<std::uint8_t>(ScreenBank(s))); }
int StatusMessagesOf(int) { return std::min<int>(ParameterByte(kParamStatusMessageCount), signalling::kStatusEntries); }

constexpr EntryLayout kEntryLayouts[] = {
    {ScreenKind::kChannelData, ChannelsOf, ShowChannelsFrom, channel_screen::BlockOfItem, channel_screen::kBlocks,
     6, 8},
    {ScreenKind::kSearchGroups, GroupsOf, ShowSearchGroupsFrom, search_group_layout::GroupRowOfItem,
     search_group_layout::kRows, 12, 12},
    {ScreenKind::kStatusMessages, StatusMessagesOf, ShowStatusMessagesFrom, signalling::StatusRowOfItem,
     signalling::kStatusRows, 40, 40},
};

const EntryLayout* LayoutOf(int screen) {
  const ScreenKind kind = KindOfScreen(screen);
  for (const EntryLayout& layout : kEntryLayouts)
    if (layout.kind == kind) return &layout;
  return nullptr;
}

bool PageBreakBefore(const EntryLayout& layout, int entry) {
  return entry >= layout.first_break && (entry - layout.first_break) % layout.break_every == 0;
}

std::string& DateOverride() {
  static std::string date;
  return date;
}

using Stop = PrintStop;

// Every step of a printout returns ResultOk to go on.
#define KVX_PRINT(call)                                 \
  do {                                                  \
    if (const Result r_ = (call); r_ != ResultOk) return r_; \
  } while (false)

Result PageHeader() {
  PrinterState& p = ThePrinter();
  std::string title = GetMessage(TextTitleFormat);
  if (const auto at = title.find("%s"); at != std::string::npos) title.replace(at, 2, "Development");
  const std::string date = PrintoutDate();
  KVX_PRINT(PrintNewBlock());
  KVX_PRINT(PrintAt(kHeaderTitleColumn, 0, title));
  KVX_PRINT(PrintAt(kHeaderVersionColumn, 0, GetMessage(TextProgrammerVersion)));
  KVX_PRINT(PrintAt(kHeaderDateColumn, 0, date));
  KVX_PRINT(PrintAt(kHeaderPageColumn, 0, GetMessage(TextPage) + " " + std::to_string(p.page)));
  KVX_PRINT(PrintLineFeeds(kLinesAfterHeader));
  ++p.page;
  p.page_started = false;
  return ResultOk;
}

// The value of an item as the screen shows it; none for a label.
std::optional<std::string> ValueText(const ui::Field& f) {
  switch (f.type) {
    case ui::FieldType::Label:
      if (f.text.empty()) return std::nullopt;
      return f.text;
    case ui::FieldType::Text:
    case ui::FieldType::Number:
    case ui::FieldType::SignedNumber:
    case ui::FieldType::Decimal:
    case ui::FieldType::Tenths:
    case ui::FieldType::Hex:
    case ui::FieldType::Toggle:
    case ui::FieldType::Choice:
    case ui::FieldType::EntryList: return f.text;
    default: return std::string("bad TYPE");
  }
}

// What one item puts on one line: its label and its value when they share
// the line (the value may lie inside the label's blanks, as the units do),
// or one of them, or a line of a wrapped text.
struct PrintUnit {
  int row = 0;
  int column = 0;
  std::vector<std::pair<int, std::string>> texts;  // column, text
};

void AddUnits(const ui::Form& form, int item, std::vector<PrintUnit>& units) {
  const ui::Field& f = form.field(item);
  if (ui::FieldIsHidden(f.flags)) return;
  if (f.type == ui::FieldType::Label && f.label.empty() && f.text.empty()) return;
  std::optional<PrintUnit> label;
  if (!f.label.empty()) label = PrintUnit{f.label_row, f.label_column, {{f.label_column, f.label}}};
  std::vector<PrintUnit> values;
  if (f.type == ui::FieldType::Text && f.lines > 1) {
    const int lines = std::max(1, kPageLines - f.row);
    const std::vector<std::string> wrapped = WrapPrintText(f.text, kWrapWidth, static_cast<std::size_t>(lines));
    for (std::size_t k = 0; k < wrapped.size(); ++k)
      values.push_back({f.row + static_cast<int>(k), f.column, {{f.column, wrapped[k]}}});
  } else if (const std::optional<std::string> value = ValueText(f); value && !value->empty()) {
    values.push_back({f.row, f.column, {{f.column, *value}}});
  }
  if (label && !values.empty() && values.front().row == label->row) {
    label->column = std::min(label->column, values.front().column);
    label->texts.push_back(values.front().texts.front());
    values.erase(values.begin());
  }
  if (label) units.push_back(std::move(*label));
  for (PrintUnit& v : values) units.push_back(std::move(v));
}

// The units top to bottom, left to right: the printer cannot go back up a
// line, and a screen's field list need not run in reading order. Esc is
// read after each unit.
Stop PrintUnits(std::vector<PrintUnit> units, int line_offset) {
  std::stable_sort(units.begin(), units.end(), [](const PrintUnit& a, const PrintUnit& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  for (const PrintUnit& u : units) {
    for (const auto& [column, text] : u.texts)
      if (const Result r = PrintAt(column, u.row + line_offset, text); r != ResultOk) return {false, r};
    if (EscapePressed()) return {true, ResultOk};
  }
  return {};
}

// The items of the form for which `wanted` holds.
template <typename Wanted>
Stop PrintItemsWhere(const ui::Form& form, int line_offset, Wanted wanted) {
  std::vector<PrintUnit> units;
  for (int item = 0; item < form.field_count(); ++item)
    if (wanted(item)) AddUnits(form, item, units);
  return PrintUnits(std::move(units), line_offset);
}

Result ScreenTitle(int screen) {
  KVX_PRINT(PrintNewBlock());
  KVX_PRINT(PrintAt(1, 0, GetMessage(ScreenTable[static_cast<std::size_t>(screen)].title)));
  KVX_PRINT(PrintAt(1, 1, " "));
  return PrintNewBlock();
}

// Where the blocks of a load lie on the screen. On paper the entries follow
// each other at the screen's distance, closed up to one blank line between
// blocks taller than a line.
struct BlockPlaces {
  std::vector<int> top;  // the first row of each block
  int pitch = 1;         // rows from one entry to the next on paper
};

BlockPlaces PlacesOf(const ui::Form& form, const EntryLayout& layout) {
  BlockPlaces places;
  places.top.assign(static_cast<std::size_t>(layout.per_load), 0xFF);
  int bottom = 0;
  for (int item = 0; item < form.field_count(); ++item) {
    const int block = layout.block_of(item);
    if (block < 0 || block >= layout.per_load) continue;
    const ui::Field& f = form.field(item);
    int& top = places.top[static_cast<std::size_t>(block)];
    const auto row_used = [&](int row) {
      top = std::min(top, row);
      if (block == 0) bottom = std::max(bottom, row);
    };
    if (!f.label.empty()) row_used(f.label_row);
    if (f.type != ui::FieldType::Label) row_used(f.row);
  }
  for (int& top : places.top)
    if (top == 0xFF) top = 0;  // a block without items prints nothing
  const int height = bottom - places.top.front() + 1;
  const int apart = layout.per_load > 1 ? places.top[1] - places.top[0] : height + 1;
  places.pitch = std::max(1, std::min(apart, height + 1));
  return places;
}

// A started line is ended before the form feed.
Stop NewPage() {
  if (const Result r = PrintNewBlock(); r != ResultOk) return {false, r};
  if (const Result r = PrintFormFeed(); r != ResultOk) return {false, r};
  if (EscapePressed()) return {true, ResultOk};
  if (const Result r = PageHeader(); r != ResultOk) return {false, r};
  return {false, PrintNewBlock()};
}

// The header with the first load, then every entry that exists in its
// block, loaded by the screen itself `per_load` at a time.
Stop PrintEntries(ui::Form& form, int screen, const EntryLayout& layout) {
  PrinterState& p = ThePrinter();
  if (p.page_started) {
    if (const Stop s = NewPage(); s.stopped()) return s;
  }
  if (const Result r = ScreenTitle(screen); r != ResultOk) return {false, r};
  const int count = layout.count(screen);
  int top = layout.show_from(form, 0);
  const BlockPlaces places = PlacesOf(form, layout);
  if (const Stop s = PrintItemsWhere(form, 0, [&](int item) { return layout.block_of(item) < 0; }); s.stopped())
    return s;
  p.page_started = true;
  int page_top = places.top.front();  // where the page's first entry goes
  int page_first = 0;
  for (int entry = 0; entry < count; ++entry) {
    if (entry < top || entry >= top + layout.per_load) top = layout.show_from(form, entry);
    const int block = entry - top;
    if (block < 0 || block >= layout.per_load) break;  // the screen cannot show it
    if (PageBreakBefore(layout, entry)) {
      if (const Stop s = NewPage(); s.stopped()) return s;
      page_top = 0;
      page_first = entry;
    }
    const int offset = page_top + (entry - page_first) * places.pitch - places.top[static_cast<std::size_t>(block)];
    if (const Stop s = PrintItemsWhere(form, offset, [&](int item) { return layout.block_of(item) == block; });
        s.stopped())
      return s;
  }
  return {};
}

// One screen of the walk; its form as the editor builds it.
Stop PrintScreen(int screen) {
  const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
  std::unique_ptr<ui::Form> form = d.create ? d.create(d, screen) : nullptr;
  if (!form) {
    ShowMessage(ErrNoMemory);
    return {false, ErrNoMemory};
  }
  if (d.hook) d.hook(*form, screen, kNoParameterField, 0, 0, 0);
  if (const EntryLayout* layout = LayoutOf(screen)) {
    if (const Stop s = PrintEntries(*form, screen, *layout); s.stopped()) return s;
  } else {
    if (const Result r = ScreenTitle(screen); r != ResultOk) return {false, r};
    if (const Stop s = PrintItemsWhere(*form, 0, [](int) { return true; }); s.stopped()) return s;
  }
  ThePrinter().page_started = true;
  return {false, PrintLineFeeds(kLinesAfterScreen)};
}

int NextPrintedScreen(int screen) {
  while (screen < kScreenCount && !ScreenAvailable(screen)) ++screen;
  return std::min(screen, kPrintDone);
}

Result Printout(MessageNumber progress, PrintoutForm form) {
  if (OpenPrinter(PrinterDestination()) != ResultOk) return ErrPrinterNotReady;
  int width = 0;
  const BoxHandle box = ShowTextBox(progress, TextPressEscToAbort, NoText, false, 0, 0, 0, width);
  // The screens are built, never shown: the key bar stays as it is.
  SetKeyBarsFrozen(true);
  const Result walked = PrintScreens(form);
  SetKeyBarsFrozen(false);
  const Result closed = ClosePrinter();
  CloseBox(box);
  return walked != ResultOk ? walked : closed;
}

// The walk; the printer's screen is left where it stopped.
Result Walk(PrintoutForm form) {
  PrinterState& p = ThePrinter();
  // The short form leaves out the notes: its page begins with the hardware.
  p.screen = form == PrintoutForm::Short ? kHardwareScreen : kNotesScreen;
  bool stop = false;
  while (!stop) {
    p.screen = NextPrintedScreen(p.screen);
    if (p.screen >= kPrintDone || EscapePressed()) break;
    if (const Result r = PageHeader(); r != ResultOk) return r;
    for (int printed = 0; printed < kScreensPerStep && !stop; ++printed) {
      const int screen = NextPrintedScreen(p.screen);
      p.screen = screen;
      if (screen >= kPrintDone) break;
      const Stop s = PrintScreen(screen);
      p.screen = screen + 1;
      if (s.result != ResultOk) return s.result;
      stop = s.escape;
      // A screen of entries ends the page it finished on.
      if (LayoutOf(screen)) break;
    }
    if (const Result r = PrintFormFeed(); r != ResultOk) return r;
    if (form == PrintoutForm::Short) break;
  }
  return ResultOk;
}

}  // namespace

Result PrintScreens(PrintoutForm form) {
  // The channel frequencies are shown in the band of the data's hardware code.
  RefreshWorkingHardwareCode();
  const Result r = Walk(form);
  ThePrinter().screen = kPrintDone;
  return r;
}

Result PrintCustomerData() { return Printout(TextPrintingCustomerData, PrintoutForm::Full); }
Result PrintShortForm() { return Printout(TextPrintingShortForm, PrintoutForm::Short); }

void SetPrintoutDate(std::string date) { DateOverride() = std::move(date); }
std::string PrintoutDate() { return DateOverride().empty() ? LocalDateText() : DateOverride(); }

std::vector<std::string> WrapPrintText(std::string_view text, std::size_t width, std::size_t max_lines) {
  std::vector<std::string> lines;
  if (width == 0 || max_lines == 0) return lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view paragraph = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    do {
      std::string_view line = paragraph;
      if (line.size() > width) {
        const std::size_t blank = paragraph.substr(0, width + 1).rfind(' ');
        line = paragraph.substr(0, blank == std::string_view::npos || blank == 0 ? width : blank);
      }
      paragraph.remove_prefix(line.size());
      if (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
      lines.emplace_back(line);
      if (lines.size() == max_lines && (!paragraph.empty() || !text.empty())) {
        std::string& last = lines.back();
        if (last.size() + 3 > width) last.resize(width - std::min<std::size_t>(width, 3));
        last += "...";
        return lines;
      }
    } while (!paragraph.empty());
  }
  return lines;
}

}  // namespace kvx
