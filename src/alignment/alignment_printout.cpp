#include "alignment/alignment_printout.h"

#include <string>
#include <vector>

#include "alignment/universal_cal_pages.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "text/message_file.h"

namespace kvx {
namespace {

constexpr int kProgressMode = 4;
constexpr int kProgressWidth = 30;

constexpr int kHeaderWidth = 79;
constexpr int kPageNumberEnd = 76;
constexpr int kDateLineEnd = 79;
constexpr ParameterNumber kHardwareCodeParameter = 219;
constexpr std::size_t kHardwareCodeCharacters = 16;
constexpr ParameterNumber kSerialNumberParameter = 51;
constexpr std::size_t kSerialNumberCharacters = 8;

constexpr int kFirstTonePage = 2;
constexpr int kTonePages = 9;
constexpr int kTonePagesPerSheet = 2;
constexpr int kOtherPage = 11;

using Stop = PrintStop;
Stop Failed(Result r) { return {false, r}; }

#define KVX_PRINT_STEP(call)                                      \
  do {                                                            \
    if (const Result r_ = (call); r_ != ResultOk) return Failed(r_); \
  } while (false)

std::string RawText(ParameterNumber p, std::size_t length) {
  std::vector<std::uint8_t> bytes(length, ' ');
  TheCustomerData().ReadParameterRaw(p, 0, 0, 0, bytes.data(), static_cast<std::uint8_t>(length));
  std::string text(bytes.begin(), bytes.end());
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

int Column(int end, const std::string& text) { return std::max(0, end - static_cast<int>(text.size())); }

Stop PageHeader(int n) {
  KVX_PRINT_STEP(PrintNewBlock());
  const std::string title = GetMessage(TextAlignmentPrintoutTitle);
  KVX_PRINT_STEP(PrintAt((kHeaderWidth - static_cast<int>(title.size())) / 2, 0, title));
  const std::string page = GetMessage(TextPage) + " " + std::to_string(n);
  KVX_PRINT_STEP(PrintAt(Column(kPageNumberEnd, page), 0, page));
  KVX_PRINT_STEP(PrintAt(1, 2, GetMessage(TextHardwareCode) + "  " + RawText(kHardwareCodeParameter, kHardwareCodeCharacters)));
  const std::string date = GetMessage(TextDate) + "         " + PrintoutDate();
  const int date_column = Column(kDateLineEnd, date);
  KVX_PRINT_STEP(PrintAt(date_column, 2, date));
  KVX_PRINT_STEP(PrintAt(date_column, 4,
                         GetMessage(TextSerialNumber) + "  " + RawText(kSerialNumberParameter, kSerialNumberCharacters)));
  return {};
}

Stop PrintParameterPage(int page) {
  KVX_PRINT_STEP(PrintNewBlock());
  KVX_PRINT_STEP(PrintAt(1, 1, GetMessage(ParameterPage(page).title)));
  KVX_PRINT_STEP(PrintNewBlock());
  const bool narrowband = NarrowbandRadio();
  for (const ParameterPageField& f : ParameterPageFields(page)) {
    if (f.narrowband && !narrowband) continue;
    if (f.label != NoTableText) KVX_PRINT_STEP(PrintAt(f.label_column, f.label_row, GetMessage(f.label)));
    if (f.width > 0) {
      const std::string value = PrintedFieldText(f);
      if (!value.empty()) KVX_PRINT_STEP(PrintAt(f.column, f.row, value));
    }
    if (EscapePressed()) return {true};
  }
  KVX_PRINT_STEP(PrintAt(0, ThePrinter().line + 2, ""));
  return {};
}

Stop PrintAll() {
  if (Stop s = PageHeader(1); s.stopped()) return s;
  for (int page : {0, 1})
    if (Stop s = PrintParameterPage(page); s.stopped()) return s;
  KVX_PRINT_STEP(PrintFormFeed());
  KVX_PRINT_STEP(PrinterReady());
  int sheet = 2;
  if (Stop s = PageHeader(sheet); s.stopped()) return s;
  for (int t = 0; t < kTonePages; ++t) {
    if (Stop s = PrintParameterPage(kFirstTonePage + t); s.stopped()) return s;
    if (t % kTonePagesPerSheet == kTonePagesPerSheet - 1 && t + 1 < kTonePages) {
      KVX_PRINT_STEP(PrintFormFeed());
      if (Stop s = PageHeader(++sheet); s.stopped()) return s;
    }
  }
  if (Stop s = PrintParameterPage(kOtherPage); s.stopped()) return s;
  KVX_PRINT_STEP(PrintFormFeed());
  KVX_PRINT_STEP(PrinterReady());
  return {};
}

}  // namespace

Result PrintAlignmentPages() { return PrintAll().result; }

Result PrintAlignmentParameters() {
  if (OpenPrinter(PrinterDestination()) != ResultOk) return ErrPrinterNotReady;
  if (const Result r = PrinterReady(); r != ResultOk) {
    ClosePrinter();
    return r;
  }
  int width = kProgressWidth;
  const BoxHandle box = ShowTextBox(TextPrintingAlignment, TextPressEscToAbort, NoText, false, 0, 0, kProgressMode, width);
  const Result printed = PrintAlignmentPages();
  const Result closed = ClosePrinter();
  CloseBox(box);
  return printed != ResultOk ? printed : closed;
}

void RunAlignmentPrintout() { (void)PrintAlignmentParameters(); }

}  // namespace kvx
