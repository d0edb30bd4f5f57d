// Both printouts of SAMPLE.DPC and FULL.DPC against golden printouts, Esc in
// the middle of a bank, a print file that fails part way, and the print file
// and a spooler that never wait for a printer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "custdata/channel_bank.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/screen_table.h"
#include "editor/screens/search_group_records.h"
#include "editor/numbers.h"
#include "files/customer_data_file.h"
#include "golden_screen.h"
#include "platform/result_codes.h"
#include "print_file.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "temp_dir.h"
#include "text/message_file.h"
#include "ui/form.h"
#include "ui/interface.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

// tests/print/golden/NAME.lst byte for byte; KVX_UPDATE_GOLDEN=1 writes it.
void ExpectPrintout(const std::string& printed, const std::string& name) {
  test::ExpectPrintout(printed, std::string(KVX_TESTS_DIR) + "/print/golden/" + name + ".lst");
}

class PrintoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    InstallFieldTypeHandlers();
    ASSERT_EQ(ReadCustomerDataFile(KVX_DATA_DIR "/SAMPLE.DPC"), ResultOk);
    // The print file, whatever the setup of the machine says.
    print_.emplace(
        dir_.path(), [this] { return ++escape_checks_ == escape_at_; },
        [this](Result code, const std::string&) { shown_.push_back(code); });
  }
  void TearDown() override {
    print_.reset();
    ui::StopInterface();
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    ui::SetFieldHandlerWrapper(nullptr);
    ClearCustomerData();
    ReleaseDescriptorTable();
  }
  std::string Printed() const { return print_->Printed(); }

  ui::ScriptedBackend term_;
  test::TempDir dir_;
  std::optional<test::PrintFileScope> print_;
  int escape_checks_ = 0;
  int escape_at_ = -1;  // the EscapePressed call that sees Esc
  std::vector<Result> shown_;
};

TEST_F(PrintoutTest, TheFullPrintoutOfTheSampleFile) {
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  EXPECT_TRUE(shown_.empty());
  const std::string printed = Printed();
  ExpectPrintout(printed, "sample_full");
  EXPECT_NE(printed.find("Channel data bank #1"), std::string::npos);
  EXPECT_EQ(printed.rfind("\f"), printed.size() - 1) << "the last page ends with a form feed";
  EXPECT_EQ(ThePrinter().screen, kPrintDone);
}

TEST_F(PrintoutTest, TheShortFormPrintoutOfTheSampleFile) {
  ASSERT_EQ(PrintShortForm(), ResultOk);
  ExpectPrintout(Printed(), "sample_short");
}

// FULL.DPC holds every kind of screen: both printouts against their golden
// copies.
TEST_F(PrintoutTest, BothPrintoutsOfTheFullFile) {
  ASSERT_EQ(ReadCustomerDataFile(KVX_DATA_DIR "/FULL.DPC"), ResultOk);
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  EXPECT_TRUE(shown_.empty());
  ExpectPrintout(Printed(), "full_full");
  ASSERT_EQ(PrintShortForm(), ResultOk);
  ExpectPrintout(Printed(), "full_short");
  EXPECT_TRUE(shown_.empty());
}

