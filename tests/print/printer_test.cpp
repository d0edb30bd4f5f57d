// The printer output layer: placing text, the printer's status through an
// injected source and clock, the print file and spooler destinations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/result_codes.h"
#include "print/printer.h"
#include "temp_dir.h"

namespace kvx {
namespace {

class CaptureSink : public PrintSink {
 public:
  bool Write(std::string_view bytes) override {
    if (fail_from >= 0 && writes++ >= fail_from) return false;
    out.append(bytes);
    return true;
  }
  std::string out;
  int writes = 0;
  int fail_from = -1;  // the write that fails first, -1 none
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fake second clock: each wait moves it on by the time asked for.
struct FakePrinter {
  std::vector<std::uint8_t> statuses;  // one per read; the last repeats
  std::size_t reads = 0;
  std::int64_t now = 500;
  int waits = 0;
  int escape_on_wait = -1;
  std::vector<std::pair<Result, std::string>> shown;
  int pending_escapes = 0;

  void Install() {
    SetPrinterEnvironment({
        .status = [this](int) -> std::optional<std::uint8_t> {
          const std::size_t i = std::min(reads++, statuses.size() - 1);
          return statuses[i];
        },
        .clock_ms = [this] { return now; },
        .wait = [this](int ms) {
          now += ms;
          return waits++ == escape_on_wait;
        },
        .pending_escape = [this] { return pending_escapes > 0 && pending_escapes-- > 0; },
        .show = [this](Result code, const std::string& name) { shown.emplace_back(code, name); },
    });
  }
};

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_.Install(); }
  void TearDown() override {
    ClosePrinter();
    SetPrinterEnvironment({});
  }
  FakePrinter fake_;
  CaptureSink sink_;
};

struct PlaceCase {
  const char* what;
  struct At {
    int column, line;
    const char* text;
  };
  std::vector<At> steps;
  const char* printed;
  int line_after, column_after;
};

TEST_F(PrinterTest, PrintAtMovesDownLeftAndRightAsThePrinterHeadDoes) {
  const PlaceCase cases[] = {
      {"text on the first line", {{2, 0, "Bank"}}, "  Bank", 0, 6},
      {"down two lines starts at column 0", {{1, 0, "A"}, {3, 2, "B"}}, " A\n\n   B", 2, 4},
      {"a label and its value on one line", {{2, 1, "Name"}, {25, 1, "FIRE"}},
       "\n  Name" "                   " "FIRE", 1, 29},
      {"back to an earlier column with backspaces", {{10, 0, "abcdef"}, {12, 0, "X"}},
       "          abcdef\b\b\b\bX", 0, 13},
      {"a line above the current one prints on the current line",
       {{0, 3, "low"}, {5, 1, "up"}}, "\n\n\nlow  up", 1, 7},
      {"a second label on a line reached by backspaces",
       {{30, 0, "value"}, {2, 0, "Label"}, {40, 0, "v2"}},
       "                              value\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
       "Label" "                                 " "v2", 0, 42},
      {"the line above, then the old line again goes down anew",
       {{0, 2, "a"}, {0, 1, "b"}, {0, 2, "c"}}, "\n\na\bb\nc", 2, 1},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureSink sink;
    OpenPrinterSink(sink, "CUSTDATA.LST", -1);
    for (const auto& at : c.steps) ASSERT_EQ(PrintAt(at.column, at.line, at.text), ResultOk);
    EXPECT_EQ(sink.out, c.printed);
    EXPECT_EQ(ThePrinter().line, c.line_after);
    EXPECT_EQ(ThePrinter().column, c.column_after);
  }
}

TEST_F(PrinterTest, NewBlockEndsAStartedLineAndCountsFromZeroAgain) {
  OpenPrinterSink(sink_, "CUSTDATA.LST", -1);
  ASSERT_EQ(PrintNewBlock(), ResultOk);
  EXPECT_EQ(sink_.out, "");  // column 0: nothing to end
  ASSERT_EQ(PrintAt(4, 2, "x"), ResultOk);
  ASSERT_EQ(PrintNewBlock(), ResultOk);
  ASSERT_EQ(PrintAt(0, 1, "y"), ResultOk);
  ASSERT_EQ(PrintFormFeed(), ResultOk);
  EXPECT_EQ(sink_.out, "\n\n    x\n\ny\f");
}

TEST_F(PrinterTest, AFailedWriteToTheFileIsReportedAndNothingMoreIsWritten) {
  sink_.fail_from = 1;
  OpenPrinterSink(sink_, "CUSTDATA.LST", -1);
  ASSERT_EQ(PrintAt(0, 0, "first"), ResultOk);
  EXPECT_EQ(PrintAt(0, 1, "second"), ErrPrinterNotReady);
  EXPECT_EQ(sink_.out, "first");
  ASSERT_EQ(fake_.shown.size(), 1u);
  EXPECT_EQ(fake_.shown[0].first, ErrPrinterNotReady);
  EXPECT_EQ(fake_.shown[0].second.rfind("CUSTDATA.LST", 0), 0u) << fake_.shown[0].second;
}

TEST_F(PrinterTest, OutOfPaperTwiceGoesOnAfterTheMessageTheThirdTimeStops) {
  fake_.statuses = {kPrinterOutOfPaper | kPrinterIoError | kPrinterSelected};
  sink_.fail_from = 0;
  OpenPrinterSink(sink_, "LPT1", 0);
  EXPECT_EQ(PrintAt(0, 0, "a"), ResultOk);
  EXPECT_EQ(PrintAt(0, 1, "b"), ResultOk);
  EXPECT_EQ(PrintAt(0, 2, "c"), ErrPrinterPaperOut);
  ASSERT_EQ(fake_.shown.size(), 2u);  // the third comes without a message
  EXPECT_EQ(fake_.shown[0], std::make_pair(ErrPrinterPaperOut, std::string("LPT1")));
}

TEST_F(PrinterTest, AnyOtherResultStartsTheOutOfPaperCountAgain) {
  const std::uint8_t paper_out = kPrinterOutOfPaper | kPrinterIoError | kPrinterSelected;
  const std::uint8_t ready = kPrinterNotBusy | kPrinterSelected;
  fake_.statuses = {paper_out, paper_out, ready, paper_out, paper_out, paper_out};
  OpenPrinterSink(sink_, "LPT2", 1);
  EXPECT_EQ(PrinterReady(), ResultOk);
  EXPECT_EQ(PrinterReady(), ResultOk);
  EXPECT_EQ(PrinterReady(), ResultOk);  // ready: the count starts again
  EXPECT_EQ(PrinterReady(), ResultOk);
  EXPECT_EQ(PrinterReady(), ResultOk);
  EXPECT_EQ(PrinterReady(), ErrPrinterPaperOut);
  EXPECT_EQ(fake_.shown.size(), 4u);
}

TEST_F(PrinterTest, StatusCases) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> statuses;
    Result ready;
    int waits;
  };
  const Case cases[] = {
      {"not busy and selected", {0x90}, ResultOk, 0},
      {"not busy, not selected (off line)", {0x80}, ErrPrinterNotReady, 0},
      {"out of paper without an I/O error is only not selected", {0xA0}, ErrPrinterNotReady, 0},
      {"busy for three seconds, then ready", {0x10, 0x10, 0x10, 0x90}, ResultOk, 3},
      {"busy for ten seconds", {0x10}, ErrPrinterNotReady, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinter fake;
    fake.statuses = c.statuses;
    fake.Install();
    CaptureSink sink;
    OpenPrinterSink(sink, "LPT1", 0);
    EXPECT_EQ(PrinterReady(), c.ready);
    EXPECT_EQ(fake.waits, c.waits);
    EXPECT_EQ(fake.shown.size(), c.ready == ResultOk ? 0u : 1u);
  }
}

