#include "editor/screens/signalling_screens.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/selcall_identity.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "editor/numbers.h"
#include "editor/screen_table.h"
#include "platform/result_codes.h"
#include "setup/setup.h"
#include "text/message_file.h"
#include "ui/attributes.h"
#include "ui/input.h"
#include "ui/interface.h"

namespace kvx {

namespace {

using namespace signalling;

constexpr ParameterNumber kNoRecord = kNoParameterField;

// The encode records of the four encode screens, in their columns.
constexpr std::array<std::array<ParameterNumber, 2>, 4> kEncodeScreenRecords{{
    {kParamSend1Record, kParamSend2Record},
    {kParamAlarmRecord, kParamTranspondRecord},
    {kParamPttOnRecord, kParamPttOffRecord},
    {kParamAutoInterrogateRecord, kNoRecord},
}};
constexpr int kDecodeRecordsPerScreen = 2;
constexpr std::uint8_t kUserDefinedSystem = 9;

// ---- What a form of these screens keeps while it is shown (one at a time)

enum class DigitKind : std::uint8_t { Encode, Decode, Dtmf, Status };

// The lines of one stored value: an identity's tone, duration and system
// lines, a DTMF string, status digits.
struct DigitGroup {
  DigitKind kind = DigitKind::Encode;
  ParameterNumber parameter = 0;
  std::uint8_t index1 = 0;  // the field list's; status rows add the top entry
  std::vector<int> items;
  bool pending = false;     // changed and not stored yet
};

struct ScreenState {
  std::vector<DigitGroup> groups;
  std::vector<bool> refused;
};
ScreenState g_state;
int g_status_top = 0;

std::uint8_t Byte(ParameterNumber p, std::uint8_t i1 = 0) { return ParameterByte(p, i1); }

bool IsEncodeRecord(ParameterNumber p) { return p >= kParamSend1Record && p <= kParamPttOffRecord; }
bool IsDecodeRecord(ParameterNumber p) { return p >= kParamFirstDecodeRecord && p < kParamFirstDecodeRecord + 8; }

std::uint8_t StorageIndex(const DigitGroup& g) {
  return g.kind == DigitKind::Status ? static_cast<std::uint8_t>(g_status_top + g.index1) : g.index1;
}

std::size_t StoredSize(DigitKind kind) {
  switch (kind) {
    case DigitKind::Dtmf: return kDtmfDigits;
    case DigitKind::Status: return kvx::kStatusDigits;
    default: return kIdentityDigits;
  }
}

bool StatusEntryExists(int entry) { return entry < Byte(kParamStatusMessageCount); }

void SetText(ui::Form& form, int item, std::string text) {
  form.field(item).text = std::move(text);
  ui::RedrawField(form, item);
}

void LoadGroup(ui::Form& form, const DigitGroup& g) {
  std::vector<std::uint8_t> bytes(StoredSize(g.kind), kIdentityEnd);
  const std::uint8_t i1 = StorageIndex(g);
  TheCustomerData().ReadParameter(g.parameter, i1, 0, 0, bytes.data(), static_cast<std::uint8_t>(bytes.size()));
  std::array<std::string, 3> lines;
  switch (g.kind) {
    case DigitKind::Encode:
    case DigitKind::Decode: {
      const IdentityText t = FormatEncodeIdentity(bytes);
      lines = {t.tones, t.durations, t.systems};
      break;
    }
    case DigitKind::Dtmf: lines[0] = FormatDtmfDigits(bytes); break;
    case DigitKind::Status:
      if (StatusEntryExists(i1)) lines[0] = FormatStatusDigits(bytes);
      break;
  }
  for (std::size_t k = 0; k < g.items.size() && k < lines.size(); ++k) SetText(form, g.items[k], lines[k]);
}

// The code that refuses the lines, ResultOk when they are stored.
Result StoreGroup(ui::Form& form, const DigitGroup& g) {
  const auto line = [&](std::size_t k) { return k < g.items.size() ? form.field(g.items[k]).text : std::string(); };
  std::vector<std::uint8_t> bytes(StoredSize(g.kind), kIdentityEnd);
  Result r = ResultOk;
  switch (g.kind) {
    case DigitKind::Encode:
    case DigitKind::Decode:
      r = ParseImageIdentity(g.parameter, StorageIndex(g), {line(0), line(1), line(2)}, bytes);
      break;
    case DigitKind::Dtmf: r = ParseDtmfDigits(line(0), bytes); break;
    case DigitKind::Status: r = ParseStatusDigits(line(0), bytes); break;
  }
  if (r != ResultOk) return r;
  return WriteParameter(g.parameter, StorageIndex(g), 0, 0, bytes.data(), static_cast<std::uint8_t>(bytes.size()));
}

// A move from one line of a group to another keeps the group open: the
// lines are checked together once the cursor leaves them.
bool MovesWithin(const DigitGroup& g, std::size_t line, const ui::Event& end, bool stacked) {
  const bool first = line == 0, last = line + 1 == g.items.size();
  if (end.IsKey(ui::key::kTab) || end.IsKey(ui::key::kEnter)) return !last;
  if (end.IsKey(ui::key::kBackTab)) return !first;
  if (end.IsKey(stacked ? ui::key::kDown : ui::key::kRight)) return !last;
  if (end.IsKey(stacked ? ui::key::kUp : ui::key::kLeft)) return !first;
  return false;
}

void ReloadScreen(ui::Form& form);

ui::LeaveResult LeaveGroupLine(ui::Form& form, int item, const ui::Event& end, std::size_t group) {
  DigitGroup& g = g_state.groups[group];
  ui::Field& f = form.field(item);
  if (f.edited) g.pending = true;
  f.edited = false;
  if (!g.pending) return ui::LeaveResult::Accept;
  const std::size_t line =
      static_cast<std::size_t>(std::find(g.items.begin(), g.items.end(), item) - g.items.begin());
  const bool stacked = g.items.size() > 1 && form.field(g.items[0]).row != form.field(g.items[1]).row;
  if (MovesWithin(g, line, end, stacked)) return ui::LeaveResult::Accept;
  // Esc gives the group's entry up, and the screen shows it so.
  if (end.IsEscape()) {
    g.pending = false;
    LoadGroup(form, g);
    ui::RefreshScreen();
    return ui::LeaveResult::Accept;
  }
  const Result r = StoreGroup(form, g);
  if (r != ResultOk) {
    const bool encode = g.kind == DigitKind::Encode;
    ShowMessage(MessageOf(encode ? ErrInvalidIdentity : r));
    return ui::LeaveResult::Stay;
  }
  g.pending = false;
  ReloadScreen(form);
  return ui::LeaveResult::Accept;
}

// ---- Items stored as the editor stores them, with the screens' rules

enum class Before : std::uint8_t { Store, Keep, Refuse };

std::optional<std::uint32_t> EnteredNumber(const ui::Field& f) {
  const std::string text = TrimText(f.text);
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

// The decode system has the tone: 255 (none) always, the user defined set
// every tone, another system when its decode table holds the tone.
bool DecodeSystemHasTone(std::int32_t value) {
  if (value == kNoTone) return true;
  const std::uint8_t system = Byte(kParamDecodeSystem);
  if (system == kUserDefinedSystem || system >= kToneSystems) return true;
  return TheSetupRecord().ToneWord('B', system, static_cast<std::size_t>(value / 8) % kTonesPerSystem) != 0;
}

// A lowered identity limit clears the identities it governs (the parameter
// write does that): the user is asked first.
Before BeforeStore(ui::Form& form, int item, const ScreenField& row) {
  const ui::Field& f = form.field(item);
  if (row.parameter == kParamMaxDecodeIdents || row.parameter == kParamMaxTonesInIdent || row.parameter == kParamMaxMessageTones) {
    const auto entered = EnteredNumber(f);
    if (entered && *entered < Byte(row.parameter) && !AskYesNo(TextApplyToRelated)) return Before::Keep;
  }
  if ((row.parameter == kParamGroupTone || row.parameter == kParamRemoteResetTone) && !DecodeSystemHasTone(f.value)) {
    ShowMessage(MessageOf(ErrToneNotInDecodeSystem));
    return Before::Refuse;
  }
  return Before::Store;
}

ui::LeaveResult LeavePlainItem(ui::Form& form, int item, const ui::Event& end) {
  const ScreenField* row = RowOfItem(form, item);
  ui::Field& f = form.field(item);
  const auto at = static_cast<std::size_t>(item);
  if (!row) return ui::LeaveResult::Accept;
  if (!f.edited && !g_state.refused[at]) return ui::LeaveResult::Accept;
  f.edited = false;
  if (end.IsEscape() && g_state.refused[at]) {
    g_state.refused[at] = false;
    LoadField(form, item);
    return ui::LeaveResult::Accept;
  }
  switch (BeforeStore(form, item, *row)) {
    case Before::Keep:
      g_state.refused[at] = false;
      LoadField(form, item);
      return ui::LeaveResult::Accept;
    case Before::Refuse:
      LoadField(form, item);
      return ui::LeaveResult::Stay;
    case Before::Store: break;
  }
  const Result r = StoreField(form, item);
  if (r == ResultRefused || r == ErrTextCharacter) {
    g_state.refused[at] = true;
    return ui::LeaveResult::Stay;
  }
  g_state.refused[at] = false;
  ReloadScreen(form);
  return ui::LeaveResult::Accept;
}

// The row of an item left after an edit, Esc included; none when there is
// nothing to store. Esc on an entry refused before gives it up: the screen
// shows the stored values again.
const ScreenField* EditedRowBeingLeft(ui::Form& form, int item, const ui::Event& end) {
  const ScreenField* row = RowOfItem(form, item);
  ui::Field& f = form.field(item);
  if (!row) return nullptr;
  if (!f.edited) {
    if (end.IsEscape()) ReloadScreen(form);
    return nullptr;
  }
  f.edited = false;
  return row;
}

// ---- Values shown in units of their own: tones in Hz

std::string Number(std::uint32_t n) { return std::to_string(n); }

std::uint16_t StoredWord(ParameterNumber p, std::uint8_t i1) {
  return static_cast<std::uint16_t>(TheCustomerData().ReadParameterValue(p, i1, 0, 0, 2));
}

// The user defined tones are kept in Hz; the entry is stored as the
// frequency that its tone code gives, so that the screen shows what the
// radio will send.
ui::LeaveResult LeaveHertz(ui::Form& form, int item, const ui::Event& end) {
  const ScreenField* row = EditedRowBeingLeft(form, item, end);
  if (!row) return ui::LeaveResult::Accept;
  ui::Field& f = form.field(item);
  const std::string text = TrimText(f.text);
  const auto hz = text.empty() ? std::optional<std::uint32_t>(0) : EnteredNumber(f);
  if (!hz || *hz > 0xFFFF) {
    ui::Beep();
    return ui::LeaveResult::Stay;
  }
  const std::uint32_t code = ConvertTone(*hz);
  const std::uint32_t stored = row->parameter == kParamUserTone ? ConvertTone(code) : code;
  (void)TheCustomerData().WriteParameterValue(row->parameter, row->index1, 0, 0, stored, 2);
  ReloadScreen(form);
  if (row->parameter == kParamUserTone && (stored < kUserToneLowestHz || stored > kUserToneHighestHz)) {
    ShowMessage(MessageOf(ErrToneOutsideRange));
  }
  return ui::LeaveResult::Accept;
}

void LoadHertz(ui::Form& form, int item, const ScreenField& row) {
  const std::uint16_t stored = StoredWord(row.parameter, row.index1);
  SetText(form, item, Number(row.parameter == kParamUserTone ? stored : ConvertTone(stored)));
}

// Beside each user defined tone: the code the encoder sends and the band the
// decoder accepts (acceptance 347 in tenths of a percent).
std::string UserToneDerived(std::uint8_t tone) {
  const std::uint16_t hz = StoredWord(kParamUserTone, tone);
  if (hz < kUserToneLowestHz || hz > kUserToneHighestHz) return "undefined";
  const double band = Byte(kParamDecodeAcceptance) / 1000.0;
  char text[64];
  std::snprintf(text, sizeof text, "code %3u   decode %4u..%4u Hz", static_cast<unsigned>(ConvertTone(hz)),
                static_cast<unsigned>(hz * (1.0 - band) + 0.5), static_cast<unsigned>(hz * (1.0 + band) + 0.5));
  return text;
}

// ---- Status messages: rows over entries

ui::LeaveResult LeaveStatusMessage(ui::Form& form, int item, const ui::Event& end) {
  const ScreenField* row = EditedRowBeingLeft(form, item, end);
  if (!row) return ui::LeaveResult::Accept;
  ui::Field& f = form.field(item);
  const std::string text = TrimText(f.text);
  if (!TextCharactersAllowed(text)) {
    ShowMessage(MessageOf(ErrTextCharacter));
    return ui::LeaveResult::Stay;
  }
  // An entry beyond the count is made by the write, with empty digits.
  const auto entry = static_cast<std::uint8_t>(g_status_top + row->index1);
  (void)TheCustomerData().WriteParameterText(kParamStatusMessage, entry, 0, 0, text, 12);
  ReloadScreen(form);
  return ui::LeaveResult::Accept;
}

void LoadStatusMessage(ui::Form& form, int item, const ScreenField& row) {
  const int entry = g_status_top + row.index1;
  std::string text;
  if (StatusEntryExists(entry)) {
    text = TheCustomerData().ReadParameterText(kParamStatusMessage, static_cast<std::uint8_t>(entry), 0, 0, 12);
    text.resize(std::min(text.size(), text.find('\0')));
  }
  SetText(form, item, text);
}

// ---- Labels the screens compute

std::string EntryNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", n);
  return text;
}

void SetLabel(ui::Form& form, int item, std::string label) {
  ui::Field& f = form.field(item);
  if (f.label.size() > label.size() && form.is_open() && !ui::FieldIsHidden(f.flags)) {
    ui::WindowFill(form.window(), f.label_row, f.label_column, 1, static_cast<int>(f.label.size()), ' ',
                   ui::attr::kWindow);
  }
  f.label = std::move(label);
  ui::RedrawField(form, item);
}

// The label of a Display row or a heading the screen numbers.
void ComputedLabels(ui::Form& form, int screen) {
  const ScreenKind kind = KindOfScreen(screen);
  int entry = 0, identity = 0;
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (!row) continue;
    ui::Field& f = form.field(item);
    if (row->kind == ItemKind::Display) {
      f.label_row = f.row;
      f.label_column = f.column;
      if (kind == ScreenKind::kUserTone) {
        SetLabel(form, item, UserToneDerived(static_cast<std::uint8_t>(entry++)));
      } else {
        SetLabel(form, item, EntryNumber((kind == ScreenKind::kStatusMessages ? g_status_top : 0) + ++entry));
      }
    } else if (row->kind == ItemKind::Heading && row->label == TextDecodeIdentityHeading) {
      const int record = ScreenPage(screen) * kDecodeRecordsPerScreen + identity++;
      SetLabel(form, item, GetMessage(TextDecodeIdentityHeading) + " " + Number(static_cast<std::uint32_t>(record + 1)));
    } else if (kind == ScreenKind::kChannelIdentities && row->kind == ItemKind::Heading && row->label == kNoLabel) {
      SetLabel(form, item, "ID " + Number(static_cast<std::uint32_t>(++identity)));
    }
  }
}

// Flags from the rules as the data stand now; an item that becomes hidden
// is wiped from the window.
void RefreshFlags(ui::Form& form) {
  const int screen = ScreenOfForm(form);
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (!row) continue;
    ui::Field& f = form.field(item);
    std::uint8_t flags = FieldFlags(*row, screen, 0);
    if (row->kind == ItemKind::Heading && row->shown && !row->shown(screen)) flags |= ui::kFieldHidden;
    const bool was_hidden = ui::FieldIsHidden(f.flags);
    f.flags = flags;
    if (ui::FieldIsHidden(flags) && !was_hidden && form.is_open()) {
      if (!f.label.empty())
        ui::WindowFill(form.window(), f.label_row, f.label_column, 1, static_cast<int>(f.label.size()), ' ',
                       ui::attr::kWindow);
      if (row->kind != ItemKind::Heading)
        ui::WindowFill(form.window(), f.row, f.column, 1, f.width, ' ', ui::attr::kWindow);
    }
  }
}

