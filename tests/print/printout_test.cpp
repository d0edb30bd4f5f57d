// Both printouts of SAMPLE.DPC against golden printouts, Esc in the middle
// of a bank, and a print file that fails part way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "files/customer_data_file.h"
#include "golden_screen.h"
#include "platform/result_codes.h"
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Control characters spelled out, so that a difference can be read.
std::string Visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\b') out += "<BS>";
    else if (c == '\f') out += "<FF>\n";
    else out += c;
  }
  return out;
}

// tests/print/golden/NAME.lst byte for byte; KVX_UPDATE_GOLDEN=1 writes it.
void ExpectPrintout(const std::string& printed, const std::string& name) {
  const std::string path = std::string(KVX_TESTS_DIR) + "/print/golden/" + name + ".lst";
  const std::string want = ReadFile(path);
  if (test::UpdatingGoldens() && printed != want) {
    std::ofstream(path, std::ios::binary) << printed;
    return;
  }
  EXPECT_EQ(Visible(printed), Visible(want)) << "golden printout " << path
                                             << " (KVX_UPDATE_GOLDEN=1 writes it anew)";
}

class PrintoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    InstallFieldTypeHandlers();
    ASSERT_EQ(ReadCustomerDataFile(KVX_DATA_DIR "/SAMPLE.DPC"), ResultOk);
    SetPrintoutDate("01/02/2024");
    ASSERT_EQ(getcwd(old_dir_, sizeof old_dir_), old_dir_);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // The print file, whatever the setup of the machine says.
    TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 2;
    SelectPrinterDestination();
    PrinterEnvironment environment;
    environment.pending_escape = [this] { return ++escape_checks_ == escape_at_; };
    environment.show = [this](Result code, const std::string&) { shown_.push_back(code); };
    SetPrinterEnvironment(std::move(environment));
  }
  void TearDown() override {
    SetPrinterEnvironment({});
    SetPrintoutDate("");
    TheSetupRecord().bytes[SetupRecord::kPrinterPort] = 0;
    SelectPrinterDestination();
    ASSERT_EQ(chdir(old_dir_), 0);
    ui::StopInterface();
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    ui::SetFieldHandlerWrapper(nullptr);
    ClearCustomerData();
    ReleaseDescriptorTable();
  }
  std::string Printed() const { return ReadFile(dir_ / "CUSTDATA.LST"); }

  ui::ScriptedBackend term_;
  test::TempDir dir_;
  char old_dir_[4096] = {};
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
  EXPECT_EQ(full.compare(0, body.size(), body), 0) << Visible(stopped);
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