TEST_F(PrinterTest, BusyWaitsFollowTheClocksSecondsAndStillReadEsc) {
  fake_.statuses = {0x10};
  fake_.now = 2300;  // the first change comes after 700 ms
  fake_.escape_on_wait = 4;
  OpenPrinterSink(sink_, "LPT1", 0);
  EXPECT_EQ(PrinterReady(), ErrPrinterNotReady);
  EXPECT_EQ(fake_.now, 12000);  // ten changes of the second, from 3 to 12
  EXPECT_TRUE(EscapePressed());
  EXPECT_FALSE(EscapePressed());
}

TEST_F(PrinterTest, ThePrintFileAndSpoolersFromThePortMap) {
  test::TempDir dir;
  std::ofstream(dir / "ports.cfg") << "LPT1=|cat > " << (dir / "spooled") << "\nLPT2 = | false\n";
  ASSERT_EQ(setenv("KVX40DP_PORTS", (dir / "ports.cfg").c_str(), 1), 0);

  ASSERT_EQ(OpenPrinter("LPT1"), ResultOk);
  ASSERT_EQ(PrintAt(1, 0, "through the pipe"), ResultOk);
  ASSERT_EQ(PrintFormFeed(), ResultOk);
  EXPECT_EQ(ClosePrinter(), ResultOk);
  EXPECT_EQ(ReadFile(dir / "spooled"), " through the pipe\f");

  // The spooler's failure shows when it is closed, not lost.
  ASSERT_EQ(OpenPrinter("LPT2"), ResultOk);
  (void)PrintAt(1, 0, "lost");
  EXPECT_EQ(ClosePrinter(), ErrPrinterNotReady);
  ASSERT_FALSE(fake_.shown.empty());
  EXPECT_EQ(fake_.shown.back().first, ErrPrinterNotReady);
  EXPECT_NE(fake_.shown.back().second.find("\"false\" ended with status 1"), std::string::npos)
      << fake_.shown.back().second;

  // A file destination: created, emptied, and no other file written.
  const std::string file = dir / "OUT.LST";
  std::ofstream(file) << "old contents";
  ASSERT_EQ(OpenPrinter(file), ResultOk);
  ASSERT_EQ(PrintAt(0, 0, "new"), ResultOk);
  EXPECT_EQ(ClosePrinter(), ResultOk);
  EXPECT_EQ(ReadFile(file), "new");
  unsetenv("KVX40DP_PORTS");
}