void ReloadScreen(ui::Form& form) {
  const int screen = ScreenOfForm(form);
  RefreshFlags(form);
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (!row) continue;
    if (row->parameter == kParamUserTone || row->parameter == kParamToneBurstFrequency) {
      LoadHertz(form, item, *row);
    } else if (row->parameter == kParamStatusMessage) {
      LoadStatusMessage(form, item, *row);
    } else if (row->kind != ItemKind::Custom) {
      LoadField(form, item);
    }
  }
  for (const DigitGroup& g : g_state.groups) LoadGroup(form, g);
  ComputedLabels(form, screen);
  if (form.is_open()) ui::RedrawForm(form);
}

DigitKind KindOf(ParameterNumber p) {
  if (IsDecodeRecord(p)) return DigitKind::Decode;
  if (p == kParamDtmfDigits) return DigitKind::Dtmf;
  if (p == kParamStatusDigits) return DigitKind::Status;
  return DigitKind::Encode;
}

// The group of a digit line: the lines of one value follow each other in
// the field list (one SEND 1 menu entry's three lines share their index1).
std::size_t GroupOf(ParameterNumber p, std::uint8_t row_index1) {
  const bool lines_by_index = IsEncodeRecord(p) || IsDecodeRecord(p) || (p >= kParamFirstChannelIdentity && p < kParamFirstChannelIdentity + 8);
  const std::uint8_t key = lines_by_index ? 0 : row_index1;
  for (std::size_t g = 0; g < g_state.groups.size(); ++g) {
    if (g_state.groups[g].parameter == p && g_state.groups[g].index1 == key) return g;
  }
  g_state.groups.push_back({KindOf(p), p, key, {}, false});
  return g_state.groups.size() - 1;
}

}  // namespace

