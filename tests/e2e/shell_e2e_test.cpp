// kvx40dp as a technician meets it: an 80 x 25 terminal, the menus, the
// global keys, the command line and the start-up failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "pty_session.h"

namespace kvx::test {
namespace {

constexpr const char* kProgram = "kvx40dp";
constexpr const char* kFailure = "\r\nProgram Initialization Failure - Execution Terminated.\r\n";

class ProgrammerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(box_.Install(kProgram).empty()); }

  std::unique_ptr<PtySession> Start(std::vector<std::string> args = {}) {
    auto s = std::make_unique<PtySession>(SessionOptions::In(box_, kProgram, std::move(args)));
    EXPECT_TRUE(s->Started());
    return s;
  }
  // Started and showing the Initial Menu.
  std::unique_ptr<PtySession> StartAtInitialMenu() {
    auto s = Start();
    EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
    // The screen arrives in pieces: the key bar, then nothing more.
    EXPECT_TRUE(s->WaitForText("ESC-EXIT")) << s->ScreenText();
    s->Settle(50);
    return s;
  }
  static void ExitWithYes(PtySession& s) {
    s.Alt('x');
    ASSERT_TRUE(s.WaitForText("exit the programmer")) << s.ScreenText();
    s.Type("y");
    EXPECT_EQ(s.WaitForExit(), 0);
  }

  ProgramSandbox box_{KVX_BIN_DIR};
};

TEST_F(ProgrammerTest, InitialMenuWithTitleAndKeyBar) {
  auto s = StartAtInitialMenu();
  // The title line, the menu centred on row 13 and the key bar, in colour.
  ExpectScreen(*s, "e2e/initial_menu");
  ExitWithYes(*s);
}

// An 80 x 24 terminal that does not obey the resize request: the whole
// message of the message file says how to enlarge it; enlarged, the
// programmer starts.
TEST_F(ProgrammerTest, TerminalOneRowShortIsToldHowToResize) {
  SessionOptions o = SessionOptions::In(box_, kProgram);
  o.rows = 24;
  PtySession s(o);
  ASSERT_TRUE(s.WaitForOutput("\x1b[8;25;80t")) << s.Output();
  ASSERT_TRUE(s.WaitForText("resize -s 25 80")) << s.ScreenText();
  EXPECT_NE(s.RowText(0).find("at least 80 columns by 25 rows."), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.RowText(1).find("window menu"), std::string::npos) << s.ScreenText();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("Initial Menu")) << s.ScreenText();
  ExitWithYes(s);
}

TEST_F(ProgrammerTest, EscAsksToExitAndYesEndsWithStatusZero) {
  auto s = StartAtInitialMenu();
  s->Press(Key::kEscape);
  ASSERT_TRUE(s->WaitForText("exit the programmer")) << s->ScreenText();
  s->Type("n");  // declined: back where we were
  ASSERT_TRUE(s->WaitForTextGone("exit the programmer")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
  s->Press(Key::kEscape);
  ASSERT_TRUE(s->WaitForText("exit the programmer")) << s->ScreenText();
  s->Type("y");
  EXPECT_EQ(s->WaitForExit(), 0);
  // The terminal is given back: the program left the alternate screen.
  EXPECT_NE(s->Output().rfind("\x1b[?1049l"), std::string::npos);
}

TEST_F(ProgrammerTest, CustomerMenuWithoutDataAndBack) {
  auto s = StartAtInitialMenu();
  s->Press(Key::kEnter);
  // Without data only the items that need none are offered.
  ExpectScreen(*s, "e2e/customer_menu_without_data");
  s->Press(Key::kEscape);
  ASSERT_TRUE(s->WaitForTextGone("Customer Data Programming Menu")) << s->ScreenText();
  // The radio software menu, left with its Exit item found by its letters.
  s->Type("r");
  s->Press(Key::kEnter);
  ExpectScreen(*s, "e2e/software_menu");
  s->Type("e");
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForTextGone("Radio Software Programming Menu")) << s->ScreenText();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, CommandLineReplaysIntoReadFile) {
  auto s = Start({"X", "D"});
  // Enter opened the Customer Data Programming Menu, R and Enter chose
  // "Read file", X and Enter answered its prompt.
  ASSERT_TRUE(s->WaitForText("File not found:")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("X.DPC")) << s->ScreenText();
}

