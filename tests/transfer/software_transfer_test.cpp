// Radio software programming end to end against kvx40-radio.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "files/file_results.h"
#include "line_cutter.h"
#include "link/serial_library.h"
#include "transfer/customer_transfer.h"
#include "transfer/software_transfer.h"
#include "transfer_fixture.h"

namespace kvx::testing {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 13 + seed) % 251 + 1);
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SoftwareTransferTest : public TransferRadioTest {
 protected:
  // The programmer's frames with this command code, retries folded.
  std::vector<LoggedCommand> Frames(std::uint8_t code) {
    std::vector<LoggedCommand> all = CommandsWithCode(code);
    auto same = [](const LoggedCommand& a, const LoggedCommand& b) {
      return a.param == b.param && a.data == b.data;
    };
    all.erase(std::unique(all.begin(), all.end(), same), all.end());
    return all;
  }
};

TEST_F(SoftwareTransferTest, DownloadSendsWholeBlocksWithFillerAfterTheFile) {
  struct Case { std::size_t size; std::uint16_t blocks; };
  for (const Case& c : {Case{512, 2}, Case{513, 3}}) {
    SCOPED_TRACE(c.size);
    SimRadio radio;
    StartRadio(radio, sim::DefaultRadioState(), {"--erase-ms", "50"});
    std::vector<std::uint8_t> image = Pattern(c.size, 3);
    std::string path = work_ / "image.dps";
    WriteBytes(path, image);
    user_.notices.clear();

    SetTransferKind(TransferKind::kSoftwareDownload);
    EXPECT_EQ(DownloadSoftwareFromFile(path), ResultOk);
    EXPECT_EQ(user_.notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(user_.progress.back(), 100);

    std::vector<LoggedCommand> all;
    for (const LoggedCommand& f : radio.Commands()) all.push_back(f);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().code, 0x15) << "the FLASH is erased first";
    std::vector<LoggedCommand> frames;
    for (const LoggedCommand& f : all)
      if (f.code == 0x9C && (frames.empty() || frames.back().param != f.param || frames.back().data != f.data))
        frames.push_back(f);
    ASSERT_EQ(frames.size(), c.blocks + 2u);
    EXPECT_EQ(frames.front().data, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.blocks), 0}));
    std::vector<std::uint8_t> sent;
    for (std::uint16_t k = 1; k <= c.blocks; ++k) {
      EXPECT_EQ(frames[k].param, k);
      EXPECT_EQ(frames[k].data.size(), 256u) << "every block is 256 bytes";
      sent.insert(sent.end(), frames[k].data.begin(), frames[k].data.end());
    }
    EXPECT_TRUE(std::equal(image.begin(), image.end(), sent.begin()));
    EXPECT_TRUE(std::all_of(sent.begin() + static_cast<std::ptrdiff_t>(c.size), sent.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << "filler is zero";
    EXPECT_EQ(frames.back().param, 0);
    EXPECT_TRUE(frames.back().data.empty());
    CloseRadioPort();
    sim::RadioState after = radio.Stop();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), after.software.begin()));
  }
}

TEST_F(SoftwareTransferTest, EmptyFileIsNothingToTransferBeforeAnythingIsSent) {
  StartRadio(sim::DefaultRadioState());
  std::string path = work_ / "empty.dps";
  WriteBytes(path, {});
  EXPECT_EQ(DownloadSoftwareFromFile(path), ErrNothingToTransfer);
  EXPECT_EQ(DownloadSoftwareFromFile(work_ / "missing.dps"), ErrFileNotFound);
  EXPECT_TRUE(radio_.Commands().empty());
}

