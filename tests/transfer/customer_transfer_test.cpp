// Customer data upload and download end to end: the real conversations over
// a pseudo-terminal against kvx40-radio, which is told to misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "hwcode/hardware_code_layout.h"
#include "link/block_transfer.h"
#include "link/radio_protocol.h"
#include "transfer/customer_transfer.h"
#include "transfer/radio_match.h"
#include "transfer_fixture.h"

namespace kvx::testing {
namespace {

constexpr const char* kRadioCode = "01H1111SA91AZ001";

std::string WithField(std::string code, int field, std::uint8_t index) {
  EXPECT_TRUE(EncodeHardwareCodeField(std::span<char>(code.data(), code.size()), field, index));
  return code;
}

// The default image for `code` with `channels` channels in its one bank.
CustomerDataImage ImageWithChannels(const std::string& code, std::uint16_t channels) {
  CustomerDataImage image = MakeDefaultImage(code);
  EXPECT_EQ(image.WriteParameterValue(279, 0, 0, 0, channels, 2), ResultOk);
  for (std::uint16_t c = 0; c < channels; ++c) image.WriteParameterValue(0, 0, c, 0, c + 1u, 2);
  image.RefreshImageHeader();
  return image;
}

sim::RadioState RadioWith(const CustomerDataImage& image, const std::string& code = kRadioCode) {
  sim::RadioState state = sim::DefaultRadioState();
  state.hardware_code = code;
  CustomerDataImage copy = image;
  state.customer_data = copy.TransferStream();
  return state;
}

// The build puts KVX40STD.DPC beside the test programs, where the lookup
// finds it: a radio of another package has no application file anywhere.
sim::RadioState RadioWithoutApplicationFile(const CustomerDataImage& image) {
  sim::RadioState state = RadioWith(image);
  state.application_package = "KVX40ALT";
  return state;
}

std::string HardwareCodeOfImage() {
  std::string code(17, '\0');
  ReadParameterRaw(219, 0, 0, 0, reinterpret_cast<std::uint8_t*>(code.data()), 17);
  return code.substr(0, code.find('\0'));
}

// Consecutive repeats are retries of one frame.
std::vector<LoggedCommand> Distinct(std::vector<LoggedCommand> all) {
  auto same = [](const LoggedCommand& a, const LoggedCommand& b) {
    return a.code == b.code && a.param == b.param && a.data == b.data;
  };
  all.erase(std::unique(all.begin(), all.end(), same), all.end());
  return all;
}

class CustomerTransferTest : public TransferRadioTest {
 protected:
  // Puts the transceiver application file of the default radio along PATH.
  std::string PutApplicationFile(const std::string& directory_name) {
    std::string dir = work_ / directory_name;
    std::filesystem::create_directories(dir);
    TheCustomerData() = MakeDefaultImage(kRadioCode);
    EXPECT_EQ(TheDescriptorTable().InstallDefault(), ResultOk);
    std::string path = dir + "/kvx40std.dpc";
    EXPECT_EQ(WriteCustomerDataFile(path, "application"), ResultOk);
    ClearCustomerData(true);
    ReleaseDescriptorTable();
    ClearCurrentFileName();
    setenv("PATH", ("/nonexistent:" + dir).c_str(), 1);
    return path;
  }
};

TEST_F(CustomerTransferTest, UploadOfAMultiBlockImageEqualsTheRadiosStream) {
  CustomerDataImage image = ImageWithChannels(kRadioCode, 40);  // 784 + 960 bytes: 7 blocks
  sim::RadioState state = RadioWith(image);
  ASSERT_GT(state.customer_data.size(), 1500u);
  StartRadio(state);
  std::string application = PutApplicationFile("apps");

  EXPECT_FALSE(UploadCustomerData());

  EXPECT_TRUE(user_.messages.empty()) << user_.messages.front();
  EXPECT_TRUE(user_.questions.empty());
  EXPECT_EQ(TheCustomerData().TransferStream(), state.customer_data);
  EXPECT_TRUE(DataLoadedFlag());
  EXPECT_FALSE(DataModifiedFlag());
  EXPECT_TRUE(DataFromRadio());
  EXPECT_TRUE(FullEditAllowed());
  EXPECT_EQ(TransferFileName(), application);
  EXPECT_TRUE(CurrentFileName().empty());
  EXPECT_EQ(RadioSoftwarePartNumber().text, "KVX40-0412B");
  EXPECT_TRUE(RadioSoftwarePartNumber().read);
  auto info = TheCustomerData().RadioInformationBlock();
  ASSERT_EQ(info.size(), 101u);
  EXPECT_TRUE(std::equal(info.begin(), info.end(), state.radio_information.begin()));
  // The window was fed every block and closed at 100.
  ASSERT_FALSE(user_.progress.empty());
  EXPECT_TRUE(std::is_sorted(user_.progress.begin(), user_.progress.end()));
  EXPECT_EQ(user_.progress.back(), 100);
  EXPECT_EQ(user_.kinds.back(), TransferKind::kCustomerDataUpload);
  EXPECT_EQ(user_.beeps, 1);
}

TEST_F(CustomerTransferTest, ZeroBlocksDiscardsTheImageAndSaysNothingToTransfer) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)), {"--zero-blocks"});
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  SetDataLoadedFlag(true);
  user_.otherwise = true;  // go on without the application file

  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrNothingToTransfer)});
  EXPECT_FALSE(DataLoadedFlag());
  EXPECT_EQ(TheCustomerData().TransferSize(), 0u);
  EXPECT_FALSE(DataFromRadio());
  EXPECT_EQ(user_.progress.back(), 100);
}

