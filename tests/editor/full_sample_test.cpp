// FULL.DPC, the sample with every feature on: every screen of the table is
// available, can be built, and shows a value for every choice it offers;
// its unused identities show blank; a first-field choice shows its list.
#include <array>
#include <string>

#include "custdata/value_conversions.h"
#include "editor/field_io.h"
#include "editor_fixture.h"
#include "files/customer_data_file.h"
#include "text/text_table.h"

namespace kvx::test {
namespace {

class FullSample : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_EQ(ReadCustomerDataFile(KVX_DATA_DIR "/FULL.DPC"), ResultOk);
    RefreshWorkingHardwareCode();
  }
  void TearDown() override {
    CustomerDataNotes().clear();
    EditorTest::TearDown();
  }
};

TEST_F(FullSample, EveryScreenIsAvailable) {
  for (int screen = 0; screen < kScreenCount; ++screen) {
    EXPECT_TRUE(ScreenAvailable(screen)) << screen << " " << TextTableEntry(ScreenTable[screen].title);
  }
}

// A value the screen's list does not offer shows blank: the data would be
// stored on the radio as something the screens cannot show or choose.
TEST_F(FullSample, EveryScreenBuildsAndShowsEveryChoiceItHolds) {
  for (int screen = 0; screen < kScreenCount; ++screen) {
    const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
    std::unique_ptr<ui::Form> form = d.create(d, screen);
    ASSERT_TRUE(form) << screen;
    if (d.hook) d.hook(*form, screen, kNoParameterField, 0, 0, 0);
    int shown_bound = 0;
    for (int i = 0; i < form->field_count(); ++i) {
      const ui::Field& f = form->field(i);
      if (ui::FieldIsHidden(f.flags)) continue;
      const ScreenField* row = RowOfItem(*form, i);
      if (row && BoundToParameter(*row)) ++shown_bound;
      if (f.type == ui::FieldType::Choice || f.type == ui::FieldType::Toggle ||
          f.type == ui::FieldType::EntryList) {
        EXPECT_NE(f.value, 65535) << "screen " << screen << " " << TextTableEntry(d.title) << ", item " << i;
      }
    }
    EXPECT_GT(shown_bound, 0) << screen;
  }
}

// The sample holds three channel identities; the other five are unused and
// show blank, as an unused identity does on every screen.
TEST_F(FullSample, TheUnusedChannelIdentitiesShowBlank) {
  constexpr int kChannelIdentities = 47;
  const ScreenDescriptor& d = ScreenTable[kChannelIdentities];
  std::unique_ptr<ui::Form> form = d.create(d, kChannelIdentities);
  ASSERT_TRUE(form);
  if (d.hook) d.hook(*form, kChannelIdentities, kNoParameterField, 0, 0, 0);
  const std::string used[] = {"31001", "31002", "31003"};
  int lines = 0;
  for (int i = 0; i < form->field_count(); ++i) {
    const ScreenField* row = RowOfItem(*form, i);
    if (!row || row->parameter < 268 || row->parameter > 275) continue;
    const std::size_t k = static_cast<std::size_t>(row->parameter - 268);
    const std::string expected[] = {k < 3 ? used[k] : "", k < 3 ? "00000" : "", k < 3 ? "11111" : ""};
    EXPECT_EQ(form->field(i).text, expected[row->index1]) << "ID " << k + 1 << ", line " << int{row->index1};
    ++lines;
  }
  EXPECT_EQ(lines, 8 * 3);
}

// A screen's form as drawn by itself, with nothing over it.
ui::CellGrid DrawnAlone(ui::ScriptedBackend& term, int screen) {
  const ScreenDescriptor& d = ScreenTable[static_cast<std::size_t>(screen)];
  std::unique_ptr<ui::Form> form = d.create(d, screen);
  if (!form) return {};
  if (d.hook) d.hook(*form, screen, kNoParameterField, 0, 0, 0);
  ui::OpenForm(*form);
  ui::CellGrid drawn = term.screen();
  ui::CloseForm(*form);
  return drawn;
}

