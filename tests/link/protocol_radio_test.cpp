// SendCommand and ReceiveResponse against kvx40-radio over a real
// pseudo-terminal, with the radio told to misbehave in each way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "link/block_transfer.h"
#include "link/radio_commands.h"
#include "platform/stop_signals.h"
#include "radio_fixture.h"

namespace kvx::testing {
namespace {

class ProtocolTest : public RadioLinkTest {};

TEST_F(ProtocolTest, IdentityReadSucceedsAndAdvancesTheSequence) {
  StartRadio({});
  CountPortResets();
  HardwareCodeText code{};
  EXPECT_EQ(CmdReadHardwareCode(code), ResultOk);
  EXPECT_STREQ(code.data(), "01H1111SA91AZ001");
  EXPECT_EQ(NextSequence(), 1);
  EXPECT_EQ(port_resets_, 0);
  EXPECT_EQ(TraceCount("try 1)"), 1);
  EXPECT_EQ(TraceCount("try 2)"), 0);
  // The trace starts with the run's header: when, who, which port.
  std::string part;
  ASSERT_EQ(CmdReadSoftwarePartNumber(part), ResultOk);
  EXPECT_EQ(trace_.rfind("=== 20", 0), 0u) << trace_;
  EXPECT_NE(trace_.find(" link_tests 0.1.0, COM1 " + radio_.Device() + ", 9600 baud\n"), std::string::npos)
      << trace_;
  EXPECT_EQ(TraceCount("==="), 1);
  EXPECT_EQ(TraceCount("(data 0; reply 18 param 0 count 17)"), 1);
}

// Every wrapper of the catalogue, called with distinct arguments: the command
// frame on the wire carries its code, parameter word 0 and the data bytes in
// argument order (words little-endian).
TEST_F(ProtocolTest, EveryWrapperSendsTheCatalogueBytes) {
  StartRadio({});
  using Bytes = std::vector<std::uint8_t>;
  HardwareCodeText code{};
  std::string text;
  std::uint8_t a = 0, b = 0, c = 0;
  std::uint16_t n = 0;
  RadioInformationBytes info{};
  ReplyBytes reply;
  UploadStart start;
  DownloadRefusal refusal;
  const char hardware_code[] = "ABCDEFGHIJKLMNOPQ";
  const Bytes block = {0x31, 0x32, 0x33};
  const struct {
    const char* name;
    std::function<Result()> call;
    std::uint8_t code;
    std::uint16_t param;
    Bytes data;
  } cases[] = {
      {"read hardware code", [&] { return CmdReadHardwareCode(code); }, 0x18, 0, {}},
      {"read part number", [&] { return CmdReadSoftwarePartNumber(text); }, 0x17, 0, {}},
      {"read package", [&] { return CmdReadApplicationPackage(text); }, 0x1F, 0, {}},
      {"read build label", [&] { return CmdReadBuildLabel(text); }, 0x20, 0, {}},
      {"read state byte", [&] { return CmdReadStateByte(a); }, 0x21, 0, {}},
      {"read radio information", [&] { return CmdReadRadioInformation(info, n); }, 0x14, 0, {}},
      {"write hardware code", [&] { return CmdWriteHardwareCode(hardware_code); }, 0xAB, 0,
       Bytes(hardware_code, hardware_code + 17)},
      {"upload customer data", [&] { return CmdUploadCustomerData(start); }, 0x13, 0, {}},
      {"upload software", [&] { return CmdUploadSoftware(start); }, 0x16, 0, {}},
      {"download customer data", [&] { return CmdDownloadCustomerData(0, block.data(), 2, refusal); }, 0x9A, 0,
       {0x31, 0x32}},
      {"download software block", [&] { return CmdDownloadSoftware(0x0102, block.data(), 3, refusal); }, 0x9C,
       0x0102, block},
      {"end of a download", [&] { return CmdDownloadSoftware(0, nullptr, 0, refusal); }, 0x9C, 0, {}},
      {"erase", [&] { return CmdEraseFlash(); }, 0x15, 0, {}},
      {"TCXO", [&] { return CmdSetTcxo(0x41); }, 0x80, 0, {0x41}},
      {"TCXO modulation", [&] { return CmdSetTcxoModulation(2, 0x42); }, 0x81, 0, {2, 0x42}},
      {"VCO modulation", [&] { return CmdSetVcoModulation(1, 0x43); }, 0x82, 0, {1, 0x43}},
      {"transmit power", [&] { return CmdSetTransmitPower(2, 3, 0x44); }, 0x83, 0, {2, 3, 0x44}},
      {"front-end filter", [&] { return CmdSetFrontEndFilter(1, 1, 0x1F); }, 0x84, 0, {1, 1, 0x1F}},
      {"audio attenuator", [&] { return CmdSetAudioAttenuator(7); }, 0x85, 0, {7}},
      {"discriminator offset", [&] { return CmdSetDiscriminatorOffset(0x3F); }, 0x86, 0, {0x3F}},
      {"squelch threshold", [&] { return CmdSetSquelchThreshold(3, 0x21); }, 0x87, 0, {3, 0x21}},
      {"search threshold", [&] { return CmdSetSearchThreshold(2, 0x22); }, 0x88, 0, {2, 0x22}},
      {"squelch hysteresis", [&] { return CmdSetSquelchHysteresis(0x23); }, 0x89, 0, {0x23}},
      {"battery threshold", [&] { return CmdSetBatteryThreshold(5, 0x24); }, 0x8A, 0, {5, 0x24}},
      {"rotary switch threshold", [&] { return CmdSetRotarySwitchThreshold(10, 0x25); }, 0x8B, 0, {10, 0x25}},
      {"microphone key threshold", [&] { return CmdSetMicKeyThreshold(7, 0x26); }, 0x8C, 0, {7, 0x26}},
      {"accessory threshold", [&] { return CmdSetAccessoryThreshold(9, 0x27); }, 0x8D, 0, {9, 0x27}},
      {"power against temperature", [&] { return CmdSetPowerTempCompensation(3, 0x28); }, 0x91, 0, {3, 0x28}},
      {"power against voltage", [&] { return CmdSetPowerVoltsCompensation(2, 0x29); }, 0x92, 0, {2, 0x29}},
      {"receive test frequency", [&] { return CmdSetReceiveFrequency(1, 0x1234); }, 0x95, 0, {1, 0x34, 0x12}},
      {"transmit test frequency", [&] { return CmdSetTransmitFrequency(0, 0xABCD); }, 0x96, 0, {0, 0xCD, 0xAB}},
      {"end modulation test", [&] { return CmdEndDigitalModulation(); }, 0x97, 0, {}},
      {"start modulation test", [&] { return CmdStartDigitalModulation(0xB0); }, 0x98, 0, {0xB0}},
      {"synthesiser threshold", [&] { return CmdSetSynthesiserThreshold(0x5678); }, 0xA8, 0, {0x78, 0x56}},
      {"digital offset", [&] { return CmdSetDigitalOffset(0x2A); }, 0xAC, 0, {0x2A}},
      {"PA timer", [&] { return CmdSetPaTimer(17, 0x2B); }, 0xB4, 0, {17, 0x2B}},
      {"narrowband value", [&] { return CmdSetNarrowbandValue(10, 0x2C); }, 0xB5, 0, {10, 0x2C}},
      {"speech detector", [&] { return CmdReadSpeechDetector(a, b); }, 0x01, 0, {}},
      {"AFC voltage", [&] { return CmdReadAfcVoltage(reply); }, 0x04, 0, {}},
      {"receiver status", [&] { return CmdReadReceiverStatus(a, b); }, 0x05, 0, {}},
      {"battery temperature", [&] { return CmdReadBatteryTemperature(reply); }, 0x07, 0, {}},
      {"battery type", [&] { return CmdReadBatteryType(a, b); }, 0x08, 0, {}},
      {"battery voltage", [&] { return CmdReadBatteryVoltage(a, b); }, 0x09, 0, {}},
      {"volume control", [&] { return CmdReadVolumeControl(a, b); }, 0x0A, 0, {}},
      {"rotary switch", [&] { return CmdReadRotarySwitch(a, b); }, 0x0B, 0, {}},
      {"microphone keys", [&] { return CmdReadMicKeys(a, b, c); }, 0x0C, 0, {}},
      {"accessory", [&] { return CmdReadAccessory(a, b, c); }, 0x0D, 0, {}},
      {"remote processor pin", [&] { return CmdReadRemoteProcessorPin(reply); }, 0x0E, 0, {}},
      {"synthesiser status", [&] { return CmdReadSynthesiserStatus(reply); }, 0x12, 0, {}},
      {"digital offset read", [&] { return CmdReadDigitalOffset(reply); }, 0x22, 0, {}},
  };
  for (const auto& k : cases) {
    const std::uint8_t seq = NextSequence();
    trace_.clear();
    EXPECT_EQ(k.call(), ResultOk) << k.name;
    std::string expected = " TX";
    char hex[4];
    for (auto byte : EncodeFrame(seq, kCtrlData, EncodePayload(k.code, k.param, k.data))) {
      std::snprintf(hex, sizeof hex, " %02X", byte);
      expected += hex;
    }
    EXPECT_NE(trace_.find(expected + "  (command"), std::string::npos) << k.name << "\n" << trace_;
    // Uploads and the erase leave frames of the radio behind; take them.
    std::uint8_t rc;
    std::uint16_t count, param;
    std::array<std::uint8_t, 256> rest;
    if (k.code == 0x15) ReceiveResponse(rc, rest.data(), count, param, ResponseTimeoutLong);
    if (k.code == 0x13 || k.code == 0x16) {
      param = 1;
      for (int frame = 0; param != 0 && frame <= start.block_count; ++frame)
        if (ReceiveResponse(rc, rest.data(), count, param, ResponseTimeoutLong) != ResultOk) break;
    }
  }
}

// Two programmer runs, one right after the other, each starting at SEQ 0
// with the same command.
TEST_F(ProtocolTest, NextRunsFirstCommandIsAnsweredLikeTheLastOne) {
  StartRadio({});
  std::string part;
  ASSERT_EQ(CmdReadSoftwarePartNumber(part), ResultOk);
  CloseRadioPort();
  ResetProtocolState();
  ASSERT_EQ(OpenRadioPort(0, 9600), 0);
  part.clear();
  EXPECT_EQ(CmdReadSoftwarePartNumber(part), ResultOk);
  EXPECT_EQ(part, "KVX40-0412B");
  // Answered at its first try, as the first run's command was: a repeat
  // taken for a duplicate would have cost a try.
  EXPECT_EQ(TraceCount("try 1)"), 2);
  EXPECT_EQ(TraceCount("try 2)"), 0);
}

TEST_F(ProtocolTest, NakedTriesAreSentAgainWithTheSameSequence) {
  StartRadio({"--nak", "2"});
  std::string part;
  EXPECT_EQ(CmdReadSoftwarePartNumber(part), ResultOk);
  EXPECT_EQ(part, "KVX40-0412B");
  EXPECT_EQ(TraceCount("command 17 seq 0 param 0 try 3)"), 1);
  EXPECT_EQ(NextSequence(), 1);
}

TEST_F(ProtocolTest, RejectedOnEveryTryEndsWithFrameRejected) {
  StartRadio({"--nak", "100"});
  CountPortResets();
  EXPECT_EQ(SendCommand(0x80, nullptr, 0, 0), ErrFrameRejected);
  EXPECT_EQ(port_resets_, 1) << "the port is reset once, after the 11th try";
  EXPECT_EQ(TraceCount("-- command 80 seq 0 param 0 try 11: rejected (NAK)"), 1);
  EXPECT_EQ(TraceCount("failed after 11 tries: result 0x80F2 ErrFrameRejected"), 1);
  EXPECT_EQ(TraceCount("try 11)"), 1);
  EXPECT_EQ(TraceCount("try 12)"), 0);
  EXPECT_EQ(NextSequence(), 0);
}

TEST_F(ProtocolTest, SilentRadioGetsElevenTransmissionsOfTenTicks) {
  StartRadio({"--silent"}, 10);
  CountPortResets();
  const std::uint32_t start = TickNow();
  EXPECT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrNoResponse);
  EXPECT_EQ(port_resets_, 1);
  const std::uint32_t took = TickNow() - start;
  EXPECT_EQ(TraceCount("TX"), 11);
  EXPECT_EQ(TraceCount("; nothing received"), 11);
  // The outcome follows the last try: the port reset, then the result.
  const std::size_t reset = trace_.find("-- port reset: COM1 " + radio_.Device() + ", 9600 baud\n");
  const std::size_t result =
      trace_.find("-- command 18 seq 0 param 0 failed after 11 tries: result 0x80F3 ErrNoResponse");
  EXPECT_NE(reset, std::string::npos) << trace_;
  EXPECT_NE(result, std::string::npos) << trace_;
  EXPECT_LT(reset, result);
  // Each attempt ends once more than 9 ticks have passed: 10 ticks, 11 times.
  EXPECT_GE(took, 110u);
  EXPECT_LE(took, 140u);
  EXPECT_EQ(NextSequence(), 0);
  EXPECT_TRUE(RadioPortOpen()) << "the port is reset, not left closed";
}

TEST_F(ProtocolTest, IgnoredTriesAreRetriedAfterTheirTimeOut) {
  StartRadio({"--ignore", "2"}, 10);
  std::uint8_t state = 0xAA;
  const std::uint32_t start = TickNow();
  EXPECT_EQ(CmdReadStateByte(state), ResultOk);
  EXPECT_EQ(state, 0);
  EXPECT_GE(TickNow() - start, 20u);
  EXPECT_EQ(TraceCount("try 3)"), 1);
}

TEST_F(ProtocolTest, BytesThatNeverMakeAFrameGiveBadResponse) {
  StartRadio({"--babble"}, 10);
  EXPECT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrBadResponse);
  EXPECT_EQ(TraceCount("TX"), 11);
}

