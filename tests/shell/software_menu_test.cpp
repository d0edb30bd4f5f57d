// The Radio Software Programming Menu's file transfers driven through the
// programmer's dialogs on the in-memory terminal, against kvx40-radio.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialogs/dialog_transfer_user.h"
#include "text/message_file.h"
#include "transfer/software_transfer.h"
#include "transfer_fixture.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx::testing {
namespace {

class SoftwareMenuTest : public TransferRadioTest {
 protected:
  void SetUp() override {
    TransferRadioTest::SetUp();
    ASSERT_TRUE(OpenMessageLibrary(std::string(KVX_BIN_DIR) + "/SYS$MSG.DAT").ok());
    ui::StartInterface(terminal_);
    InstallDialogTransferUser();
    getcwd(previous_dir_, sizeof previous_dir_);
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    // Whatever is asked once the script has run out: note the screen, then Esc.
    terminal_.OnEmpty([this](ui::ScriptedBackend& t) {
      screens_.push_back(ui::Screen().ToUtf8());
      t.Key(ui::key::kEscape);
    });
  }
  void TearDown() override {
    ui::StopInterface();
    if (chdir(previous_dir_) != 0) ADD_FAILURE();
    TransferRadioTest::TearDown();
  }
  bool SomeScreenHas(const std::string& text) const {
    for (const std::string& s : screens_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  ui::ScriptedBackend terminal_;
  std::vector<std::string> screens_;
  char previous_dir_[4096] = {};
};

TEST_F(SoftwareMenuTest, DownloadAsksAgainForAMissingFileThenProgramsTheRadio) {
  StartRadio(sim::DefaultRadioState(), {"--erase-ms", "20"});
  std::vector<std::uint8_t> image(700, 0x5A);
  std::ofstream(work_ / "SW.DPS", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 700);
  // The missing file's message is left with Esc, then the entry offered
  // again is left with Esc too.
  terminal_.Type("none.dps");
  terminal_.Key(ui::key::kEnter);
  DownloadSoftwareCommand();
  EXPECT_TRUE(SomeScreenHas("none.dps")) << (screens_.empty() ? "" : screens_[0]);
  EXPECT_GE(screens_.size(), 2u) << "the entry is offered again";
  EXPECT_TRUE(CommandsWithCode(0x15).empty()) << "nothing is erased for a missing file";

  screens_.clear();
  terminal_.Type("SW.DPS");
  terminal_.Key(ui::key::kEnter);
  DownloadSoftwareCommand();
  EXPECT_EQ(terminal_.beeps(), 1) << "end-of-operation beep";
  EXPECT_EQ(RadioSoftwarePartNumber().text, "KVX40-0412B");
  sim::RadioState after = StopRadio();
  ASSERT_GE(after.software.size(), 700u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), after.software.begin()));
}

TEST_F(SoftwareMenuTest, UploadOverAnExistingFileAsksFirst) {
  StartRadio(sim::DefaultRadioState());
  std::ofstream(work_ / "OLD.DPS") << "old";
  terminal_.Type("old.dps");
  terminal_.Key(ui::key::kEnter);
  terminal_.Type("n");  // "File exists, overwrite ?" no: asked again, then Esc
  UploadSoftwareCommand();
  EXPECT_TRUE(SomeScreenHas("Enter destination file:"));
  std::ifstream in(work_ / "OLD.DPS");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_TRUE(radio_.Commands().empty());

  terminal_.Type("old.dps");
  terminal_.Key(ui::key::kEnter);
  terminal_.Type("y");
  UploadSoftwareCommand();
  EXPECT_EQ(std::filesystem::file_size(work_ / "OLD.DPS"), sim::DefaultRadioState().software.size());
  EXPECT_EQ(terminal_.beeps(), 1);
}

TEST_F(SoftwareMenuTest, UploadAndDownloadLeaveFifosAlone) {
  // The upload replaced what it was pointed at; a FIFO is refused by name
  // before the radio is asked, and asked again.
  StartRadio(sim::DefaultRadioState());
  ASSERT_EQ(::mkfifo((work_ / "pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink((work_ / "pipe"), (work_ / "PIPE.DPS"));
  terminal_.Type("pipe.dps");
  terminal_.Key(ui::key::kEnter);
  UploadSoftwareCommand();
  EXPECT_TRUE(SomeScreenHas("This is not a regular file:"));
  EXPECT_GE(screens_.size(), 2u) << "the entry is offered again";
  screens_.clear();
  terminal_.Type("pipe.dps");
  terminal_.Key(ui::key::kEnter);
  DownloadSoftwareCommand();
  EXPECT_TRUE(SomeScreenHas("This is not a regular file:"));
  EXPECT_GE(screens_.size(), 2u) << "the entry is offered again";
  EXPECT_TRUE(radio_.Commands().empty());
  EXPECT_TRUE(std::filesystem::is_fifo((work_ / "pipe")));
}

}  // namespace
}  // namespace kvx::testing
