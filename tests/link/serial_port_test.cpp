// The serial layer: line status marks, the port map, opening and its
// failures, and the link's byte operations on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>
#include <fstream>

#include "link/block_transfer.h"
#include "link/frame.h"
#include "link/frame_trace.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/serial_port_map.h"
#include "platform/system_info.h"
#include "temp_dir.h"

namespace kvx {
namespace {

TEST(ParmrkDecoder, TurnsMarksBackIntoEntries) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> raw;
    std::vector<LineEntry> entries;
  };
  const Case cases[] = {
      {"plain bytes", {0x00, 0x02, 0x7F}, {{0x00, 0}, {0x02, 0}, {0x7F, 0}}},
      {"a doubled 0xFF is one real 0xFF", {0xFF, 0xFF, 0x41}, {{0xFF, 0}, {0x41, 0}}},
      {"0xFF 0x00 c is c with a line error", {0xFF, 0x00, 0x55, 0x56}, {{0x55, kLineFraming}, {0x56, 0}}},
      {"0xFF 0x00 0x00 is a break", {0xFF, 0x00, 0x00}, {{0x00, kLineBreak | kLineFraming}}},
      {"a marked 0xFF", {0xFF, 0x00, 0xFF}, {{0xFF, kLineFraming}}},
  };
  for (const Case& c : cases) {
    // Fed whole and fed one byte per call give the same entries.
    for (int split = 0; split < 2; ++split) {
      ParmrkDecoder d;
      std::vector<LineEntry> got;
      for (auto b : c.raw) {
        LineEntry e;
        if (d.Feed(b, e)) got.push_back(e);
      }
      ASSERT_EQ(got.size(), c.entries.size()) << c.name;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ch, c.entries[i].ch) << c.name;
        EXPECT_EQ(got[i].status, c.entries[i].status) << c.name;
      }
      EXPECT_FALSE(d.Pending()) << c.name;
    }
  }
}

// A run that brings its own line names its map in the environment; the
// user's map beside the program is the one read otherwise.
TEST(PortMap, EnvironmentNamesTheMapOfThisRun) {
  ::unsetenv(kPortMapVariable);
  EXPECT_EQ(DefaultPortMapPath(), ProgramDirectory() + "KVXPORTS.CFG");
  ::setenv(kPortMapVariable, "/tmp/run/ports.cfg", 1);
  EXPECT_EQ(DefaultPortMapPath(), "/tmp/run/ports.cfg");
  ::setenv(kPortMapVariable, "", 1);
  EXPECT_EQ(DefaultPortMapPath(), ProgramDirectory() + "KVXPORTS.CFG");
  ::unsetenv(kPortMapVariable);
}

TEST(PortMap, LinesCommentsAndDefaults) {
  const PortMap none = ParsePortMap("", "");
  EXPECT_EQ(none.device[0], "/dev/ttyS0");
  EXPECT_EQ(none.device[1], "/dev/ttyS1");
  EXPECT_EQ(none.origin[0], "default");

  const PortMap map = ParsePortMap(
      "# bench 3\n"
      "  com1 = /dev/ttyUSB0   # the programming lead\n"
      "COM3=/dev/ttyS7\n"
      "nonsense\n"
      "TRACE=/tmp/frames.txt\n",
      "/opt/kvx/KVXPORTS.CFG");
  EXPECT_EQ(map.device[0], "/dev/ttyUSB0");
  EXPECT_EQ(map.origin[0], "/opt/kvx/KVXPORTS.CFG line 2");
  EXPECT_EQ(map.device[1], "/dev/ttyS1") << "only COM1 and COM2 exist";
  EXPECT_EQ(map.origin[1], "default");
  EXPECT_EQ(map.trace, "/tmp/frames.txt");

  const PortMap commented = ParsePortMap("#COM1=/dev/ttyUSB9\nCOM2=\n", "x");
  EXPECT_EQ(commented.device[0], "/dev/ttyS0");
  EXPECT_EQ(commented.device[1], "/dev/ttyS1") << "an empty value keeps the default";
}

