// F1 on every screen, entry and question of the shell shows the help text
// written for it (the shipped help file), never "no help".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "files/customer_data_file.h"
#include "setup/setup.h"
#include "shell/help_topics.h"
#include "shell/operations.h"
#include "shell/status_screens.h"
#include "temp_dir.h"
#include "text/message_file.h"
#include "ui/form.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

namespace key = ui::key;

class ShellHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT").ok());
    ASSERT_TRUE(OpenHelpFile(KVX_DATA_DIR "/pcwhelp.hlp").ok());
    ui::StartInterface(term_);
    ui::SetStandardBindings([] { ShowHelp(); }, [] {});
    ui::RestoreStandardBindings();
    InstallFieldTypeHandlers();
    SetSetupFilePath(dir_ / "KVXSETUP.DAT");
    ClearCurrentFileName();
    TheCustomerData().SetDataModifiedFlag(false);
  }
  void TearDown() override {
    ui::StopInterface();
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    ui::SetFieldHandlerWrapper(nullptr);
    ClearCurrentFileName();
    TheSetupRecord() = SetupRecord{};
  }
  ui::ScriptedBackend term_;
  test::TempDir dir_;
};

TEST_F(ShellHelp, F1ShowsTheTopicOfEachScreen) {
  ASSERT_EQ(WriteCustomerDataFile(dir_ / "OLD.DPC", "old"), ResultOk);
  const std::string old_file = dir_ / "OLD";
  struct Case {
    const char* screen;
    std::function<void()> run;
    std::function<void(ui::ScriptedBackend&)> before_f1;  // keys that reach the screen
    HelpTopic topic;
  };
  const auto none = [](ui::ScriptedBackend&) {};
  const auto name_then_enter = [&](const std::string& name) {
    return [name](ui::ScriptedBackend& t) {
      t.Type(name);
      t.Key(key::kEnter);
    };
  };
  const Case cases[] = {
      {"Setup form", [] { RunOperation(Operation::kSetup); }, none, help::kSetup},
      {"Read file entry", [] { RunOperation(Operation::kReadFile); }, none, help::kReadFile},
      {"Write file entry", [] { RunOperation(Operation::kWriteFile); }, none, help::kWriteFile},
      {"Write file overwrite question", [] { RunOperation(Operation::kWriteFile); },
       name_then_enter(old_file), help::kWriteFile},
      {"Write file description", [] { RunOperation(Operation::kWriteFile); },
       [&](ui::ScriptedBackend& t) {
         name_then_enter(old_file)(t);
         t.Type("y");
       },
       help::kDescription},
      {"Delete file entry", [] { RunOperation(Operation::kDeleteFile); }, none, help::kDeleteFile},
      {"Upload radio software entry", [] { RunOperation(Operation::kUploadSoftware); }, none,
       help::kUploadSoftware},
      {"Download radio software entry", [] { RunOperation(Operation::kDownloadSoftware); }, none,
       help::kDownloadSoftware},
      {"Memory status", [] { MemoryStatusScreen(); }, none, help::kMemoryStatus},
  };
  for (const Case& c : cases) {
    c.before_f1(term_);
    term_.Key(key::kHelp);
    std::string shown;
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      if (shown.empty()) shown = t.screen().ToUtf8();
      t.Key(key::kEscape);
    });
    c.run();
    term_.OnEmpty({});
    const std::string text = HelpTopicText(c.topic);
    EXPECT_NE(shown.find(text.substr(0, text.find('\n'))), std::string::npos) << c.screen << "\n" << shown;
    EXPECT_EQ(shown.find("There is no help"), std::string::npos) << c.screen << "\n" << shown;
  }
  EXPECT_EQ(test::DirectoryNames(dir_.path()), std::vector<std::string>({"KVXSETUP.DAT", "OLD.DPC"}));
}

}  // namespace
}  // namespace kvx