TEST_F(ProtocolTest, NoiseThatNeverMakesAFrameDoesNotHoldOffTheReplyTimeOut) {
  StartRadio({"--babble"}, 10);
  ASSERT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrBadResponse);  // the radio babbles from now on
  alarm(20);  // a wait that never ends fails the test instead of hanging it
  RadioResponse& r = SharedRadioResponse();
  const std::uint32_t start = TickNow();
  EXPECT_EQ(ReceiveResponse(r.code, r.data.data(), r.count, r.param, 30), ErrBadResponse);
  alarm(0);
  // Bytes before STX are no frame in progress: the time-out still runs.
  EXPECT_LE(TickNow() - start, 60u);
}

TEST_F(ProtocolTest, AcknowledgementWithAnOldSequenceIsIgnored) {
  StartRadio({"--wrong-seq", "1"});
  HardwareCodeText code{};
  EXPECT_EQ(CmdReadHardwareCode(code), ResultOk);
  EXPECT_EQ(TraceCount("ACK 255"), 1);
  EXPECT_EQ(TraceCount("(ACK 255; not for seq 0: ignored)"), 1);
  EXPECT_EQ(TraceCount("command 18 seq 0 param 0 try 2)"), 1);
  EXPECT_EQ(NextSequence(), 1);
}