// A scratch directory for files beside the program.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/kvx-portmap-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(PortMap, OneThatIsNoPlainTextFileIsToldAndOpensNoPort) {
  // A link to /dev/zero was read until memory ran out; a FIFO blocked.
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  std::filesystem::create_directory(dir / "dir");
  std::ofstream(dir / "huge") << std::string(kMaxPortMapBytes + 1, '#');
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {{"fifo", "a FIFO, not a regular file"},
                        {"zero", "a character device, not a regular file"},
                        {"dir", "a directory, not a regular file"},
                        {"huge", "larger than 65536 bytes"}};
  for (const Case& c : cases) {
    const PortMap map = LoadPortMap(dir / c.name);
    EXPECT_NE(map.problem.find(dir / c.name), std::string::npos) << map.problem;
    EXPECT_NE(map.problem.find(c.reason), std::string::npos) << map.problem;
    SetSerialPortMap(map);
    EXPECT_NE(OpenRadioPort(0, 9600), 0) << c.name;
    EXPECT_NE(RadioPortFailureText().find(c.reason), std::string::npos) << RadioPortFailureText();
  }
  std::ofstream(dir / "good") << "COM1=/dev/ttyUSB3\n";
  EXPECT_EQ(LoadPortMap(dir / "good").device[0], "/dev/ttyUSB3");
  EXPECT_EQ(LoadPortMap(dir / "good").problem, "");
  EXPECT_EQ(LoadPortMap(dir / "missing").problem, "") << "no port map: the defaults";
  SetSerialPortMap(PortMap{});
}

