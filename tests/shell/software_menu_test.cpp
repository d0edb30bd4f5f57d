// The Radio Software Programming Menu's file transfers driven through the
// programmer's dialogs on the in-memory terminal, against kvx40-radio.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "dialogs/dialog_transfer_user.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "shell/help_topics.h"
#include "shell/operations.h"
#include "shell/status_screens.h"
#include "text/text_table.h"
#include "text/message_file.h"
#include "transfer/software_transfer.h"
#include "transfer_fixture.h"
#include "ui/input.h"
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
    ASSERT_NE(getcwd(previous_dir_, sizeof previous_dir_), nullptr);
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    // Whatever is asked once the script has run out: note the screen, then Esc.
    terminal_.OnEmpty([this](ui::ScriptedBackend& t) {
      screens_.push_back(ui::Screen().ToUtf8());
      t.Key(ui::key::kEscape);
    });
  }
  void TearDown() override {
    ui::StopInterface();
    SetLinkWatchClock(nullptr);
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

std::uint32_t TwentyMillisecondTicks() {
  return static_cast<std::uint32_t>(MonotonicMilliseconds() / 20);
}

TEST_F(SoftwareMenuTest, ALongWaitForTheRadioSaysSoUnderTheCurrentKeyBar) {
  // Eleven tries of 10 ticks of 20 ms: about two seconds without an answer.
  SetTickSource(TwentyMillisecondTicks);
  SetLinkTickMilliseconds(20);
  StartRadio(sim::DefaultRadioState(), {"--silent"});
  PushKeyBar(276);  // the menu's bar
  std::vector<std::string> bars_with_notice;
  terminal_.OnPresent([&](const ui::CellGrid& g) {
    if (g.Contains("Waiting for the radio...")) bars_with_notice.push_back(g.RowText(24));
  });
  terminal_.Type("SW.DPS");
  terminal_.Key(ui::key::kEnter);
  RunOperation(Operation::kUploadSoftware);
  terminal_.OnPresent({});
  ASSERT_FALSE(bars_with_notice.empty()) << "no notice while the radio was silent";
  for (const std::string& bar : bars_with_notice) EXPECT_EQ(bar, TextTableEntry(276));
  ASSERT_FALSE(screens_.empty());
  EXPECT_TRUE(SomeScreenHas("The radio does not answer")) << screens_.back();
  EXPECT_FALSE(SomeScreenHas("Waiting for the radio...")) << "the failure's box replaces the notice";
  EXPECT_FALSE(ui::Screen().Contains("Waiting for the radio..."));
  PopKeyBar();
}

// A radio that answers late: the notice comes after a second, goes when the
// radio is heard again, and comes back for the next slow answer.
TEST_F(SoftwareMenuTest, TheNoticeGoesWhenTheRadioAnswersAgain) {
  // Six ignored tries of 10 ticks of 20 ms: each command answered after 1.2 s.
  SetTickSource(TwentyMillisecondTicks);
  SetLinkTickMilliseconds(20);
  StartRadio(sim::DefaultRadioState(), {"--ignore", "6"});
  int appearances = 0;
  bool shown = false;
  terminal_.OnPresent([&](const ui::CellGrid& g) {
    const bool now = g.Contains("Waiting for the radio");
    if (now && !shown) ++appearances;
    shown = now;
  });
  {
    RadioWaitScope operation;
    std::uint8_t state = 0;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(CmdReadStateByte(state), ResultOk);
      ui::RefreshScreen();
      EXPECT_FALSE(ui::Screen().Contains("Waiting for the radio")) << "answer " << k;
    }
  }
  terminal_.OnPresent({});
  EXPECT_EQ(appearances, 2);
}

TEST_F(SoftwareMenuTest, AQuickRadioShowsNoNotice) {
  StartRadio(sim::DefaultRadioState());
  bool notice = false;
  terminal_.OnPresent([&](const ui::CellGrid& g) { notice = notice || g.Contains("Waiting for the radio"); });
  RunOperation(Operation::kReadVersion);
  terminal_.OnPresent({});
  EXPECT_TRUE(SomeScreenHas("KVX40-0412B")) << "the version box";
  EXPECT_FALSE(notice);
}

