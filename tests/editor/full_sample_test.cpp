// FULL.DPC, the sample with every feature on: every screen of the table is
// available, can be built, and shows a value for every choice it offers.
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

}  // namespace
}  // namespace kvx::test
