// Editor tests run on a fresh interface with a scripted terminal, the
// program's field handlers and the default image of the sample hardware
// code (one bank of four channels) with a descriptor table of "0..65535".
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/screen_table.h"
#include "text/message_file.h"
#include "ui/cell_grid.h"
#include "ui/form.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "screen_script.h"
#include "ui/scripted_backend.h"

namespace kvx::test {

namespace key = ui::key;

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)OpenMessageLibrary(KVX_DATA_DIR "/SYS$MSG.DAT"); }
  void SetUp() override {
    ui::StartInterface(term_);
    InstallFieldTypeHandlers();
    ResetImage();
  }
  void TearDown() override {
    ui::StopInterface();
    ui::SetFieldTypeHandler(ui::FieldType::Text, nullptr);
    ui::SetFieldTypeHandler(ui::FieldType::Toggle, nullptr);
    ui::SetFieldHandlerWrapper(nullptr);
    ClearCustomerData();
    ReleaseDescriptorTable();
  }

  static void ResetImage() {
    CustomerDataImage& image = TheCustomerData();
    image = MakeDefaultImage(kSampleHardwareCode);
    // A table as an install leaves it (per-index bases set).
    ASSERT_EQ(image.Descriptors().InstallUniform(), ResultOk);
    const std::vector<std::uint8_t> table(image.Descriptors().Bytes().begin(),
                                          image.Descriptors().Bytes().end());
    ASSERT_EQ(image.Descriptors().Install(table), ResultOk);
    image.SetDataModifiedFlag(false);
  }

  static void Set(ParameterNumber p, std::uint32_t value, std::uint8_t i1 = 0, std::uint8_t size = 1) {
    ASSERT_EQ(TheCustomerData().WriteParameterValue(p, i1, 0, 0, value, size), ResultOk);
  }
  static std::uint32_t Get(ParameterNumber p, std::uint8_t i1 = 0, std::uint8_t size = 1) {
    return TheCustomerData().ReadParameterValue(p, i1, 0, 0, size);
  }
  static void SetText(ParameterNumber p, std::uint8_t i1, std::string_view text, std::uint8_t size) {
    ASSERT_EQ(TheCustomerData().WriteParameterText(p, i1, 0, 0, text, size), ResultOk);
  }
  static std::string GetText(ParameterNumber p, std::uint8_t i1, std::uint8_t size) {
    std::string text = TheCustomerData().ReadParameterText(p, i1, 0, 0, size);
    return text.substr(0, text.find('\0'));
  }
  static void SetRange(ParameterNumber p, std::uint8_t i1, std::string_view range) {
    ParameterDescriptor d;
    LookupDescriptor(p, i1, d);
    d.SetRangeText(range);
    ASSERT_TRUE(UpdateDescriptor(p, i1, d));
  }
  static std::string RangeOf(ParameterNumber p, std::uint8_t i1) {
    ParameterDescriptor d;
    LookupDescriptor(p, i1, d);
    return std::string(d.RangeText());
  }
  // As many banks as names, bank b named names[b]; the data unmodified.
  static void Banks(std::initializer_list<std::string_view> names) {
    Set(131, static_cast<std::uint32_t>(names.size()));
    std::uint8_t bank = 0;
    for (std::string_view name : names) SetText(280, bank++, name, 12);
    TheCustomerData().SetDataModifiedFlag(false);
  }

  // Each time the script runs dry the screen is kept and the next step
  // types what it wants; with no step left the dry script gives Esc.
  void Then(test::ScriptStep step) { steps_.push_back(std::move(step)); }
  void Run(const std::function<void()>& run) { test::RunScript(term_, steps_, seen_, run); }
  const ui::CellGrid& Seen(std::size_t k) const {
    static const ui::CellGrid none;
    return k < seen_.size() ? seen_[k] : none;
  }
  // The screen table with only the bank screens (10..39) left, for the
  // tests of paging and editing on the channel screens.
  static ScreenList BankScreensOnly() {
    static const auto table = [] {
      std::array<ScreenDescriptor, kScreenCount> t = ScreenTable;
      for (int s = 0; s < kScreenCount; ++s) {
        if (s < 10 || s > 39) t[static_cast<std::size_t>(s)].fields = {};
      }
      return t;
    }();
    return table;
  }
  static void EditBankScreens() { RunScreenEditor(BankScreensOnly()); }

  // The title in the top frame of the screen window (row 1).
  static bool TitleIs(const ui::CellGrid& g, std::string_view title) { return g.RowContains(1, title); }

  ui::ScriptedBackend term_;
  std::vector<test::ScriptStep> steps_;
  std::vector<ui::CellGrid> seen_;
};

}  // namespace kvx::test