// The watch's clock with time skipped by the test on top of real time.
std::int64_t g_skipped_ms = 0;
std::int64_t SkippingClock() { return MonotonicMilliseconds() + g_skipped_ms; }

// A long operation (the alignment's live readings): the time between its
// exchanges is no wait for the radio, however long the operation has run.
TEST_F(SoftwareMenuTest, TimeBetweenExchangesShowsNoNotice) {
  g_skipped_ms = 0;
  SetLinkWatchClock(SkippingClock);
  StartRadio(sim::DefaultRadioState());
  bool notice = false;
  terminal_.OnPresent([&](const ui::CellGrid& g) { notice = notice || g.Contains("Waiting for the radio"); });
  {
    RadioWaitScope operation;
    std::uint8_t state = 0;
    EXPECT_EQ(CmdReadStateByte(state), ResultOk);
    g_skipped_ms += kRadioWaitNoticeMs + 200;  // no exchange
    EXPECT_EQ(CmdReadStateByte(state), ResultOk);
    ui::RefreshScreen();
  }
  terminal_.OnPresent({});
  EXPECT_FALSE(notice);
}

TEST_F(SoftwareMenuTest, TheVersionAndRadioStatusBoxesHaveTheirHelp) {
  ASSERT_TRUE(OpenHelpFile(std::string(KVX_BIN_DIR) + "/pcwhelp.hlp").ok());
  ui::BindKey(ui::key::kHelp, [] { ShowHelp(); });
  StartRadio(sim::DefaultRadioState());
  struct Case {
    void (*run)();
    const char* box;
    HelpTopic topic;
  };
  const Case cases[] = {
      {[] { RunOperation(Operation::kReadVersion); }, "KVX40-0412B", help::kReadVersion},
      {RadioStatusScreen, "RADIO STATUS", help::kRadioStatus},
  };
  for (const Case& c : cases) {
    screens_.clear();
    terminal_.OnEmpty([this](ui::ScriptedBackend& t) {
      screens_.push_back(ui::Screen().ToUtf8());
      // In the box: F1 first, then Esc from the help and from the box.
      if (screens_.size() == 1) t.Key(ui::key::kHelp);
      else t.Key(ui::key::kEscape);
    });
    c.run();
    ASSERT_GE(screens_.size(), 2u) << c.box;
    EXPECT_NE(screens_[0].find(c.box), std::string::npos) << screens_[0];
    const std::string text = HelpTopicText(c.topic);
    EXPECT_NE(screens_[1].find(text.substr(0, text.find('\n'))), std::string::npos) << screens_[1];
  }
  CloseHelpFile();
}

TEST_F(SoftwareMenuTest, ASuccessfulUploadSaysSoOnTheKeyBarRow) {
  StartRadio(sim::DefaultRadioState());
  PushKeyBar(276);
  terminal_.Type("NEW.DPS");
  terminal_.Key(ui::key::kEnter);
  UploadSoftwareCommand();
  EXPECT_EQ(terminal_.beeps(), 1);
  EXPECT_NE(ui::Screen().RowText(24).find("The transfer is complete."), std::string::npos)
      << ui::Screen().RowText(24);
  // A key pushed or popped meanwhile waits behind the note; the next key
  // ends the note and shows the bar as it now stands.
  PushKeyBar(275);
  EXPECT_NE(ui::Screen().RowText(24).find("The transfer is complete."), std::string::npos);
  terminal_.OnEmpty({});
  terminal_.Type("x");
  (void)ui::GetEvent();
  EXPECT_EQ(ui::Screen().RowText(24), TextTableEntry(275));
  PopKeyBar();
  // Without a key the note goes when its time is up.
  ShowKeyBarNote(MessageOf(MsgTransferComplete));
  EXPECT_EQ(ui::GetEventWithin(kKeyBarNoteMs + 1000), std::nullopt);
  EXPECT_EQ(ui::Screen().RowText(24), TextTableEntry(276));
  PopKeyBar();
}

}  // namespace
}  // namespace kvx::testing
