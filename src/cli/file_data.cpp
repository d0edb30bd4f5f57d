#include "cli/file_data.h"

#include <unistd.h>

#include <cstdint>
#include <vector>

#include "files/customer_data_file.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_system.h"
#include "setup/setup.h"

namespace kvx::cli {

Result LoadCustomerData(const std::string& path, std::string& description) {
  std::vector<std::uint8_t> bytes;
  if (const Result r = ReadCustomerDataBytes(path, bytes); r != ResultOk) return r;
  FileHeaderFields header;
  if (ParseFileHeader(bytes, header) == ResultOk) description = header.description;
  return LoadCustomerDataFile(path);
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