bool SelcallOn(int) { return Byte(kParamSelcall) != 0; }
bool SelcallDecodesRule(int) { return SelcallDecodes(); }
bool CtcssFittedRule(int) { return CtcssFitted(); }
bool signalling::ToneburstRule(int) { return SoftKeyHolds(editor::kKeyToneburst); }
bool signalling::DtmfRule(int) { return Byte(kParamDtmf) != 0; }
bool signalling::RepeatInhibitOn(ParameterNumber record) { return Byte(record, 2) != 0; }

// PTT OFF opens the channel only where PTT does.
bool signalling::PttOffOperateAllowed(std::int32_t value) {
  return value == 0 || (value == 1 && Byte(kParamOpenChannelWithPtt) == 1);
}

bool EncodeRecordInUse(ParameterNumber record) {
  switch (record) {
    case kParamSend1Record: return SoftKeyHolds(editor::kKeySend1);
    case kParamSend2Record: return SoftKeyHolds(editor::kKeySend2);
    case kParamAlarmRecord: return Byte(kParamAlarm) != 0;
    case kParamTranspondRecord:
    case kParamAutoInterrogateRecord: return SelcallDecodes();
    default: return record == kParamPttOnRecord || record == kParamPttOffRecord;
  }
}

bool SelcallEncodeScreenAvailable(int screen) {
  const int k = ScreenPage(screen);
  if (!SelcallEncodes() || KindOfScreen(screen) != ScreenKind::kEncode ||
      k >= static_cast<int>(kEncodeScreenRecords.size()))
    return false;
  for (ParameterNumber record : kEncodeScreenRecords[static_cast<std::size_t>(k)]) {
    if (record != kNoRecord && EncodeRecordInUse(record)) return true;
  }
  return false;
}