TEST_F(CustomerTransferTest, AnUploadThatNeverEndsIsGivenUpWithBadResponse) {
  CustomerDataImage image = MakeDefaultImage(kRadioCode);
  image.WriteParameterValue(279, 0, 0, 0, 30, 2);  // several blocks
  StartRadio(RadioWith(image), {"--endless-upload"});
  user_.otherwise = true;  // go on without the application file

  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrBadResponse)});
  EXPECT_FALSE(DataLoadedFlag());
  EXPECT_EQ(TheCustomerData().TransferSize(), 0u);
}

// A radio whose channel count claims records its stream lacks: the upload
// is refused as damaged data, as a file with such counts is.
TEST_F(CustomerTransferTest, AnUploadWhoseCountsClaimMissingRecordsIsDamaged) {
  CustomerDataImage image = MakeDefaultImage(kRadioCode);
  image.WriteParameterRawValue(279, 0, 0, 0, 60000, 2);  // 4 records held
  StartRadio(RadioWith(image));
  user_.otherwise = true;  // go on without the application file

  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrBadCustomerData)});
  EXPECT_FALSE(DataLoadedFlag());
  EXPECT_FALSE(DataFromRadio());
}

TEST_F(CustomerTransferTest, RefusedUploadGivesUploadRefused) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)), {"--refuse-upload"});
  user_.otherwise = true;
  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrUploadRefused)});
  EXPECT_FALSE(DataFromRadio());
}

TEST_F(CustomerTransferTest, RefusedUploadAfterTheApplicationFileLeavesNoData) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)), {"--refuse-upload"});
  PutApplicationFile("apps");
  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrUploadRefused)});
  EXPECT_FALSE(DataLoadedFlag()) << "the application file's data are no radio's data";
}