TEST_F(ProtocolTest, AlwaysTheWrongSequenceEndsWithNoResponse) {
  StartRadio({"--wrong-seq", "100"}, 10);
  EXPECT_EQ(SendCommand(0x80, nullptr, 0, 0), ErrNoResponse);
  // The answer to the last try may come after the command has given up.
  EXPECT_GE(TraceCount("ACK 255"), 10);
}

TEST_F(ProtocolTest, RepeatedReplyIsAcknowledgedAgainButDeliveredOnce) {
  StartRadio({"--repeat-replies"});
  UploadStart start;
  ASSERT_EQ(CmdUploadCustomerData(start), ResultOk);
  ASSERT_GT(start.block_count, 0);
  std::vector<std::uint16_t> numbers;
  UploadBlock block;
  do {
    ASSERT_EQ(ReceiveUploadBlock(block), ResultOk);
    numbers.push_back(block.number);
  } while (!UploadBlocksDone(block.number, start.block_count));
  ASSERT_EQ(FinishUpload(block.number), ResultOk);
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
  // Each reply came twice and was acknowledged both times.
  EXPECT_EQ(TraceCount("TX 00 00 02 00 FF F0"), 2);
  // The count and every block came again before the next frame (the
  // closing frame's copy may still be on its way).
  EXPECT_GE(TraceCount("; repetition of the last delivered frame: ACKed again, not delivered)"),
            static_cast<int>(numbers.size()) + 1);
}