// The screens whose first field is a two-way choice: entering one runs the
// choice's handler, which shows its list at once; Esc closes the list with
// the value kept, and PgDn then pages on.
TEST_F(FullSample, AFirstFieldChoiceShowsItsListAndEscThenPgDnPagesOn) {
  for (int screen : {4, 9, 40, 54, 56, 58}) {
    const ui::CellGrid drawn = DrawnAlone(term_, screen), next = DrawnAlone(term_, screen + 1);
    std::array<ScreenDescriptor, kScreenCount> table{};
    for (int s : {screen, screen + 1}) table[static_cast<std::size_t>(s)] = ScreenTable[static_cast<std::size_t>(s)];
    steps_.clear();
    seen_.clear();
    Then([](auto& t) { t.Key(key::kEscape); });
    Then([](auto& t) { t.Key(key::kPageDown); });
    Then([](auto& t) { t.Key(key::kEscape); });
    Run([&] { RunScreenEditor(table); });
    ASSERT_EQ(seen_.size(), 3u) << screen << "\n" << Seen(0).ToUtf8();
    bool list_shown = false;
    for (int r = 1; r < ui::kScreenRows - 1; ++r) {
      list_shown = list_shown || Seen(0).RowText(r) != drawn.RowText(r);
      EXPECT_EQ(Seen(1).RowText(r), drawn.RowText(r)) << screen << ", row " << r << "\n" << Seen(1).ToUtf8();
    }
    EXPECT_TRUE(list_shown) << screen << ": the list is up on entry\n" << Seen(0).ToUtf8();
    EXPECT_EQ(Seen(2).RowText(1), next.RowText(1)) << screen << "\n" << Seen(2).ToUtf8();
  }
}

// The list of such a choice leaves the form's keys to the form: PgDn and
// PgUp page at once, with no Esc first (in a table of the screen and the
// next, both go to the next).
TEST_F(FullSample, ThePageKeysPageOnFromAChoicesList) {
  for (int screen : {4, 9, 40, 54, 56, 58}) {
    const ui::CellGrid other = DrawnAlone(term_, screen + 1);
    for (ui::LogicalKey k : {key::kPageDown, key::kPageUp}) {
      SCOPED_TRACE(screen);
      std::array<ScreenDescriptor, kScreenCount> table{};
      for (int s : {screen, screen + 1}) table[static_cast<std::size_t>(s)] = ScreenTable[static_cast<std::size_t>(s)];
      steps_.clear();
      seen_.clear();
      Then([k](auto& t) { t.Key(k); });
      Run([&] { RunScreenEditor(table); });
      ASSERT_GE(seen_.size(), 2u);
      EXPECT_EQ(Seen(1).RowText(1), other.RowText(1)) << Seen(1).ToUtf8();
    }
  }
}

// Tab and Shift-Tab in the list move to the next and previous field and
// keep the field's value, whatever the list highlights.
TEST_F(FullSample, TabAndShiftTabMoveOnFromAChoicesListAndKeepTheValue) {
  constexpr int kDtmfMenu = 56;  // first field "Protected": no, yes; then the first entry's name
  ASSERT_EQ(Get(303), 0u);
  const ui::CellGrid drawn = DrawnAlone(term_, kDtmfMenu);
  std::array<ScreenDescriptor, kScreenCount> table{};
  table[kDtmfMenu] = ScreenTable[kDtmfMenu];
  Then([](auto& t) { t.Keys({key::kDown, key::kTab}); });
  Then([](auto& t) { t.Key(key::kBackTab); });
  Run([&] { RunScreenEditor(table); });
  ASSERT_GE(seen_.size(), 3u);
  for (int r = 2; r < 8; ++r) {
    EXPECT_EQ(Seen(1).RowText(r), drawn.RowText(r)) << "Tab closed the list\n" << Seen(1).ToUtf8();
  }
  EXPECT_NE(Seen(2).RowText(5), drawn.RowText(5)) << "Shift-Tab is back on the choice, its list up\n" << Seen(2).ToUtf8();
  EXPECT_EQ(Get(303), 0u);
}

}  // namespace
}  // namespace kvx::test