TEST_F(ProgrammerTest, CommandLineReadsTheFileThenDownloads) {
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box_.work_dir() + "/X.DPC");
  auto s = Start({"X", "D"});
  // The file is read, then D and Enter choose "Download customer data to
  // radio", which stands before "Delete file"; no radio answers on this line.
  ASSERT_TRUE(s->WaitForText("The radio does not answer", 20000)) << s->ScreenText();
  s->Press(Key::kEscape);
  ASSERT_TRUE(s->WaitForText("Write file")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("F8-STATUS")) << s->ScreenText();
}

TEST_F(ProgrammerTest, NamesTypedOnTheScreenAreUtf8OnDisk) {
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box_.work_dir() + "/X.DPC");
  auto s = Start({"X"});  // read X.DPC: the menu then offers Write file
  ASSERT_TRUE(s->WaitForText("Write file")) << s->ScreenText();
  s->Settle(50);
  s->Type("W");
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForText("Enter destination file:")) << s->ScreenText();
  s->Type("T\u00DCV");  // TÜV
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForText("Description of data file:")) << s->ScreenText();
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForTextGone("Description of data file:")) << s->ScreenText();
  // The file list shows the name as it is.
  s->Settle(50);
  s->Type("R");
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForText("Enter source file:")) << s->ScreenText();
  s->Press(Key::kF2);
  EXPECT_TRUE(s->WaitForText("T\u00DCV.DPC")) << s->ScreenText();
  EXPECT_TRUE(std::filesystem::exists(box_.work_dir() + "/T\u00DCV.DPC"));
}

TEST_F(ProgrammerTest, ThreeArgumentsGiveTheUsage) {
  auto s = Start({"a", "b", "c"});
  EXPECT_EQ(s->WaitForExit(), 2);
  EXPECT_NE(s->Output().find("Error - usage KVX40DP <file> <option>"), std::string::npos)
      << s->Output();
}

TEST_F(ProgrammerTest, ANameOutsideAsciiReachesReadFileAsGiven) {
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", box_.work_dir() + "/F\u00C9U.DPC");
  auto s = Start({"F\u00C9U.DPC"});  // FÉU.DPC: read, so the menu offers Write file
  ASSERT_TRUE(s->WaitForText("Write file")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("not found"), std::string::npos) << s->ScreenText();
}

TEST_F(ProgrammerTest, ReadFileOfAFileTooLargeSaysHowLargeOneMayBe) {
  const std::string big = box_.work_dir() + "/BIG.DPC";
  std::filesystem::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", big);
  std::filesystem::resize_file(big, 300u << 20);  // sparse
  auto s = Start({"BIG"});
  ASSERT_TRUE(s->WaitForText("The file is too large to be customer data:")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("A customer data file holds at most 657419 bytes")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("damaged"), std::string::npos) << s->ScreenText();
}

TEST_F(ProgrammerTest, CommandLineLengthLimit) {
  auto too_long = Start({std::string(77, 'a')});
  EXPECT_EQ(too_long->WaitForExit(), 2);
  EXPECT_NE(too_long->Output().find(
                "Error - maximum number of characters on command line exceeded"),
            std::string::npos)
      << too_long->Output();
  // 76 characters fit: the replay reaches Read file, which refuses the name.
  auto longest = Start({std::string(76, 'a')});
  EXPECT_TRUE(longest->WaitForText("longer than 8 characters")) << longest->ScreenText();
}

TEST_F(ProgrammerTest, AltMShowsMemoryStatus) {
  auto s = StartAtInitialMenu();
  s->Alt('m');
  ASSERT_TRUE(s->WaitForText("MEMORY STATUS")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Conventional RAM size = "));
  EXPECT_TRUE(s->WaitForText("Heap status: OK"));
  s->Press(Key::kEscape);
  ASSERT_TRUE(s->WaitForTextGone("MEMORY STATUS"));
  // Still bound in a sub-menu once the Initial Menu has been shown.
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForText("Customer Data Programming Menu"));
  s->Alt('m');
  EXPECT_TRUE(s->WaitForText("MEMORY STATUS")) << s->ScreenText();
}