TEST_F(PrinterTest, ADestinationThatCannotBeOpenedIsReported) {
  test::TempDir dir;
  std::ofstream(dir / "ports.cfg") << "LPT1=" << (dir / "no-such-device") << "\n";
  ASSERT_EQ(setenv("KVX40DP_PORTS", (dir / "ports.cfg").c_str(), 1), 0);
  EXPECT_EQ(OpenPrinter("LPT1"), ErrPrinterNotReady);
  ASSERT_EQ(fake_.shown.size(), 1u);
  EXPECT_EQ(fake_.shown[0].second.rfind("LPT1 (", 0), 0u) << fake_.shown[0].second;
  // A directory is no print file.
  EXPECT_EQ(OpenPrinter(dir.path()), ErrPrinterNotReady);
  unsetenv("KVX40DP_PORTS");
}

TEST(PrinterTargets, ThePortMapPointsEitherPrinterAtADeviceOrASpooler) {
  const PortMap map = ParsePortMap("LPT1=|lp -d office   # the office printer\nlpt2=/dev/usb/lp0\n", "x");
  struct Case {
    const char* destination;
    PrinterKind kind;
    const char* path;
    int port;
  };
  const Case cases[] = {
      {"LPT1", PrinterKind::Spooler, "lp -d office", 0},
      {"lpt2", PrinterKind::Device, "/dev/usb/lp0", 1},
      {"CUSTDATA.LST", PrinterKind::File, "CUSTDATA.LST", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    const PrinterTarget t = ResolvePrinterTarget(c.destination, map);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.path, c.path);
    EXPECT_EQ(t.port, c.port);
  }
  const PrinterTarget plain = ResolvePrinterTarget("LPT2", ParsePortMap("", ""));
  EXPECT_EQ(plain.kind, PrinterKind::Device);
  EXPECT_EQ(plain.path, "/dev/lp1");
}

TEST(PrinterStatusBits, TheLpDriversActiveLowLinesAreTurnedIntoBiosBits) {
  // Register: not busy, selected, no error (nError high), ack high.
  EXPECT_EQ(BiosPrinterStatus(0x80 | 0x40 | 0x10 | 0x08), kPrinterNotBusy | kPrinterSelected);
  // Paper out with the error line low.
  EXPECT_EQ(BiosPrinterStatus(0x80 | 0x40 | 0x20 | 0x10),
            kPrinterNotBusy | kPrinterOutOfPaper | kPrinterSelected | kPrinterIoError);
}

}  // namespace
}  // namespace kvx