TEST(FrameTrace, OnlyARegularFileTakesTheTrace) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "dir");
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{dir / "fifo", "a FIFO, not a regular file"},
                        {dir / "dir", "a directory, not a regular file"},
                        {dir / "none/trace.txt", "No such file or directory"},
                        {"/dev/full", "a character device, not a regular file"}};
  for (const Case& c : cases) {
    TraceSink sink;
    std::string error;
    EXPECT_FALSE(OpenTraceFile(c.path, sink, error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The port map's TRACE line is told when the port is opened.
  PortMap map;
  map.trace = dir / "fifo";
  SetSerialPortMap(map);
  ResetFrameTraceChoice();
  EXPECT_NE(StartPortMapTrace().find("a FIFO, not a regular file"), std::string::npos);
  ResetFrameTraceChoice();
  SetSerialPortMap(PortMap{});
}

TEST(FrameTrace, AFullDiskStopsTheTraceWithItsReason) {
  ScratchDir dir;
  const std::string path = dir / "trace.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    TraceSink sink;
    std::string error;
    if (!OpenTraceFile(path, sink, error)) _exit(2);
    for (int k = 0; k < 10; ++k) sink(std::string(20, 'x'));
    const std::string failure = TraceWriteFailure();
    _exit(failure.find(path) != std::string::npos &&
                  failure.find("could not be written") != std::string::npos
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A pseudo-terminal standing in for the radio's line: COM1 is its slave.
class SerialLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    // Held open so that the line stays up and its settings can be changed.
    hold_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(hold_, 0);
    PortMap map;
    map.device[0] = slave_;
    map.device[1] = "/nonexistent/kvx-com2";
    map.origin[1] = "KVXPORTS.CFG line 4";
    SetSerialPortMap(map);
  }
  void TearDown() override {
    CloseRadioPort();
    SerialClose(1);
    SetRadioPortSettingsSource({});
    close(hold_);
    close(master_);
  }
  void Send(std::initializer_list<std::uint8_t> bytes) {
    std::vector<std::uint8_t> b(bytes);
    ASSERT_EQ(write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    // Let the line discipline pass them on.
    ASSERT_TRUE(SerialWaitInput(RadioPortNumber(), 1000));
  }
  std::vector<std::uint8_t> Received() {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[512];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  int master_ = -1, hold_ = -1;
  std::string slave_;
};

TEST_F(SerialLineTest, OpensRawAndMovesEveryByteValueBothWays) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0) << RadioPortFailureText();
  termios t{};
  ASSERT_EQ(tcgetattr(hold_, &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  EXPECT_TRUE((t.c_iflag & INPCK) && (t.c_iflag & PARMRK));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (auto b : all) WriteLinkByte(b);
  EXPECT_EQ(Received(), all);

  ASSERT_EQ(write(master_, all.data(), all.size()), 256);
  std::vector<std::uint8_t> got;
  std::uint8_t b;
  while (got.size() < 256 && SerialWaitInput(0, 1000))
    while (ReadLinkByte(b)) got.push_back(b);
  EXPECT_EQ(got, all) << "0xFF arrives doubled by the kernel and is undone";
}

TEST_F(SerialLineTest, EntryWithALineErrorIsConsumedAsNoByte) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  // The kernel marks an error as 0xFF 0x00 c; with marking switched off on
  // the line, the same three bytes from the far end look exactly like it.
  termios t{};
  ASSERT_EQ(tcgetattr(hold_, &t), 0);
  t.c_iflag &= ~static_cast<tcflag_t>(PARMRK);
  ASSERT_EQ(tcsetattr(hold_, TCSANOW, &t), 0);
  Send({0x41, 0xFF, 0x00, 0x42, 0x43});
  while (ReceiveQueueCount() < 3) ASSERT_TRUE(SerialWaitInput(0, 1000));
  EXPECT_EQ(ReceiveQueueCount(), 3);
  EXPECT_EQ(PeekReceived(1), 0x42 | kLineFraming << 8);
  std::uint8_t b = 0;
  EXPECT_TRUE(ReadLinkByte(b));
  EXPECT_EQ(b, 0x41);
  EXPECT_FALSE(ReadLinkByte(b)) << "the errored entry reads as no byte";
  EXPECT_EQ(ReceiveQueueCount(), 1) << "and is gone";
  EXPECT_TRUE(ReadLinkByte(b));
  EXPECT_EQ(b, 0x43);
}

TEST_F(SerialLineTest, ReceiveQueueHoldsSixHundredEntriesAndPeeksInOrder) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  std::vector<std::uint8_t> bytes(700);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), 700);
  while (ReceiveQueueCount() < 600) ASSERT_TRUE(SerialWaitInput(0, 1000));
  EXPECT_EQ(ReceiveQueueCount(), 600);
  EXPECT_EQ(PeekReceived(0), bytes[0]);
  EXPECT_EQ(PeekReceived(599), bytes[599]);
  std::uint8_t b;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ReadLinkByte(b));
  // The rest flows in as room is made; the circular storage wraps in order.
  EXPECT_EQ(ReceiveQueueCount(), 600);
  EXPECT_EQ(PeekReceived(599), bytes[609]);
  std::size_t next = 10;
  while (ReadLinkByte(b)) ASSERT_EQ(b, bytes[next++]);
  EXPECT_EQ(next, 700u);
}

TEST_F(SerialLineTest, ReceivedCountAbove256IsDeliveredAs256AndAcknowledged) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  ResetProtocolState();
  // A reply whose count says 300 but carries 256 bytes (LEN 269).
  std::vector<std::uint8_t> payload = {0x18, 0x00, 0x00, 300 & 0xFF, 300 >> 8};
  payload.resize(payload.size() + 256, 0x61);
  const std::vector<std::uint8_t> frame = EncodeFrame(0x33, kCtrlData, payload);
  ASSERT_EQ(frame.size(), 271u);
  ASSERT_EQ(write(master_, frame.data(), frame.size()), 271);
  std::uint8_t code = 0;
  std::uint16_t count = 0, param = 1;
  std::vector<std::uint8_t> data(256);
  ASSERT_EQ(ReceiveResponse(code, data.data(), count, param, ResponseTimeoutShort), ResultOk);
  EXPECT_EQ(code, 0x18);
  EXPECT_EQ(count, 256);
  EXPECT_EQ(param, 0);
  EXPECT_EQ(data, std::vector<std::uint8_t>(256, 0x61));
  EXPECT_EQ(Received(), EncodeFrame(0x33, kCtrlAck, {}));
}

