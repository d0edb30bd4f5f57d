// Printouts in a test: the print file CUSTDATA.LST in a directory of the
// test's, page headers dated 01/02/2024, nobody at the keyboard unless
// `escape` says otherwise; and printouts compared with golden .lst files.
//   test::PrintFileScope print(dir_.path());
//   ASSERT_EQ(PrintCustomerData(), ResultOk);
//   test::ExpectPrintout(print.Printed(), KVX_TESTS_DIR "/print/golden/sample_full.lst");
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "golden_screen.h"
#include "print/customer_printout.h"
#include "print/printer.h"
#include "setup/setup.h"

namespace kvx::test {

inline constexpr const char* kPrintoutDate = "01/02/2024";
inline constexpr std::uint8_t kPrintFilePort = 2;  // the setup's third printer: the print file

inline std::string ReadPrintout(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Control characters spelled out, so that a difference can be read.
inline std::string VisiblePrintout(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\b') out += "<BS>";
    else if (c == '\f') out += "<FF>\n";
    else out += c;
  }
  return out;
}

// `printed` against the golden printout at `path` byte for byte;
// KVX_UPDATE_GOLDEN=1 writes it.
inline void ExpectPrintout(const std::string& printed, const std::string& path) {
  const std::string want = ReadPrintout(path);
  if (UpdatingGoldens() && printed != want) {
    std::ofstream(path, std::ios::binary) << printed;
    return;
  }
  EXPECT_EQ(VisiblePrintout(printed), VisiblePrintout(want))
      << "golden printout " << path << " (KVX_UPDATE_GOLDEN=1 writes it anew)";
}

// For as long as it lives the printer is the print file in `dir`, the
// working directory; everything is put back at its end.
class PrintFileScope {
 public:
  using Escape = std::function<bool()>;
  using Show = std::function<void(Result, const std::string&)>;
  explicit PrintFileScope(std::string dir, Escape escape = {}, Show show = {})
      : dir_(std::move(dir)), old_port_(TheSetupRecord().bytes[SetupRecord::kPrinterPort]) {
    entered_ = getcwd(old_dir_, sizeof old_dir_) == old_dir_ && chdir(dir_.c_str()) == 0;
    EXPECT_TRUE(entered_) << dir_;
    TheSetupRecord().bytes[SetupRecord::kPrinterPort] = kPrintFilePort;
    SelectPrinterDestination();
    SetPrintoutDate(kPrintoutDate);
    PrinterEnvironment environment;
    environment.pending_escape = escape ? std::move(escape) : Escape([] { return false; });
    environment.show = std::move(show);
    SetPrinterEnvironment(std::move(environment));
  }
  ~PrintFileScope() {
    SetPrinterEnvironment({});
    SetPrintoutDate("");
    TheSetupRecord().bytes[SetupRecord::kPrinterPort] = old_port_;
    SelectPrinterDestination();
    if (entered_) {
      EXPECT_EQ(chdir(old_dir_), 0);
    }
  }
  PrintFileScope(const PrintFileScope&) = delete;
  PrintFileScope& operator=(const PrintFileScope&) = delete;

  std::string Printed() const { return ReadPrintout(dir_ + "/CUSTDATA.LST"); }

 private:
  std::string dir_;
  std::uint8_t old_port_;
  char old_dir_[4096] = {};
  bool entered_ = false;
};

}  // namespace kvx::test
