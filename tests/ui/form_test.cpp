#include "ui/form.h"

#include <gtest/gtest.h>

#include <tuple>

#include "ui_fixture.h"

namespace kvx::ui {
namespace {

Field TextAt(int row, int column, int width, std::uint8_t flags = 0) {
  Field f;
  f.type = FieldType::Text;
  f.row = row;
  f.column = column;
  f.width = width;
  f.flags = flags;
  return f;
}

class Forms : public UiTest {
 protected:
  // Three rows: 0 text, 1 locked, 2 hidden, 3 label, 4 text (row 2), 5 text (row 2, right), 6 number (row 3)
  void SetUp() override {
    UiTest::SetUp();
    form = CreateForm({.title = "Test", .rows = 6, .columns = 40, .help_topic = 4});
    form->AddField(TextAt(0, 10, 5));
    form->AddField(TextAt(1, 10, 5, kFieldLocked));
    form->AddField(TextAt(1, 20, 5, kFieldHidden));
    Field label;
    label.label = "Heading";
    form->AddField(label);
    form->AddField(TextAt(2, 10, 5));
    form->AddField(TextAt(2, 30, 5));
    Field number = TextAt(3, 12, 3);
    number.type = FieldType::Number;
    form->AddField(number);
    form->on_field_enter = [this](Form&, int i) { entered.push_back(i); };
  }
  std::unique_ptr<Form> form;
  std::vector<int> entered;
};

TEST_F(Forms, NavigationSkipsLockedHiddenAndLabels) {
  struct Case {
    const char* name;
    std::vector<LogicalKey> keys;
    std::vector<int> entered;
  };
  const std::vector<Case> cases = {
      {"tab walks enterable fields and wraps", {key::kTab, key::kTab, key::kTab, key::kTab}, {0, 4, 5, 6, 0}},
      {"enter moves like tab", {key::kEnter}, {0, 4}},
      {"shift-tab wraps backwards", {key::kBackTab}, {0, 6}},
      {"down goes to the nearest row below, nearest column", {key::kDown, key::kDown}, {0, 4, 6}},
      {"right at the end of the text goes along the row", {key::kDown, key::kRight, key::kLeft}, {0, 4, 5, 4}},
      {"ctrl-end and ctrl-home", {key::kLastField, key::kFirstField}, {0, 6, 0}},
  };
  for (const Case& c : cases) {
    entered.clear();
    form->SetCurrentField(0);
    for (LogicalKey k : c.keys) term.Key(k);
    term.Keys({key::kEscape});
    const FormExit exit = RunForm(*form);
    EXPECT_EQ(exit.reason, FormExit::Reason::Escape) << c.name;
    EXPECT_EQ(entered, c.entered) << c.name;
  }
}

TEST_F(Forms, LockedFieldIsShownHiddenFieldIsNot) {
  form->field(1).text = "LOCK";
  form->field(2).text = "HIDE";
  form->field(3).label_row = 4;
  term.OnEmpty([](ScriptedBackend& t) {
    EXPECT_TRUE(t.screen().Contains("LOCK"));
    EXPECT_FALSE(t.screen().Contains("HIDE"));
    EXPECT_TRUE(t.screen().Contains("Heading"));
    t.Keys({key::kEscape});
  });
  RunForm(*form);
}

TEST_F(Forms, EditingTextAndNumbersAndEscapeKeepsWhatIsShown) {
  form->field(0).text = "old";
  term.Type("new");
  term.Keys({key::kTab, key::kTab, key::kTab});
  term.Type("12x3");  // 'x' is refused with a beep
  term.Keys({key::kTab});
  term.Type("zzz");
  term.Keys({key::kEscape});
  RunForm(*form);
  EXPECT_EQ(form->field(6).text, "123");
  EXPECT_EQ(form->field(6).value, 123);
  EXPECT_EQ(form->field(0).text, "zzz") << "Esc leaves field 0 with what it shows, as Tab does";
  EXPECT_TRUE(form->field(0).edited);
  EXPECT_EQ(term.beeps(), 1);
}

TEST_F(Forms, RedrawsDuringAnEditKeepTheTextBeingTyped) {
  form->field(0).text = "old";
  SetIdleHook([this] { RedrawForm(*form); });  // a live readout refreshing the form
  term.Type("ne");
  term.Pause(2);
  term.OnEmpty([](ScriptedBackend& t) {
    EXPECT_TRUE(t.screen().Contains("ne   ")) << t.screen().ToUtf8();
    EXPECT_FALSE(t.screen().Contains("old"));
    t.Keys({key::kEscape});
  });
  RunForm(*form);
  ClearIdleHook();
}

TEST_F(Forms, LeaveHookSeesTheEndingKeyAndCanKeepTheCursor) {
  std::vector<std::pair<int, LogicalKey>> left;
  form->on_field_leave = [&](Form& f, int i, const Event& e) {
    left.emplace_back(i, e.value);
    if (f.field(i).text == "bad") {
      f.field(i).text.clear();
      return LeaveResult::Stay;
    }
    return LeaveResult::Accept;
  };
  term.Type("bad");
  term.Keys({key::kTab});
  term.Type("ok");
  term.Keys({key::kTab, key::kEscape});
  RunForm(*form);
  EXPECT_EQ(form->field(0).text, "ok");
  const std::vector<std::pair<int, LogicalKey>> want = {{0, key::kTab}, {0, key::kTab}, {4, key::kEscape}};
  EXPECT_EQ(left, want);
  EXPECT_TRUE(form->field(0).edited);   // "" -> "ok"
  EXPECT_FALSE(form->field(4).edited);  // left with Esc, nothing typed
}

TEST_F(Forms, FieldHooksComeBeforeTheFormHooks) {
  std::vector<std::string> calls;
  form->field(4).on_enter = [&](Form&, int) { calls.push_back("field enter"); };
  form->field(4).on_leave = [&](Form&, int, const Event& e) {
    calls.push_back("field leave");
    return e.IsKey(key::kTab) && calls.size() < 3 ? LeaveResult::Stay : LeaveResult::Accept;  // the first Tab stays
  };
  form->on_field_leave = [&](Form&, int i, const Event&) {
    if (i == 4) calls.push_back("form leave");
    return LeaveResult::Accept;
  };
  form->SetCurrentField(4);
  term.Keys({key::kTab, key::kTab, key::kEscape});
  RunForm(*form);
  EXPECT_EQ(calls, (std::vector<std::string>{"field enter", "field leave", "field leave", "form leave"}));
  EXPECT_EQ(form->current_field(), 5);
}

TEST_F(Forms, LeaveHookAlsoSeesKeysAfterAHandlerThatReturnsNoEvent) {
  // A pop-up choice handler sets the value and leaves the keys to the form;
  // storing the field on leaving must still happen.
  SetFieldTypeHandler(FieldType::Toggle, [](Form& f, int i) {
    f.SelectChoice(i, 1);
    return FieldEditEnd{Event{}, true};
  });
  auto toggles = CreateForm({.rows = 3, .columns = 20});
  Field t;
  t.type = FieldType::Toggle;
  t.width = 3;
  t.choices = {{"no", 0}, {"yes", 1}};
  toggles->AddField(t);
  t.row = 1;
  toggles->AddField(t);
  std::vector<std::tuple<int, LogicalKey, bool>> left;
  int stays = 1;
  toggles->on_field_leave = [&](Form& f, int i, const Event& e) {
    left.emplace_back(i, e.value, f.field(i).edited);
    return i == 0 && stays-- > 0 ? LeaveResult::Stay : LeaveResult::Accept;
  };
  term.Keys({key::kTab, key::kTab, key::kEscape});
  RunForm(*toggles);
  SetFieldTypeHandler(FieldType::Toggle, nullptr);
  const std::vector<std::tuple<int, LogicalKey, bool>> want = {
      {0, key::kTab, true}, {0, key::kTab, true}, {1, key::kEscape, true}};
  EXPECT_EQ(left, want);
  EXPECT_EQ(toggles->field(1).text, "yes");
}

// A choice changed and the form left with Esc keeps the choice shown, as
// Tab would: chosen from the list with Enter (a printer port on Setup), or
// with Space.
TEST_F(Forms, EscLeavesAChoiceWithTheValueItShows) {
  struct Case {
    const char* what;
    std::vector<LogicalKey> keys;
    const char* typed;
  } cases[] = {
      {"the list", {key::kEnter, key::kUp, key::kUp, key::kEnter, key::kEscape}, ""},
      {"space", {key::kEscape}, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto choices = CreateForm({.rows = 3, .columns = 20});
    Field f;
    f.type = FieldType::Choice;
    f.width = 6;
    const int item = choices->AddField(f);
    choices->AttachChoices(item, {{"LPT1", 0}, {"LPT2", 1}, {"File", 2}});
    choices->SelectChoice(item, 2);
    bool edited = false;
    choices->on_field_leave = [&](Form& g, int i, const Event&) {
      edited = g.field(i).edited;
      return LeaveResult::Accept;
    };
    term.Type(c.typed);
    for (LogicalKey k : c.keys) term.Key(k);
    RunForm(*choices);
    EXPECT_EQ(choices->field(item).value, 0);
    EXPECT_EQ(choices->field(item).text, "LPT1");
    EXPECT_TRUE(edited);
  }
}

TEST_F(Forms, MouseClickMovesToTheField) {
  OpenForm(*form);
  const int row = WindowTop(form->window()) + 2, column = WindowLeft(form->window()) + 31;
  term.Click(row, column);
  term.Keys({key::kEscape});
  entered.clear();
  RunForm(*form);
  EXPECT_EQ(entered, (std::vector<int>{0, 5}));
}

TEST_F(Forms, UnhandledKeysGoToTheKeyHookThenBeep) {
  std::vector<LogicalKey> seen;
  form->on_key = [&](Form&, const Event& e) {
    seen.push_back(e.value);
    if (e.IsKey(key::kGoto)) return KeyResult::LeaveForm;
    if (e.IsKey(key::kF4)) return KeyResult::Handled;
    return KeyResult::NotHandled;
  };
  term.Keys({key::kUp, key::kF4, key::kF6, key::kGoto});  // Up from the top row: nowhere to go
  const FormExit exit = RunForm(*form);
  EXPECT_EQ(exit.reason, FormExit::Reason::Key);
  EXPECT_EQ(exit.key, key::kGoto);
  EXPECT_EQ(seen, (std::vector<LogicalKey>{key::kUp, key::kF4, key::kF6, key::kGoto}));
  EXPECT_EQ(term.beeps(), 2);  // Up and F6
}

TEST_F(Forms, PageKeysEndASingleForm) {
  struct Case {
    LogicalKey k;
    FormExit::Reason reason;
  };
  const Case cases[] = {{key::kPageUp, FormExit::Reason::PreviousPage},
                        {key::kPreviousPage, FormExit::Reason::PreviousPage},
                        {key::kPageDown, FormExit::Reason::NextPage},
                        {key::kNextPage, FormExit::Reason::NextPage},
                        {key::kEscape, FormExit::Reason::Escape}};
  for (const Case& c : cases) {
    term.Key(c.k);
    const FormExit exit = RunForm(*form);
    EXPECT_EQ(exit.reason, c.reason);
    EXPECT_EQ(exit.key, c.k);
  }
}

TEST_F(Forms, TypeTableAndWrapperAreReplaceable) {
  std::vector<std::string> calls;
  const FieldTypeHandler old = SetFieldTypeHandler(FieldType::Text, [&](Form&, int i) {
    calls.push_back("text " + std::to_string(i));
    return FieldEditEnd{GetEvent(), false};
  });
  SetFieldHandlerWrapper([&](Form& f, int i, const FieldTypeHandler& h) {
    calls.push_back("wrap");
    const KeyBindings saved = SaveAllKeys();
    RemoveAllKeyBindings();
    FieldEditEnd end = h(f, i);
    RestoreKeys(saved);
    return end;
  });
  term.Keys({key::kTab, key::kEscape});
  RunForm(*form);
  SetFieldHandlerWrapper(nullptr);
  SetFieldTypeHandler(FieldType::Text, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"wrap", "text 0", "wrap", "text 4"}));
  EXPECT_TRUE(static_cast<bool>(old));
}

TEST_F(Forms, ActionFieldRunsOnEntryThenTheFormReadsKeys) {
  auto page = CreateForm({.rows = 20, .columns = 78});
  Field action;
  action.type = FieldType::Action;
  int runs = 0;
  action.edit = [&](Form&, int) {
    ++runs;
    PushKey(key::kPageDown);  // as an adjust loop pushes the page key back
    return FieldEditEnd{};
  };
  page->AddField(action);
  Field graph;
  graph.type = FieldType::BarGraph;
  int drawn = 0;
  graph.draw = [&](Form&, int, bool) { ++drawn; };
  page->AddField(graph);
  const FormExit exit = RunForm(*page);
  EXPECT_EQ(exit.reason, FormExit::Reason::NextPage);
  EXPECT_EQ(runs, 1);
  EXPECT_GT(drawn, 0);
}

class Pages : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int p = 0; p < 3; ++p) {
      forms.push_back(CreateForm({.title = "Page " + std::to_string(p + 1), .rows = 5, .columns = 30}));
      forms.back()->AddField(TextAt(0, 1, 4));
      forms.back()->AddField(TextAt(1, 1, 4));
      pages.push_back(forms.back().get());
    }
  }
  std::vector<std::unique_ptr<Form>> forms;
  std::vector<Form*> pages;
};

