#include "transfer/customer_transfer.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/customer_data_file.h"
#include "files/version_conversion.h"
#include "link/block_transfer.h"
#include "link/radio_commands.h"
#include "servicelog/service_log.h"
#include "text/text_table.h"
#include "transfer/application_file.h"
#include "transfer/block_plan.h"
#include "transfer/progress.h"
#include "transfer/radio_match.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_state.h"

namespace kvx {
namespace {

constexpr std::uint8_t kIdentitySize = 12;

using HardwareCodeBytes = std::array<std::uint8_t, kHardwareCodeSize>;

HardwareCodeBytes ImageHardwareCode() {
  HardwareCodeBytes code{};
  ReadParameterRaw(kParamHardwareCode, 0, 0, 0, code.data(), kHardwareCodeSize);
  return code;
}

void WriteImageHardwareCode(const std::uint8_t* code) {
  WriteParameterRaw(kParamHardwareCode, 0, 0, 0, code, kHardwareCodeSize);
}

const std::uint8_t* CodeBytes(const HardwareCodeText& code) {
  return reinterpret_cast<const std::uint8_t*>(code.data());
}

// Both hardware codes compared as the strings they hold (up to a NUL).
bool SameCode(const HardwareCodeBytes& image, const HardwareCodeText& radio) {
  std::size_t n = 0;
  while (n < kHardwareCodeSize && image[n] == static_cast<std::uint8_t>(radio[n])) {
    if (image[n] == 0) return true;
    ++n;
  }
  return n == kHardwareCodeSize;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

// A failed upload leaves no image; the window closes.
Result FailUpload(Result failure) {
  ClearCustomerData(true);
  ShowTransferProgress(100);
  return failure;
}

// Finds and reads the transceiver application file, whose descriptor table
// the editor works with; without it the user may go on with every value
// allowed. ResultStoppedByUser when the user stops.
Result LoadTransceiverApplication() {
  HardwareCodeText code{};
  std::string package;
  if (Result r = CmdReadHardwareCode(code)) return r;
  if (Result r = CmdReadApplicationPackage(package)) return r;

  const char* path_variable = std::getenv("PATH");
  std::string found = FindApplicationFile(ApplicationFileName(package), CurrentDirectory(),
                                          path_variable ? path_variable : "", ApplicationFilePlaces());
  SetTransferFileName(found);
  // The loaded data keep their descriptor table until the user goes on:
  // stopping here must not leave them with the table gone.
  if (found.empty() && !AskUser(TransferQuestion::kUploadWithoutApplication, package)) {
    return ResultStoppedByUser;
  }
  SetFullEditAllowed(false);
  ReleaseDescriptorTable();
  if (found.empty()) {
    if (Result r = TheDescriptorTable().InstallUniform()) return r;
    SetFullEditAllowed(true);
    return ResultOk;
  }
  if (Result r = ReadCustomerDataFile(found)) {
    // The read named the application file as the current file and may have
    // installed part of it: neither may remain, or a following "Write file"
    // would write over the application file. The earlier data have lost
    // their table already, so they go too.
    ClearCustomerData(true);
    ReleaseDescriptorTable();
    ClearCurrentFileName();
    return r;
  }
  SetFullEditAllowed(DescriptorTablePresent());
  return ResultOk;
}

// The radio's hardware code wins over the one in its customer data: the
// image takes it (no side effects) and the radio is sent it back.
void AlignHardwareCode() {
  HardwareCodeBytes stored = ImageHardwareCode();
  HardwareCodeText radio{};
  if (Result r = CmdReadHardwareCode(radio)) {
    // Nothing trustworthy was read: leave both codes as they are.
    TellUser(static_cast<MessageNumber>(r));
    return;
  }
  if (SameCode(stored, radio)) return;
  WriteImageHardwareCode(CodeBytes(radio));
  if (Result r = CmdWriteHardwareCode(radio.data())) TellUser(static_cast<MessageNumber>(r));
}

std::vector<std::uint8_t>& SentStream() {
  static std::vector<std::uint8_t> stream;
  return stream;
}

// Whether the last upload brought data in (the menu entry's answer).
bool g_blocks_arrived = false;

Result ShowAndReturn(Result r) {
  if (r != ResultOk && r != ResultStoppedByUser) TellUser(static_cast<MessageNumber>(r));
  return r;
}

}  // namespace

Result ReadRadioInformation() {
  RadioInformationBytes info{};
  std::uint16_t count = 0;
  if (Result r = CmdReadRadioInformation(info, count)) return r;
  TheCustomerData().InstallRadioInformation(info);
  servicelog::NoteRadioBoardSerial(TheCustomerData().ReadParameterText(kParamRadioBoardSerial, 0, 0, 0, 8));
  return ResultOk;
}

Result ReadSoftwarePartNumber() {
  std::string part_number;
  if (Result r = CmdReadSoftwarePartNumber(part_number)) return r;
  SetRadioSoftwarePartNumber(part_number);
  return ResultOk;
}

Result TransferBlocksFromRadio() {
  HardwareCodeText scratch{};
  if (Result r = CmdReadHardwareCode(scratch)) return r;
  servicelog::NoteHardwareCode(std::string_view(scratch.data(), kHardwareCodeLength));

  UploadStart start;
  if (Result r = CmdUploadCustomerData(start)) return r;
  if (start.reply_code == kReplyRefused) return ErrUploadRefused;
  if (start.block_count == 0) return FailUpload(ErrNothingToTransfer);

  CustomerDataImage& image = TheCustomerData();
  image.BeginStreamInstall();
  UploadBlock block;
  Result refused = ResultOk;  // first block the image could not take
  int frames = 0;
  do {
    if (Result r = ReceiveUploadBlock(block)) return FailUpload(r);
    ++frames;
    if (block.number != 0 && refused == ResultOk) {
      std::span<const std::uint8_t> data(block.data.data(), block.count);
      refused = image.InstallStreamBlock(block.number, data);
    }
    if (block.number != 0) ShowTransferProgress(BlockProgress(block.number, start.block_count));
  } while (!UploadStopsAfter(frames, block.number, start.block_count));
  // The radio still sends its closing frame; take it so that it is not
  // mistaken for the reply to the next command.
  if (block.number != 0) {
    if (Result r = FinishUpload(block.number)) return FailUpload(r);
  }
  if (refused != ResultOk) return FailUpload(refused);
  if (Result r = image.FinishStreamInstall()) return FailUpload(r);
  ShowTransferProgress(100);
  servicelog::NoteControlBoardSerial(image.ReadParameterText(kParamControlBoardSerial, 0, 0, 0, 8));
  servicelog::NoteDataRead(image.TransferStream());
  return ResultOk;
}

Result TransferBlocksToRadio() {
  HardwareCodeText scratch{};
  if (Result r = CmdReadHardwareCode(scratch)) return r;

  CustomerDataImage& image = TheCustomerData();
  image.RefreshImageHeader();
  std::vector<std::uint8_t>& stream = SentStream();
  stream = image.TransferStream();
  BlockPlan plan = CustomerDataBlockPlan(static_cast<std::uint32_t>(stream.size()));

  servicelog::NoteHardwareCode(std::string_view(scratch.data(), kHardwareCodeLength));
  servicelog::NoteDataWritten(stream);
  const std::uint8_t* bytes = stream.data();
  return RunBlockDownload(
      kCmdDownloadCustomerData, plan.count,
      [&](std::uint32_t k) { return std::span<const std::uint8_t>(bytes + plan.Offset(k), plan.Length(k)); },
      ErrDownloadRefused, ErrDownloadRefusedOther);
}

const std::vector<std::uint8_t>& LastDownloadedStream() { return SentStream(); }

Result RunCustomerDataUpload() {
  g_blocks_arrived = false;
  if (DataModifiedFlag() && !AskUser(TransferQuestion::kDiscardUnsavedChanges)) {
    return ResultStoppedByUser;
  }
  if (Result r = RadioProductSupported()) return ShowAndReturn(r);
  if (Result r = LoadTransceiverApplication()) return ShowAndReturn(r);

  ClearCurrentFileName();
  SetTransferKind(TransferKind::kCustomerDataUpload);
  Result r = TransferBlocksFromRadio();
  g_blocks_arrived = r == ResultOk;
  // The image now holds the application file's data: after a failed upload
  // they must not pass for anyone's customer data.
  if (r != ResultOk && !TransferFileName().empty()) ClearCustomerData(true);
  if (r == ResultOk) r = ReadRadioInformation();
  if (r != ResultOk) return ShowAndReturn(r);

  BeepUser();
  AlignHardwareCode();

  if (!TransferFileName().empty()) {
    if (Result c = ConvertCustomerDataVersion(TransferFileName())) {
      SetDataLoadedFlag(false);
      return ShowAndReturn(c);
    }
  }
  SetDataFromRadio(true);
  ClearRadioSoftwarePartNumber();  // another radio's number must not stand for this one's
  if (Result p = ReadSoftwarePartNumber()) TellUser(static_cast<MessageNumber>(p));
  return ResultOk;
}

bool UploadCustomerData() {
  RunCustomerDataUpload();
  return !g_blocks_arrived;
}

Result RunCustomerDataDownload() {
  std::uint8_t permission = 0;
  ReadParameter(kParamPackageNumber, 0, 0, 0, &permission, 1);
  if (permission == 0) return ShowAndReturn(ErrDownloadNotPermitted);
  if (!RunDownloadValidation()) return ResultStoppedByUser;

  HardwareCodeText radio{};
  if (Result r = CmdReadHardwareCode(radio)) return ShowAndReturn(r);
  if (Result r = CmdWriteHardwareCode(radio.data())) return ShowAndReturn(r);
  if (!CheckRadioMatchesData()) return ResultStoppedByUser;

  // The radio receives its own hardware code with the customer data.
  HardwareCodeBytes kept_code = ImageHardwareCode();
  WriteImageHardwareCode(CodeBytes(radio));

  SetTransferKind(TransferKind::kCustomerDataDownload);
  std::array<std::uint8_t, kIdentitySize> kept_identity{};
  ReadParameterRaw(kParamProgrammerSerial, 0, 0, 0, kept_identity.data(), kIdentitySize);
  std::string identity = ProgrammerIdentity();
  WriteParameter(kParamProgrammerSerial, 0, 0, 0,
                 reinterpret_cast<const std::uint8_t*>(identity.data()), kIdentitySize);

  SetRadioDownloadNote(
      "the customer data download did not finish: the radio's customer data may be incomplete; "
      "download them again before using the radio");
  Result r = TransferBlocksToRadio();
  if (r == ResultOk) {
    const std::string& file = CurrentFileName();
    SetRadioDownloadNote("the customer data download was complete: the radio holds the programmer's data" +
                         (file.empty() ? std::string() : " (read from " + file + ")"));
  }

  WriteImageHardwareCode(kept_code.data());
  if (r != ResultOk) {
    WriteParameterRaw(kParamProgrammerSerial, 0, 0, 0, kept_identity.data(), kIdentitySize);
    TellUser(static_cast<MessageNumber>(r));
    TellUser(TextDownloadAborted);
    return r;
  }
  BeepUser();
  return ResultOk;
}

void DownloadCustomerData() { RunCustomerDataDownload(); }

}  // namespace kvx