TEST_F(SerialLineTest, DataFramesWhileWaitingForAnAckAreNeitherDeliveredNorAcknowledged) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  ResetProtocolState();
  std::vector<std::uint8_t> answer = EncodeFrame(0x44, kCtrlData, EncodePayload(0x05, 0, std::vector<std::uint8_t>{1, 2}));
  const std::vector<std::uint8_t> ack = EncodeFrame(0, kCtrlAck, {});
  answer.insert(answer.end(), ack.begin(), ack.end());
  ASSERT_EQ(write(master_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  EXPECT_EQ(SendCommand(0x80, nullptr, 0, 0), ResultOk);
  EXPECT_EQ(Received(), EncodeFrame(0, kCtrlData, EncodePayload(0x80, 0, {}))) << "only the command went out";
}

TEST_F(SerialLineTest, DataFrameArrivingLooksAtTheFirstSixWaitingEntries) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  // Marking off on the line: 0xFF 0x00 c from the far end reads as c with a line error.
  termios t{};
  ASSERT_EQ(tcgetattr(hold_, &t), 0);
  t.c_iflag &= ~static_cast<tcflag_t>(PARMRK);
  ASSERT_EQ(tcsetattr(hold_, TCSANOW, &t), 0);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int entries;
    bool arriving;
  } cases[] = {
      {"a data frame's first six bytes", {0x00, 0x00, 0x02, 0x05, 0xFA, 0x00}, 6, true},
      {"and more behind them", {0x00, 0x00, 0x02, 0x05, 0xFA, 0x00, 0x0D, 0x00}, 8, true},
      {"only five", {0x00, 0x00, 0x02, 0x05, 0xFA}, 5, false},
      {"SEQ and complement do not match", {0x00, 0x00, 0x02, 0x05, 0xFB, 0x00}, 6, false},
      {"an ACK", {0x00, 0x00, 0x02, 0x05, 0xFA, 0xF0}, 6, false},
      {"STX one place early", {0x00, 0x02, 0x05, 0xFA, 0x00, 0x00}, 6, false},
      {"STX with a line error", {0x00, 0x00, 0xFF, 0x00, 0x02, 0x05, 0xFA, 0x00}, 6, false},
      {"CTRL with a line error", {0x00, 0x00, 0x02, 0x05, 0xFA, 0xFF, 0x00, 0x00}, 6, false},
      {"complement with a line error still counts", {0x00, 0x00, 0x02, 0x05, 0xFF, 0x00, 0xFA, 0x00}, 6, true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write(master_, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    while (ReceiveQueueCount() < c.entries) ASSERT_TRUE(SerialWaitInput(0, 1000)) << c.name;
    EXPECT_EQ(DataFrameArriving(), c.arriving) << c.name;
    std::uint8_t b;
    while (ReceiveQueueCount() > 0) ReadLinkByte(b);
  }
}

// Writes `bytes` to the line from a second thread, `gap_ms` apart, after `delay_ms`.
class Trickle {
 public:
  Trickle(int fd, std::vector<std::uint8_t> bytes, int delay_ms, int gap_ms, std::size_t gap_after = 0)
      : thread_([=] {
          poll(nullptr, 0, delay_ms);
          for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (gap_after == 0 || i == gap_after) poll(nullptr, 0, gap_ms);
            if (write(fd, &bytes[i], 1) != 1) return;
          }
        }) {}
  ~Trickle() { thread_.join(); }

 private:
  std::thread thread_;
};