bool ChannelIdentitiesOn(int) { return Byte(kParamChannelIdentities) == 1; }

// A decode record at or beyond "Max. decode idents" is hidden, so a screen
// whose first record is below the limit shows at least that record's column.
bool SelcallDecodeScreenAvailable(int screen) {
  const int first_record = ScreenPage(screen) * kDecodeRecordsPerScreen;
  return SelcallDecodes() && KindOfScreen(screen) == ScreenKind::kDecode &&
         first_record < Byte(kParamMaxDecodeIdents);
}

bool AlarmDecodeOptionsAvailable(int) { return SelcallDecodes() || Byte(kParamAlarm) != 0; }

bool UserToneSetAvailable(int) {
  for (ParameterNumber p : {kParamEncodeSystem1, kParamEncodeSystem2, kParamDecodeSystem}) {
    if (Byte(p) == editor::kUserDefinedToneSet) return true;
  }
  return false;
}

// Tone burst, CTCSS, DTMF and timed reset options: the screen is wanted when
// one of them can be used. Timed reset follows a selcall decode.
bool GeneralSignallingAvailable(int) {
  return CtcssFitted() || SelcallDecodes() || SoftKeyHolds(editor::kKeyToneburst) || Byte(kParamDtmf) != 0;
}

bool DtmfMenuAvailable(int) { return MenuSlotHolds(editor::kMenuDtmf); }
bool Send1MenuAvailable(int) { return MenuSlotHolds(editor::kMenuSend1); }
bool CtcssMenuAvailable(int) { return MenuSlotHolds(editor::kMenuCtcss); }

