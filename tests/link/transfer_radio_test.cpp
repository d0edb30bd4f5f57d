// The block-transfer conversations, the FLASH erasure and the catalogue's
// commands against kvx40-radio.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "link/block_transfer.h"
#include "link/radio_commands.h"
#include "radio_fixture.h"

namespace kvx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Uploads with `command`; the blocks in order, or a failure.
Result Upload(Result (*start_cmd)(UploadStart&), Bytes& stream, UploadStart& start) {
  stream.clear();
  if (const Result r = start_cmd(start); r != ResultOk) return r;
  if (start.reply_code == kReplyRefused || start.block_count == 0) return ResultOk;
  UploadBlock block;
  do {
    if (const Result r = ReceiveUploadBlock(block); r != ResultOk) return r;
    if (block.number != 0) stream.insert(stream.end(), block.data.begin(), block.data.begin() + block.count);
  } while (!UploadBlocksDone(block.number, start.block_count));
  return FinishUpload(block.number);
}

Result Download(std::uint8_t command, const Bytes& stream, DownloadRefusal& refusal) {
  const auto blocks = static_cast<std::uint16_t>(stream.size() / 256 + (stream.size() % 256 ? 1 : 0));
  if (const Result r = StartDownload(command, blocks, refusal); r != ResultOk) return r;
  Result result = ResultOk;
  for (std::uint16_t k = 1; k <= blocks && result == ResultOk; ++k) {
    const std::size_t at = (k - 1u) * 256u;
    result = DownloadBlock(command, k, stream.data() + at, std::min<std::size_t>(256, stream.size() - at), refusal);
  }
  EndDownload(command);
  return result;
}

class TransferTest : public RadioLinkTest {};

TEST_F(TransferTest, CustomerDataGoesDownAndComesBackAndSurvivesARestart) {
  TempDir dir;
  const std::string state = dir / "radio.state";
  StartRadio({}, 0, state);
  Bytes original;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadCustomerData, original, start), ResultOk);
  ASSERT_GE(original.size(), 44u);
  EXPECT_EQ(start.block_count, (original.size() + 255) / 256);

  Bytes changed = original;
  changed.back() ^= 0x5A;
  changed.resize(changed.size() + 300, 0x77);
  DownloadRefusal refusal;
  ASSERT_EQ(Download(kCmdDownloadCustomerData, changed, refusal), ResultOk);
  EXPECT_EQ(LastDeliveredSequence(), 0xFF);

  CloseRadioPort();
  radio_.Stop();  // saves the state
  StartRadio({}, 0, state);
  Bytes again;
  ASSERT_EQ(Upload(CmdUploadCustomerData, again, start), ResultOk);
  EXPECT_EQ(again, changed);
}

TEST_F(TransferTest, UploadRefusedOrEmpty) {
  StartRadio({"--refuse-upload"});
  Bytes stream;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadCustomerData, stream, start), ResultOk);
  EXPECT_EQ(start.reply_code, kReplyRefused);
  EXPECT_EQ(start.block_count, 0);
}

TEST_F(TransferTest, RadioReportingZeroBlocks) {
  StartRadio({"--zero-blocks"});
  UploadStart start;
  ASSERT_EQ(CmdUploadSoftware(start), ResultOk);
  EXPECT_EQ(start.block_count, 0);
  // Nothing else follows: the next command is answered normally.
  std::uint8_t state = 9;
  EXPECT_EQ(CmdReadStateByte(state), ResultOk);
}

TEST_F(TransferTest, SoftwareEraseDownloadAndUpload) {
  StartRadio({"--erase-ms", "30"});
  ASSERT_EQ(CmdEraseFlash(), ResultOk);
  bool erased = false;
  ASSERT_EQ(ReceiveFlashErased(erased), ResultOk);
  EXPECT_TRUE(erased);
  Bytes image(513 * 4);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13);
  image.resize(((image.size() + 255) / 256) * 256, 0);  // whole blocks, filler 0
  DownloadRefusal refusal;
  ASSERT_EQ(Download(kCmdDownloadSoftware, image, refusal), ResultOk);
  Bytes back;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadSoftware, back, start), ResultOk);
  EXPECT_EQ(back, image);
}

