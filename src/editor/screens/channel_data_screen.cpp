#include "editor/screens/channel_data_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/frequency_checks.h"
#include "custdata/value_conversions.h"
#include "dialogs/dialogs.h"
#include "editor/features.h"
#include "editor/field_io.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace kvx {

namespace {

using namespace channel_screen;
namespace key = ui::key;
namespace ch = channel;

constexpr int kStepLength = 9;

constexpr std::uint16_t kNoYes[] = {TextNo, TextYes};
constexpr std::uint16_t kSelcallTexts[] = {TextDisabled, TextEnabled};
constexpr std::uint16_t kPowerTexts[] = {TextPowerLow, TextPowerHigh};
constexpr std::uint16_t kSquelchTexts[] = {TextChannelSquelchLow, TextChannelSquelchHigh};
constexpr std::uint16_t kModeTexts[] = {TextModeClosed, TextModeOpen};
constexpr std::uint16_t kSecurityTexts[] = {TextSecurityClear, TextSecuritySecure};
constexpr std::uint16_t kSpacingTexts[] = {TextSpacing12Khz, TextSpacing25Khz};
constexpr std::uint16_t kInhibitTexts[] = {TextNo, TextOnBusy, TextCommRep};

// The screen's function keys: key, short name, description.
struct ScreenKey {
  ui::LogicalKey key;
  MessageNumber name, description;
};
constexpr ScreenKey kScreenKeys[] = {
    {key::kF2, TextChannelListKeyName, TextChannelListKeyDescription},
    {key::kF3, TextCopyKeyName, TextCopyKeyDescription},
    {key::kF4, TextDeleteKeyName, TextDeleteChannelKeyDescription},
    {key::kF6, TextOrderKeyName, TextOrderKeyDescription},
    {key::kF7, TextDuplicateKeyName, TextDuplicateKeyDescription},
    {key::kF9, TextInsertKeyName, TextInsertKeyDescription},
    {key::kDeleteAll, -1, -1},
    {key::kScrollUp, -1, -1}, {key::kScrollDown, -1, -1},
};

enum class BlockKind : std::uint8_t { Channel, Empty, Blank };
enum class Shown : std::uint8_t { Hidden, Locked, Editable };

// Which columns the data have, read when the screen is built.
struct Columns {
  bool tx_selcall = false, rx_selcall = false, ctcss = false, selcall_id = false, mode = false,
       mode_locked = false, dtmf = false, protect = false, masc = false, spacing = false;
  std::uint8_t encryption = 0;
};

Columns ReadColumns() {
  Columns c;
  const std::uint8_t selcall = ParameterByte(kParamSelcall);
  c.tx_selcall = selcall == 1 || selcall == 3;
  c.rx_selcall = selcall == 2 || selcall == 3;
  c.ctcss = CtcssFitted();
  c.selcall_id = c.tx_selcall && ParameterByte(kParamChannelIdentities) != 0 &&
                 !MenuSlotHolds(editor::kMenuSend1);
  c.mode = selcall != 0;
  c.mode_locked = selcall == 1;
  c.dtmf = ParameterByte(kParamDtmf) != 0;
  c.protect = HardwareCodeFieldIs(kFieldMajorOptions, {1}) && HardwareCodeFieldIs(kFieldTransceiverModel, {8}) &&
              MenuSlotHolds(editor::kMenuCtcss);
  c.encryption = AnalogueEncryption();
  c.masc = HardwareCodeFieldIs(kFieldMajorOptions, {4, 5, 6, 7});
  c.spacing = HardwareCodeFieldIs(kFieldChannelSpacing, {2});
  return c;
}

std::uint32_t Value(std::uint8_t bank, std::uint16_t c, ParameterNumber p, std::uint8_t size = 1) {
  return TheCustomerData().ReadParameterValue(p, bank, c, 0, size);
}
Result Write(std::uint8_t bank, std::uint16_t c, ParameterNumber p, std::uint32_t v, std::uint8_t size = 1) {
  return TheCustomerData().WriteParameterValue(p, bank, c, 0, v, size);
}
bool Transmits(std::uint8_t bank, std::uint16_t c) { return Value(bank, c, kParamTransmitFrequency, 2) != ch::kNoTransmit; }

Shown CellShown(const Columns& k, int cell, std::uint8_t bank, std::uint16_t c) {
  const auto when = [](bool on) { return on ? Shown::Editable : Shown::Hidden; };
  const auto is = [&](ParameterNumber p) { return Value(bank, c, p) != 0; };
  switch (cell) {
    case kProtected: return when(k.protect);
    case kTxSelcall: return when(k.tx_selcall && Transmits(bank, c));
    case kTxCtcss: return when(k.ctcss && Transmits(bank, c));
    case kTxTone: return when(k.ctcss && Transmits(bank, c) && is(kParamTransmitCtcss));
    case kPower:
    case kTxInhibit: return when(Transmits(bank, c));
    case kDtmf: return when(k.dtmf && Transmits(bank, c));
    case kRxSelcall: return when(k.rx_selcall);
    case kRxCtcss: return when(k.ctcss);
    case kRxTone: return when(k.ctcss && is(kParamReceiveCtcss));
    case kSelcallId: return when(k.selcall_id && is(kParamTransmitSelcall));
    case kMode:
      if (!k.mode) return Shown::Hidden;
      return !k.mode_locked && is(kParamReceiveSelcall) ? Shown::Editable : Shown::Locked;
    case kLet: return when(is(kParamTransmitSelcall) || is(kParamChannelDtmf) || k.encryption != 0);
    case kMascLet: return when(k.encryption != 0 && k.masc);
    case kSecurity: return when(k.encryption == 2);
    case kSpacing: return when(k.spacing);
    default: return Shown::Editable;
  }
}

// Whether a column exists at all (cells of a missing column stay hidden in
// the empty row too).
bool ColumnExists(const Columns& k, int cell) {
  switch (cell) {
    case kProtected: return k.protect;
    case kTxSelcall: case kSelcallId: return cell == kSelcallId ? k.selcall_id : k.tx_selcall;
    case kRxSelcall: return k.rx_selcall;
    case kTxCtcss: case kTxTone: case kRxCtcss: case kRxTone: return k.ctcss;
    case kMode: return k.mode;
    case kDtmf: return k.dtmf;
    case kMascLet: return k.encryption != 0 && k.masc;
    case kSecurity: return k.encryption == 2;
    case kSpacing: return k.spacing;
    default: return true;
  }
}

std::span<const std::uint16_t> ChoiceTexts(int cell) {
  switch (cell) {
    case kTxSelcall: case kRxSelcall: return kSelcallTexts;
    case kPower: return kPowerTexts;
    case kSquelch: return kSquelchTexts;
    case kMode: return kModeTexts;
    case kSecurity: return kSecurityTexts;
    case kSpacing: return kSpacingTexts;
    case kTxInhibit: return kInhibitTexts;
    case kProtected: case kTxCtcss: case kRxCtcss: case kDtmf: case kLocked: case kClockPulling: return kNoYes;
    default: return {};
  }
}

std::string FrequencyText(std::uint16_t code) {
  if (code == ch::kNoTransmit) return {};
  const std::optional<double> mhz = ChannelFrequencyMHz(code);
  if (!mhz) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%3.5f", *mhz);
  return text;
}

// A decimal number typed; none unless the whole text is one.
std::optional<double> TypedReal(const std::string& typed) {
  const std::string text = TrimText(typed);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}
std::optional<std::uint32_t> TypedNumber(const std::string& typed) {
  const std::string text = TrimText(typed);
  if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

// "%2d" of the title line, in order.
std::string FillNumbers(std::string text, std::initializer_list<int> numbers) {
  for (int n : numbers) {
    const auto at = text.find("%2d");
    if (at == std::string::npos) break;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2d", n);
    text.replace(at, 3, digits);
  }
  return text;
}

std::optional<double> g_step_khz;  // the last confirmed duplicate's step


class ChannelScreen : public std::enable_shared_from_this<ChannelScreen> {
 public:
  ChannelScreen(ui::Form& form, int screen)
      : form_(form), bank_(static_cast<std::uint8_t>(ScreenBank(screen))), columns_(ReadColumns()),
        saved_keys_(ui::SaveAllKeys()) {
    for (const ScreenKey& k : kScreenKeys) {
      saved_names_.push_back({ui::KeyShortName(k.key), ui::KeyDescription(k.key)});
      ui::PassKey(k.key);
      if (k.name >= 0) ui::SetKeyNames(k.key, GetMessage(k.name), GetMessage(k.description));
    }
    PushKeyBar(TextBarChannelData);
    Screens().push_back(this);
  }
  ~ChannelScreen() {
    std::erase(Screens(), this);
    PopKeyBar();
    for (std::size_t i = 0; i < std::size(kScreenKeys); ++i) {
      const ui::LogicalKey k = kScreenKeys[i].key;
      ui::SetKeyNames(k, saved_names_[i].first, saved_names_[i].second);
      const ui::KeyBinding& b = saved_keys_[k];
      if (b.state == ui::KeyState::Bound) ui::BindKey(k, b.handler);
      else if (b.state == ui::KeyState::Disabled) ui::DisableKey(k);
      else ui::PassKey(k);
    }
  }
  ChannelScreen(const ChannelScreen&) = delete;
  ChannelScreen& operator=(const ChannelScreen&) = delete;

  static ChannelScreen* Of(const ui::Form& form) {
    for (ChannelScreen* s : Screens())
      if (&s->form_ == &form) return s;
    return nullptr;
  }

  void SetTop(std::uint16_t top) { top_ = top; }
  std::uint16_t top() const { return top_; }
  std::uint8_t bank() const { return bank_; }
  std::uint16_t Count() const { return TheCustomerData().ChannelCount(bank_); }

  BlockKind KindOf(int block) const {
    const std::uint32_t c = top_ + static_cast<std::uint32_t>(block);
    if (c < Count()) return BlockKind::Channel;
    return c == Count() ? BlockKind::Empty : BlockKind::Blank;
  }
  // The block the cursor is in; none in the header.
  std::optional<int> CurrentBlock() const {
    const int item = form_.current_field();
    for (int b = 0; b < kBlocks; ++b)
      if (item >= CellItem(b, 0) && item < CellItem(b, kCellCount)) return b;
    return std::nullopt;
  }
  int CurrentCell() const { return (form_.current_field() - kHeaderItems) % kBlockItems; }

  // The cells' leave hooks hold the state, so it lives as long as the form.
  void Prepare() {
    const std::shared_ptr<ChannelScreen> self = shared_from_this();
    for (int b = 0; b < kBlocks; ++b) {
      for (int cell = 0; cell < kCellCount; ++cell) {
        const int item = CellItem(b, cell);
        ui::Field& f = form_.field(item);
        const std::span<const std::uint16_t> texts = ChoiceTexts(cell);
        if (!texts.empty()) {
          f.type = texts.size() == 2 ? ui::FieldType::Toggle : ui::FieldType::Choice;
          std::vector<ui::Choice> choices;
          for (std::size_t v = 0; v < texts.size(); ++v)
            choices.push_back({GetMessage(texts[v]), static_cast<std::int32_t>(v)});
          form_.AttachChoices(item, std::move(choices));
        } else if (cell == kNumber) {
          f.allowed = "0123456789 ";
        } else if (cell == kTxFrequency || cell == kRxFrequency) {
          f.allowed = "0123456789.";
        } else if (cell != kName) {
          f.type = ui::FieldType::Number;
        }
        f.max_length = kCells[static_cast<std::size_t>(cell)].width;
        f.on_leave = [self, b, cell](ui::Form&, int i, const ui::Event& end) { return self->LeaveCell(b, cell, i, end); };
      }
      // The Selcall and CTCSS headings go with their columns.
      if (!columns_.tx_selcall && !columns_.rx_selcall) form_.field(HeadingItem(b, kHeadSelcall)).flags |= ui::kFieldHidden;
      if (!columns_.ctcss) form_.field(HeadingItem(b, kHeadCtcss)).flags |= ui::kFieldHidden;
    }
    // An empty first dual watch channel is refused.
    form_.field(1).on_leave = [](ui::Form& f, int i, const ui::Event& end) {
      if (!f.field(i).edited || !TrimText(f.field(i).text).empty()) return ui::LeaveResult::Accept;
      if (end.IsEscape()) {
        LoadField(f, i);
        return ui::LeaveResult::Accept;
      }
      ui::Beep();
      return ui::LeaveResult::Stay;
    };
  }

  // Both blocks from the image, their cells shown, locked or hidden for the
  // channel each shows; a cursor left on a cell that cannot be entered moves
  // on to the next one that can.
  void Reload() {
    for (int b = 0; b < kBlocks; ++b) LoadBlock(b);
    for (int item = 0; item < kHeaderItems; ++item) LoadField(form_, item);
    const int cur = form_.current_field();
    if (cur >= 0 && !form_.CanEnter(cur)) {
      for (int k = 1; k <= form_.field_count(); ++k) {
        if (form_.SetCurrentField((cur + k) % form_.field_count())) break;
      }
    }
    if (form_.is_open()) {
      ui::WindowClear(form_.window());
      ui::RedrawForm(form_);
    }
  }

  // ---- Function keys
  ui::KeyResult Key(const ui::Event& e);
  int Hook(ParameterNumber parameter, std::uint16_t index2, std::uint8_t index3, std::uint8_t index1);

 private:
  static std::vector<ChannelScreen*>& Screens() {
    static std::vector<ChannelScreen*> screens;
    return screens;
  }

  void LoadBlock(int b) {
    const BlockKind kind = KindOf(b);
    const auto c = static_cast<std::uint16_t>(top_ + b);
    if (kind == BlockKind::Channel && Value(bank_, c, kParamSecurity) > 1) Write(bank_, c, kParamSecurity, 1);
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int item = CellItem(b, cell);
      ui::Field& f = form_.field(item);
      refused_[static_cast<std::size_t>(item)] = false;
      std::uint8_t flags = 0;
      if (!ColumnExists(columns_, cell)) {
        flags = ui::kFieldHidden;
      } else if (kind == BlockKind::Channel) {
        const Shown shown = CellShown(columns_, cell, bank_, c);
        flags = shown == Shown::Hidden ? ui::kFieldHidden : shown == Shown::Locked ? ui::kFieldLocked : 0;
      } else if (!(kind == BlockKind::Empty && cell == kNumber)) {
        flags = ui::kFieldLocked;
      }
      f.flags = flags;
      f.text.clear();
      f.value = kNoChoice;
      if (kind == BlockKind::Channel) LoadCell(item, cell, c);
    }
  }

  void LoadCell(int item, int cell, std::uint16_t c) {
    ui::Field& f = form_.field(item);
    const ParameterNumber p = kCells[static_cast<std::size_t>(cell)].parameter;
    switch (cell) {
      case kNumber: f.text = FormatEntryNumber(Value(bank_, c, p, 2)); break;
      case kName: {
        std::string text = TheCustomerData().ReadParameterText(p, bank_, c, 0, 12);
        text.resize(std::min(text.size(), text.find('\0')));
        f.text = std::move(text);
        break;
      }
      case kTxFrequency:
      case kRxFrequency: f.text = FrequencyText(static_cast<std::uint16_t>(Value(bank_, c, p, 2))); break;
      case kLet: f.text = std::to_string(Value(bank_, c, p) * 10); break;
      case kMascLet: f.text = std::to_string((Value(bank_, c, p) + 20) * 10); break;
      case kTxTone:
      case kRxTone:
      case kSelcallId: f.text = std::to_string(Value(bank_, c, p)); break;
      default: {
        const auto v = static_cast<std::int32_t>(Value(bank_, c, p));
        const bool offered = std::any_of(f.choices.begin(), f.choices.end(), [&](const ui::Choice& o) { return o.value == v; });
        form_.SelectChoice(item, offered ? v : kNoChoice);
        break;
      }
    }
    if (f.type == ui::FieldType::Number) f.value = std::atoi(f.text.c_str());
  }

  ui::LeaveResult LeaveCell(int b, int cell, int item, const ui::Event& end) {
    const auto at = static_cast<std::size_t>(item);
    if (!form_.field(item).edited && !refused_[at]) return ui::LeaveResult::Accept;
    if (end.IsEscape() && refused_[at]) {
      Reload();
      return ui::LeaveResult::Accept;
    }
    const Result r = StoreCell(b, cell, item);
    if (r != ResultOk) {
      refused_[at] = true;
      return ui::LeaveResult::Stay;
    }
    Reload();
    return ui::LeaveResult::Accept;
  }

  // Shows what a failed step says and refuses the entry.
  static Result Refuse(Result r) {
    if (r == ResultRefused) ui::Beep();
    else ShowMessage(MessageOf(r));
    return ResultRefused;
  }

  bool RangeAllowsValue(ParameterNumber p, std::uint32_t v) const {
    ParameterDescriptor d;
    LookupDescriptor(p, bank_, d);
    return RangeAllows(d.RangeText(), static_cast<std::int64_t>(v));
  }

  Result StoreNumber(int b, const std::string& typed) {
    std::string text = typed;
    const int number = ParseChannelNumber(text);
    const bool fresh = KindOf(b) == BlockKind::Empty;
    // An empty row left empty creates nothing, whatever was typed before.
    if (fresh && number == kChannelNumberBlank) return ResultOk;
    if (fresh) {
      if (Result r = CheckRoomForChannel(TheCustomerData()); r != ResultOk) return Refuse(r);
    }
    // Numbers from 1000 up cannot be shown.
    if (number < 0 || number >= 1000 || !RangeAllowsValue(kParamChannelNumber, static_cast<std::uint32_t>(number)))
      return Refuse(ResultRefused);
    const auto c = static_cast<std::uint16_t>(top_ + b);
    const std::optional<std::uint16_t> self = fresh ? std::nullopt : std::optional<std::uint16_t>(c);
    if (Result r = CheckChannelNumber(TheCustomerData(), bank_, self, static_cast<std::uint32_t>(number)); r != ResultOk)
      return Refuse(r);
    const Result r = fresh ? AddChannel(TheCustomerData(), bank_, static_cast<std::uint16_t>(number))
                           : Write(bank_, c, kParamChannelNumber, static_cast<std::uint32_t>(number), 2);
    return r == ResultOk ? ResultOk : Refuse(r);
  }

  Result StoreFrequency(std::uint16_t c, bool tx, const std::string& typed) {
    // Receive only; the write takes selcall and DTMF off the channel.
    if (tx && TrimText(typed).empty()) {
      if (Result r = Write(bank_, c, kParamTransmitFrequency, ch::kNoTransmit, 2); r != ResultOk) return Refuse(r);
      return ResultOk;
    }
    const std::optional<double> mhz = TypedReal(typed);
    if (!mhz) {
      ShowMessage(TextFrequencyForm, TrimText(typed));
      return ResultRefused;
    }
    ChannelFrequency f;
    BandLimits limits;
    if (Result r = ConvertChannelFrequency(*mhz, f, limits); r != ResultOk) {
      if (r == ErrOutsideBandLimits) ShowMessage(MessageOf(r), *mhz, limits.lowest_mhz, limits.highest_mhz);
      else ShowMessage(MessageOf(r));
      return ResultRefused;
    }
    // The write sets the raster flag and, received, the clock pulling mark.
    const Result r = Write(bank_, c, tx ? kParamTransmitFrequency : kParamReceiveFrequency, f.code, 2);
    return r == ResultOk ? ResultOk : Refuse(r);
  }

  Result StoreCell(int b, int cell, int item) {
    if (KindOf(b) == BlockKind::Empty && cell == kNumber) return StoreNumber(b, form_.field(item).text);
    if (KindOf(b) != BlockKind::Channel) return ResultOk;
    const auto c = static_cast<std::uint16_t>(top_ + b);
    const ui::Field& f = form_.field(item);
    const ParameterNumber p = kCells[static_cast<std::size_t>(cell)].parameter;
    switch (cell) {
      case kNumber: return StoreNumber(b, f.text);
      case kName: {
        const std::string text = TrimText(f.text);
        if (!TextCharactersAllowed(text)) return Refuse(ErrTextCharacter);
        const Result r = TheCustomerData().WriteParameterText(p, bank_, c, 0, text, 12);
        return r == ResultOk ? ResultOk : Refuse(r);
      }
      case kTxFrequency:
      case kRxFrequency: return StoreFrequency(c, cell == kTxFrequency, f.text);
      case kLet:
      case kMascLet: {
        const std::optional<std::uint32_t> ms = TypedNumber(f.text);
        if (!ms) return Refuse(ResultRefused);
        const std::uint32_t tens = *ms / 10;
        if (cell == kMascLet && tens < 20) return Refuse(ResultRefused);
        const std::uint32_t stored = cell == kLet ? tens : tens - 20;
        if (stored > 0xFF || !RangeAllowsValue(p, stored)) return Refuse(ResultRefused);
        const Result r = Write(bank_, c, p, stored);
        return r == ResultOk ? ResultOk : Refuse(r);
      }
      case kTxTone:
      case kRxTone:
      case kSelcallId: {
        const std::optional<std::uint32_t> v = TypedNumber(f.text);
        const std::uint32_t highest = cell == kSelcallId ? 15 : 0xFF;
        if (!v || *v > highest || !RangeAllowsValue(p, *v)) return Refuse(ResultRefused);
        const Result r = Write(bank_, c, p, *v);
        return r == ResultOk ? ResultOk : Refuse(r);
      }
      default: {
        if (f.value < 0 || f.value > 0xFF) return ResultOk;  // nothing chosen
        // TX selcall off also clears the selcall identity, RX selcall off
        // opens the channel: the write's own rules.
        const Result r = Write(bank_, c, p, static_cast<std::uint32_t>(f.value));
        return r == ResultOk ? ResultOk : Refuse(r);
      }
    }
  }

  // ---- Key actions
  ui::KeyResult Copy(int b, BlockKind kind);
  ui::KeyResult Duplicate(std::uint16_t current);
  ui::KeyResult ChannelList(int item);
  // The two limits of a bank growing by one channel; shown when they fail.
  static bool RoomForChannel() {
    const Result r = CheckRoomForChannel(TheCustomerData());
    if (r != ResultOk) ShowMessage(MessageOf(r));
    return r == ResultOk;
  }

  ui::Form& form_;
  std::uint8_t bank_;
  Columns columns_;
  std::uint16_t top_ = 0;
  std::array<bool, kItemCount> refused_{};
  ui::KeyBindings saved_keys_;
  std::vector<std::pair<std::string, std::string>> saved_names_;
};

ui::KeyResult ChannelScreen::Copy(int b, BlockKind kind) {
  const auto c = static_cast<std::uint16_t>(top_ + b);
  if (kind != BlockKind::Channel) {
    ShowMessage(MessageOf(ErrNotOnChannel));
    return ui::KeyResult::Handled;
  }
  if (c + 1u >= Count()) return ui::KeyResult::Handled;
  const int cell = CurrentCell();
  if (cell == kNumber) {
    ShowMessage(MessageOf(ErrChannelNumberNotCopied));
    return ui::KeyResult::Handled;
  }
  if (!AskYesNo(TextCopyToSubsequentQuestion)) return ui::KeyResult::Handled;
  const ParameterNumber p = kCells[static_cast<std::size_t>(cell)].parameter;
  std::vector<ParameterNumber> copied{p};
  // A tone goes with its switch, a frequency with its raster flag, the
  // receive frequency with its clock pulling mark.
  if (p == kParamTransmitTone) copied.push_back(kParamTransmitCtcss);
  if (p == kParamReceiveTone) copied.push_back(kParamReceiveCtcss);
  if (p == kParamTransmitFrequency) copied.push_back(kParamTransmitRaster);
  if (p == kParamReceiveFrequency) copied.insert(copied.end(), {kParamClockPulling, kParamReceiveRaster});
  for (ParameterNumber q : copied) CopyToFollowingChannels(TheCustomerData(), q, bank_, c);
  TheCustomerData().SetDataModifiedFlag(true);
  Reload();
  return ui::KeyResult::Handled;
}

ui::KeyResult ChannelScreen::Duplicate(std::uint16_t current) {
  if (!RoomForChannel()) return ui::KeyResult::Handled;
  CustomerDataImage& image = TheCustomerData();
  if (Result r = DuplicateChannel(image, current, bank_); r != ResultOk) {
    ShowMessage(MessageOf(r));
    Reload();
    return ui::KeyResult::Handled;
  }
  const auto added = static_cast<std::uint16_t>(Count() - 1);
  std::string entry;
  if (g_step_khz) {
    char text[32];
    std::snprintf(text, sizeof text, "%-8.2f", *g_step_khz);
    entry = TrimText(text);
  }
  const std::uint16_t tx_code = static_cast<std::uint16_t>(Value(bank_, current, kParamTransmitFrequency, 2));
  const std::uint16_t rx_code = static_cast<std::uint16_t>(Value(bank_, current, kParamReceiveFrequency, 2));
  for (;;) {
    std::string typed;
    if (EnterText(TextFrequencyStepBox, entry, kStepLength, "0123456789.-", typed) != 0) {
      DeleteChannel(image, bank_, added);
      Reload();
      return ui::KeyResult::Handled;
    }
    entry = typed;
    const std::optional<double> step_khz = TypedReal(typed);
    if (!step_khz) {
      ui::Beep();
      continue;
    }
    const double step = *step_khz * 0.001;
    ChannelFrequency tx{ch::kNoTransmit, 0}, rx;
    BandLimits limits;
    const std::optional<double> rx_mhz = ChannelFrequencyMHz(rx_code);
    Result fits = rx_mhz ? ConvertChannelFrequency(*rx_mhz + step, rx, limits) : ErrOutsideBandLimits;
    if (fits == ResultOk && tx_code != ch::kNoTransmit) {
      const std::optional<double> tx_mhz = ChannelFrequencyMHz(tx_code);
      fits = tx_mhz ? ConvertChannelFrequency(*tx_mhz + step, tx, limits) : ErrOutsideBandLimits;
    } else if (fits == ResultOk) {
      tx.raster = rx.raster;  // no transmit frequency: its flag follows the receive one
    }
    if (fits != ResultOk) {
      // A step off the raster fails at any size; only a band failure wants a smaller one.
      ShowMessage(MessageOf(fits == ErrOffChannelRaster ? ErrDuplicateOffRaster : ErrDuplicateFrequency));
      continue;
    }
    Result r = Write(bank_, added, kParamClockPulling, ClockPullingTest(*rx_mhz + step));
    for (auto [p, v, size] : {std::tuple{kParamTransmitRaster, std::uint32_t{tx.raster}, 1}, {kParamTransmitFrequency, std::uint32_t{tx.code}, 2},
                              {kParamReceiveRaster, std::uint32_t{rx.raster}, 1}, {kParamReceiveFrequency, std::uint32_t{rx.code}, 2}})
      if (r == ResultOk) r = Write(bank_, added, p, v, static_cast<std::uint8_t>(size));
    if (r != ResultOk) ShowMessage(MessageOf(r));
    g_step_khz = *step_khz;
    break;
  }
  top_ = added;
  form_.SetCurrentField(CellItem(0, kNumber));
  Reload();
  form_.SetCurrentField(CellItem(0, kNumber));
  return ui::KeyResult::Handled;
}

// The bank's channels as a pop-up list for a header channel reference.
ui::KeyResult ChannelScreen::ChannelList(int item) {
  std::vector<ui::MenuItem> items;
  const std::uint16_t count = Count();
  for (std::uint16_t c = 0; c < count; ++c) {
    const std::uint32_t number = Value(bank_, c, kParamChannelNumber, 2);
    std::string name = TheCustomerData().ReadParameterText(kParamChannelName, bank_, c, 0, 12);
    name.resize(std::min(name.size(), name.find('\0')));
    const std::optional<double> tx = ChannelFrequencyMHz(static_cast<std::uint16_t>(Value(bank_, c, kParamTransmitFrequency, 2)));
    const std::optional<double> rx = ChannelFrequencyMHz(static_cast<std::uint16_t>(Value(bank_, c, kParamReceiveFrequency, 2)));
    char line[96];
    std::snprintf(line, sizeof line, "%03u  %-12s  %3.5f  %3.5f", static_cast<unsigned>(number), name.c_str(),
                  Transmits(bank_, c) && tx ? *tx : 0.0, rx ? *rx : 0.0);
    items.push_back({line, static_cast<std::int16_t>(number)});
  }
  if (items.empty()) {
    ui::Beep();
    return ui::KeyResult::Handled;
  }
  ui::MenuOptions options;
  options.title = GetMessage(TextChannelListKeyName);
  std::string current = form_.field(item).text;
  const int number = ParseChannelNumber(current);
  options.selected_value = number;
  options.max_rows = 12;
  const int chosen = ui::ShowMenu(items, options);
  if (chosen < 0) return ui::KeyResult::Handled;
  form_.field(item).text = FormatEntryNumber(static_cast<std::uint32_t>(chosen));
  StoreField(form_, item);
  Reload();
  return ui::KeyResult::Handled;
}

ui::KeyResult ChannelScreen::Key(const ui::Event& e) {
  if (!e.IsKey()) return ui::KeyResult::NotHandled;
  if (e.value == key::kF2) {
    const int item = form_.current_field();
    if (item >= 1 && item < kHeaderItems) return ChannelList(item);
    return ui::KeyResult::NotHandled;
  }
  if (e.value == key::kScrollUp || e.value == key::kScrollDown) {
    if (e.value == key::kScrollUp && top_ > 0) --top_;
    else if (e.value == key::kScrollDown && top_ + 1u < Count()) ++top_;
    else return ui::KeyResult::NotHandled;
    Reload();
    return ui::KeyResult::Handled;
  }
  const bool ours = e.value == key::kF3 || e.value == key::kF4 || e.value == key::kF6 || e.value == key::kF7 ||
                    e.value == key::kF9 || e.value == key::kDeleteAll;
  if (!ours) return ui::KeyResult::NotHandled;
  const std::optional<int> block = CurrentBlock();
  if (!block) return ui::KeyResult::NotHandled;  // the keys act on the channel blocks only
  const BlockKind kind = KindOf(*block);
  const auto current = static_cast<std::uint16_t>(top_ + *block);
  const std::uint16_t count = Count();
  CustomerDataImage& image = TheCustomerData();
  const auto not_on_channel = [] {
    ShowMessage(MessageOf(ErrNotOnChannel));
    return ui::KeyResult::Handled;
  };
  switch (e.value) {
    case key::kF3: return Copy(*block, kind);
    case key::kF4:
      if (count <= 1) return ui::KeyResult::Handled;
      if (kind != BlockKind::Channel) return not_on_channel();
      if (!AskYesNo(TextDeleteChannelQuestion)) return ui::KeyResult::Handled;
      DeleteChannel(image, bank_, current);
      if (top_ + 1u == count && top_ != 0) --top_;
      break;
    case key::kDeleteAll:
      if (count <= 1) {
        ShowMessage(MessageOf(ErrTooFewChannels));
        return ui::KeyResult::Handled;
      }
      if (!AskYesNo(TextDeleteAllChannelsQuestion)) return ui::KeyResult::Handled;
      DeleteAllButFirstChannel(image, bank_);
      top_ = 0;
      break;
    case key::kF6:
      if (count == 0) {
        ShowMessage(MessageOf(ErrTooFewChannels));
        return ui::KeyResult::Handled;
      }
      if (!AskYesNo(TextOrderChannelsQuestion)) return ui::KeyResult::Handled;
      OrderChannels(image, bank_);
      top_ = 0;
      break;
    case key::kF7:
      if (kind != BlockKind::Channel) return not_on_channel();
      return Duplicate(current);
    case key::kF9:
      if (kind != BlockKind::Channel) return not_on_channel();
      if (!AskYesNo(TextInsertChannelQuestion) || !RoomForChannel()) return ui::KeyResult::Handled;
      if (Result r = InsertChannel(image, current, bank_); r != ResultOk) ShowMessage(MessageOf(r));
      break;
    default: return ui::KeyResult::NotHandled;
  }
  Reload();
  return ui::KeyResult::Handled;
}

int ChannelScreen::Hook(ParameterNumber parameter, std::uint16_t index2, std::uint8_t index3, std::uint8_t index1) {
  if (parameter == kNoParameterField) {
    top_ = 0;
    Reload();
    return kNotOnScreen;
  }
  if (index1 != bank_ || index3 != 0) return kNotOnScreen;
  for (int item = 0; item < kHeaderItems; ++item) {
    const ScreenField* row = RowOfItem(form_, item);
    if (row && row->parameter == parameter) return item;
  }
  if (index2 != 0 && index2 >= Count()) return kNotOnScreen;
  top_ = index2;
  Reload();
  int found = kNotOnScreen;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (kCells[static_cast<std::size_t>(cell)].parameter != parameter) continue;
    const int item = CellItem(0, cell);
    // Of the two cells of the LET, the one shown.
    if (found == kNotOnScreen || !ui::FieldIsHidden(form_.field(item).flags)) found = item;
    if (!ui::FieldIsHidden(form_.field(item).flags)) break;
  }
  return found;
}

}  // namespace

