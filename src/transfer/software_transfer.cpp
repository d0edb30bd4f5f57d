#include "transfer/software_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "files/file_results.h"
#include "files/file_system.h"
#include "link/block_transfer.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "platform/regular_file.h"
#include "servicelog/service_log.h"
#include "transfer/block_plan.h"
#include "transfer/customer_transfer.h"
#include "transfer/operation_log.h"
#include "transfer/progress.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_state.h"

namespace kvx {
namespace {

Result OpenFailure(const FileProblem& problem) {
  if (problem.fault == FileFault::kNotRegular) return ErrNotARegularFile;
  switch (problem.error) {
    case EMFILE: case ENFILE: return ErrFileCannotBeCreated;  // no file handle left
    case EACCES: case EPERM: return ErrFileAccessDenied;
    default: return ErrFileNotFound;
  }
}

// What a software file of `size` bytes can be: nothing to send, or too
// many blocks (the block count travels as one word).
Result CheckImageSize(std::uint64_t size) {
  if (size == 0) return ErrNothingToTransfer;
  return SoftwareBlockPlan(size).count > kMaxBlockCount ? ErrNoMemory : ResultOk;
}

Result ReadOpenImage(int fd, std::vector<std::uint8_t>& image) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ErrFileReadError;
  if (Result r = CheckImageSize(static_cast<std::uint64_t>(info.st_size))) return r;
  try {
    image.assign(static_cast<std::size_t>(info.st_size), 0);
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
  std::size_t done = 0;
  while (done < image.size()) {
    ssize_t n = ::read(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done == image.size() ? ResultOk : ErrFileReadError;
}

// The whole file, read before the radio is touched, so that FLASH is never
// erased for an image that cannot be read. Only a regular file: a FIFO
// would block, a device would never end.
Result ReadImage(const std::string& path, std::vector<std::uint8_t>& image) {
  FileProblem problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  if (fd < 0) return OpenFailure(problem);
  const Result r = ReadOpenImage(fd, image);
  ::close(fd);
  return r;
}

// Where an upload may write: not over a file the user may not write, and
// only into a directory that exists and takes new files.
Result CheckUploadTarget(const std::string& path) {
  const Result state = QueryFileState(path);
  if (state == ErrFileAccessDenied || state == ErrNotARegularFile) return state;
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return errno == EACCES || errno == EROFS ? ErrFileAccessDenied : ErrFileCannotBeCreated;
  }
  return ResultOk;
}

Result FailSoftwareUpload(Result failure) {
  ShowTransferProgress(100);
  return failure;
}

// The menus show these failures themselves; the log takes them here.
Result Noted(Result r, std::string_view argument = {}) {
  if (r != ResultOk) servicelog::NoteFailure(r, ResultText(r, argument));
  return r;
}

Result UploadToFile(const std::string& path) {
  if (Result r = CheckUploadTarget(path)) return r;

  UploadStart start;
  if (Result r = CmdUploadSoftware(start)) return FailSoftwareUpload(r);
  if (start.block_count == 0) return FailSoftwareUpload(ErrNothingToTransfer);

  std::vector<std::uint8_t> image;
  try {
    image.reserve(static_cast<std::size_t>(start.block_count) * kBlockBytes);
  } catch (const std::bad_alloc&) {
    image.clear();
  }
  UploadBlock block;
  int frames = 0;
  do {
    if (Result r = ReceiveUploadBlock(block)) return FailSoftwareUpload(r);
    ++frames;
    try {
      image.insert(image.end(), block.data.begin(), block.data.begin() + block.count);
    } catch (const std::bad_alloc&) {
      // Take the rest of the upload so the radio and link stay in step.
      if (block.number != 0 && !UploadBlocksDone(block.number, start.block_count)) {
        FinishUpload(block.number);
      }
      return FailSoftwareUpload(ErrNoMemory);
    }
    if (block.number != 0) ShowTransferProgress(BlockProgress(block.number, start.block_count));
  } while (!UploadStopsAfter(frames, block.number, start.block_count));
  if (block.number != 0) {
    if (Result r = FinishUpload(block.number)) return FailSoftwareUpload(r);
  }
  ShowTransferProgress(100);
  servicelog::NoteFile(path);
  servicelog::NoteDataRead(image);
  // Written beside the target, synced and renamed over it: an older file
  // of that name survives every failure.
  return ReplaceFileContents(path, image);
}

Result DownloadFromFile(const std::string& path) {
  std::vector<std::uint8_t> image;
  if (Result r = ReadImage(path, image)) return r;
  const BlockPlan plan = SoftwareBlockPlan(image.size());
  servicelog::NoteFile(path);
  servicelog::NoteDataWritten(image);

  SetRadioDownloadNote(
      "the radio software download did not finish: the radio software may be erased or incomplete; "
      "program it again before using the radio");
  if (Result r = CmdEraseFlash()) return r;
  TransferUser* user = CurrentTransferUser();
  if (user) user->ShowErasureNotice(true);
  bool erased = false;
  Result erase = ReceiveFlashErased(erased);
  if (user) user->ShowErasureNotice(false);
  if (erase != ResultOk || !erased) return ErrErasureNotConfirmed;

  std::array<std::uint8_t, kBlockBytes> buffer{};
  const Result r = RunBlockDownload(
      kCmdDownloadSoftware, plan.count,
      [&](std::uint32_t k) {
        buffer.fill(0);  // filler after the end of the file
        std::memcpy(buffer.data(), image.data() + plan.Offset(k), plan.Length(k));
        return std::span<const std::uint8_t>(buffer);
      },
      ErrErasureNotConfirmed, ErrSoftwareRefused);
  if (r == ResultOk) SetRadioDownloadNote("the radio software download was complete: the radio holds the software of " + path);
  return r;
}

}  // namespace

Result UploadSoftwareToFile(const std::string& path) { return Noted(UploadToFile(path), path); }
Result DownloadSoftwareFromFile(const std::string& path) { return Noted(DownloadFromFile(path), path); }

Result RunReadVersion() {
  std::string part_number;
  if (Result r = CmdReadSoftwarePartNumber(part_number)) {
    TellUser(static_cast<MessageNumber>(r));
    return r;
  }
  SetRadioSoftwarePartNumber(part_number);
  if (TransferUser* user = CurrentTransferUser()) user->ShowSoftwareVersion(part_number);
  return ResultOk;
}

void ReadVersionCommand() { RunReadVersion(); }

}  // namespace kvx