TEST_F(SoftwareTransferTest, ErasureNeverConfirmedSendsNoStartFrame) {
  StartRadio(sim::DefaultRadioState(), {"--no-erase-confirm"});
  std::string path = work_ / "image.dps";
  WriteBytes(path, Pattern(700, 1));
  EXPECT_EQ(DownloadSoftwareFromFile(path), ErrErasureNotConfirmed);
  EXPECT_EQ(user_.notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(Frames(0x15).size(), 1u);
  EXPECT_TRUE(Frames(0x9C).empty());
}

TEST_F(SoftwareTransferTest, RefusedBlockStillEndsTheDownload) {
  struct Case { const char* reason; Result expected; };
  for (const Case& c : {Case{"1", ErrErasureNotConfirmed}, Case{"7", ErrSoftwareRefused}}) {
    SCOPED_TRACE(c.reason);
    SimRadio radio;
    StartRadio(radio, sim::DefaultRadioState(),
                            {"--erase-ms", "20", "--refuse-block", "3", "--refuse-reason", c.reason});
    std::string path = work_ / "image.dps";
    WriteBytes(path, Pattern(2000, 5));
    EXPECT_EQ(DownloadSoftwareFromFile(path), c.expected);
    std::vector<LoggedCommand> frames;
    for (const LoggedCommand& f : radio.Commands())
      if (f.code == 0x9C) frames.push_back(f);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().param, 0);
    EXPECT_TRUE(frames.back().data.empty()) << "end frame after the refusal";
    for (const LoggedCommand& f : frames) EXPECT_LE(f.param, 3);
    CloseRadioPort();
  }
}

TEST_F(SoftwareTransferTest, UploadWritesTheRadiosImageOverAnOlderFile) {
  sim::RadioState state = sim::DefaultRadioState();
  state.software = Pattern(5000, 9);
  StartRadio(state);
  std::string path = work_ / "radio.dps";
  WriteBytes(path, Pattern(100000, 2));
  SetTransferKind(TransferKind::kSoftwareUpload);
  EXPECT_EQ(UploadSoftwareToFile(path), ResultOk);
  EXPECT_EQ(ReadBytes(path), state.software);
  EXPECT_EQ(user_.progress.back(), 100);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
}

TEST_F(SoftwareTransferTest, UploadFailingAtBlockTenLeavesNoFileAndTheOlderOneUntouched) {
  sim::RadioState state = sim::DefaultRadioState();
  state.software = Pattern(20 * 256, 4);
  ASSERT_TRUE(radio_.Start(state, {})) << radio_.Error();
  LineCutter cable;
  ASSERT_TRUE(cable.Start(radio_.Device(), 9));  // block 10 never arrives
  Connect(cable.Device());

  std::string fresh = work_ / "new.dps";
  EXPECT_EQ(UploadSoftwareToFile(fresh), ErrNoResponse);
  EXPECT_TRUE(cable.Cut());
  EXPECT_FALSE(std::filesystem::exists(fresh));

  std::string older = work_ / "old.dps";
  std::vector<std::uint8_t> old_bytes = Pattern(3000, 8);
  WriteBytes(older, old_bytes);
  EXPECT_NE(UploadSoftwareToFile(older), ResultOk);
  EXPECT_EQ(ReadBytes(older), old_bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "only the older file is there";
}

TEST_F(SoftwareTransferTest, UploadOverAReadOnlyFileIsRefusedBeforeTheRadioIsAsked) {
  StartRadio(sim::DefaultRadioState());
  std::string path = work_ / "locked.dps";
  WriteBytes(path, Pattern(10, 1));
  chmod(path.c_str(), 0444);
  if (access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who may write anything";
  EXPECT_EQ(UploadSoftwareToFile(path), ErrFileAccessDenied);
  EXPECT_TRUE(radio_.Commands().empty());
}

TEST_F(SoftwareTransferTest, ZeroBlocksUploadIsNothingToTransferAndLeavesNoFile) {
  StartRadio(sim::DefaultRadioState(), {"--zero-blocks"});
  std::string path = work_ / "none.dps";
  EXPECT_EQ(UploadSoftwareToFile(path), ErrNothingToTransfer);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SoftwareTransferTest, AnUploadThatNeverEndsLeavesNoFile) {
  StartRadio(sim::DefaultRadioState(), {"--endless-upload"});
  std::string path = work_ / "endless.dps";
  EXPECT_EQ(UploadSoftwareToFile(path), ErrBadResponse);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SoftwareTransferTest, ReadVersionShowsThePartNumber) {
  StartRadio(sim::DefaultRadioState());
  ReadVersionCommand();
  EXPECT_EQ(user_.version, "KVX40-0412B");
  EXPECT_EQ(RadioSoftwarePartNumber().text, "KVX40-0412B");
}

}  // namespace
}  // namespace kvx::testing