TEST_F(CustomerTransferTest, MissingApplicationFileAndGoingOnGivesTheDefaultTable) {
  StartRadio(RadioWithoutApplicationFile(MakeDefaultImage(kRadioCode)));
  user_.answers = {true};
  EXPECT_FALSE(UploadCustomerData());
  ASSERT_EQ(user_.questions.size(), 1u);
  EXPECT_EQ(user_.questions[0], TransferQuestion::kUploadWithoutApplication);
  EXPECT_EQ(user_.details[0], "KVX40ALT");
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_TRUE(FullEditAllowed());
  EXPECT_TRUE(TransferFileName().empty());
  ParameterDescriptor d;
  ASSERT_TRUE(LookupDescriptor(150, 0, d));
  EXPECT_EQ(d.RangeText(), "0..65535");
  EXPECT_TRUE(DataFromRadio());
}

TEST_F(CustomerTransferTest, MissingApplicationFileAndStoppingLeavesImageAndRadioAlone) {
  StartRadio(RadioWithoutApplicationFile(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = ImageWithChannels(WithField(kRadioCode, kFieldFrequencyBand, 4), 7);
  ASSERT_EQ(TheDescriptorTable().InstallDefault(), ResultOk);
  SetFullEditAllowed(true);
  std::vector<std::uint8_t> before = TheCustomerData().TransferStream();
  user_.answers = {false};

  EXPECT_TRUE(UploadCustomerData());
  EXPECT_TRUE(user_.messages.empty()) << "no message after the question";
  EXPECT_EQ(TheCustomerData().TransferStream(), before);
  EXPECT_TRUE(DescriptorTablePresent()) << "the loaded data keep their table";
  EXPECT_TRUE(FullEditAllowed());
  for (const LoggedCommand& c : radio_.Commands()) {
    EXPECT_TRUE(c.code == 0x18 || c.code == 0x1F || c.code == 0x20) << "command " << int(c.code);
  }
}

TEST_F(CustomerTransferTest, BrokenApplicationFileLeavesNeitherItsDataNorItsName) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  std::string application = PutApplicationFile("apps");
  {
    std::ofstream broken(application, std::ios::binary | std::ios::trunc);
    broken << "not a customer data file";
  }
  // The user's own data, read from their file.
  TheCustomerData() = ImageWithChannels(kRadioCode, 7);
  SetCurrentFileName(work_ / "MINE.DPC");
  user_.otherwise = true;  // their changes may go

  EXPECT_TRUE(UploadCustomerData());

  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_NE(CurrentFileName(), application) << "a later Write file would overwrite the application file";
  EXPECT_TRUE(CurrentFileName().empty());
  EXPECT_FALSE(DataLoadedFlag()) << "data without their descriptor table are not offered on";
  EXPECT_FALSE(FullEditAllowed());
  EXPECT_TRUE(CommandsWithCode(0x13).empty()) << "no block upload after the failure";
}

TEST_F(CustomerTransferTest, UnsavedChangesAreKeptWhenTheUserSaysNo) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  SetDataModifiedFlag(true);
  user_.answers = {false};
  EXPECT_TRUE(UploadCustomerData());
  EXPECT_EQ(user_.questions, std::vector<TransferQuestion>{TransferQuestion::kDiscardUnsavedChanges});
  EXPECT_TRUE(DataModifiedFlag());
  EXPECT_TRUE(radio_.Commands().empty());
}

TEST_F(CustomerTransferTest, RadiosOwnHardwareCodeWinsOverTheOneInItsData) {
  std::string stored = WithField(kRadioCode, kFieldMarket, 3);
  sim::RadioState state = RadioWith(MakeDefaultImage(stored), kRadioCode);
  StartRadio(state);
  user_.otherwise = true;

  EXPECT_FALSE(UploadCustomerData());
  EXPECT_EQ(HardwareCodeOfImage(), kRadioCode);
  EXPECT_FALSE(DataModifiedFlag()) << "the alignment is a raw write";
  std::vector<LoggedCommand> writes = CommandsWithCode(0xAB);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(std::string(writes.back().data.begin(), writes.back().data.begin() + 16), kRadioCode);
}