// The print file is always ready: no status is read and nothing waits,
// however busy the printer would say it is. LPT1 mapped to a spooler
// command gets the same bytes.
TEST_F(PrintoutTest, ThePrintFileNeverWaitsForAPrinterAndASpoolerGetsTheSameBytes) {
  ASSERT_EQ(ReadCustomerDataFile(KVX_DATA_DIR "/FULL.DPC"), ResultOk);
  int status_reads = 0, waits = 0;
  PrinterEnvironment environment;
  environment.status = [&](int) -> std::optional<std::uint8_t> {
    ++status_reads;
    return std::uint8_t{0x10};  // busy
  };
  environment.wait = [&](int) {
    ++waits;
    return false;
  };
  environment.pending_escape = [] { return false; };
  environment.show = [this](Result code, const std::string&) { shown_.push_back(code); };
  SetPrinterEnvironment(environment);
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  EXPECT_EQ(status_reads, 0);
  EXPECT_EQ(waits, 0);
  const std::string to_file = Printed();
  ASSERT_FALSE(to_file.empty());

  const std::string spooled = dir_ / "spooled";
  std::ofstream(dir_ / "ports.cfg") << "LPT1=|cat > " << spooled << "\n";
  ASSERT_EQ(setenv("KVX40DP_PORTS", (dir_ / "ports.cfg").c_str(), 1), 0);
  TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 0;
  SelectPrinterDestination();
  ASSERT_EQ(PrinterDestination(), "LPT1");
  const Result r = PrintCustomerData();
  unsetenv("KVX40DP_PORTS");
  ASSERT_EQ(r, ResultOk);
  EXPECT_EQ(status_reads, 0) << "a spooler is always ready too";
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(test::VisiblePrintout(test::ReadPrintout(spooled)), test::VisiblePrintout(to_file));
  EXPECT_EQ(Printed(), to_file) << "the print file is left alone";
}

TEST_F(PrintoutTest, EscStopsAfterTheCurrentItemAndTheFileHoldsWhatWasPrinted) {
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  const std::string full = Printed();
  const int checks = escape_checks_;
  ASSERT_GT(checks, 3);
  // Esc seen at the third check: after the first screen's second item.
  escape_checks_ = 0;
  escape_at_ = 3;
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  const std::string stopped = Printed();
  ASSERT_FALSE(stopped.empty());
  ASSERT_LT(stopped.size(), full.size());
  EXPECT_EQ(stopped.back(), '\f');
  const std::string body = stopped.substr(0, stopped.size() - 1);
  EXPECT_EQ(full.compare(0, body.size(), body), 0) << test::VisiblePrintout(stopped);
  EXPECT_EQ(escape_checks_, 3) << "nothing is printed or checked after Esc";
  EXPECT_EQ(ThePrinter().screen, kPrintDone);
}

TEST_F(PrintoutTest, APrintFileThatCannotBeWrittenSaysSoAndNothingIsPrinted) {
  ASSERT_EQ(mkdir((dir_ / "CUSTDATA.LST").c_str(), 0755), 0);
  EXPECT_EQ(PrintCustomerData(), ErrPrinterNotReady);
  EXPECT_EQ(shown_, std::vector<Result>{ErrPrinterNotReady});
}

// A write that fails (a full disk): the failure is shown, the walk ends,
// and what was printed before it stays.
TEST_F(PrintoutTest, AWriteThatFailsPartWayEndsThePrintout) {
  struct FailingSink : PrintSink {
    bool Write(std::string_view bytes) override {
      if (++writes > 3) return false;
      out.append(bytes);
      return true;
    }
    int writes = 0;
    std::string out;
  } sink;
  OpenPrinterSink(sink, "CUSTDATA.LST", -1);
  EXPECT_EQ(PrintScreens(PrintoutForm::Full), ErrPrinterNotReady);
  EXPECT_EQ(shown_, std::vector<Result>{ErrPrinterNotReady});
  EXPECT_EQ(sink.writes, 4) << "nothing is tried after the failed write";
  EXPECT_FALSE(sink.out.empty());
  EXPECT_EQ(ThePrinter().screen, kPrintDone);
}

// Damaged data that still read as a file (bytes of the groups changed, so
// counts, indices and texts are out of range): the walk prints what the
// screens show and never reads outside the image (the sanitizer build
// checks).
TEST_F(PrintoutTest, DamagedFilesPrintWithoutFault) {
  std::uint32_t state = 2463534242u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  int printed = 0;
  for (const char* name : {"SAMPLE.DPC", "FULL.DPC"}) {
    const std::string good = test::ReadPrintout(std::string(KVX_DATA_DIR) + "/" + name);
    ASSERT_GT(good.size(), 1000u);
    for (int variant = 0; variant < 30; ++variant) {
      std::string bytes = good;
      const int changes = 1 << (variant % 7);
      for (int k = 0; k < changes; ++k)
        bytes[200 + next() % (bytes.size() - 200)] = static_cast<char>(next());
      const std::string path = dir_ / "DAMAGED.DPC";
      std::ofstream(path, std::ios::binary) << bytes;
      if (ReadCustomerDataFile(path) != ResultOk) continue;
      struct Sink : PrintSink {
        bool Write(std::string_view b) override {
          size += b.size();
          return true;
        }
        std::size_t size = 0;
      } sink;
      OpenPrinterSink(sink, "CUSTDATA.LST", -1);
      EXPECT_EQ(PrintScreens(PrintoutForm::Full), ResultOk) << name << " variant " << variant;
      EXPECT_GT(sink.size, 0u);
      ++printed;
    }
  }
  EXPECT_GT(printed, 30) << "most damaged files still read";
}

