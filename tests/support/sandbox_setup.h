// The setup file of a ProgramSandbox, read and changed before a run and read
// back after it. Its users link kvx_setup.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "setup/setup.h"

namespace kvx::test {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sandbox's setup file as the program would read it.
inline void ReadSandboxSetup(const ProgramSandbox& box, SetupRecord& record) {
  const std::string bytes = ReadWholeFile(box.bin_dir() + "/KVXSETUP.DAT");
  ASSERT_EQ(ParseSetupFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, record),
            ResultOk);
}

// The sandbox's setup file with `change` applied (after Install).
inline void EditSandboxSetup(const ProgramSandbox& box, const std::function<void(SetupRecord&)>& change) {
  SetupRecord record;
  ASSERT_NO_FATAL_FAILURE(ReadSandboxSetup(box, record));
  change(record);
  const std::vector<std::uint8_t> out = FormatSetupFile(record);
  std::ofstream(box.bin_dir() + "/KVXSETUP.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// The printer set to the print file, CUSTDATA.LST in the working directory.
inline void PrintsToFile(SetupRecord& record) { record.bytes[SetupRecord::kPrinterPort] = 2; }
inline void PrintToFile(const ProgramSandbox& box) { EditSandboxSetup(box, PrintsToFile); }

}  // namespace kvx::test