// A stream of exactly `total` bytes: the default main block cut or padded
// (a value past its end reads as zero), no channels, no sections.
CustomerDataImage ImageOfSize(std::uint16_t total) {
  CustomerDataImage image = MakeDefaultImage(kRadioCode);
  std::vector<std::uint8_t> stream(image.MainBlock().begin(), image.MainBlock().end());
  stream.resize(total, 0);
  for (int word = 1; word < kDirectoryWords; ++word) {
    std::uint16_t value = word == kWordMainSize || word == kWordMainPlusChannels || word == kWordTotalSize ? total : 0;
    stream[2 * word] = static_cast<std::uint8_t>(value);
    stream[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  CustomerDataImage sized;
  EXPECT_EQ(sized.InstallTransferStream(stream), ResultOk);
  return sized;
}

TEST_F(CustomerTransferTest, StreamOfAWholeNumberOfBlocksEndsWithAnEmptyBlock) {
  CustomerDataImage image = ImageOfSize(512);
  ASSERT_EQ(image.TransferSize(), 512u);
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = image;
  SetTransferKind(TransferKind::kCustomerDataDownload);

  EXPECT_EQ(TransferBlocksToRadio(), ResultOk);
  std::vector<LoggedCommand> frames = Distinct(CommandsWithCode(0x9A));
  ASSERT_EQ(frames.size(), 5u);  // start, blocks of 256, 256 and 0, end
  EXPECT_EQ(frames[0].param, 0);
  EXPECT_EQ(frames[0].data, (std::vector<std::uint8_t>{3, 0}));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(frames[k].param, k);
    EXPECT_EQ(frames[k].data.size(), k < 3 ? 256u : 0u) << "block " << k;
  }
  EXPECT_EQ(frames[4].param, 0);
  EXPECT_TRUE(frames[4].data.empty());
  EXPECT_EQ(user_.progress, (std::vector<int>{33, 66, 100, 100}));
  EXPECT_EQ(StopRadio().customer_data, image.TransferStream());
}

TEST_F(CustomerTransferTest, DownloadGivesTheRadioItsCodeAndThisProgrammersIdentity) {
  std::string own_code = WithField(kRadioCode, kFieldMarket, 5);
  CustomerDataImage image = ImageWithChannels(own_code, 10);
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = image;

  DownloadCustomerData();
  EXPECT_TRUE(user_.messages.empty()) << user_.messages.front();
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_EQ(user_.kinds.back(), TransferKind::kCustomerDataDownload);
  ASSERT_FALSE(CommandsWithCode(0xAB).empty()) << "the radio's code is sent back first";

  sim::RadioState after = StopRadio();
  CustomerDataImage sent = image;
  std::string identity = "PROGRAMMER01";
  sent.WriteParameterRaw(205, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(identity.data()), 12);
  EXPECT_EQ(TheCustomerData().TransferStream(), sent.TransferStream())
      << "the image keeps its own code and takes the identity";
  sent.WriteParameterRaw(219, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(kRadioCode), 17);
  EXPECT_EQ(after.customer_data, sent.TransferStream());
  EXPECT_EQ(LastDownloadedStream(), sent.TransferStream());
}

TEST_F(CustomerTransferTest, DownloadRefusedAtBlockFiveOfTwentyRestoresAndWarns) {
  std::string code = WithField(kRadioCode, kFieldMarket, 2);  // the image's own code differs
  CustomerDataImage image = ImageWithChannels(code, 170);     // 784 + 4080 = 4864: 20 blocks
  ASSERT_EQ(image.TransferSize() / 256 + 1, 20u);
  struct Case { const char* reason; Result expected; };
  for (const Case& c : {Case{"1", ErrDownloadRefused}, Case{"2", ErrDownloadRefusedOther}}) {
    SCOPED_TRACE(c.reason);
    SimRadio radio;
    StartRadio(radio, RadioWith(MakeDefaultImage(kRadioCode)),
               {"--refuse-block", "5", "--refuse-reason", c.reason});
    TheCustomerData() = image;
    std::vector<std::uint8_t> before = TheCustomerData().TransferStream();
    user_.messages.clear();

    EXPECT_EQ(RunCustomerDataDownload(), c.expected);
    EXPECT_EQ(user_.messages, (std::vector<MessageNumber>{Msg(c.expected), 87}));
    EXPECT_EQ(TheCustomerData().TransferStream(), before) << "205 and 219 restored";

    std::vector<LoggedCommand> frames;
    for (const LoggedCommand& f : Distinct(radio.Commands())) {
      if (f.code == 0x9A) frames.push_back(f);
    }
    ASSERT_GE(frames.size(), 6u);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(frames[k].param, k);
    EXPECT_EQ(frames.back().param, 0) << "the end frame is sent after the refusal";
    EXPECT_TRUE(frames.back().data.empty());
    for (const LoggedCommand& f : frames) EXPECT_LE(f.param, 5);
    CloseRadioPort();
  }
}

TEST_F(CustomerTransferTest, HardMismatchesStopBeforeAnyDataIsSent) {
  struct Case { const char* what; int field; std::uint8_t radio_value; Result expected; };
  const std::vector<Case> cases = {
      {"model", kFieldTransceiverModel, 3, ErrModelMismatch},
      {"band", kFieldFrequencyBand, 1, ErrBandMismatch},
      {"reference", kFieldReferenceFrequency, 2, ErrReferenceMismatch},
      {"options", kFieldMajorOptions, 1, ErrOptionMismatch},  // data 2 needs 2 or 3
      {"display in the radio", kFieldLcdType, 6, ErrRadioHasDisplayType},
  };
  std::string image_code = WithField(kRadioCode, kFieldMajorOptions, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimRadio radio;
    StartRadio(radio, RadioWith(MakeDefaultImage(kRadioCode), WithField(image_code, c.field, c.radio_value)),
               {});
    TheCustomerData() = MakeDefaultImage(image_code);
    user_.messages.clear();
    user_.questions.clear();

    EXPECT_EQ(RunCustomerDataDownload(), ResultStoppedByUser);
    EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(c.expected)});
    EXPECT_TRUE(user_.questions.empty()) << "soft checks skipped";
    for (const LoggedCommand& f : radio.Commands()) EXPECT_NE(f.code, 0x9A);
    CloseRadioPort();
  }
}