std::unique_ptr<ui::Form> CreateSignallingScreen(const ScreenDescriptor& descriptor, int screen) {
  std::unique_ptr<ui::Form> form = CreateScreenForm(descriptor, screen);
  if (!form) return form;
  g_state = {};
  g_state.refused.assign(static_cast<std::size_t>(form->field_count()), false);
  for (int item = 0; item < form->field_count(); ++item) {
    const ScreenField* row = RowOfItem(*form, item);
    if (!row || !BoundToParameter(*row)) continue;
    ui::Field& f = form->field(item);
    if (row->parameter == kParamUserTone || row->parameter == kParamToneBurstFrequency) {
      f.allowed = "0123456789";
      f.on_leave = LeaveHertz;
    } else if (row->parameter == kParamStatusMessage) {
      f.on_leave = LeaveStatusMessage;
    } else if (row->kind == ItemKind::Custom) {
      const std::size_t g = GroupOf(row->parameter, row->index1);
      g_state.groups[g].items.push_back(item);
      f.on_leave = [g](ui::Form& form, int item, const ui::Event& end) { return LeaveGroupLine(form, item, end, g); };
    } else {
      f.on_leave = LeavePlainItem;
    }
  }
  ReloadScreen(*form);
  return form;
}

int StatusMessagesTop() { return g_status_top; }