std::uint32_t TwentyMsTicks() { return static_cast<std::uint32_t>(MonotonicMilliseconds() / 20); }

class SlowLineTest : public SerialLineTest {
 protected:
  void SetUp() override {
    SerialLineTest::SetUp();
    SetTickSource(TwentyMsTicks);
    SetLinkTickMilliseconds(20);
    ASSERT_EQ(OpenRadioPort(0, 9600), 0);
    ResetProtocolState();
  }
  void TearDown() override {
    SetTickSource(nullptr);
    SetLinkTickMilliseconds(0);
    SerialLineTest::TearDown();
  }
  Result Receive(std::uint32_t timeout) {
    return ReceiveResponse(code_, data_.data(), count_, param_, timeout);
  }
  std::uint8_t code_ = 0;
  std::uint16_t count_ = 0, param_ = 0;
  std::vector<std::uint8_t> data_ = std::vector<std::uint8_t>(256);
};

TEST_F(SlowLineTest, FrameStillArrivingIsWaitedForPastTheTimeOut) {
  const auto frame = EncodeFrame(1, kCtrlData, EncodePayload(0x21, 0, std::vector<std::uint8_t>{0x05}));
  const std::uint32_t start = TickNow();
  {
    // Starts at 15 ticks, a byte per half tick: done well past the 18 ticks.
    // The writer keeps real time: the receiver's wait is a real poll().
    Trickle t(master_, frame, 300, 10);
    EXPECT_EQ(Receive(ResponseTimeoutShort), ResultOk);
  }
  // Counted on the link's own clock: the frame was taken past the time-out.
  EXPECT_GT(TickNow() - start, ResponseTimeoutShort);
  EXPECT_EQ(code_, 0x21);
  EXPECT_EQ(count_, 1);
}

TEST_F(SlowLineTest, GapOfMoreThanTwoTicksDropsTheFrame) {
  const auto frame = EncodeFrame(1, kCtrlData, EncodePayload(0x21, 0, std::vector<std::uint8_t>{0x05}));
  Trickle t(master_, frame, 0, 200, 8);  // 10 ticks of silence after 8 bytes
  EXPECT_EQ(Receive(30), ErrBadResponse);
}

// What waits on the line when a download's start frame goes out, right
// after the radio's 0xD4 (SEQ 5) was delivered and acknowledged.
TEST_F(SlowLineTest, RepetitionOfTheLastDeliveredFrameIsNoRefusal) {
  using Bytes = std::vector<std::uint8_t>;
  auto data_frame = [](std::uint8_t seq, std::uint8_t code, Bytes data) {
    return EncodeFrame(seq, kCtrlData, EncodePayload(code, 0, data));
  };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes erased = data_frame(5, kReplyErased, {});
  const Bytes start_ack = EncodeFrame(0, kCtrlAck, {});
  const Bytes start = EncodeFrame(0, kCtrlData, EncodePayload(kCmdDownloadSoftware, 0, Bytes{3, 0}));
  const struct {
    const char* name;
    Bytes waiting;
    Result result;
    std::uint8_t refusal_code;
    Bytes sent;  // after the start frame
  } cases[] = {
      {"the 0xD4 again, then the ACK", join({erased, start_ack}), ResultOk, 0, EncodeFrame(5, kCtrlAck, {})},
      {"a refusal", data_frame(6, kReplyRefused, {0, 1}), ErrDataInsteadOfAck, kReplyRefused, EncodeFrame(6, kCtrlAck, {})},
      {"the same SEQ with other bytes", data_frame(5, kReplyRefused, {0, 1}), ErrDataInsteadOfAck, kReplyRefused,
       EncodeFrame(5, kCtrlAck, {})},
  };
  for (const auto& c : cases) {
    ResetProtocolState();
    ASSERT_EQ(write(master_, erased.data(), erased.size()), static_cast<ssize_t>(erased.size()));
    ASSERT_EQ(Receive(ResponseTimeoutShort), ResultOk) << c.name;
    ASSERT_EQ(Received(), EncodeFrame(5, kCtrlAck, {})) << c.name;
    ASSERT_EQ(write(master_, c.waiting.data(), c.waiting.size()), static_cast<ssize_t>(c.waiting.size()));
    while (ReceiveQueueCount() < static_cast<int>(c.waiting.size())) ASSERT_TRUE(SerialWaitInput(0, 1000));
    DownloadRefusal refusal;
    EXPECT_EQ(StartDownload(kCmdDownloadSoftware, 3, refusal), c.result) << c.name;
    EXPECT_EQ(refusal.reply_code, c.refusal_code) << c.name;
    EXPECT_EQ(Received(), join({start, c.sent})) << c.name;
  }
}