TEST_F(CustomerTransferTest, DisplayTypeOnlyInTheDataIsAHardMismatch) {
  std::string image_code = WithField(kRadioCode, kFieldLcdType, 7);
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(image_code);
  DownloadCustomerData();
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrDataHasDisplayType)});
}

TEST_F(CustomerTransferTest, OnlyThePaTypeDiffersAndTheUserAborts) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(WithField(kRadioCode, kFieldTransmitterPower, 1));
  user_.answers = {false};  // "Abort the download ?" yes

  EXPECT_EQ(RunCustomerDataDownload(), ResultStoppedByUser);
  ASSERT_EQ(user_.questions, std::vector<TransferQuestion>{TransferQuestion::kDownloadDespiteMismatch});
  EXPECT_NE(user_.details[0].find("PA types"), std::string::npos);
  EXPECT_EQ(user_.details[0].find("case types"), std::string::npos);
  EXPECT_EQ(user_.details[0].find("channel spacings"), std::string::npos);
  EXPECT_TRUE(CommandsWithCode(0x9A).empty());
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(CustomerTransferTest, SoftMismatchAcceptedDownloadsWithTheRadiosCode) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  std::string image_code = WithField(WithField(kRadioCode, kFieldCaseType, 4), kFieldChannelSpacing, 2);
  TheCustomerData() = MakeDefaultImage(image_code);
  user_.answers = {true};
  EXPECT_EQ(RunCustomerDataDownload(), ResultOk);
  EXPECT_NE(user_.details[0].find("case types"), std::string::npos);
  EXPECT_NE(user_.details[0].find("channel spacings"), std::string::npos);
  EXPECT_EQ(HardwareCodeOfImage(), image_code) << "the image keeps its own code";
  sim::RadioState after = StopRadio();
  CustomerDataImage held;
  ASSERT_EQ(held.InstallTransferStream(after.customer_data), ResultOk);
  std::string code(17, '\0');
  held.ReadParameterRaw(219, 0, 0, 0, reinterpret_cast<std::uint8_t*>(code.data()), 17);
  EXPECT_EQ(code.substr(0, 16), kRadioCode) << "the radio got its own code";
}