TEST_F(ProgrammerTest, MissingRadioDeviceIsToldOnceAtStartUp) {
  box_.WritePortMap(kNoRadioDevice);
  auto s = Start();
  ASSERT_TRUE(s->WaitForText("no such device")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("KVXPORTS.CFG line 1")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
  EXPECT_FALSE(s->Find("no such device").has_value()) << s->ScreenText();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, APortMapThatIsNoPlainFileIsToldAtStartUp) {
  // A link to /dev/zero left a blank screen, a FIFO blocked the start-up.
  const std::string map = box_.bin_dir() + "/KVXPORTS.CFG";
  const std::string fifo = box_.root() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& target : {std::string("/dev/zero"), fifo}) {
    std::filesystem::remove(map);
    std::filesystem::create_symlink(target, map);
    auto s = Start();
    ASSERT_TRUE(s->WaitForText("not a regular file")) << target << "\n" << s->ScreenText();
    EXPECT_TRUE(s->ScreenContains("KVXPORTS.CFG")) << s->ScreenText();
    s->Press(Key::kEscape);
    EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
    ExitWithYes(*s);
  }
}

TEST_F(ProgrammerTest, APortMapTraceThatCannotBeWrittenIsToldAtStartUp) {
  std::FILE* f = std::fopen((box_.bin_dir() + "/KVXPORTS.CFG").c_str(), "a");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "TRACE=%s\n", box_.work_dir().c_str());  // a directory
  std::fclose(f);
  auto s = Start();
  EXPECT_TRUE(s->WaitForText("The frame trace named in KVXPORTS.CFG cannot be written:")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText(box_.work_dir() + ": a directory, not a regular file")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, AHelpFileThatIsAFifoDoesNotBlockTheStartUp) {
  const std::string help = box_.bin_dir() + "/pcwhelp.hlp";
  std::filesystem::remove(help);
  ASSERT_EQ(::mkfifo(help.c_str(), 0644), 0);
  auto s = StartAtInitialMenu();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, StartUpNoticeShowsTheDeviceAsWritten) {
  // A device name from the port map is text, never box directives.
  box_.WritePortMap("/dev/kvx40-%s-50%d\\x");
  auto s = Start();
  EXPECT_TRUE(s->WaitForText("no such device: /dev/kvx40-%s-50%d\\x")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, RadioStatusWithoutRadioShowsTheError) {
  auto s = StartAtInitialMenu();
  s->Alt('r');
  // A second without an answer says why nothing happens.
  EXPECT_TRUE(s->WaitForText("Waiting for the radio...", 3000)) << s->ScreenText();
  // The first identity read times out; its error is shown, no status box.
  ASSERT_TRUE(s->WaitForText("Press Esc to continue", 30000)) << s->ScreenText();
  EXPECT_FALSE(s->ScreenContains("Waiting for the radio..."));
  EXPECT_FALSE(s->ScreenContains("RADIO STATUS"));
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForTextGone("Press Esc to continue")) << s->ScreenText();
  ExitWithYes(*s);
}

TEST_F(ProgrammerTest, F1ShowsTheInitialMenuHelp) {
  auto s = StartAtInitialMenu();
  s->Press(Key::kF1);
  ASSERT_TRUE(s->WaitForText("This is the first menu of the programmer.")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForTextGone("This is the first menu of the programmer."));
  EXPECT_TRUE(s->WaitForText("Initial Menu"));
}

