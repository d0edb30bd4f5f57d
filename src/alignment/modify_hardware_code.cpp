#include "alignment/modify_hardware_code.h"

#include <memory>
#include <optional>

#include "alignment/alignment.h"
#include "custdata/customer_data_image.h"
#include "dialogs/dialogs.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "editor/screen_table.h"
#include "editor/screens/bank_screen_common.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_commands.h"
#include "platform/result_codes.h"
#include "servicelog/service_log.h"
#include "text/text_table.h"
#include "transfer/operation_log.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace kvx {
namespace {

constexpr int kWarningRow = 8;
constexpr int kWarningMode = 4;
constexpr int kWarningMinimumWidth = 20;
constexpr int kQuestionRow = 20;

// The screen while ModifyHardwareCode runs; F7 reloads it.
ui::Form* g_form = nullptr;

const ScreenDescriptor& HardwareScreen() { return ScreenTable[kHardwareScreen]; }

void PutIntoImage(const HardwareCodeText& code) {
  WriteParameterRaw(kParamHardwareCode, 0, 0, 0, reinterpret_cast<const std::uint8_t*>(code.data()),
                    kHardwareCodeLength);
}

Result SendImageCode() {
  HardwareCodeText code{};
  ReadParameterRaw(kParamHardwareCode, 0, 0, 0, reinterpret_cast<std::uint8_t*>(code.data()),
                   kHardwareCodeLength);
  return CmdWriteHardwareCode(code.data());
}

Result ReadBackIntoImage() {
  HardwareCodeText code{};
  if (Result r = CmdReadHardwareCode(code)) return r;
  PutIntoImage(code);
  return ResultOk;
}

void ReloadScreen(ui::Form& form) {
  for (int item = 0; item < form.field_count(); ++item) LoadField(form, item);
  // The code line is the screen's own; its keys operation shows it again.
  if (HardwareScreen().keys) HardwareScreen().keys(form, kHardwareScreen, ui::Event{});
  ui::RedrawForm(form);
}

std::optional<std::uint8_t> ModelOf(const HardwareCodeText& code) {
  return DecodeHardwareCodeField(std::string_view(code.data(), kHardwareCodeLength), kFieldTransceiverModel);
}

// F7 (or another bound key) pressed inside a field, whose editor puts the
// bindings aside, arrives here once the field has been left: its handler
// runs now.
ui::KeyResult ScreenKey(const ScreenDescriptor& d, ui::Form& form, const ui::Event& e) {
  if (d.keys) {
    const ui::KeyResult r = d.keys(form, kHardwareScreen, e);
    // A rebuild request (LeaveForm) is the editor's; here the form stays.
    if (r == ui::KeyResult::Handled) return r;
  }
  if (e.IsKey() && ui::StateOfKey(e.value) == ui::KeyState::Bound) {
    const ui::KeyHandler handler = ui::SaveAllKeys()[e.value].handler;
    if (handler) handler();
    return ui::KeyResult::Handled;
  }
  return ui::KeyResult::NotHandled;
}

// The form until Esc: page keys and the like do not leave this screen.
void RunUntilEscape(ui::Form& form) {
  for (;;) {
    const ui::FormExit exit = ui::RunForm(form);
    if (exit.reason == ui::FormExit::Reason::Escape || exit.reason == ui::FormExit::Reason::NoMemory) return;
  }
}

}  // namespace

void WriteHardwareCodeKey() {
  int width = kWarningMinimumWidth;
  const BoxHandle warning = ShowTextBox(MessageOf(MsgHardwareCodeWarning), NoText, TextWarningTitle, false,
                                        kWarningRow, 0, kWarningMode, width);
  const bool write = AskYesNo(TextContinueModifyHardwareCode, kQuestionRow, 0);
  CloseBox(warning);
  Result r = write ? SendImageCode() : ResultOk;
  // After a no the edits go; after a yes the screen shows what the radio took.
  if (r == ResultOk) r = ReadBackIntoImage();
  if (r != ResultOk) ShowMessage(MessageOf(r));
  if (g_form) {
    ReloadScreen(*g_form);
    ui::PushKey(ui::key::kFirstField);
  }
}

Result ModifyHardwareCode() {
  RadioOperation logged("modify-hardware-code");
  HardwareCodeText before{};
  if (Result r = CmdReadHardwareCode(before)) {
    logged.Log().Finish(r, ResultText(r));
    ShowMessage(MessageOf(r));
    return r;
  }
  PutIntoImage(before);
  const ScreenDescriptor& d = HardwareScreen();
  std::unique_ptr<ui::Form> form = d.create ? d.create(d, kHardwareScreen) : nullptr;
  if (!form) return ErrNoMemory;
  {
    const ScreenKeyBar keys(TextBarModifyHardwareCode,
                            {{ui::key::kF7, TextWriteHardwareCodeName, TextWriteHardwareCodeDescription}});
    ui::BindKey(ui::key::kF7, WriteHardwareCodeKey);
    if (d.hook) d.hook(*form, kHardwareScreen, kNoParameterField, 0, 0, 0);
    form->on_key = [&d](ui::Form& f, const ui::Event& e) { return ScreenKey(d, f, e); };
    g_form = form.get();
    RunUntilEscape(*form);
    g_form = nullptr;
    ui::CloseForm(*form);
  }  // F7, its names and the key bar as they were

  HardwareCodeText after{};
  if (Result r = CmdReadHardwareCode(after)) {
    logged.Log().Finish(r, ResultText(r));
    ShowMessage(MessageOf(r));
    return r;
  }
  // A visit that changed nothing is no record.
  const std::string was = servicelog::PrintableText(std::string_view(before.data(), kHardwareCodeLength));
  const std::string now = servicelog::PrintableText(std::string_view(after.data(), kHardwareCodeLength));
  if (was == now && logged.Log().Fields().result_code == 0) logged.Log().Cancel();
  servicelog::NoteHardwareCode(now);
  if (was != now) servicelog::NoteChange({"hardware code", was, now});
  if (ModelOf(before) != ModelOf(after)) TheAlignmentState().skip_restore = true;
  return ResultOk;
}

void RunModifyHardwareCode() {
  if (ModifyHardwareCode() == ErrNoMemory) ShowMessage(MessageOf(ErrNoMemory));
}

}  // namespace kvx
