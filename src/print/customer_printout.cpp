// The printout walk over the editor's screen table. Ordinary screens print
// their form once; the screens that list entries (a bank's channels, its
// search groups, the status messages) are walked by one routine from a
// table of their layouts, loading their entries through the screen's hook.
#include "print/customer_printout.h"

#include <algorithm>
#include <memory>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/screen_table.h"
#include "platform/result_codes.h"
#include "platform/system_info.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "text/text_table.h"

namespace kvx {

namespace {

constexpr MessageNumber kTextVersion = 2;
constexpr MessageNumber kTextPressEscToAbort = 46;
constexpr MessageNumber kTextTitleFormat = 56;  // "KVX40 %s Programmer"
constexpr MessageNumber kTextPrintingCustomerData = 80;
constexpr MessageNumber kTextPage = 269;
constexpr MessageNumber kTextPrintingShortForm = 1005;

constexpr int kShortFormFirstScreen = 1;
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

// Parameters that count a layout's entries.
constexpr ParameterNumber kStatusMessageCount = 130;
constexpr ParameterNumber kStatusDigits = 295;
constexpr int kStatusScreen = 59;

// A screen that lists entries: `per_load` entries per form load, selected
// through the screen's hook with `select` and the entry; a page break
// before entry `first_break` and every `break_every` after it.
struct EntryLayout {
  bool (*matches)(int screen);
  int (*count)(int screen);
  ParameterNumber select;
  bool entry_in_index1;  // status messages: the entry is index1, else index2 with the bank as index1
  int per_load;
  int first_break;
  int break_every;
};

bool IsChannelDataScreen(int s) { return s >= 10 && s <= 39 && (s - 10) % 3 == 0; }
bool IsSearchGroupScreen(int s) { return s >= 10 && s <= 39 && (s - 10) % 3 == 1; }
bool IsStatusScreen(int s) { return s == kStatusScreen; }
int ChannelsOf(int s) { return TheCustomerData().ChannelCount(static_cast<std::uint8_t>(ScreenBank(s))); }
int GroupsOf(int s) { return TheCustomerData().SearchGroupCount(static_cast<std::uint8_t>(ScreenBank(s))); }
int StatusMessagesOf(int) { return ParameterByte(kStatusMessageCount); }

constexpr EntryLayout kEntryLayouts[] = {
    {IsChannelDataScreen, ChannelsOf, kParamReceiveFrequency, false, 2, 6, 8},
    {IsSearchGroupScreen, GroupsOf, kParamGroupProtect, false, 4, 12, 12},
    {IsStatusScreen, StatusMessagesOf, kStatusDigits, true, 17, 40, 40},
};

const EntryLayout* LayoutOf(int screen) {
  for (const EntryLayout& layout : kEntryLayouts)
    if (layout.matches(screen)) return &layout;
  return nullptr;
}

bool PageBreakBefore(const EntryLayout& layout, int entry) {
  return entry >= layout.first_break && (entry - layout.first_break) % layout.break_every == 0;
}

std::string& DateOverride() {
  static std::string date;
  return date;
}

// Stops the walk: Esc was pressed (not a failure) or a result that is one.
struct Stop {
  bool escape = false;
  Result result = ResultOk;
  bool stopped() const { return escape || result != ResultOk; }
};

// Every step of a printout returns ResultOk to go on.
#define KVX_PRINT(call)                                 \
  do {                                                  \
    if (const Result r_ = (call); r_ != ResultOk) return r_; \
  } while (false)

Result PageHeader() {
  PrinterState& p = ThePrinter();
  std::string title = GetMessage(kTextTitleFormat);
  if (const auto at = title.find("%s"); at != std::string::npos) title.replace(at, 2, "Development");
  const std::string date = DateOverride().empty() ? LocalDateText() : DateOverride();
  KVX_PRINT(PrintNewBlock());
  KVX_PRINT(PrintAt(kHeaderTitleColumn, 0, title));
  KVX_PRINT(PrintAt(kHeaderVersionColumn, 0, GetMessage(kTextVersion)));
  KVX_PRINT(PrintAt(kHeaderDateColumn, 0, date));
  KVX_PRINT(PrintAt(kHeaderPageColumn, 0, GetMessage(kTextPage) + " " + std::to_string(p.page)));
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

Result PrintWrapped(const ui::Field& f) {
  const int lines = std::max(1, kPageLines - f.row);
  const std::vector<std::string> wrapped =
      WrapPrintText(f.text, kWrapWidth, static_cast<std::size_t>(lines));
  for (std::size_t k = 0; k < wrapped.size(); ++k)
    KVX_PRINT(PrintAt(f.column, f.row + static_cast<int>(k), wrapped[k]));
  return ResultOk;
}

Result PrintItem(const ui::Form& form, int item) {
  const ui::Field& f = form.field(item);
  if (ui::FieldIsHidden(f.flags)) return ResultOk;
  if (f.type == ui::FieldType::Label && f.label.empty() && f.text.empty()) return ResultOk;
  if (!f.label.empty()) KVX_PRINT(PrintAt(f.label_column, f.label_row, f.label));
  if (f.type == ui::FieldType::Text && f.lines > 1) return PrintWrapped(f);
  const std::optional<std::string> value = ValueText(f);
  if (value && !value->empty()) KVX_PRINT(PrintAt(f.column, f.row, *value));
  return ResultOk;
}

// Items first..last-1; Esc between them ends the walk after the item.
Stop PrintItems(const ui::Form& form, int first, int last) {
  for (int item = first; item < last; ++item) {
    if (const Result r = PrintItem(form, item); r != ResultOk) return {false, r};
    if (EscapePressed()) return {true, ResultOk};
  }
  return {};
}

Result ScreenTitle(int screen) {
  KVX_PRINT(PrintNewBlock());
  KVX_PRINT(PrintAt(1, 0, GetMessage(ScreenTable[static_cast<std::size_t>(screen)].title)));
  KVX_PRINT(PrintAt(1, 1, " "));
  return PrintNewBlock();
}

// Items from the first one of kind Custom on are the entries' blocks,
// split evenly between the entries of a load; the items before are the
// screen's header.
int FirstBlockItem(const ui::Form& form) {
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (row && row->kind == ItemKind::Custom) return item;
  }
  return form.field_count();
}

Stop NewPage() {
  if (const Result r = PrintFormFeed(); r != ResultOk) return {false, r};
  if (EscapePressed()) return {true, ResultOk};
  if (const Result r = PageHeader(); r != ResultOk) return {false, r};
  return {false, PrintNewBlock()};
}

Stop PrintEntries(ui::Form& form, int screen, const EntryLayout& layout) {
  const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
  PrinterState& p = ThePrinter();
  if (p.page_started) {
    if (const Stop s = NewPage(); s.stopped()) return s;
  }
  if (const Result r = ScreenTitle(screen); r != ResultOk) return {false, r};
  const int blocks = FirstBlockItem(form);
  if (const Stop s = PrintItems(form, 0, blocks); s.stopped()) return s;
  p.page_started = true;
  const int block_items = form.field_count() - blocks;
  const int count = layout.count(screen);
  if (block_items <= 0 || !d.hook) return {};
  const int per_entry = std::max(1, block_items / layout.per_load);
  for (int first = 0; first < count; first += layout.per_load) {
    const auto bank = static_cast<std::uint8_t>(ScreenBank(screen));
    if (layout.entry_in_index1) {
      d.hook(form, screen, layout.select, static_cast<std::uint8_t>(first), 0, 0);
    } else {
      d.hook(form, screen, layout.select, bank, static_cast<std::uint16_t>(first), 0);
    }
    if (first > 0) {
      if (const Result r = PrintNewBlock(); r != ResultOk) return {false, r};
    }
    for (int item = blocks; item < form.field_count(); ++item) {
      const int offset = std::min((item - blocks) / per_entry, layout.per_load - 1);
      const int entry = first + offset;
      if (entry >= count) break;
      if ((item - blocks) % per_entry == 0 && PageBreakBefore(layout, entry)) {
        if (const Stop s = NewPage(); s.stopped()) return s;
      }
      if (const Stop s = PrintItems(form, item, item + 1); s.stopped()) return s;
    }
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
    if (const Stop s = PrintItems(*form, 0, form->field_count()); s.stopped()) return s;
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
  const BoxHandle box = ShowTextBox(progress, kTextPressEscToAbort, NoText, false, 0, 0, 0, width);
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
  p.screen = form == PrintoutForm::Short ? kShortFormFirstScreen : 0;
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
  const Result r = Walk(form);
  ThePrinter().screen = kPrintDone;
  return r;
}

Result PrintCustomerData() { return Printout(kTextPrintingCustomerData, PrintoutForm::Full); }
Result PrintShortForm() { return Printout(kTextPrintingShortForm, PrintoutForm::Short); }

void SetPrintoutDate(std::string date) { DateOverride() = std::move(date); }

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
