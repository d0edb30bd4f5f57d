#include "alignment/universal_cal.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "alignment/alignment_log.h"
#include "alignment/analogue_measure_thresholds.h"
#include "alignment/test_frequency.h"
#include "custdata/customer_data_image.h"
#include "custdata/frequency_checks.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "link/radio_commands.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "transfer/operation_log.h"
#include "ui/help.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"

namespace kvx {
namespace {

constexpr int kCompensationLevels = 4;
constexpr std::size_t kLongestNumber = 5;

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::optional<std::uint32_t> TypedNumber(std::string_view typed) {
  const std::string text = Trim(typed);
  if (text.empty()) return 0;
  if (text.size() > kLongestNumber || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

std::optional<double> TypedFrequency(std::string_view typed) {
  const std::string text = Trim(typed);
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double mhz = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return mhz;
}

Result StoreByte(const ParameterPageField& f, std::uint8_t value) {
  return WriteParameter(f.parameter, f.element, 0, 0, &value, 1);
}

// The field's command for a one-byte value; the element, level or
// frequency index come from the parameter and element of the field. None:
// the field has no command.
std::optional<Result> SendByte(const ParameterPageField& f, std::uint8_t v) {
  const std::uint8_t e = f.element;
  const auto from = [&f](ParameterNumber first) { return static_cast<std::uint8_t>(f.parameter - first); };
  switch (f.handler) {
    case PageHandler::kTcxo: return CmdSetTcxo(v);
    case PageHandler::kPower: return CmdSetTransmitPower(e, from(46), v);
    case PageHandler::kPowerTemp:
    case PageHandler::kPowerVolts:
      for (std::uint8_t level = 0; level < kCompensationLevels; ++level) {
        const Result r = f.handler == PageHandler::kPowerTemp ? CmdSetPowerTempCompensation(level, v)
                                                               : CmdSetPowerVoltsCompensation(level, v);
        if (r != ResultOk) return r;
      }
      return ResultOk;
    case PageHandler::kPaTimer: return CmdSetPaTimer(e, v);
    case PageHandler::kDeviation: return f.parameter == 43 ? CmdSetVcoModulation(e, v) : CmdSetTcxoModulation(e, v);
    case PageHandler::kFrontEndFilter: return CmdSetFrontEndFilter(e, from(44), v);
    case PageHandler::kSquelchHysteresis: return CmdSetSquelchHysteresis(v);
    case PageHandler::kOffsetAudio: return f.parameter == 24 ? CmdSetDiscriminatorOffset(v) : CmdSetAudioAttenuator(v);
    case PageHandler::kSquelch: return CmdSetSquelchThreshold(from(26), v);
    case PageHandler::kSearch: return CmdSetSearchThreshold(from(31), v);
    case PageHandler::kSensorThreshold:
      if (const SensorThreshold* threshold = FindSensorThreshold(f.parameter)) return threshold->send(e, v);
      return std::nullopt;
    default: return std::nullopt;
  }
}

PageEntry EnterFrequency(const ParameterPageField& f, double mhz) {
  PageEntry entry;
  if (const Result r = CheckBandLimits(mhz, entry.limits); r != ResultOk) {
    entry.result = r;
    entry.mhz = mhz;
    return entry;
  }
  if (f.handler == PageHandler::kPaAlignFrequency) {
    const HardwareCode& code = WorkingHardwareCode();
    const auto setting = FrequencySettingOf(std::string_view(code.data(), code.size()), mhz);
    if (!setting) return {ErrAlignmentHardwareCode};
    entry.result = CmdSetTransmitFrequency(setting->raster, setting->count);
    if (entry.result == ResultOk) PaAlignFrequency() = ChannelFrequencyMHz(setting->count).value_or(mhz);
    return entry;
  }
  const auto count = ChannelFrequencyCode(mhz);
  if (!count) return {ErrAlignmentHardwareCode};
  entry.result = CmdSetSynthesiserThreshold(*count);
  if (entry.result == ResultOk)
    entry.result = TheCustomerData().WriteParameterValue(f.parameter, 0, 0, 0, *count, 2);
  return entry;
}

}  // namespace

PageEntry EnterPageValue(const ParameterPageField& f, std::string_view typed) {
  PageEntry entry;
  if (f.handler == PageHandler::kNone || f.width == 0) return {ResultOk, true};
  if (f.kind == PageFieldKind::kFrequency) {
    const auto mhz = TypedFrequency(typed);
    if (!mhz) return {ResultOk, true};
    return EnterFrequency(f, *mhz);
  }
  const auto value = TypedNumber(typed);
  const std::uint32_t highest = f.kind == PageFieldKind::kWord ? 0xFFFF : 0xFF;
  if (!value || *value > highest || !RangeAllows(f.range, static_cast<std::int64_t>(*value))) return {ResultOk, true};
  if (f.handler == PageHandler::kToneTable) {
    StoreToneValue(f, *value);
    return entry;
  }
  const auto byte = static_cast<std::uint8_t>(*value);
  const std::optional<Result> sent = SendByte(f, byte);
  if (!sent) return {ResultOk, true};
  entry.result = *sent;
  if (entry.result == ResultOk) entry.result = StoreByte(f, byte);
  return entry;
}

std::unique_ptr<ui::Form> BuildParameterPage(int page, const std::vector<ParameterPageField>& fields) {
  const ParameterPageInfo& info = ParameterPage(page);
  auto form = ui::CreateForm({.title = GetMessage(info.title), .rows = 20, .columns = 78, .row = 1, .column = 0,
                              .help_topic = info.help_topic});
  if (!form) return nullptr;
  const bool narrowband = NarrowbandRadio();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ParameterPageField& pf = fields[i];
    ui::Field f;
    if (pf.label != NoTableText) f.label = GetMessage(pf.label);
    f.label_row = pf.label_row;
    f.label_column = pf.label_column;
    f.row = pf.row;
    f.column = pf.column;
    f.width = pf.width;
    f.max_length = pf.width;
    f.range = std::string(pf.range);
    f.help_topic = pf.help_topic;
    f.tag = static_cast<std::intptr_t>(i);
    f.type = pf.width == 0                             ? ui::FieldType::Label
             : pf.kind == PageFieldKind::kFrequency ? ui::FieldType::Decimal
                                                      : ui::FieldType::Number;
    if (pf.width != 0 && pf.handler == PageHandler::kNone) f.flags |= ui::kFieldLocked;
    if (pf.narrowband && !narrowband) f.flags |= ui::kFieldHidden;
    f.text = PageFieldText(pf);
    f.value = static_cast<std::int32_t>(PageFieldNumber(pf).value_or(0));
    f.number = PageFieldFrequency(pf).value_or(0.0);
    form->AddField(std::move(f));
  }
  return form;
}

namespace {

void ShowEntryFailure(const PageEntry& entry) {
  if (entry.result == ErrOutsideBandLimits)
    ShowMessage(MessageOf(entry.result), entry.mhz, entry.limits.lowest_mhz, entry.limits.highest_mhz);
  else ShowMessage(MessageOf(entry.result));
}

std::string TrimmedTitle(int page) {
  std::string title = GetMessage(ParameterPage(page).title);
  title.erase(title.find_last_not_of(' ') + 1);
  return title;
}

int GotoPage(int current) {
  std::vector<ui::MenuItem> items;
  for (int p = 0; p < kParameterPageCount; ++p) items.push_back({TrimmedTitle(p), static_cast<std::int16_t>(p)});
  ui::MenuOptions options;
  options.title = GetMessage(TextGotoTitle);
  options.selected_value = current;
  const int chosen = ui::ShowMenu(items, options);
  return chosen >= 0 && chosen < kParameterPageCount ? chosen : current;
}

// The pages and what they need while they run.
struct CalPages {
  std::vector<std::vector<ParameterPageField>> fields;
  std::vector<std::unique_ptr<ui::Form>> forms;
  bool goto_requested = false;
  int refused_field = -1;  // the field that still shows a refused value