// The radio lost the ACK of its 0xD4 and sends it again: the copy is
// waiting when the start frame goes out. It is no refusal.
TEST_F(TransferTest, ErasureRepeatedBeforeTheStartFrameIsNoRefusal) {
  StartRadio({"--erase-ms", "30", "--lose-ack", "D4"});
  ASSERT_EQ(CmdEraseFlash(), ResultOk);
  bool erased = false;
  ASSERT_EQ(ReceiveFlashErased(erased), ResultOk);
  ASSERT_TRUE(erased);
  Bytes image(3 * 256);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  DownloadRefusal refusal;
  EXPECT_EQ(Download(kCmdDownloadSoftware, image, refusal), ResultOk);
  EXPECT_FALSE(refusal.collected);
  EXPECT_EQ(TraceCount("(data 0; repetition of the last delivered frame: ACKed again, not delivered)"), 1);
  Bytes back;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadSoftware, back, start), ResultOk);
  EXPECT_EQ(back, image);
}

TEST_F(TransferTest, EraseNeverConfirmedTimesOut) {
  StartRadio({"--no-erase-confirm"}, 2);
  ASSERT_EQ(CmdEraseFlash(), ResultOk);
  bool erased = true;
  EXPECT_EQ(ReceiveFlashErased(erased), ErrNoResponse);
  EXPECT_FALSE(erased);
}

TEST_F(TransferTest, SoftwareBlockRefusedWithItsReason) {
  StartRadio({"--refuse-block", "1", "--refuse-reason", "1"});
  Bytes image(1024, 0xA5);
  DownloadRefusal refusal;
  EXPECT_EQ(Download(kCmdDownloadSoftware, image, refusal), ErrDataInsteadOfAck);
  EXPECT_TRUE(refusal.collected);
  EXPECT_EQ(refusal.reply_code, kReplyRefused);
  EXPECT_EQ(refusal.reason, 1);
  // The radio keeps its old image: nothing was accepted.
  Bytes back;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadSoftware, back, start), ResultOk);
  EXPECT_NE(back, image);
  EXPECT_EQ(back.size(), 16u * 1024u);
}

TEST_F(TransferTest, IdentityReadsGiveTheRadiosTexts) {
  StartRadio({});
  HardwareCodeText code{};
  std::string part, label, package;
  std::uint8_t state = 0xFF;
  int format = 0;
  ASSERT_EQ(CmdReadHardwareCode(code), ResultOk);
  ASSERT_EQ(CmdReadSoftwarePartNumber(part), ResultOk);
  ASSERT_EQ(CmdReadBuildLabel(label), ResultOk);
  ASSERT_EQ(CmdReadApplicationPackage(package), ResultOk);
  ASSERT_EQ(CmdReadStateByte(state), ResultOk);
  EXPECT_EQ(RadioProductSupported(), ResultOk);
  ASSERT_EQ(RadioFormatNumber(format), ResultOk);
  EXPECT_STREQ(code.data(), "01H1111SA91AZ001");
  EXPECT_EQ(part, "KVX40-0412B");
  EXPECT_EQ(label, "R4.12.07:03:KVX40");
  EXPECT_EQ(package, "KVX40STD");
  EXPECT_EQ(state, 0);
  EXPECT_EQ(format, 3);

  const char new_code[17] = "01L2111RU01AZ001";
  ASSERT_EQ(CmdWriteHardwareCode(new_code), ResultOk);
  ASSERT_EQ(CmdReadHardwareCode(code), ResultOk);
  EXPECT_STREQ(code.data(), new_code);
}

TEST_F(TransferTest, AlignmentValuesLandInTheRadioInformation) {
  StartRadio({});
  ASSERT_EQ(CmdSetTcxo(77), ResultOk);
  ASSERT_EQ(CmdSetDiscriminatorOffset(40), ResultOk);
  ASSERT_EQ(CmdSetTransmitPower(1, 2, 200), ResultOk);
  ASSERT_EQ(CmdSetFrontEndFilter(2, 1, 19), ResultOk);
  ASSERT_EQ(CmdSetSquelchThreshold(3, 44), ResultOk);
  ASSERT_EQ(CmdSetPowerVoltsCompensation(3, 123), ResultOk);
  ASSERT_EQ(CmdSetSynthesiserThreshold(0x1234), ResultOk);
  ASSERT_EQ(CmdSetPaTimer(17, 99), ResultOk);
  ASSERT_EQ(CmdSetNarrowbandValue(10, 9), ResultOk);
  ASSERT_EQ(CmdSetDigitalOffset(12), ResultOk);
  RadioInformationBytes info{};
  std::uint16_t count = 0;
  ASSERT_EQ(CmdReadRadioInformation(info, count), ResultOk);
  EXPECT_EQ(count, 101);
  EXPECT_EQ(info[0], 77);                    // 23
  EXPECT_EQ(info[1], 40);                    // 24
  EXPECT_EQ(info[32 + 6 * 2 + 1], 200);      // 48 element 1
  EXPECT_EQ(info[29 + 2], 19);               // 45 element 2
  EXPECT_EQ(info[6], 44);                    // 29
  EXPECT_EQ(info[32 + 6 * 3 + 5], 123);      // 49 element 5
  EXPECT_EQ(info[18] | info[19] << 8, 0x1234);  // 41
  EXPECT_EQ(info[72 + 17], 99);              // 352 element 17
  EXPECT_EQ(info[90 + 10], 9);               // 355 element 10
  ReplyBytes offset;
  ASSERT_EQ(CmdReadDigitalOffset(offset), ResultOk);
  EXPECT_EQ(offset.count, 1);
  EXPECT_EQ(offset.bytes[0], 12);
}