// ---- The screens that list entries, on the sample grown to need more pages

constexpr std::uint8_t kDtmfMenu = 3;

std::vector<std::string> Pages(const std::string& printed) {
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = printed.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(printed.substr(from, ff - from));
  return pages;
}
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
bool Digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// The channels of a page: the number that starts a line with the TX label.
std::vector<int> ChannelsOn(const std::string& page) {
  std::vector<int> numbers;
  for (const std::string& l : Lines(page))
    if (l.size() > 20 && Digits(l.substr(1, 3)) && l.substr(18, 2) == "TX") numbers.push_back(std::stoi(l.substr(1, 3)));
  return numbers;
}
// The search groups of a page: a number at the start and a name after it.
std::vector<int> GroupsOn(const std::string& page) {
  std::vector<int> numbers;
  for (const std::string& l : Lines(page))
    if (l.size() > 6 && l[0] == ' ' && Digits(l.substr(1, 3)) && l.substr(5, 5) == "GROUP") numbers.push_back(std::stoi(l.substr(1, 3)));
  return numbers;
}
// The status messages of a page: their numbers, each checked against its text.
std::vector<int> StatusMessagesOn(const std::string& page) {
  std::vector<int> numbers;
  for (const std::string& l : Lines(page)) {
    const std::string number = l.size() > 5 ? TrimText(l.substr(2, 3)) : "";
    if (!Digits(number) || l.size() < 35) continue;
    EXPECT_EQ(l.substr(35), "STATUS " + number) << l;
    numbers.push_back(std::stoi(number));
  }
  return numbers;
}
std::size_t PageWith(const std::vector<std::string>& pages, const std::string& text) {
  for (std::size_t k = 0; k < pages.size(); ++k)
    if (pages[k].find(text) != std::string::npos) return k;
  return pages.size();
}
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int n = first; n <= last; ++n) v.push_back(n);
  return v;
}

class EntryPrintoutTest : public PrintoutTest {
 protected:
  void SetUp() override {
    PrintoutTest::SetUp();
    CustomerDataImage& image = TheCustomerData();
    for (std::uint16_t number = 5; number <= 7; ++number) ASSERT_EQ(AddChannel(image, 0, number), ResultOk);
    for (std::uint16_t number = 20; number <= 32; ++number) {
      const std::uint16_t g = image.SearchGroupCount(0);
      ASSERT_EQ(AddSearchGroup(image, 0, number), ResultOk);
      image.WriteParameterText(kParamGroupName, 0, g, 0, "GROUP " + std::to_string(number), 12);
    }
    image.WriteParameterValue(kParamStatusMessageCount, 0, 0, 0, 45, 1);
    for (int entry = 0; entry < 45; ++entry)
      image.WriteParameterText(kParamStatusMessage, static_cast<std::uint8_t>(entry), 0, 0, "STATUS " + std::to_string(entry + 1), 12);
    image.WriteParameterValue(kParamRotaryControl, 0, 0, 0, 1, 1);
    image.WriteParameterValue(kParamRotaryMenu, 0, 0, 0, 2, 2);
    image.WriteParameterValue(kParamRotaryMenu, 0, 1, 0, 7, 2);
  }
};