TEST_F(ProgrammerTest, F1AtTheReadFilePromptShowsItsHelp) {
  auto s = StartAtInitialMenu();
  s->Press(Key::kEnter);  // Customer Data Programming
  ASSERT_TRUE(s->WaitForText("Customer Data Programming Menu")) << s->ScreenText();
  s->Settle(50);
  s->Type("R");
  s->Press(Key::kEnter);  // Read file
  ASSERT_TRUE(s->WaitForText("Enter source file:")) << s->ScreenText();
  s->Settle(50);
  s->Press(Key::kF1);
  ASSERT_TRUE(s->WaitForText("Type the name of the customer data file to read")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForTextGone("Type the name of the customer data file to read")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Enter source file:")) << s->ScreenText();
}

TEST_F(ProgrammerTest, F1OnTheSetupFormShowsItsHelp) {
  auto s = StartAtInitialMenu();
  s->Type("S");
  s->Press(Key::kEnter);
  ASSERT_TRUE(s->WaitForText("Printer port")) << s->ScreenText();
  s->Settle(50);
  s->Press(Key::kF1);
  ASSERT_TRUE(s->WaitForText("The printer and the serial port of the programmer.")) << s->ScreenText();
  EXPECT_FALSE(s->ScreenContains("There is no help"));
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForTextGone("The printer and the serial port")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Printer port")) << s->ScreenText();
}

TEST_F(ProgrammerTest, AlignmentWithoutARadioSaysSoAndReturns) {
  auto s = StartAtInitialMenu();
  s->Alt('a');  // the hidden alignment entry; no radio answers on COM1
  EXPECT_TRUE(s->WaitForText("The radio does not answer", 20000)) << s->ScreenText();
  EXPECT_FALSE(s->ScreenContains("Alignment Menu")) << s->ScreenText();
  s->Press(Key::kEscape);
  EXPECT_TRUE(s->WaitForText("Initial Menu")) << s->ScreenText();
}

TEST(ProgrammerStartup, MissingMessageFileEndsWithStatusOne) {
  ProgramSandbox box(KVX_BIN_DIR, {"SYS$MSG.DAT"});
  ASSERT_FALSE(box.Install(kProgram).empty());
  PtySession s(SessionOptions::In(box, kProgram));
  EXPECT_EQ(s.WaitForExit(), 1);
  EXPECT_NE(s.Output().find("Program Initialization Failure - Execution Terminated."),
            std::string::npos)
      << s.Output();
  EXPECT_NE(s.Output().find("SYS$MSG.DAT"), std::string::npos) << s.Output();

  // The bytes as written, without the terminal's line discipline between.
  std::string out;
  std::FILE* pipe = ::popen(("'" + box.bin_dir() + "/" + kProgram + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
  ASSERT_GE(out.size(), std::strlen(kFailure));
  EXPECT_EQ(out.substr(out.size() - std::strlen(kFailure)), kFailure);
}

TEST(ProgrammerStartup, AMessageFileThatIsAFifoEndsWithStatusOne) {
  ProgramSandbox box(KVX_BIN_DIR, {"SYS$MSG.DAT"});
  ASSERT_FALSE(box.Install(kProgram).empty());
  ASSERT_EQ(::mkfifo((box.bin_dir() + "/SYS$MSG.DAT").c_str(), 0644), 0);
  PtySession s(SessionOptions::In(box, kProgram));
  EXPECT_EQ(s.WaitForExit(), 1);
  EXPECT_NE(s.Output().find("(a FIFO, not a regular file)"), std::string::npos) << s.Output();
}

TEST(ProgrammerStartup, ATerminalThatCannotShowTheScreenSaysSo) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SessionOptions options = SessionOptions::In(box, kProgram);
    options.env = {{"TERM", term}};
    PtySession s(options);
    EXPECT_EQ(s.WaitForExit(), 1) << term;
    EXPECT_NE(s.Output().find(std::string("TERM=") + term), std::string::npos) << s.Output();
    EXPECT_NE(s.Output().find("run it with TERM=xterm-256color"), std::string::npos) << s.Output();
  }
}

// What a program writes to stdout alone, and its status, run from a shell.
struct ShellRun {
  int status;
  std::string out;
};
ShellRun RunFromShell(const std::string& command) {
  ShellRun run{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  run.status = WEXITSTATUS(::pclose(pipe));
  return run;
}

TEST(ProgrammerStartup, HelpAndUnknownOptionsAreNoFileNames) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  const std::string program = "'" + box.bin_dir() + "/" + kProgram + "'";
  for (const char* help : {"-h", "X.DPC --help", "--help X.DPC D"}) {
    const ShellRun run = RunFromShell(program + " " + help + " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_TRUE(run.out.starts_with("Usage: kvx40dp [--no-log] [FILE [OPTION]]")) << help << ": " << run.out;
  }
  // An unknown option is a bad command line: stderr only, status 2.
  ShellRun run = RunFromShell(program + " --bogus 2>/dev/null");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  run = RunFromShell(program + " X.DPC --bogus 2>&1 >/dev/null");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.starts_with("kvx40dp: unknown option --bogus\nUsage: kvx40dp")) << run.out;
  run = RunFromShell(program + " \"$(printf 'A\\aB')\" 2>&1 >/dev/null");  // a bell: a key of its own
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("cannot be typed"), std::string::npos) << run.out;
}

TEST(ProgrammerStartup, HelpAndVersion) {
  ProgramSandbox box(KVX_BIN_DIR);
  ASSERT_FALSE(box.Install(kProgram).empty());
  PtySession help(SessionOptions::In(box, kProgram, {"--help"}));
  EXPECT_EQ(help.WaitForExit(), 0);
  EXPECT_NE(help.Output().find("Usage: kvx40dp [--no-log] [FILE [OPTION]]"), std::string::npos);
  PtySession version(SessionOptions::In(box, kProgram, {"--version"}));
  EXPECT_EQ(version.WaitForExit(), 0);
  EXPECT_NE(version.Output().find("kvx40dp "), std::string::npos);
}

}  // namespace
}  // namespace kvx::test