  ui::LeaveResult Leave(ui::Form& form, int item, const ui::Event& end) {
    const auto index = static_cast<std::size_t>(form.field(item).tag);
    const std::vector<ParameterPageField>& page = fields[static_cast<std::size_t>(form.tag)];
    if (index >= page.size()) return ui::LeaveResult::Accept;
    const ParameterPageField& pf = page[index];
    ui::Field& f = form.field(item);
    const bool refused = refused_field == item;
    if (!f.edited && !refused) return ui::LeaveResult::Accept;
    refused_field = -1;
    // Esc sends a typed value as Tab does; Esc again after a refusal gives it up.
    if (!(end.IsEscape() && refused && !f.edited)) {
      const PageEntry entry = EnterPageValue(pf, f.text);
      if (entry.refused) {
        // A frequency field refuses only what is no frequency: say what one looks like.
        if (pf.kind == PageFieldKind::kFrequency && pf.handler != PageHandler::kNone)
          ShowMessage(TextFrequencyForm, Trim(f.text));
        else ui::Beep();
        refused_field = item;
        return ui::LeaveResult::Stay;
      }
      if (entry.result != ResultOk) ShowEntryFailure(entry);
    }
    // The value stored, converted back.
    f.text = PageFieldText(pf);
    ui::RedrawField(form, item);
    return ui::LeaveResult::Accept;
  }
};

}  // namespace

Result UniversalCalAdjustment() {
  // A record only when values were sent: the parameters the radio took.
  RadioOperation logged("universal-cal");
  const std::vector<std::uint8_t> before = RadioInformationNow();
  CalPages cal;
  Result result = ResultOk;
  for (int p = 0; p < kParameterPageCount && result == ResultOk; ++p) {
    cal.fields.push_back(ParameterPageFields(p));
    auto form = BuildParameterPage(p, cal.fields.back());
    if (!form) {
      result = ErrNoMemory;
      break;
    }
    form->tag = p;
    form->on_field_leave = [&cal](ui::Form& f, int item, const ui::Event& end) { return cal.Leave(f, item, end); };
    cal.forms.push_back(std::move(form));
  }
  if (result == ResultOk) {
    std::vector<ui::Form*> pages;
    for (auto& f : cal.forms) pages.push_back(f.get());
    const ui::KeyBindings saved = ui::SaveAllKeys();
    ui::BindKey(ui::key::kGoto, [&cal] {
      cal.goto_requested = true;
      ui::PushKey(ui::key::kEscape);
    });
    ui::BindKey(ui::key::kHelp, [] { ShowHelp(); });
    const ui::PageHook hook = [&cal](ui::PageDirection direction, int page) -> ui::PageDecision {
      cal.refused_field = -1;
      if (direction == ui::PageDirection::None) {
        if (!cal.goto_requested) return {true, page};
        cal.goto_requested = false;
        return {false, GotoPage(page)};
      }
      const int step = direction == ui::PageDirection::Backward ? -1 : 1;
      return {false, (page + step + kParameterPageCount) % kParameterPageCount};
    };
    ui::RunPages(pages, hook, 0);
    ui::RestoreKeys(saved);
    result = StoreToneDefaults();
  }
  for (auto& f : cal.forms) ui::CloseForm(*f);
  ui::RefreshScreen();
  NoteRadioInformationChanges(before);
  if (result != ResultOk) logged.Log().Finish(result, ResultText(result));
  if (result != ResultOk) ShowMessage(MessageOf(result));
  return result;
}

void RunUniversalCalAdjustment() { (void)UniversalCalAdjustment(); }

}  // namespace kvx