std::unique_ptr<ui::Form> CreateChannelDataScreen(const ScreenDescriptor& descriptor, int screen) {
  const std::string title =
      FillNumbers(GetMessage(TextChannelDataTitleLine), {ScreenBank(screen) + 1, static_cast<int>(BankCount())});
  std::unique_ptr<ui::Form> form = CreateScreenForm(descriptor, screen, title);
  if (!form) return nullptr;
  const auto state = std::make_shared<ChannelScreen>(*form, screen);
  state->Prepare();
  state->Reload();
  return form;
}

int ChannelDataScreenHook(ui::Form& form, int, ParameterNumber parameter, std::uint8_t index1, std::uint16_t index2,
                          std::uint8_t index3) {
  ChannelScreen* s = ChannelScreen::Of(form);
  return s ? s->Hook(parameter, index2, index3, index1) : kNotOnScreen;
}

ui::KeyResult ChannelDataScreenKeys(ui::Form& form, int, const ui::Event& event) {
  ChannelScreen* s = ChannelScreen::Of(form);
  return s ? s->Key(event) : ui::KeyResult::NotHandled;
}

int ShowChannelsFrom(ui::Form& form, int first) {
  ChannelScreen* s = ChannelScreen::Of(form);
  if (!s) return 0;
  s->SetTop(static_cast<std::uint16_t>(std::clamp(first, 0, int{s->Count()})));
  s->Reload();
  return s->top();
}

void ResetDuplicateStep() { g_step_khz.reset(); }

}  // namespace kvx