TEST_F(SlowLineTest, RepetitionStillArrivingIsWaitedForAndAcknowledged) {
  const auto erased = EncodeFrame(5, kCtrlData, EncodePayload(kReplyErased, 0, {}));
  ASSERT_EQ(write(master_, erased.data(), erased.size()), static_cast<ssize_t>(erased.size()));
  ASSERT_EQ(Receive(ResponseTimeoutShort), ResultOk);
  Received();
  // Six bytes are waiting when the start frame goes out; the rest and the
  // ACK follow a byte every 5 ms.
  std::vector<std::uint8_t> rest(erased.begin() + 6, erased.end());
  const auto ack = EncodeFrame(0, kCtrlAck, {});
  rest.insert(rest.end(), ack.begin(), ack.end());
  ASSERT_EQ(write(master_, erased.data(), 6), 6);
  while (ReceiveQueueCount() < 6) ASSERT_TRUE(SerialWaitInput(0, 1000));
  Trickle t(master_, rest, 5, 5);
  DownloadRefusal refusal;
  EXPECT_EQ(StartDownload(kCmdDownloadSoftware, 3, refusal), ResultOk);
  EXPECT_EQ(NextSequence(), 1);
}

TEST_F(SerialLineTest, BaudRatesTheLineCannotTakeLeaveThePortClosed) {
  for (std::uint16_t baud : {40000, 32768, 65535, 1234, 0}) {
    EXPECT_NE(OpenRadioPort(0, baud), 0) << baud;
    EXPECT_FALSE(RadioPortOpen()) << baud;
    EXPECT_NE(RadioPortFailureText().find("baud"), std::string::npos) << RadioPortFailureText();
  }
  for (std::uint16_t baud : {1200, 19200}) {
    EXPECT_EQ(OpenRadioPort(0, baud), 0) << baud;
    CloseRadioPort();
  }
}

TEST_F(SerialLineTest, OpeningTwiceIsRefusedAndResetClosesFirst) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  EXPECT_EQ(OpenRadioPort(0, 9600), kSerialAlreadyOpen);
  EXPECT_EQ(RadioPortFailureText(), "COM1 is already open");
  EXPECT_TRUE(RadioPortOpen()) << "the open port stays usable";
  ResetRadioPort();
  EXPECT_TRUE(RadioPortOpen());
}

TEST_F(SerialLineTest, ResetOpensThePortTheSetupNowNames) {
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  SetRadioPortSettingsSource([] { return RadioPortSettings{1, 9600}; });
  ResetRadioPort();
  EXPECT_EQ(RadioPortNumber(), 1);
  EXPECT_FALSE(RadioPortOpen());
  EXPECT_NE(RadioPortFailureText().find("/nonexistent/kvx-com2"), std::string::npos);
  EXPECT_NE(RadioPortFailureText().find("KVXPORTS.CFG line 4"), std::string::npos) << RadioPortFailureText();
  SetRadioPortSettingsSource([] { return RadioPortSettings{0, 9600}; });
  ResetRadioPort();
  EXPECT_TRUE(RadioPortOpen());
}