TEST_F(ProtocolTest, CorruptedReplyIsNakedAndTakenFromTheRepeat) {
  StartRadio({"--corrupt-chk", "1"});
  std::string label;
  EXPECT_EQ(CmdReadBuildLabel(label), ResultOk);
  EXPECT_EQ(label, "R4.12.07:03:KVX40");
  EXPECT_EQ(TraceCount("bad CHK, NAK sent"), 1);
  // The broken frame is one line, to its ETX, and the NAK follows it.
  const std::size_t broken = trace_.find(" 03  (rejected: bad CHK, NAK sent)\n");
  ASSERT_NE(broken, std::string::npos) << trace_;
  EXPECT_EQ(trace_.find(" TX 00 00 02 00 FF A0 08 00 A8 03  (NAK 0)"), trace_.find('\n', broken) + 13) << trace_;
}

TEST_F(ProtocolTest, ReplyThatNeverArrivesWholeTimesOutAsBadResponse) {
  StartRadio({"--corrupt-chk", "1000"}, 10);
  SendCommand(0x18, nullptr, 0, 0);
  RadioResponse& r = SharedRadioResponse();
  EXPECT_EQ(ReceiveResponse(r.code, r.data.data(), r.count, r.param, 40), ErrBadResponse);
}

TEST_F(ProtocolTest, SequenceWrapsAfter256Commands) {
  StartRadio({});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(CmdSetTcxo(static_cast<std::uint8_t>(i)), ResultOk) << i;
  EXPECT_EQ(NextSequence(), 0);
  EXPECT_EQ(CmdSetTcxo(1), ResultOk);
  EXPECT_EQ(TraceCount("command 80 seq 0 param 0 try 1)"), 2);
}

