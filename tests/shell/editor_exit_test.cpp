// "Edit customer data" from the operations table, and the Exit flow after
// it: unsaved edits are offered for saving, an editor run without edits is
// not.
#include "editor_fixture.h"
#include "shell/operations.h"
#include "shell/shell.h"

namespace kvx::test {
namespace {

class EditorExit : public EditorTest {};

TEST_F(EditorExit, UnsavedEditsAreOfferedForSavingOnExit) {
  Banks({"FIRE"});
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
      in_editor = t.screen().Contains("Bank  1 of ");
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
}  // namespace kvx::test