TEST_F(SerialLineTest, DeviceInUseIsNamed) {
  SerialDevice other;
  ASSERT_EQ(other.Open(slave_), SerialOpenError::kNone);
  EXPECT_NE(OpenRadioPort(0, 9600), 0);
  EXPECT_NE(RadioPortFailureText().find("in use"), std::string::npos) << RadioPortFailureText();
  other.Close();
  EXPECT_EQ(OpenRadioPort(0, 9600), 0);
}

// Opens `path` as an ordinary user (root drops to nobody in a child) and
// returns the kind of failure and its text.
std::pair<SerialOpenError, std::string> OpenAsUser(const std::string& path) {
  if (geteuid() != 0) {
    SerialDevice d;
    d.Open(path);
    return {d.Error(), d.ErrorText()};
  }
  int out[2];
  if (pipe(out) != 0) return {SerialOpenError::kOther, "pipe"};
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    SerialDevice d;
    d.Open(path);
    const std::string text = std::string(1, static_cast<char>(d.Error())) + d.ErrorText();
    if (write(out[1], text.data(), text.size()) < 0) _exit(1);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  if (text.empty()) return {SerialOpenError::kOther, "child failed"};
  return {static_cast<SerialOpenError>(text[0]), text.substr(1)};
}

TEST_F(SerialLineTest, ClosedPortCanBeOpenedAgainByAnOrdinaryUser) {
  // The far end (the simulated radio) keeps the line open, so the tty
  // outlives our descriptor; its exclusive mode must not, or every reopen
  // (a reset after a failed exchange, leaving the exit question) is "in use".
  ASSERT_EQ(chmod(slave_.c_str(), 0666), 0);
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  EXPECT_EQ(OpenAsUser(slave_).first, SerialOpenError::kInUse) << "exclusive while open";
  CloseRadioPort();
  const auto [error, text] = OpenAsUser(slave_);
  EXPECT_EQ(error, SerialOpenError::kNone) << text;
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  ResetRadioPort();
  EXPECT_EQ(OpenAsUser(slave_).first, SerialOpenError::kInUse) << "exclusive again after a reset";
}

TEST(SerialDeviceOpen, PermissionDeniedAdvisesWhatCanWork) {
  // Joining the group helps only when the group may read and write the
  // device. Without root the owner bits are cleared, so that the owner
  // (this test) is refused too.
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    bool group_helps;
  };
  const Case cases[] = {
      {root ? 0660u : 0060u, true},
      {root ? 0600u : 0000u, false},
      {root ? 0640u : 0040u, false},  // the group may only read
  };
  const test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  chmod(dir.path().c_str(), 0755);
  const std::string path = dir / "ttyFAKE";
  std::ofstream(path).put('x');
  for (const Case& c : cases) {
    chmod(path.c_str(), c.mode);
    const auto [error, text] = OpenAsUser(path);
    EXPECT_EQ(error, SerialOpenError::kPermission) << text;
    EXPECT_NE(text.find(path + (c.group_helps ? " belongs to group " : " (mode -")), std::string::npos)
        << text;
    EXPECT_EQ(text.find("usermod -aG") != std::string::npos, c.group_helps) << text;
    EXPECT_EQ(text.find("log out and in again") != std::string::npos, c.group_helps) << text;
    EXPECT_EQ(text.find("only by its owner") != std::string::npos, !c.group_helps) << text;
    EXPECT_EQ(text.find("udev rule") != std::string::npos, !c.group_helps) << text;
  }
}

TEST(SerialDeviceOpen, AFileThatIsNoTerminalIsRefused) {
  SerialDevice d;
  EXPECT_EQ(d.Open("/dev/null"), SerialOpenError::kNotTerminal);
  EXPECT_FALSE(d.IsOpen());
}

}  // namespace
}  // namespace kvx
