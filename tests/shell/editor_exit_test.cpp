// "Edit customer data" from the operations table, and the Exit flow after
// it: unsaved edits are offered for saving, an editor run without edits is
// not.
#include <gtest/gtest.h>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "shell/operations.h"
#include "shell/shell.h"
#include "text/message_file.h"
#include "ui/form.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/scripted_backend.h"

namespace kvx {
namespace {

namespace key = ui::key;

class EditorExit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    InstallFieldTypeHandlers();
    TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
    (void)TheCustomerData().WriteParameterText(280, 0, 0, 0, "FIRE", 12);
    TheCustomerData().SetDataModifiedFlag(false);
  }
  void TearDown() override {
    ui::StopInterface();
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    ui::SetFieldHandlerWrapper(nullptr);
    ClearCustomerData();
  }
  ui::ScriptedBackend term_;
};

TEST_F(EditorExit, UnsavedEditsAreOfferedForSavingOnExit) {
  EXPECT_TRUE(OperationAvailable(Operation::kEditCustomerData));
  const struct {
    const char* what;
    const char* typed;  // into "Bank Name"; nullptr = no edit
    bool asked;
  } cases[] = {{"an edit", "AMBULANCE", true}, {"no edit", nullptr, false}};
  for (const auto& c : cases) {
    TheCustomerData().SetDataModifiedFlag(false);
    bool in_editor = false;
    term_.OnEmpty([&, step = 0](ui::ScriptedBackend& t) mutable {
      if (step++ > 0) return;  // then Esc leaves the editor
      in_editor = t.screen().Contains("Channel data bank #1");
      if (c.typed) {
        t.Type(c.typed);
        t.Key(key::kTab);
      }
    });
    RunOperation(Operation::kEditCustomerData);
    EXPECT_TRUE(in_editor) << c.what;
    EXPECT_EQ(DataModifiedFlag(), c.asked) << c.what;

    bool save_asked = false, exit_asked = false;
    term_.OnEmpty([&](ui::ScriptedBackend& t) {
      if (t.screen().Contains("Save changes to disk ?")) {
        save_asked = true;
        t.Type("n");
      } else if (t.screen().Contains("exit the programmer")) {
        exit_asked = true;
        t.Type("n");  // carry on
      }
    });
    ExitProgram();
    term_.OnEmpty(nullptr);
    EXPECT_EQ(save_asked, c.asked) << c.what;
    EXPECT_TRUE(exit_asked) << c.what;
  }
}

}  // namespace
}  // namespace kvx
