// kvx40-cli's radio commands run as a program against kvx40-radio: exit
// statuses, files written and left alone, what the radio ends up holding.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <sys/ioctl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../files/lock_holder.h"
#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"
#include "golden_screen.h"
#include "line_cutter.h"
#include "link/radio_command_codes.h"
#include "child_program.h"
#include "pty_session.h"
#include "radio_serials.h"
#include "servicelog/service_log.h"
#include "sim_radio.h"
#include "stop_at_save.h"

namespace kvx::testing {
namespace {

using test::LoggedCommand;
using test::SimRadio;
using test::TempDir;

namespace fs = std::filesystem;

constexpr const char* kRadioCode = "01H1111SA91AZ001";

struct CliRun {
  int status = -1;
  std::string out, err;
};

std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + seed) % 253 + 1);
  return bytes;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::string WithField(std::string code, int field, std::uint8_t index) {
  EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), field, index);
  return code;
}

// Waits (polling, at most `seconds`) until the file holds `text`. The runs
// here are other processes on real lines: their signals and hang-ups are
// timed in real time.
bool WaitForText(const std::string& path, const std::string& text, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Whether the terminal's exclusive mode is set (an ordinary user could not
// open it).
bool Exclusive(const std::string& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EBUSY;
  int exclusive = 0;
  ioctl(fd, TIOCGEXCL, &exclusive);
  ::close(fd);
  return exclusive != 0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class CliRadioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"work", "data", "home", "apps"}) fs::create_directories(dir_ / d);
  }

  void StartRadio(const sim::RadioState& state, const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(radio_.Start(state, args)) << radio_.Error();
  }

  using RunningCli = test::ChildProgram;

  // Starts kvx40-cli with `args` and --port at the radio; PATH holds only
  // the test's application directory, XDG_DATA_HOME its data directory.
  RunningCli StartCli(std::vector<std::string> args, bool with_port = true) {
    if (with_port) args.insert(args.end(), {"--port", radio_.Device()});
    std::vector<std::string> argv = {std::string(KVX_BIN_DIR) + "/kvx40-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", dir_ / "apps"}, {"XDG_DATA_HOME", dir_ / "data"}, {"HOME", dir_ / "home"}};
    env.insert(env.end(), env_.begin(), env_.end());
    return test::StartChild(argv, dir_ / "work", env);
  }

  // Collects the output of a started kvx40-cli and waits for its end.
  static CliRun FinishCli(RunningCli& running) {
    const int status = test::FinishChild(running);
    return {status, running.out_text, running.err_text};
  }

  CliRun Cli(std::vector<std::string> args, bool with_port = true) {
    RunningCli running = StartCli(std::move(args), with_port);
    return FinishCli(running);
  }

  std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

  // A customer data file for the default radio (one bank, `channels` channels).
  std::string DataFile(const std::string& name, const std::string& code, std::uint16_t channels = 4) {
    TheCustomerData() = MakeDefaultImage(code);
    TheCustomerData().WriteParameterValue(279, 0, 0, 0, channels, 2);
    for (std::uint16_t c = 0; c < channels; ++c) TheCustomerData().WriteParameterValue(0, 0, c, 0, c + 1u, 2);
    TheCustomerData().WriteParameterValue(111, 0, 0, 0, 1);  // the Channel menu: the data pass validation
    EXPECT_EQ(WriteCustomerDataFile(Work(name), "test data"), ResultOk);
    return Work(name);
  }

  sim::RadioState RadioHolding(const std::string& code, std::uint16_t channels = 4) {
    sim::RadioState state = sim::DefaultRadioState();
    CustomerDataImage image = MakeDefaultImage(code);
    image.WriteParameterValue(279, 0, 0, 0, channels, 2);
    state.customer_data = image.TransferStream();
    return state;
  }

  std::vector<fs::path> Backups() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "data/kvx40dp/backups", ec)) found.push_back(e.path());
    return found;
  }

  // The service log's records (the test's data directory), newest first.
  std::vector<servicelog::Record> LogRecords(const servicelog::Filter& filter = {}) const {
    std::vector<servicelog::Record> records;
    EXPECT_EQ(servicelog::ReadRecords(LogPath(), filter, records), "");
    return records;
  }
  std::string LogPath() const { return dir_ / "data/kvx40dp/service.db"; }

  TempDir dir_;
  SimRadio radio_;
  std::vector<std::pair<std::string, std::string>> env_;  // for the programs started
};