TEST_F(ProtocolTest, SilentRadioReplyTimesOutWithNoResponseAndResetsThePort) {
  StartRadio({"--silent-after", "1"}, 10);
  ASSERT_EQ(SendCommand(0x80, nullptr, 0, 0), ResultOk);
  CountPortResets();
  RadioResponse& r = SharedRadioResponse();
  const std::uint32_t start = TickNow();
  EXPECT_EQ(ReceiveResponse(r.code, r.data.data(), r.count, r.param, 30), ErrNoResponse);
  EXPECT_EQ(port_resets_, 1);
  EXPECT_EQ(TraceCount("-- time-out: no data frame within 30 ticks; nothing received"), 1);
  EXPECT_EQ(TraceCount("-- reply: result 0x80F3 ErrNoResponse"), 1);
  EXPECT_GE(TickNow() - start, 31u);
  EXPECT_TRUE(RadioPortOpen());
}

TEST_F(ProtocolTest, DataInsteadOfAckForADownloadFrame) {
  StartRadio({"--refuse-block", "2", "--refuse-reason", "7"});
  DownloadRefusal refusal;
  std::vector<std::uint8_t> block(256, 0x11);
  ASSERT_EQ(StartDownload(kCmdDownloadCustomerData, 3, refusal), ResultOk);
  ASSERT_EQ(DownloadBlock(kCmdDownloadCustomerData, 1, block.data(), block.size(), refusal), ResultOk);
  const std::uint8_t seq = NextSequence();
  EXPECT_EQ(DownloadBlock(kCmdDownloadCustomerData, 2, block.data(), block.size(), refusal), ErrDataInsteadOfAck);
  EXPECT_TRUE(refusal.collected);
  EXPECT_EQ(refusal.reply_code, kReplyRefused);
  EXPECT_EQ(refusal.reason, 7);
  EXPECT_EQ(NextSequence(), seq) << "a refused frame does not advance SEQ";
  EXPECT_EQ(TraceCount("param 2 try 2)"), 0) << "no retry after a refusal";
  EndDownload(kCmdDownloadCustomerData);
  EXPECT_EQ(LastDeliveredSequence(), 0xFF);
}