// Seven channels: 1..6 on the bank's first page, 7 alone on the next, its
// block once, without the header; the page header before each.
TEST_F(EntryPrintoutTest, ABankOfSevenChannelsPrintsSixOnItsFirstPageAndTheSeventhAloneOnTheNext) {
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  const std::string printed = Printed();
  ExpectPrintout(printed, "sample_entries");
  const std::vector<std::string> pages = Pages(printed);
  const std::size_t first = PageWith(pages, "Channel data bank #1");
  ASSERT_LT(first + 1, pages.size());
  EXPECT_EQ(ChannelsOn(pages[first]), Range(1, 6));
  EXPECT_EQ(ChannelsOn(pages[first + 1]), std::vector<int>{7});
  const std::string& next = pages[first + 1];
  EXPECT_NE(next.find("KVX40 Development Programmer"), std::string::npos);
  EXPECT_EQ(next.find("Bank Name"), std::string::npos) << "the header prints with the first pair only";
  std::size_t headings = 0;
  for (const std::string& l : Lines(next)) headings += l.find("No. Name") != std::string::npos;
  EXPECT_EQ(headings, 1u) << "the second block of the last pair stays out";
  EXPECT_EQ(PageWith(pages, "Search Groups Bank #1"), first + 2) << "the next screen starts a fresh page";
}

// Groups four to a load, twelve to a page; status messages 17 to a load,
// 40 to a page: every entry once, in order, with its own values.
TEST_F(EntryPrintoutTest, SearchGroupsAndStatusMessagesBreakTheirPagesWhereTheyShould) {
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  const std::vector<std::string> pages = Pages(Printed());
  const std::size_t groups = PageWith(pages, "Search Groups Bank #1");
  ASSERT_LT(groups + 1, pages.size());
  // After the sample's own group 005, "ALL FIRE".
  EXPECT_NE(pages[groups].find(" 005 ALL FIRE"), std::string::npos);
  EXPECT_EQ(GroupsOn(pages[groups]), Range(20, 30));
  EXPECT_EQ(GroupsOn(pages[groups + 1]), Range(31, 32));
  const std::size_t status = PageWith(pages, " Status messages");
  ASSERT_LT(status + 1, pages.size());
  EXPECT_EQ(StatusMessagesOn(pages[status]), Range(1, 40));
  EXPECT_EQ(StatusMessagesOn(pages[status + 1]), Range(41, 45));
}

// Screen 56 prints only when a menu slot holds the DTMF menu.
TEST_F(EntryPrintoutTest, TheDtmfMenuIsLeftOutWhileNoMenuSlotHoldsIt) {
  const std::string title = GetMessage(ScreenTable[56].title);
  ASSERT_FALSE(title.empty());
  for (ParameterNumber slot = kParamFirstMenuSlot; slot <= kParamLastMenuSlot; ++slot)
    ASSERT_NE(ParameterByte(slot), kDtmfMenu);
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  EXPECT_EQ(Printed().find(title), std::string::npos);
  TheCustomerData().WriteParameterValue(kParamFirstMenuSlot, 0, 0, 0, kDtmfMenu, 1);
  ASSERT_EQ(PrintCustomerData(), ResultOk);
  EXPECT_NE(Printed().find(" " + title + "\n"), std::string::npos);
}

TEST(WrapPrintText, LinesBreakAtTheLastBlankBeforeTheLimit) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t width, lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"fits", "short note", 20, 5, {"short note"}},
      {"broken at the last blank", "one two three four", 9, 5, {"one two", "three", "four"}},
      {"a word longer than the line is cut", "abcdefghijkl xy", 5, 5, {"abcde", "fghij", "kl xy"}},
      {"a newline starts a new line", "first\nsecond", 20, 5, {"first", "second"}},
      {"more than the page ends with ...", "aa bb cc dd ee", 5, 2, {"aa bb", "cc..."}},
      {"exactly the page needs no ...", "aa bb cc dd", 5, 2, {"aa bb", "cc dd"}},
      {"an empty line stays", "a\n\nb", 5, 5, {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapPrintText(c.text, c.width, c.lines), c.want);
  }
}

}  // namespace
}  // namespace kvx