TEST_F(Pages, HookDecidesThePageAndWhenToLeave) {
  std::vector<std::pair<PageDirection, int>> calls;
  bool goto_requested = false;
  BindKey(key::kGoto, [&] {
    goto_requested = true;
    PushKey(key::kEscape);
  });
  const PageHook hook = [&](PageDirection d, int page) {
    calls.emplace_back(d, page);
    if (d == PageDirection::None) {
      if (!goto_requested) return PageDecision{true, page};
      goto_requested = false;
      return PageDecision{false, 2};  // as if chosen from a Goto menu
    }
    const int n = 3;
    return PageDecision{false, ((page + (d == PageDirection::Forward ? 1 : -1)) % n + n) % n};
  };
  term.OnEmpty([&](ScriptedBackend& t) {
    static int step = 0;
    switch (step++) {
      case 0: EXPECT_TRUE(t.screen().Contains(" Page 1 ")); t.Keys({key::kPageUp}); break;
      case 1: EXPECT_TRUE(t.screen().Contains(" Page 3 ")); t.Keys({key::kNextPage}); break;
      case 2: EXPECT_TRUE(t.screen().Contains(" Page 1 ")); t.Keys({key::kTab, key::kGoto}); break;
      case 3:
        EXPECT_TRUE(t.screen().Contains(" Page 3 "));
        EXPECT_FALSE(t.screen().Contains(" Page 1 "));  // one page shown at a time
        t.Keys({key::kEscape});
        break;
      default: t.Keys({key::kEscape}); break;
    }
  });
  const FormExit exit = RunPages(pages, hook, 0);
  EXPECT_EQ(exit.reason, FormExit::Reason::Escape);
  EXPECT_EQ(exit.page, 2);
  const std::vector<std::pair<PageDirection, int>> want = {{PageDirection::Backward, 0},
                                                           {PageDirection::Forward, 2},
                                                           {PageDirection::None, 0},
                                                           {PageDirection::None, 2}};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(pages[2]->current_field(), 0);  // a new page starts at its first field
}

TEST_F(Pages, WithoutHookPagesWrap) {
  term.Keys({key::kPageUp, key::kEscape});
  const FormExit exit = RunPages(pages, nullptr, 0);
  EXPECT_EQ(exit.page, 2);
}

TEST_F(Pages, FormIdleHookRunsOnlyWhileItsPageIsShown) {
  int idle0 = 0, idle1 = 0;
  pages[0]->on_idle = [&](Form&) { ++idle0; };
  pages[1]->on_idle = [&](Form&) { ++idle1; };
  term.Pause(2);
  term.Keys({key::kPageDown});
  term.Pause(3);
  term.Keys({key::kEscape});
  RunPages(pages, nullptr, 0);
  EXPECT_EQ(idle0, 2);
  EXPECT_EQ(idle1, 3);
  EXPECT_FALSE(HasIdleHook());  // the idle hook from before (none) is back
}

}  // namespace
}  // namespace kvx::ui