TEST_F(ProtocolTest, SilentRadioInRealTicksTakesAboutSixSeconds) {
  StartRadio({"--silent"});
  const std::int64_t start = MonotonicMilliseconds();
  EXPECT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrNoResponse);
  const std::int64_t took = MonotonicMilliseconds() - start;
  // 11 attempts of 10 ticks of 54.925 ms; the first may start late in its tick.
  EXPECT_GE(took, 11 * 9 * 54);
  EXPECT_LE(took, 11 * 10 * 55 + 400);
  EXPECT_EQ(TraceCount("TX"), 11);
}

TEST_F(ProtocolTest, RadioThatWentAwayIsWaitedForWithoutSpinning) {
  StartRadio({}, 10);
  radio_.Stop();  // the line hangs up: the device polls readable with nothing to read
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  // A hung-up line is told as the connection lost, without the retries.
  EXPECT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrLinkLost);
  getrusage(RUSAGE_SELF, &after);
  auto us = [](const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
  };
  EXPECT_LT(us(after) - us(before), 200000) << "1.1 s of waiting took that much CPU";
}

// A workshop's bench: the radio on the lead gives its own serial number in
// the radio information block; taken off the lead it answers nothing, and
// the next radio put on the same lead answers with its own.
TEST_F(ProtocolTest, RadioTakenOffTheLeadAndAnotherPutOn) {
  const TempDir dir;
  const std::string state = std::string(dir.path()) + "/radio.state";
  StartRadio({"--serial", "FLT00001"}, 5, state);
  auto serial = [] {
    RadioInformationBytes info{};
    std::uint16_t count = 0;
    const Result r = CmdReadRadioInformation(info, count);
    return r == ResultOk ? std::string(info.begin() + 64, info.begin() + 72) : "failed";
  };
  EXPECT_EQ(serial(), "FLT00001");
  ASSERT_TRUE(radio_.Signal(SIGUSR1));
  // The radio is another process: it takes the signal in its own time.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(serial(), "failed") << "off the lead nothing answers";
  sim::RadioState taken_off;
  std::string error;
  ASSERT_TRUE(sim::LoadRadioState(state, taken_off, error)) << error;
  EXPECT_EQ(sim::RadioSerialNumber(taken_off), "FLT00001") << "saved when it left the lead";
  ASSERT_TRUE(sim::SetRadioSerialNumber(taken_off, "FLT2"));
  ASSERT_TRUE(sim::SaveRadioState(state, taken_off, error)) << error;
  ASSERT_TRUE(radio_.Signal(SIGUSR2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(serial(), "FLT2    ");
}

// Real time: what is measured is that nothing waits at all.
TEST_F(ProtocolTest, ClosedPortNeverBlocks) {
  StartRadio({}, 10);
  CloseRadioPort();
  PortMap map;
  map.device[0] = "/nonexistent/kvx-tty";
  SetSerialPortMap(map);
  EXPECT_NE(OpenRadioPort(0, 9600), 0);
  EXPECT_FALSE(RadioPortOpen());
  const std::int64_t start = MonotonicMilliseconds();
  WriteLinkByte(0x55);
  std::uint8_t b;
  EXPECT_FALSE(ReadLinkByte(b));
  EXPECT_EQ(ReceiveQueueCount(), 0);
  EXPECT_LT(MonotonicMilliseconds() - start, 20);
  EXPECT_EQ(SendCommand(0x18, nullptr, 0, 0), ErrNoResponse);
}

// A stop request ends the wait for an acknowledgement at once (real ticks:
// the silent attempts would take about six seconds), without a port reset;
// the frame left unacknowledged uses up its SEQ, and the next exchange runs
// as usual.
TEST_F(ProtocolTest, StopRequestEndsTheWaitAndTheNextFrameTakesANewSequence) {
  StartRadio({"--ignore", "2"});
  CountPortResets();
  InstallStopSignals(nullptr);
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(getpid(), SIGINT);
  });
  const std::int64_t start = MonotonicMilliseconds();
  const Result stopped = SendCommand(0x18, nullptr, 0, 0);
  const std::int64_t took = MonotonicMilliseconds() - start;
  signaller.join();
  EXPECT_EQ(stopped, ErrStoppedBySignal);
  EXPECT_LT(took, 450) << "the first try alone would wait 500 ms";
  EXPECT_EQ(StopSignal(), SIGINT);
  EXPECT_FALSE(StopPending());
  EXPECT_EQ(port_resets_, 0);
  EXPECT_EQ(NextSequence(), 1);
  std::uint8_t state = 0xAA;
  EXPECT_EQ(CmdReadStateByte(state), ResultOk);
  EXPECT_EQ(TraceCount("seq 1 param 0 try 3"), 1) << "the next frame has SEQ 1 and is answered";
  EXPECT_EQ(NextSequence(), 2);
  RemoveStopSignals();
}

