#include "cli/file_data.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "files/customer_data_file.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "setup/setup.h"

namespace kvx::cli {

Result ReadInput(const std::string& name, std::size_t max_bytes, std::vector<std::uint8_t>& bytes) {
  if (!IsStandardStream(name)) return ReadWholeFile(name, max_bytes, bytes);
  bytes.clear();
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrFileReadError;
    if (n == 0) return ResultOk;
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      bytes.clear();
      return ErrFileTooLarge;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

Result LoadCustomerData(const std::string& path, std::string& description) {
  std::vector<std::uint8_t> bytes;
  const Result read = IsStandardStream(path) ? ReadInput(path, kMaxCustomerDataFileSize, bytes)
                                             : ReadCustomerDataBytes(path, bytes);
  if (read != ResultOk) return read == ErrFileTooLarge ? ErrCustomerDataTooLarge : read;
  FileHeaderFields header;
  if (ParseFileHeader(bytes, header) == ResultOk) description = header.description;
  // A file is read again by the programmer's own Read file; standard input
  // can be read once only.
  return IsStandardStream(path) ? LoadCustomerDataBytes(bytes) : LoadCustomerDataFile(path);
}

Result SaveCustomerData(const std::string& path, std::string_view description) {
  if (!IsStandardStream(path)) return WriteCustomerDataFile(path, description);
  std::vector<std::uint8_t> bytes;
  if (const Result r = FormatCurrentCustomerData(description, bytes); r != ResultOk) return r;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    return ErrFileWriteError;
  }
  return ResultOk;
}

void ReadSetupBesideProgram() {
  UseProgramSetupFile();
  if (access(SetupReadPath().c_str(), R_OK) == 0) (void)ReadSetupFile();
}

std::string HardwareCodeText(const CustomerDataImage& image) {
  char code[kHardwareCodeSize] = {};
  image.ReadParameterRaw(219, 0, 0, 0, reinterpret_cast<std::uint8_t*>(code), kHardwareCodeSize);
  return std::string(code, kHardwareCodeCharacters);
}

}  // namespace kvx::cli