// Real time: the simulated radio's readings move on its own clock.
TEST_F(TransferTest, LiveReadingsChangeOverTime) {
  StartRadio({});
  std::uint8_t signal = 0, squelch = 0, first = 0;
  ASSERT_EQ(CmdReadReceiverStatus(first, squelch), ResultOk);
  bool changed = false;
  for (int i = 0; i < 20 && !changed; ++i) {
    poll(nullptr, 0, 50);
    ASSERT_EQ(CmdReadReceiverStatus(signal, squelch), ResultOk);
    changed = signal != first;
  }
  EXPECT_TRUE(changed);
  ReplyBytes synth;
  ASSERT_EQ(CmdReadSynthesiserStatus(synth), ResultOk);
  EXPECT_EQ(synth.count, 2);
  EXPECT_EQ(synth.bytes[1] & 0x80, 0) << "locked";
  std::uint8_t a, b, c;
  EXPECT_EQ(CmdReadAccessory(a, b, c), ResultOk);
  EXPECT_EQ(CmdReadBatteryVoltage(a, b), ResultOk);
  EXPECT_NE(b, 0) << "battery not under voltage";
}

// Real time: the pacing of a real line is what is measured.
TEST_F(TransferTest, PacedRadioTakesTheLinesTime) {
  StartRadio({"--baud", "9600"});
  const std::int64_t start = MonotonicMilliseconds();
  HardwareCodeText code{};
  ASSERT_EQ(CmdReadHardwareCode(code), ResultOk);
  // The radio paces what it sends: its ACK (10 bytes) and reply (32), 42
  // bytes of 1.04 ms; the programmer's own bytes cross the pseudo-terminal
  // at once.
  EXPECT_GE(MonotonicMilliseconds() - start, 43);
}

// A radio whose bytes come one at a time (a UART without FIFO): the
// programmer takes them in batches instead of waking for each.
TEST_F(TransferTest, ByteByByteLineWakesTheProgrammerAFewTimesPerFrame) {
  StartRadio({"--baud", "9600", "--byte-by-byte"});
  auto wakes = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
  };
  const long before = wakes();
  constexpr int kReads = 10;
  for (int i = 0; i < kReads; ++i) {
    RadioInformationBytes info{};
    std::uint16_t count = 0;
    ASSERT_EQ(CmdReadRadioInformation(info, count), ResultOk);
    ASSERT_EQ(count, 101);
  }
  // Each read: the command's ACK (10 bytes) and a reply of 116 bytes.
  const long taken = wakes() - before;
  EXPECT_LT(taken, kReads * 12) << "woken " << taken << " times for " << kReads * 126 << " bytes";
}

TEST_F(TransferTest, GarbageBeforeEveryFrameIsSkipped) {
  StartRadio({"--garbage", "40"});
  Bytes stream;
  UploadStart start;
  ASSERT_EQ(Upload(CmdUploadCustomerData, stream, start), ResultOk);
  EXPECT_GT(stream.size(), 0u);
  EXPECT_EQ(TraceCount("rejected"), 0);
}

TEST_F(TransferTest, PortMapTraceLineRecordsFrames) {
  StartRadio({});
  TempDir dir;
  const std::string trace = dir / "frames.txt";
  PortMap map = SerialPortMap();
  map.trace = trace;
  SetSerialPortMap(map);
  ResetFrameTraceChoice();
  std::uint8_t state;
  ASSERT_EQ(CmdReadStateByte(state), ResultOk);
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" TX 00 00 02 00 FF 00 0D 00 21 00 00 00 00"), std::string::npos) << text;
  EXPECT_NE(text.find(" RX "), std::string::npos);
}

}  // namespace
}  // namespace kvx::testing