// While a frame's bytes are awaited (a pause at the baud rate, the line not
// watched), a watch that falls due inside the pause and a stop request both
// still end the wait at their time, not at the end of the pause.
TEST_F(ProtocolTest, PauseForArrivingBytesEndsAtTheWatchOrAStop) {
  StartRadio({}, 10);
  // 5000 bytes at 9600 baud take 5.2 s; the deadline allows 2 s of them.
  {
    bool shown = false;
    const std::int64_t start = MonotonicMilliseconds();
    WatchLinkWait(100, [&] { shown = true; });
    WaitLinkInput(TickNow() + 200, 5000);
    const std::int64_t took = MonotonicMilliseconds() - start;
    WatchLinkWait(0, nullptr);
    EXPECT_TRUE(shown) << "the watch ran inside the pause";
    EXPECT_GE(took, 90);
    EXPECT_LT(took, 1000) << "the pause went on past the watch's due time";
  }
  {
    InstallStopSignals(nullptr);
    std::thread signaller([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(getpid(), SIGINT);
    });
    const std::int64_t start = MonotonicMilliseconds();
    WaitLinkInput(TickNow() + 200, 5000);
    const std::int64_t took = MonotonicMilliseconds() - start;
    signaller.join();
    EXPECT_TRUE(StopPending());
    EXPECT_LT(took, 1000) << "the stop request did not wake the pause";
    RemoveStopSignals();
  }
}

// The watch counts a command's wait for the radio, its further tries
// included, from the command's start: the time before it (a technician at
// a live reading) is no wait.
// The watch's clock with time skipped by the test on top of real time.
std::int64_t g_skipped_ms = 0;
std::int64_t SkippingClock() { return MonotonicMilliseconds() + g_skipped_ms; }

TEST_F(ProtocolTest, TheWatchCountsFromTheStartOfTheCommand) {
  StartRadio({"--silent"}, 10);  // eleven tries of about 100 ms
  g_skipped_ms = 0;
  SetLinkWatchClock(SkippingClock);
  std::int64_t start = 0, due_after = -1;
  WatchLinkWait(300, [&] { due_after = SkippingClock() - start; });
  g_skipped_ms += 400;  // a technician at a live reading
  start = SkippingClock();
  std::uint8_t state = 0;
  EXPECT_EQ(CmdReadStateByte(state), ErrNoResponse);
  WatchLinkWait(0, nullptr);
  EXPECT_GE(due_after, 295) << "counted from the watch, not from the command";
  EXPECT_LT(due_after, 1000);
}

}  // namespace
}  // namespace kvx::testing