namespace {

void ScrollStatus(ui::Form& form, int top) {
  top = std::clamp(top, 0, kStatusEntries - kStatusRows);
  if (top == g_status_top) return;
  g_status_top = top;
  ReloadScreen(form);
}

// The first row's item of `entry` on the status screen, kind 295 or 296.
int StatusItem(const ui::Form& form, ParameterNumber p, int row_index) {
  for (int item = 0; item < form.field_count(); ++item) {
    const ScreenField* row = RowOfItem(form, item);
    if (row && row->parameter == p && row->index1 == row_index) return item;
  }
  return kNotOnScreen;
}

void DeleteStatusEntry(ui::Form& form, int entry) {
  const int count = Byte(kParamStatusMessageCount);
  if (entry >= count || !AskYesNo(TextDeleteStatusQuestion)) return;
  CustomerDataImage& image = TheCustomerData();
  for (int k = entry; k + 1 < count; ++k) {
    std::array<std::uint8_t, kvx::kStatusDigits> digits{};
    image.ReadParameter(kParamStatusDigits, static_cast<std::uint8_t>(k + 1), 0, 0, digits.data(), kvx::kStatusDigits);
    (void)image.WriteParameter(kParamStatusDigits, static_cast<std::uint8_t>(k), 0, 0, digits.data(), kvx::kStatusDigits);
    const std::string text = image.ReadParameterText(kParamStatusMessage, static_cast<std::uint8_t>(k + 1), 0, 0, 12);
    (void)image.WriteParameterText(kParamStatusMessage, static_cast<std::uint8_t>(k), 0, 0, text, 12);
  }
  (void)image.WriteParameterValue(kParamStatusMessageCount, 0, 0, 0, static_cast<std::uint32_t>(count - 1), 1);
  if (g_status_top > 0 && g_status_top + kStatusRows >= count) --g_status_top;
  ReloadScreen(form);
}

}  // namespace

int StatusMessagesHook(ui::Form& form, int, ParameterNumber parameter, std::uint8_t index1, std::uint16_t,
                       std::uint8_t) {
  if (parameter == kNoParameterField) {
    g_status_top = 0;
    ReloadScreen(form);
    return kNotOnScreen;
  }
  if (parameter != kParamStatusDigits && parameter != kParamStatusMessage) return kNotOnScreen;
  if (index1 < g_status_top || index1 >= g_status_top + kStatusRows) ScrollStatus(form, index1 - kStatusRows / 2);
  return StatusItem(form, parameter, index1 - g_status_top);
}

int ShowStatusMessagesFrom(ui::Form& form, int first) {
  g_status_top = std::clamp(first, 0, kStatusEntries - kStatusRows);
  ReloadScreen(form);
  return g_status_top;
}

ui::KeyResult StatusMessagesKeys(ui::Form& form, int, const ui::Event& event) {
  const ScreenField* row = RowOfItem(form, form.current_field());
  const int at = row ? row->index1 : 0;
  if (event.IsKey(ui::key::kF4)) {
    if (row) DeleteStatusEntry(form, g_status_top + at);
    return ui::KeyResult::Handled;
  }
  const bool up = event.IsKey(ui::key::kScrollUp) || (event.IsKey(ui::key::kUp) && at == 0);
  const bool down = event.IsKey(ui::key::kScrollDown) || (event.IsKey(ui::key::kDown) && at == kStatusRows - 1);
  if (!up && !down) return ui::KeyResult::NotHandled;
  const int before = g_status_top;
  ScrollStatus(form, g_status_top + (up ? -1 : 1));
  if (before == g_status_top) ui::Beep();
  return ui::KeyResult::Handled;
}

}  // namespace kvx