TEST_F(CustomerTransferTest, RadioStateChecksForEncryptionData) {
  // Options 4 (analogue encryption) with parameters 137 and 139 set.
  std::string code = WithField(kRadioCode, kFieldMajorOptions, 4);
  struct Case { const char* label; std::uint8_t state_byte; Result expected; };
  for (const Case& c : {Case{"R4.12.07:02:KVX40", 0, ErrRadioFormatTooOld},
                        Case{"R4.12.07:03:KVX40", 0x81, ErrRadioStateRefuses},
                        Case{"R4.12.07:03:KVX40", 0x02, ResultOk}}) {
    SCOPED_TRACE(c.label);
    sim::RadioState state = RadioWith(MakeDefaultImage(code), code);
    state.build_label = c.label;
    state.state_byte = c.state_byte;
    SimRadio radio;
    StartRadio(radio, state, {});
    TheCustomerData() = MakeDefaultImage(code);
    TheCustomerData().WriteParameterRawValue(137, 0, 0, 0, 1);
    TheCustomerData().WriteParameterRawValue(139, 0, 0, 0, 1);
    user_.messages.clear();
    Result r = RunCustomerDataDownload();
    if (c.expected == ResultOk) {
      EXPECT_EQ(r, ResultOk);
      EXPECT_TRUE(user_.messages.empty());
    } else {
      EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(c.expected)});
    }
    CloseRadioPort();
  }
}

TEST_F(CustomerTransferTest, AnotherProductIsRefusedBothWays) {
  sim::RadioState state = RadioWith(MakeDefaultImage(kRadioCode));
  state.build_label = "R4.12.07:03:KVX99";
  StartRadio(state);
  user_.otherwise = true;
  EXPECT_TRUE(UploadCustomerData());
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  DownloadCustomerData();
  EXPECT_EQ(user_.messages, (std::vector<MessageNumber>{Msg(ErrProductNotSupported), Msg(ErrProductNotSupported)}));
  for (const LoggedCommand& c : radio_.Commands()) EXPECT_NE(c.code, 0x9A);
  EXPECT_TRUE(CommandsWithCode(0x13).empty());
}

TEST_F(CustomerTransferTest, DownloadNotPermittedWithoutAnApplicationNumber) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  std::uint8_t zero[8] = {};
  WriteParameterRaw(190, 0, 0, 0, zero, 8);
  DownloadCustomerData();
  EXPECT_EQ(user_.messages, std::vector<MessageNumber>{Msg(ErrDownloadNotPermitted)});
  EXPECT_TRUE(radio_.Commands().empty());
}

TEST_F(CustomerTransferTest, FailedValidationStopsTheDownload) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(kRadioCode);
  SetValidationHook([](bool show_success) { return show_success; });  // fails when asked quietly
  DownloadCustomerData();
  EXPECT_TRUE(radio_.Commands().empty());
}

TEST_F(CustomerTransferTest, WithoutAValidationHookTheRulesDecide) {
  StartRadio(RadioWith(MakeDefaultImage(kRadioCode)));
  TheCustomerData() = MakeDefaultImage(kRadioCode);  // no menu slot holds the Channel menu
  SetValidationHook(nullptr);
  DownloadCustomerData();
  EXPECT_TRUE(radio_.Commands().empty());
}

}  // namespace
}  // namespace kvx::testing