TEST_F(CliRadioTest, InfoAndVersionPrintTheRadiosIdentity) {
  StartRadio(sim::DefaultRadioState());
  CliRun info = Cli({"info"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Hardware code        = 01H1111SA91AZ001"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Software part number = KVX40-0412B"), std::string::npos);
  EXPECT_NE(info.out.find("Application package  = KVX40STD"), std::string::npos);
  CliRun version = Cli({"version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "KVX40-0412B\n");
  EXPECT_EQ(version.err.find('%'), std::string::npos) << "no progress when not on a terminal";
  // The next run starts at SEQ 0 with the same command again.
  CliRun again = Cli({"version"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "KVX40-0412B\n");
}

// A failed run's trace tells the whole story: which run, every try, the
// port reset, the result and what the user was told.
TEST_F(CliRadioTest, TraceOfAFailedRun) {
  StartRadio(sim::DefaultRadioState(), {"--silent"});
  CliRun run = Cli({"version", "--trace", Work("frames.txt")});
  EXPECT_EQ(run.status, 1) << run.err;
  std::ifstream in(Work("frames.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0].rfind("=== 20", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" kvx40-cli 0.1.0, COM1 " + radio_.Device() + ", 9600 baud"), std::string::npos)
      << lines[0];
  const std::vector<std::string> ending = {
      "-- command 17 seq 0 param 0 try 11: no ACK within 9 ticks; nothing received",
      "-- port reset: COM1 " + radio_.Device() + ", 9600 baud",
      "-- command 17 seq 0 param 0 failed after 11 tries: result 0x80F3 ErrNoResponse: no response, not a byte received",
      "-- message 0x80F3: ",
      "-- end of the run, exit status 1",
  };
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const std::string& line = lines[lines.size() - ending.size() + i];
    EXPECT_EQ(line.find(ending[i]), 13u) << line;
  }
}

TEST_F(CliRadioTest, PortThatCannotBeOpenedAndBadOptionsFail) {
  const CliRun missing = Cli({"info", "--port", dir_ / "no-such-tty"}, false);
  EXPECT_EQ(missing.status, 1);
  // The device as given, in a sentence: no COM port, no port map's origin.
  EXPECT_EQ(missing.err, "kvx40-cli: cannot open the radio port: the device " + (dir_ / "no-such-tty") +
                             " given on the command line does not exist\n");
  StartRadio(sim::DefaultRadioState());
  EXPECT_EQ(Cli({"info", "--baud", "fast"}).status, 2);
  EXPECT_EQ(Cli({"read"}).status, 2);
  EXPECT_EQ(Cli({"info", "--frobnicate"}).status, 2);
}

TEST_F(CliRadioTest, ReadNeedsYesWithoutTheApplicationFileAndWritesTheRadiosStream) {
  sim::RadioState state = RadioHolding(kRadioCode, 30);
  state.application_package = "KVX40ALT";  // a package whose file no place holds
  StartRadio(state);
  CliRun refused = Cli({"read", "out.dpc"});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_FALSE(fs::exists(Work("out.dpc")));

  CliRun read = Cli({"read", "out.dpc", "--yes", "--trace", Work("frames.txt")});
  EXPECT_EQ(read.status, 0) << read.err;
  ASSERT_EQ(ReadCustomerDataFile(Work("out.dpc")), ResultOk);
  EXPECT_EQ(TheCustomerData().TransferStream(), state.customer_data);
  EXPECT_FALSE(fs::is_empty(Work("frames.txt"))) << "--trace records the frames";

  // An existing file is only replaced with --yes.
  CliRun again = Cli({"read", "out.dpc"});
  EXPECT_EQ(again.status, 3);
}

TEST_F(CliRadioTest, ReadWithTheApplicationFileAlongPathNeedsNoQuestion) {
  StartRadio(RadioHolding(kRadioCode));
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  ASSERT_EQ(TheDescriptorTable().InstallDefault(), ResultOk);
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "apps/KVX40STD.DPC", "application"), ResultOk);
  CliRun read = Cli({"read", "out.dpc"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_TRUE(fs::exists(Work("out.dpc")));
}

// The build's bin directory holds KVX40STD.DPC as an installed programmer's
// shared data do: found there from any working directory, with nothing
// along PATH.
TEST_F(CliRadioTest, ReadFindsTheApplicationFileShippedWithTheProgram) {
  ASSERT_TRUE(fs::exists(std::string(KVX_BIN_DIR) + "/KVX40STD.DPC"));
  StartRadio(RadioHolding(kRadioCode));
  CliRun read = Cli({"read", "out.dpc"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err.find("not found"), std::string::npos) << read.err;
  EXPECT_TRUE(fs::exists(Work("out.dpc")));
}

TEST_F(CliRadioTest, UploadFailuresGiveStatusOneAndNoFile) {
  for (const char* fault : {"--zero-blocks", "--refuse-upload"}) {
    SCOPED_TRACE(fault);
    SimRadio radio;
    ASSERT_TRUE(radio.Start(sim::DefaultRadioState(), {fault}));
    CliRun run = Cli({"read", "out.dpc", "--yes", "--port", radio.Device()}, false);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(fs::exists(Work("out.dpc")));
  }
}

TEST_F(CliRadioTest, UploadsLeaveDevicesAndFifosAlone) {
  // The upload's file replaced a device node by a regular file (as root
  // through a link into /dev: a system device). Nodes are made here, never
  // used from /dev.
  StartRadio(RadioHolding(kRadioCode));
  ASSERT_EQ(mkfifo(Work("fifo").c_str(), 0644), 0);
  const bool node = mknod(Work("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink(Work("fifo"), Work("fifo.dpc"));
  std::vector<std::string> targets = {Work("fifo"), "fifo.dpc"};
  if (node) {
    fs::create_symlink(Work("null"), Work("null.dpc"));
    targets.insert(targets.end(), {Work("null"), "null.dpc"});
  }
  for (const std::string& target : targets) {
    for (const char* command : {"read", "flash-read"}) {
      CliRun run = Cli({command, target, "--yes"});
      EXPECT_EQ(run.status, 1) << command << " " << target << ": " << run.err;
      EXPECT_NE(run.err.find("This is not a regular file:"), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(fs::is_fifo(Work("fifo")));
  if (node) {
    EXPECT_TRUE(fs::is_character_file(Work("null")));
  }
  // Nor is anything read from one.
  CliRun run = Cli({"flash-write", "fifo.dpc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("This is not a regular file:"), std::string::npos) << run.err;
}

TEST_F(CliRadioTest, ReadWaitsForAnotherProgramsLockOnItsFile) {
  StartRadio(RadioHolding(kRadioCode));
  WriteBytes(Work("out.dpc"), {1, 2, 3});
  test::LockHolder holder(Work("out.dpc"), 300);
  ASSERT_TRUE(holder.locked());
  CliRun run = Cli({"read", "out.dpc", "--yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("is in use by another program; waiting"), std::string::npos) << run.err;
  holder.Release();
  EXPECT_EQ(ReadCustomerDataFile(Work("out.dpc")), ResultOk);
}

TEST_F(CliRadioTest, WriteBacksUpDownloadsAndReadsBack) {
  sim::RadioState state = RadioHolding(kRadioCode);
  StartRadio(state);
  std::string file = DataFile("in.dpc", kRadioCode, 12);
  CliRun write = Cli({"write", file});
  EXPECT_EQ(write.status, 0) << write.err;

  std::vector<fs::path> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].filename().string().rfind("40817732-", 0), 0u) << backups[0];
  ASSERT_EQ(ReadCustomerDataFile(backups[0].string()), ResultOk);
  EXPECT_EQ(TheCustomerData().TransferStream(), state.customer_data) << "the backup holds the old data";

  CliRun verify = Cli({"verify", file});
  EXPECT_EQ(verify.status, 0) << verify.err;

  sim::RadioState after = radio_.Stop();
  CustomerDataImage held;
  ASSERT_EQ(held.InstallTransferStream(after.customer_data), ResultOk);
  EXPECT_EQ(held.ChannelCount(0), 12);
}

TEST_F(CliRadioTest, VerifyAcceptsAFileJustReadFromTheRadio) {
  StartRadio(RadioHolding(kRadioCode));
  ASSERT_EQ(Cli({"read", "read.dpc", "--yes"}).status, 0);
  CliRun verify = Cli({"verify", Work("read.dpc")});
  EXPECT_EQ(verify.status, 0) << verify.err;
}

TEST_F(CliRadioTest, VerifyNamesTheFirstParametersThatDiffer) {
  StartRadio(RadioHolding(kRadioCode));
  std::string file = DataFile("in.dpc", kRadioCode, 4);
  ASSERT_EQ(Cli({"write", file, "--no-backup", "--no-verify"}).status, 0);
  EXPECT_TRUE(Backups().empty());
  ASSERT_EQ(ReadCustomerDataFile(file), ResultOk);
  TheCustomerData().WriteParameterValue(150, 0, 0, 0, 0x1234, 2);
  ASSERT_EQ(WriteCustomerDataFile(Work("changed.dpc"), "changed"), ResultOk);
  CliRun verify = Cli({"verify", Work("changed.dpc")});
  EXPECT_EQ(verify.status, 4) << verify.err;
  // In the form of kvx40-cli diff: the file's value, then the radio's.
  EXPECT_NE(verify.err.find("  parameter 150 (0, 0, 0): 4660 -> "), std::string::npos) << verify.err;
  EXPECT_EQ(verify.err.find("offset "), std::string::npos) << verify.err;
}

TEST_F(CliRadioTest, WriteRefusedAtBlockFiveEndsWithTheAbortedMessage) {
  StartRadio(RadioHolding(kRadioCode), {"--refuse-block", "5"});
  std::string file = DataFile("in.dpc", kRadioCode, 170);
  CliRun write = Cli({"write", file, "--no-backup"});
  EXPECT_EQ(write.status, 1) << write.err;
  EXPECT_NE(write.err.find("A download operation has been aborted"), std::string::npos) << write.err;
}

TEST_F(CliRadioTest, HardwareCodeChecksOfWrite) {
  struct Case { const char* what; std::string file_code; std::vector<std::string> extra; int status; };
  const std::vector<Case> cases = {
      {"band differs", WithField(kRadioCode, kFieldFrequencyBand, 1), {}, 1},
      {"PA type differs, no --yes", WithField(kRadioCode, kFieldTransmitterPower, 1), {}, 3},
      {"PA type differs, --yes", WithField(kRadioCode, kFieldTransmitterPower, 1), {"--yes"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRadio radio;
    ASSERT_TRUE(radio.Start(RadioHolding(kRadioCode), {}));
    std::vector<std::string> args = {"write", DataFile("in.dpc", c.file_code), "--no-backup", "--port",
                                     radio.Device()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CliRun write = Cli(args, false);
    EXPECT_EQ(write.status, c.status) << write.err;
    bool downloaded = false;
    for (const LoggedCommand& f : radio.Commands()) downloaded |= f.code == 0x9A;
    EXPECT_EQ(downloaded, c.status == 0);
  }
}

TEST_F(CliRadioTest, WriteRefusesDataThatFailValidationUnlessForced) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int status;
  };
  const Case cases[] = {
      {"refused", {}, 1},
      {"--force", {"--force"}, 0},
  };
  const sim::RadioState before = RadioHolding(kRadioCode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "data");
    SimRadio radio;
    ASSERT_TRUE(radio.Start(before, {}));
    // Channels 3 and 4 both numbered 3: 0x80FE.
    const std::string file = DataFile("bad.dpc", kRadioCode);
    ASSERT_EQ(TheCustomerData().WriteParameterValue(0, 0, 3, 0, 3, 2), ResultOk);
    ASSERT_EQ(WriteCustomerDataFile(file, "bad data"), ResultOk);
    std::vector<std::string> args = {"write", file, "--port", radio.Device()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CliRun write = Cli(args, false);
    EXPECT_EQ(write.status, c.status) << write.err;
    EXPECT_NE(write.err.find("fails validation: 0x80FE"), std::string::npos) << write.err;
    EXPECT_NE(write.err.find("parameter 0 (0, 2, 0)"), std::string::npos) << write.err;
    const bool forced = c.status == 0;
    if (!forced) {
      EXPECT_TRUE(radio.Commands().empty()) << "the radio was spoken to: " << radio.Log();
    }
    EXPECT_EQ(Backups().size(), forced ? 1u : 0u);
    const sim::RadioState after = radio.Stop();
    EXPECT_EQ(after.customer_data == before.customer_data, !forced);
    CustomerDataImage held;
    ASSERT_EQ(held.InstallTransferStream(after.customer_data), ResultOk);
    EXPECT_EQ(held.ReadParameterValue(0, 0, 3, 0, 2), forced ? 3u : 4u);
  }
}

TEST_F(CliRadioTest, FlashWriteAndFlashRead) {
  StartRadio(sim::DefaultRadioState(), {"--erase-ms", "20"});
  std::vector<std::uint8_t> image = Pattern(513, 7);
  WriteBytes(Work("in.dps"), image);
  CliRun write = Cli({"flash-write", "in.dps"});
  EXPECT_EQ(write.status, 0) << write.err;

  CliRun read = Cli({"flash-read", "out.dps"});
  EXPECT_EQ(read.status, 0) << read.err;
  std::vector<std::uint8_t> back = ReadBytes(Work("out.dps"));
  ASSERT_GE(back.size(), image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), back.begin()));

  // An existing file stays as it is without --yes.
  WriteBytes(Work("old.dps"), {1, 2, 3});
  EXPECT_EQ(Cli({"flash-read", "old.dps"}).status, 3);
  EXPECT_EQ(ReadBytes(Work("old.dps")), (std::vector<std::uint8_t>{1, 2, 3}));

  WriteBytes(Work("empty.dps"), {});
  CliRun empty = Cli({"flash-write", "empty.dps"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(Cli({"flash-write", "missing.dps"}).status, 1);
}

// The radio loses the ACK of the frame it sent last before the download's
// start frame and sends it again: the download still goes through.
TEST_F(CliRadioTest, RepeatedFrameBeforeTheStartFrameIsNoRefusal) {
  {
    SCOPED_TRACE("flash-write, the 0xD4 repeated");
    SimRadio radio;
    ASSERT_TRUE(radio.Start(sim::DefaultRadioState(), {"--erase-ms", "20", "--lose-ack", "D4"}));
    std::vector<std::uint8_t> image = Pattern(3 * 256, 5);
    WriteBytes(Work("in.dps"), image);
    CliRun run = Cli({"flash-write", "in.dps", "--port", radio.Device()}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(radio.Stop().software, image);
  }
  {
    SCOPED_TRACE("write, the hardware code reply repeated");
    SimRadio radio;
    ASSERT_TRUE(radio.Start(RadioHolding(kRadioCode), {"--lose-ack", "18"}));
    std::string file = DataFile("in.dpc", kRadioCode, 7);
    CliRun run = Cli({"write", file, "--no-backup", "--no-verify", "--port", radio.Device()}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    CustomerDataImage held;
    ASSERT_EQ(held.InstallTransferStream(radio.Stop().customer_data), ResultOk);
    EXPECT_EQ(held.ChannelCount(0), 7);
  }
}

TEST_F(CliRadioTest, ProgressLineOnATerminal) {
  StartRadio(sim::DefaultRadioState());
  test::PtySession session({.program = std::string(KVX_BIN_DIR) + "/kvx40-cli",
                            .args = {"flash-read", Work("tty.dps"), "--port", radio_.Device()},
                            .work_dir = dir_ / "work"});
  ASSERT_TRUE(session.Started());
  EXPECT_TRUE(session.WaitForOutput("100%")) << session.Output();
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_NE(session.Output().find("Uploading radio software"), std::string::npos);
  const std::string& out = session.Output();
  EXPECT_EQ(out.find("100%"), out.rfind("100%")) << "the finished line is printed once:\n" << out;
}

TEST_F(CliRadioTest, TransferThatNeverStartedShowsNoFinishedLine) {
  StartRadio(sim::DefaultRadioState(), {"--zero-blocks"});
  test::PtySession session({.program = std::string(KVX_BIN_DIR) + "/kvx40-cli",
                            .args = {"flash-read", Work("none.dps"), "--port", radio_.Device()},
                            .work_dir = dir_ / "work"});
  ASSERT_TRUE(session.Started());
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_EQ(session.Output().find('%'), std::string::npos) << "no block arrived:\n" << session.Output();
  EXPECT_FALSE(fs::exists(Work("none.dps")));
}

// The two failures that only end with the long reply time-out (about 20 s
// each with the program's real clock).
TEST_F(CliRadioTest, ErasureNeverConfirmedSendsNoStartFrame) {
  StartRadio(sim::DefaultRadioState(), {"--no-erase-confirm"});
  WriteBytes(Work("in.dps"), Pattern(600, 2));
  CliRun run = Cli({"flash-write", "in.dps"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("A download operation has been aborted"), std::string::npos) << run.err;
  bool erased = false, started = false;
  for (const LoggedCommand& f : radio_.Commands()) {
    erased |= f.code == 0x15;
    started |= f.code == 0x9C;
  }
  EXPECT_TRUE(erased);
  EXPECT_FALSE(started);
}

TEST_F(CliRadioTest, FlashReadBrokenAtBlockTenKeepsTheOlderFile) {
  sim::RadioState state = sim::DefaultRadioState();
  state.software = Pattern(20 * 256, 6);
  StartRadio(state);
  LineCutter cable;
  ASSERT_TRUE(cable.Start(radio_.Device(), 9));
  std::vector<std::uint8_t> old_bytes = Pattern(1000, 3);
  WriteBytes(Work("old.dps"), old_bytes);
  CliRun run = Cli({"flash-read", "old.dps", "--yes", "--port", cable.Device()}, false);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(cable.Cut());
  EXPECT_EQ(ReadBytes(Work("old.dps")), old_bytes);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "work")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left";
}

// A signal stops the command at its next wait, not after the radio's
// time-out: the exchange is finished safely (a download gets its end frame),
// the port is left free for the next program, and the state is told.
TEST_F(CliRadioTest, SignalStopsAtTheNextWaitAndFreesThePort) {
  struct Case {
    const char* what;
    std::vector<std::string> command;
    std::vector<std::string> radio_args;
    const char* wait_for;  // in the trace, then the signal
    int signal_number;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"write, during the blocks", {"write", "in.dpc", "--no-backup"}, {"--baud", "2400"},
       "param 2 try 1", SIGINT,
       {"A download operation has been aborted", "stopped by SIGINT: the download was stopped",
        "may be incomplete; write in.dpc again"}},
      {"read, during the blocks", {"read", "out.dpc", "--yes"}, {"--baud", "2400"}, "(ACK ", SIGHUP,
       {"stopped by SIGHUP: the radio is unchanged; nothing was written to out.dpc"}},
      {"flash-write, waiting for the erasure", {"flash-write", "in.dps"}, {"--no-erase-confirm"},
       "command 15", SIGTERM,
       {"A download operation has been aborted", "stopped by SIGTERM: the radio software may be erased"}},
  };
  DataFile("in.dpc", kRadioCode, 170);
  WriteBytes(Work("in.dps"), Pattern(3000, 4));
  const sim::RadioState state = RadioHolding(kRadioCode, 170);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRadio radio;
    ASSERT_TRUE(radio.Start(state, c.radio_args)) << radio.Error();
    const std::string trace = Work(std::string("trace-") + std::to_string(c.signal_number));
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--port", radio.Device(), "--trace", trace});
    RunningCli running = StartCli(args, false);
    ASSERT_TRUE(WaitForText(trace, c.wait_for)) << ReadBytes(trace).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // in the wait now
    const auto signalled = std::chrono::steady_clock::now();
    kill(running.pid, c.signal_number);
    CliRun run = FinishCli(running);
    EXPECT_LT(SecondsSince(signalled), 4.0);
    EXPECT_EQ(run.status, 128 + c.signal_number) << run.err;
    for (const std::string& text : c.told) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    const std::vector<std::uint8_t> trace_bytes = ReadBytes(trace);
    const std::string frames(trace_bytes.begin(), trace_bytes.end());
    EXPECT_NE(frames.find(": result 0x80EC ErrStoppedBySignal"), std::string::npos) << frames;
    for (const std::string& text : c.told) {
      if (text.starts_with("stopped by")) {
        EXPECT_NE(frames.find("-- " + text), std::string::npos) << "the stop is traced\n" << frames;
      }
    }
    EXPECT_NE(frames.find("-- end of the run, exit status " + std::to_string(128 + c.signal_number)),
              std::string::npos)
        << frames;
    EXPECT_FALSE(Exclusive(radio.Device())) << "an ordinary user can open the port again";
    EXPECT_FALSE(fs::exists(Work("out.dpc")));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "work")) files += e.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0u) << "no temporary file is left";
    if (c.command[0] == "write") {
      std::vector<LoggedCommand> sent = radio.Commands();
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().code, 0x9A);
      EXPECT_EQ(sent.back().param, 0);
      EXPECT_TRUE(sent.back().data.empty()) << "the last frame is the download's end frame";
    }
    EXPECT_EQ(radio.Stop().customer_data, state.customer_data);
  }
}

// A lead pulled out mid-transfer (here the radio's end of the line closes):
// the line hangs up, which is told as the connection lost, at once, not as
// a garbled answer after every retry.
TEST_F(CliRadioTest, ALineThatHangsUpMidTransferIsToldAsTheConnectionLost) {
  SimRadio radio;
  ASSERT_TRUE(radio.Start(RadioHolding(kRadioCode, 170), {"--baud", "2400"})) << radio.Error();
  const std::string trace = Work("trace");
  RunningCli running = StartCli({"read", "out.dpc", "--yes", "--port", radio.Device(), "--trace", trace}, false);
  ASSERT_TRUE(WaitForText(trace, "(ACK ")) << ReadBytes(trace).size();
  const auto pulled = std::chrono::steady_clock::now();
  radio.Stop();
  const CliRun run = FinishCli(running);
  EXPECT_LT(SecondsSince(pulled), 3.0) << "no retries on a line that is gone";
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("The connection to the radio was lost"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("garbled"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("does not answer"), std::string::npos) << run.err;
  const std::vector<std::uint8_t> bytes = ReadBytes(trace);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("ErrLinkLost"), std::string::npos);
  EXPECT_FALSE(fs::exists(Work("out.dpc")));
}

// A signal half-way through writing the file a radio command fetched: the
// file is not written (a former one keeps its contents), no temporary file
// is left, and what stderr tells is so. The signal comes at a set moment of
// the save (tests/cli/stop_at_save.c, preloaded), not by a race.
TEST_F(CliRadioTest, ASignalDuringTheFileWriteWritesNothing) {
  struct Case {
    std::vector<std::string> command;
    const char* file;
    int signal_number;
    const char* told;
  };
  const std::vector<Case> cases = {
      {{"read", "out.dpc", "--yes"}, "out.dpc", SIGINT,
       "stopped by SIGINT: the radio is unchanged; nothing was written to out.dpc"},
      {{"flash-read", "out.dps", "--yes"}, "out.dps", SIGTERM,
       "stopped by SIGTERM: the radio is unchanged; nothing was written to out.dps"},
  };
  sim::RadioState state = RadioHolding(kRadioCode);
  state.software = Pattern(600, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    SimRadio radio;
    ASSERT_TRUE(radio.Start(state, {})) << radio.Error();
    WriteBytes(Work(c.file), Pattern(100, 1));
    env_ = test::StopAtSave(KVX_STOP_AT_SAVE, "write", c.signal_number);
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--port", radio.Device()});
    const CliRun run = Cli(args, false);
    env_.clear();
    EXPECT_EQ(run.status, 128 + c.signal_number) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_TRUE(ReadBytes(Work(c.file)) == Pattern(100, 1)) << "the former file is as it was";
    for (const auto& e : fs::directory_iterator(dir_ / "work")) {
      EXPECT_NE(e.path().filename().string()[0], '.') << "left over: " << e.path();
    }
  }
}

// While the first signal's download is finished (the end frame to a radio
// that went silent takes its retries), a second signal ends the program at
// once, and the port is free all the same.
TEST_F(CliRadioTest, SecondSignalEndsAtOnce) {
  StartRadio(RadioHolding(kRadioCode), {"--silent-after", "7"});
  const std::string trace = Work("trace");
  RunningCli running = StartCli({"write", DataFile("in.dpc", kRadioCode, 40), "--no-backup", "--trace", trace});
  ASSERT_TRUE(WaitForText(trace, "param 2 try 2"));  // block 2 finds no answer
  kill(running.pid, SIGINT);
  // The start frame went through at its first try: this is the end frame.
  ASSERT_TRUE(WaitForText(trace, "param 0 try 2", 3));
  const auto second = std::chrono::steady_clock::now();
  kill(running.pid, SIGINT);
  CliRun run = FinishCli(running);
  EXPECT_LT(SecondsSince(second), 1.0);
  EXPECT_EQ(run.status, 130);
  EXPECT_NE(run.err.find("ended at once by a second signal"), std::string::npos) << run.err;
  EXPECT_FALSE(Exclusive(radio_.Device()));
}

// A failure after the main step says what was written all the same; a
// failure is told once.
TEST_F(CliRadioTest, FailuresAfterTheMainStepSayWhatWasWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> radio_args;
    std::vector<std::string> command;
    std::string told;       // exactly once on stderr
    std::string told_once;  // the failure's own message, exactly once
  };
  const std::vector<Case> cases = {
      {"write, read-back refused", {"--refuse-upload"}, {"write", "in.dpc", "--no-backup"},
       "the download of in.dpc was complete and the radio holds its data; only reading them back "
       "for the check failed",
       "refused to send its customer data"},
      {"write, backup refused", {"--refuse-upload"}, {"write", "in.dpc"},
       "no backup of the radio's data could be made; nothing was written",
       "refused to send its customer data"},
      {"read, software part number refused", {"--refuse-command", "0x17"}, {"read", "out.dpc", "--yes"},
       "the radio's customer data were written to out.dpc; only reading the radio's software part number "
       "afterwards failed",
       "rejected the data (NAK)"},
      {"flash-read, version unanswered", {"--silent-after", "1"}, {"flash-read", "out.dps"},
       "the radio software was written to out.dps; only reading the radio's software version "
       "afterwards failed",
       "The radio does not answer"},
      {"flash-write, version unanswered", {"--silent-after", "6", "--erase-ms", "20"},
       {"flash-write", "in.dps"},
       "the radio software of in.dps was programmed into the radio; only reading its version "
       "afterwards failed",
       "The radio does not answer"},
  };
  DataFile("in.dpc", kRadioCode, 12);
  const std::vector<std::uint8_t> software = Pattern(513, 9);
  WriteBytes(Work("in.dps"), software);
  auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRadio radio;
    ASSERT_TRUE(radio.Start(RadioHolding(kRadioCode), c.radio_args)) << radio.Error();
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--port", radio.Device()});
    CliRun run = Cli(args, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count(run.err, c.told), 1u) << run.err;
    EXPECT_EQ(count(run.err, c.told_once), 1u) << run.err;
    const sim::RadioState after = radio.Stop();
    if (c.what == std::string("write, read-back refused")) {
      CustomerDataImage held;
      ASSERT_EQ(held.InstallTransferStream(after.customer_data), ResultOk);
      EXPECT_EQ(held.ChannelCount(0), 12) << "the radio holds the new data";
    }
    if (c.command[0] == "flash-read") {
      EXPECT_EQ(ReadBytes(Work("out.dps")), after.software);
    }
    if (c.command[0] == "read") {
      EXPECT_TRUE(fs::exists(Work("out.dpc")));
    }
    if (c.command[0] == "flash-write") {
      ASSERT_GE(after.software.size(), software.size());
      EXPECT_TRUE(std::equal(software.begin(), software.end(), after.software.begin()));
    }
  }
}

}  // namespace
}  // namespace kvx::testing

namespace kvx::testing {
namespace {

// The read commands the alignment values take; nothing that changes the radio.
bool OnlyReads(const std::vector<LoggedCommand>& commands) {
  for (const LoggedCommand& c : commands)
    if (c.code != kCmdReadHardwareCode && c.code != kCmdReadRadioInformation) return false;
  return !commands.empty();
}

std::string AlignmentGolden() { return std::string(KVX_TESTS_DIR) + "/alignment/golden/sim_default_params.lst"; }

TEST_F(CliRadioTest, AlignPrintGivesTheSheetOfTheRadioAndChangesNothing) {
  StartRadio(sim::DefaultRadioState());
  CliRun run = Cli({"align-print", "--date", "01/02/2024"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(test::MatchesGolden(run.out, AlignmentGolden(), test::UpdatingGoldens()));
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\f'), 6) << "six printed pages";
  EXPECT_NE(run.out.find("Serial No.  40817732"), std::string::npos) << "the radio's own serial number";
  EXPECT_NE(run.out.find(kRadioCode), std::string::npos) << "the radio's own hardware code";
  EXPECT_TRUE(OnlyReads(radio_.Commands()));
  EXPECT_EQ(radio_.Stop().customer_data, sim::DefaultRadioState().customer_data);

  StartRadio(sim::DefaultRadioState());
  run = Cli({"align-print", "--date", "01/02/2024", "-o", "sheet.lst"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> file = ReadBytes(Work("sheet.lst"));
  const std::vector<std::uint8_t> golden = ReadBytes(AlignmentGolden());
  EXPECT_TRUE(file == golden);
  run = Cli({"align-print", "--date", "01/02/2024", "--plain"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find_first_of("\b\f"), std::string::npos);
  EXPECT_NE(run.out.find("Hardware Code  01H1111SA91AZ001                        Date         01/02/2024\n"),
            std::string::npos)
      << run.out.substr(0, 400);
}

TEST_F(CliRadioTest, AlignDumpListsTheSameValues) {
  sim::RadioState state = sim::DefaultRadioState();
  state.radio_information[0] = 201;  // the TCXO setting, parameter 23
  StartRadio(state);
  CliRun json = Cli({"align-dump", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\n  \"schema\": \"kvx40-cli align-dump 1\",\n", 0), 0u) << json.out.substr(0, 200);
  for (const char* part : {"\"hardware_code\": \"01H1111SA91AZ001\"", "\"serial_number\": \"40817732\"",
                           "{\"page\": 1, \"title\": \"Transmitter Parameters\", \"fields\": [",
                           "{\"label\": \"TCXO Setting\", \"row\": 0, \"column\": 22, \"parameter\": 23, "
                           "\"element\": 0, \"editable\": true, \"value\": 201}",
                           "{\"page\": 12, \"title\": \"Other Parameters\""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), std::count(json.out.begin(), json.out.end(), '}'));
  CliRun text = Cli({"align-dump", "-o", "values.txt"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::uint8_t> bytes = ReadBytes(Work("values.txt"));
  const std::string values(bytes.begin(), bytes.end());
  EXPECT_EQ(values.rfind("hardware code 01H1111SA91AZ001, serial number 40817732\n\npage 1: Transmitter Parameters\n"
                         "  TCXO Setting: 201\n",
                         0),
            0u)
      << values.substr(0, 200);
  EXPECT_TRUE(OnlyReads(radio_.Commands()));
}

TEST_F(CliRadioTest, AlignCommandsRefuseBadOptionsAndUnusableRadios) {
  StartRadio(sim::DefaultRadioState());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"align-print", "--json"}, {"align-dump", "--plain"}, {"align-dump", "--date", "x"},
        {"align-print", "--date", "far more than fifteen"}, {"align-print", "-o"}, {"align-print", "extra"},
        {"info", "-o", "x"}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    EXPECT_TRUE(run.out.empty());
  }
  radio_.Stop();
  // A code whose band the alignment cannot use names the field.
  sim::RadioState state = sim::DefaultRadioState();
  state.hardware_code = "01H1111#A91AZ001";  // no channel spacing
  StartRadio(state);
  CliRun run = Cli({"align-print"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("channel spacing"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  radio_.Stop();
  StartRadio(sim::DefaultRadioState(), {"--silent"});
  run = Cli({"align-dump", "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("does not answer"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
}  // namespace kvx::testing

namespace kvx::testing {
namespace {

// A radio whose boards carry serial numbers: the radio board's in its
// information block, the control board's in its customer data.
sim::RadioState RadioWithSerials(const std::string& radio_board, const std::string& control_board) {
  sim::RadioState state = sim::DefaultRadioState();
  CustomerDataImage image = MakeDefaultImage(kRadioCode);
  image.WriteParameterValue(279, 0, 0, 0, 4, 2);
  image.WriteParameterText(189, 0, 0, 0, control_board, 8);
  state.customer_data = image.TransferStream();
  return test::WithRadioBoardSerial(state, radio_board);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(CliRadioTest, EachRadioCommandIsARecordOfTheServiceLogWithTheRadiosIdentity) {
  StartRadio(RadioWithSerials("RB000017", "CB000042"));
  const std::string in = DataFile("fleet.dpc", kRadioCode);
  CliRun write = Cli({"write", "fleet.dpc", "--yes"});
  ASSERT_EQ(write.status, 0) << write.err;
  ASSERT_EQ(Cli({"verify", "fleet.dpc"}).status, 0);
  ASSERT_EQ(Cli({"read", "back.dpc", "--yes"}).status, 0);
  ASSERT_EQ(Cli({"version"}).status, 0);

  const std::vector<servicelog::Record> records = LogRecords();
  ASSERT_EQ(records.size(), 4u);
  std::vector<std::string> operations;
  for (const auto& r : records) operations.push_back(r.operation);
  EXPECT_EQ(operations, (std::vector<std::string>{"version", "upload", "verify", "download"})) << "newest first";
  for (const auto& r : records) {
    SCOPED_TRACE(r.operation);
    EXPECT_EQ(r.program, "kvx40-cli");
    EXPECT_EQ(r.lead, radio_.Device());
    EXPECT_EQ(r.result_code, 0);
    EXPECT_EQ(r.result_text, "done");
    EXPECT_EQ(r.serials.rfind("RB000017", 0), 0u) << r.serials << ": the radio board's first";
    EXPECT_EQ(r.software_part, r.operation == "verify" ? "" : "KVX40-0412B") << "as the operation read it";
    EXPECT_GE(r.duration_seconds, 0.0);
    EXPECT_EQ(r.time.size(), 20u);
  }
  const servicelog::Record& download = records[3];
  EXPECT_EQ(download.serials, "RB000017,CB000042");
  EXPECT_EQ(download.hardware_code, kRadioCode);
  EXPECT_EQ(download.file_name, in);
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(download.backup_file, Backups()[0].string());
  // What was written is what the verify and the read found in the radio.
  ASSERT_EQ(download.sha256.size(), 64u);
  EXPECT_EQ(records[2].sha256, download.sha256);
  EXPECT_EQ(records[1].sha256, download.sha256);
  EXPECT_EQ(records[1].file_name, Work("back.dpc"));
  EXPECT_EQ(records[0].serials, "RB000017") << "the version read the radio's information block for its serial";

  // history lists them: the serial filter, the formats, the date filter.
  // The control board's serial was in the data the write replaced: only
  // the download's record, from its backup, names it.
  CliRun text = Cli({"history", "--serial", "CB000042"}, false);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(Count(text.out, "\n"), 1u) << text.out;
  EXPECT_NE(text.out.find("  kvx40-cli  download  ok  serial RB000017,CB000042  lead " + radio_.Device() +
                          "  hardware 01H1111SA91AZ001  software KVX40-0412B  file " + in + "  sha256 " +
                          download.sha256 + "  backup " + download.backup_file + "  "),
            std::string::npos)
      << text.out;
  CliRun csv = Cli({"history", "--serial", "RB000017", "--csv"}, false);
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out.rfind("time,program,operation,lead,serials,hardware_code,software_part,build_label,result_code,"
                          "result,file,sha256,backup,duration_seconds,changes\n", 0),
            0u)
      << csv.out;
  EXPECT_EQ(Count(csv.out, "\n"), 5u);
  EXPECT_NE(csv.out.find("," + download.sha256 + "," + download.backup_file + ","), std::string::npos) << csv.out;
  CliRun json = Cli({"history", "--json"}, false);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.rfind("[\n  {\"time\": \"", 0), 0u) << json.out;
  EXPECT_EQ(Count(json.out, "\"operation\": "), 4u);
  EXPECT_NE(json.out.find("\"serials\": \"RB000017,CB000042\", \"hardware_code\": \"01H1111SA91AZ001\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"result_code\": 0, \"result\": \"done\""), std::string::npos);
  for (const char* nothing : {"--serial=RB000017", "-x"}) EXPECT_EQ(Cli({"history", nothing}, false).status, 2);
  EXPECT_EQ(Cli({"history", "--serial", "RB0000"}, false).out, "") << "a whole serial only";
  EXPECT_EQ(Cli({"history", "--since", "2999-01-01"}, false).out, "");
  EXPECT_EQ(Cli({"history", "--since", "2000-01-01", "--serial", "RB000017"}, false).out,
            Cli({"history", "--serial", "RB000017"}, false).out);
  CliRun bad = Cli({"history", "--since", "yesterday"}, false);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--since wants a UTC date"), std::string::npos) << bad.err;
}

TEST_F(CliRadioTest, AFailedCommandIsRecordedWithItsResultAndOneThatReachedNoRadioIsNot) {
  StartRadio(RadioWithSerials("RB000099", "CB000001"), {"--refuse-upload"});
  CliRun read = Cli({"read", "out.dpc", "--yes"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(Cli({"write", "missing.dpc", "--yes"}).status, 1) << "a file that does not read touches no radio";
  EXPECT_EQ(Cli({"info", "--port", dir_ / "no-such-tty"}, false).status, 1);
  const std::vector<servicelog::Record> records = LogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].operation, "upload");
  EXPECT_EQ(records[0].result_code, 0x80F7);
  EXPECT_FALSE(records[0].result_text.empty());
  EXPECT_EQ(records[0].serials, "RB000099") << "the radio answered: its serial is read for the record";
  EXPECT_EQ(records[0].file_name, Work("out.dpc"));
}

TEST_F(CliRadioTest, NoLogAndThePortMapsLogOffWriteNoRecord) {
  StartRadio(sim::DefaultRadioState());
  EXPECT_EQ(Cli({"--no-log", "version"}).status, 0);
  EXPECT_EQ(Cli({"version", "--no-log"}).status, 0);
  std::ofstream(dir_ / "ports.cfg") << "# this bench keeps no log\nLOG = off\n";
  env_ = {{"KVX40DP_PORTS", dir_ / "ports.cfg"}};
  EXPECT_EQ(Cli({"version"}).status, 0);
  EXPECT_FALSE(fs::exists(LogPath()));
  std::ofstream(dir_ / "ports.cfg") << "LOG=on\n";
  EXPECT_EQ(Cli({"version"}).status, 0);
  EXPECT_EQ(LogRecords().size(), 1u);
}

TEST_F(CliRadioTest, ALogThatCannotBeWrittenIsSaidOnceAndTheWriteGoesOn) {
  StartRadio(RadioHolding(kRadioCode));
  DataFile("fleet.dpc", kRadioCode);
  // Not a database the programs can open (root writes into a read-only
  // directory, so a directory stands in its place).
  fs::create_directories(LogPath());
  CliRun write = Cli({"write", "fleet.dpc", "--yes"});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(Count(write.err, "the service log"), 1u) << write.err;
  EXPECT_NE(write.err.find("kvx40-cli: the service log " + LogPath() + " cannot be written ("), std::string::npos)
      << write.err;
  EXPECT_NE(write.err.find("the operation goes on without its record"), std::string::npos);
  EXPECT_EQ(Cli({"verify", "fleet.dpc", "--no-log"}).status, 0) << "the radio holds the data written";
  CliRun history = Cli({"history"}, false);
  EXPECT_EQ(history.status, 1);
  EXPECT_NE(history.err.find("the service log " + LogPath() + " cannot be read"), std::string::npos) << history.err;
}

}  // namespace
}  // namespace kvx::testing
