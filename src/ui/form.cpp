#include "ui/form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "ui/help.h"
#include "ui/interface.h"
#include "ui/menu.h"
#include "ui/text_editor.h"

namespace kvx::ui {

namespace {

struct Tables {
  std::array<FieldTypeHandler, kFieldTypeCount> handlers;
  FieldHandlerWrapper wrapper;
};

Tables& T();

int TypeIndex(FieldType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < kFieldTypeCount ? i : 0;
}

bool IsChoiceType(FieldType t) {
  return t == FieldType::Toggle || t == FieldType::Choice || t == FieldType::EntryList;
}

bool DisplayOnlyType(FieldType t) {
  return t == FieldType::Label || t == FieldType::BarGraph || t == FieldType::Indicator;
}

std::string_view AllowedFor(const Field& f) {
  if (!f.allowed.empty()) return f.allowed;
  switch (f.type) {
    case FieldType::Number:
    case FieldType::Tenths: return kDigits;
    case FieldType::SignedNumber: return kSignedDigits;
    case FieldType::Decimal: return kDecimalDigits;
    case FieldType::Hex: return kHexDigits;
    default: return {};
  }
}

// Parses the edited text of numeric types into value/number.
void ParseNumber(Field& f) {
  const std::string& t = f.text;
  switch (f.type) {
    case FieldType::Number:
    case FieldType::Tenths:
    case FieldType::SignedNumber: {
      const long long v = std::strtoll(t.c_str(), nullptr, 10);
      f.value = static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
      break;
    }
    case FieldType::Hex: {
      const long long v = std::strtoll(t.c_str(), nullptr, 16);
      f.value = static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
      break;
    }
    case FieldType::Decimal:
      f.number = std::strtod(t.c_str(), nullptr);
      break;
    default:
      break;
  }
}

// The field whose text the editor holds, if any.
const Form* g_editing_form = nullptr;
int g_editing_field = -1;

class EditingScope {
 public:
  EditingScope(const Form& f, int i) : form_(g_editing_form), field_(g_editing_field) {
    g_editing_form = &f;
    g_editing_field = i;
  }
  ~EditingScope() {
    g_editing_form = form_;
    g_editing_field = field_;
  }
  EditingScope(const EditingScope&) = delete;
  EditingScope& operator=(const EditingScope&) = delete;

 private:
  const Form* form_;
  int field_;
};

FieldEditEnd EditTextField(Form& form, int i) {
  Field& f = form.field(i);
  TextEditOptions o;
  o.width = std::max(1, f.width);
  o.lines = std::max(1, f.lines);
  o.max_length = f.max_length > 0 ? f.max_length : o.width * o.lines;
  o.allowed = AllowedFor(f);
  o.upper_case = f.type == FieldType::Hex;
  // Leaving a form with Esc keeps what the field shows, as Tab does.
  o.escape_restores = false;
  std::string text = f.text;
  // Redraws while the editor runs (an idle readout, a hot key) leave the
  // text being edited alone.
  const EditingScope editing(form, i);
  const TextEditEnd end = EditText(form.window(), f.row, f.column, text, o);
  Field& g = form.field(i);  // hooks run inside the editor may have added fields
  g.text = text;
  ParseNumber(g);
  return {end.event, end.changed};
}

int ChoiceIndex(const Field& f) {
  for (size_t k = 0; k < f.choices.size(); ++k)
    if (f.choices[k].value == f.value) return static_cast<int>(k);
  return -1;
}

// The field's choices as a pop-up menu below the field; the value chosen.
std::optional<std::int32_t> PopUpChoices(Form& form, int i) {
  const Field& f = form.field(i);
  std::vector<MenuItem> items;
  for (const Choice& c : f.choices) items.push_back({c.text, static_cast<std::int16_t>(c.value)});
  MenuOptions o;
  o.centre_column = WindowLeft(form.window()) + f.column + f.width / 2;
  o.centre_row = WindowTop(form.window()) + f.row + 3;
  o.help_topic = f.help_topic >= 0 ? f.help_topic : form.help_topic();
  o.selected_value = f.value;
  const int v = ShowMenu(items, o);
  if (v < 0) {
    for (const Choice& c : f.choices)
      if (c.value == v) return v;  // a real negative choice value
    return std::nullopt;
  }
  return v;
}

FieldEditEnd EditChoiceField(Form& form, int i) {
  const std::int32_t old = form.field(i).value;
  for (;;) {
    RedrawField(form, i);
    HideCursor();
    const Event e = GetEvent();
    Field& f = form.field(i);
    const int n = static_cast<int>(f.choices.size());
    if (n == 0) return {e, false};
    if (e.type == EventType::Character && e.value == ' ') {
      form.SelectChoice(i, f.choices[static_cast<size_t>((ChoiceIndex(f) + 1) % n)].value);
      continue;
    }
    if (e.type == EventType::Character) {
      const int at = std::max(0, ChoiceIndex(f));
      bool found = false;
      for (int k = 1; k <= n && !found; ++k) {
        const Choice& c = f.choices[static_cast<size_t>((at + k) % n)];
        if (!c.text.empty() && std::tolower(static_cast<unsigned char>(c.text.front())) == std::tolower(e.value)) {
          form.SelectChoice(i, c.value);
          found = true;
        }
      }
      if (!found) Beep();
      continue;
    }
    if (e.IsKey(key::kEnter)) {
      for (;;) {
        const auto v = PopUpChoices(form, i);
        if (!v) break;
        Field& g = form.field(i);
        if (g.type == FieldType::Toggle && g.check) {
          const int state = g.check(form, i, *v);
          if (state == -1) continue;
          form.field(i).state = state;
        }
        form.SelectChoice(i, *v);
        break;
      }
      continue;
    }
    // Esc keeps the choice shown, as Tab does.
    return {e, form.field(i).value != old};
  }
}

FieldEditEnd NoEdit(Form&, int) { return {}; }

FieldTypeHandler Library(FieldType t) {
  switch (t) {
    case FieldType::Text:
    case FieldType::Number:
    case FieldType::SignedNumber:
    case FieldType::Decimal:
    case FieldType::Tenths:
    case FieldType::Hex:
      return EditTextField;
    case FieldType::Toggle:
    case FieldType::Choice:
    case FieldType::EntryList:
      return EditChoiceField;
    default:
      return NoEdit;
  }
}

Tables& T() {
  static Tables tables = [] {
    Tables t;
    for (int i = 0; i < kFieldTypeCount; ++i) t.handlers[static_cast<size_t>(i)] = Library(static_cast<FieldType>(i));
    return t;
  }();
  return tables;
}

Field& DummyField() {
  static Field dummy;
  dummy = Field{};
  return dummy;
}

}  // namespace

FieldTypeHandler SetFieldTypeHandler(FieldType type, FieldTypeHandler handler) {
  FieldTypeHandler& slot = T().handlers[static_cast<size_t>(TypeIndex(type))];
  FieldTypeHandler old = slot;
  slot = handler ? std::move(handler) : Library(type);
  return old;
}

const FieldTypeHandler& FieldTypeHandlerOf(FieldType type) {
  return T().handlers[static_cast<size_t>(TypeIndex(type))];
}

FieldTypeHandler LibraryFieldTypeHandler(FieldType type) { return Library(type); }

void SetFieldHandlerWrapper(FieldHandlerWrapper wrapper) { T().wrapper = std::move(wrapper); }

void DrawFieldValue(Form& form, int i, bool current) {
  const Field& f = form.field(i);
  const Attribute a = FieldIsLocked(f.flags) ? attr::kLockedField : current ? attr::kSelected : attr::kField;
  const int lines = std::max(1, f.lines);
  for (int line = 0; line < lines; ++line) {
    for (int c = 0; c < f.width; ++c) {
      const size_t k = static_cast<size_t>(line * f.width + c);
      const std::uint8_t ch = k < f.text.size() ? static_cast<std::uint8_t>(f.text[k]) : ' ';
      WindowPut(form.window(), f.row + line, f.column + c, ch, a);
    }
  }
}

// ---- Form ----

Form::Form(FormLayout layout) : layout_(std::move(layout)) {}

Form::~Form() { CloseForm(*this); }

int Form::AddField(Field field) {
  if (IsChoiceType(field.type) && field.text.empty()) {
    for (const Choice& c : field.choices)
      if (c.value == field.value) field.text = c.text;
  }
  fields_.push_back(std::move(field));
  return static_cast<int>(fields_.size()) - 1;
}

Field& Form::field(int i) {
  if (i < 0 || i >= field_count()) return DummyField();
  return fields_[static_cast<size_t>(i)];
}

const Field& Form::field(int i) const {
  if (i < 0 || i >= field_count()) return DummyField();
  return fields_[static_cast<size_t>(i)];
}

void Form::AttachChoices(int i, std::vector<Choice> choices) {
  if (i < 0 || i >= field_count()) return;
  fields_[static_cast<size_t>(i)].choices = std::move(choices);
  SelectChoice(i, fields_[static_cast<size_t>(i)].value);
}

void Form::SelectChoice(int i, std::int32_t value) {
  if (i < 0 || i >= field_count()) return;
  Field& f = fields_[static_cast<size_t>(i)];
  f.value = value;
  f.text.clear();
  for (const Choice& c : f.choices)
    if (c.value == value) {
      f.text = c.text;
      break;
    }
}

bool Form::CanEnter(int i) const {
  if (i < 0 || i >= field_count()) return false;
  const Field& f = fields_[static_cast<size_t>(i)];
  if (FieldIsHidden(f.flags) || FieldIsLocked(f.flags)) return false;
  if (DisplayOnlyType(f.type) && !f.edit) return false;
  return true;
}

bool Form::SetCurrentField(int i) {
  if (!CanEnter(i)) return false;
  current_ = i;
  return true;
}

std::unique_ptr<Form> CreateForm(FormLayout layout) { return std::make_unique<Form>(std::move(layout)); }

void OpenForm(Form& form) {
  if (form.is_open()) {
    ShowWindow(form.window_);
  } else {
    WindowShape w;
    const int frame = form.layout_.border ? 2 : 0;
    w.rows = form.layout_.rows + frame;
    w.columns = form.layout_.columns + frame;
    w.row = form.layout_.row;
    w.column = form.layout_.column;
    w.border = form.layout_.border;
    w.title = form.layout_.title;
    form.window_ = OpenWindow(w);
  }
  RedrawForm(form);
}

void CloseForm(Form& form) {
  if (form.window_ == kNoWindow) return;
  CloseWindow(form.window_);
  form.window_ = kNoWindow;
}

void RedrawField(Form& form, int i) {
  if (!form.is_open() || i < 0 || i >= form.field_count()) return;
  const Field& f = form.field(i);
  if (FieldIsHidden(f.flags)) return;
  const bool current = i == form.current_field();
  if (&form == g_editing_form && i == g_editing_field) return;  // the editor draws it
  if (!f.label.empty()) WindowWrite(form.window(), f.label_row, f.label_column, f.label, attr::kWindow);
  if (f.draw) {
    auto draw = f.draw;
    draw(form, i, current);
  } else if (f.type != FieldType::Label && f.type != FieldType::Action) {
    DrawFieldValue(form, i, current);
  }
}

void RedrawForm(Form& form) {
  if (!form.is_open()) return;
  for (int i = 0; i < form.field_count(); ++i) RedrawField(form, i);
  RefreshScreen();
}

// ---- The form editor ----

namespace {

int FirstEnterable(const Form& f) {
  for (int i = 0; i < f.field_count(); ++i)
    if (f.CanEnter(i)) return i;
  return -1;
}

int LastEnterable(const Form& f) {
  for (int i = f.field_count() - 1; i >= 0; --i)
    if (f.CanEnter(i)) return i;
  return -1;
}

// Next or previous enterable field in field order, wrapping.
int Step(const Form& f, int from, int dir) {
  const int n = f.field_count();
  if (n == 0) return -1;
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + dir * k) % n + n) % n;
    if (f.CanEnter(i)) return i;
  }
  return -1;
}

// The nearest enterable field on the rows above (dir -1) or below (+1).
int Vertical(const Form& f, int from, int dir) {
  const Field& cur = f.field(from);
  int best = -1, best_row = 0, best_dist = 0;
  for (int i = 0; i < f.field_count(); ++i) {
    if (i == from || !f.CanEnter(i)) continue;
    const Field& c = f.field(i);
    if (dir < 0 ? c.row >= cur.row : c.row <= cur.row) continue;
    const int dist = std::abs(c.column - cur.column);
    const bool closer_row = best < 0 || (dir < 0 ? c.row > best_row : c.row < best_row);
    if (closer_row || (c.row == best_row && dist < best_dist)) best = i, best_row = c.row, best_dist = dist;
  }
  return best;
}

// The nearest enterable field on the same row to the left (-1) or right (+1).
int Horizontal(const Form& f, int from, int dir) {
  const Field& cur = f.field(from);
  int best = -1, best_col = 0;
  for (int i = 0; i < f.field_count(); ++i) {
    if (i == from || !f.CanEnter(i)) continue;
    const Field& c = f.field(i);
    if (c.row != cur.row || (dir < 0 ? c.column >= cur.column : c.column <= cur.column)) continue;
    if (best < 0 || (dir < 0 ? c.column > best_col : c.column < best_col)) best = i, best_col = c.column;
  }
  return best;
}

int FieldAt(const Form& f, int row, int column) {
  for (int i = 0; i < f.field_count(); ++i) {
    if (!f.CanEnter(i)) continue;
    const Field& c = f.field(i);
    if (row >= c.row && row < c.row + std::max(1, c.lines) && column >= c.column && column < c.column + c.width)
      return i;
  }
  return -1;
}

// Where a movement key takes the cursor; -1 = nowhere.
int MoveTarget(const Form& f, int cur, LogicalKey k) {
  switch (k) {
    case key::kTab:
    case key::kEnter: return cur < 0 ? FirstEnterable(f) : Step(f, cur, +1);
    case key::kBackTab: return cur < 0 ? LastEnterable(f) : Step(f, cur, -1);
    case key::kUp: return cur < 0 ? -1 : Vertical(f, cur, -1);
    case key::kDown: return cur < 0 ? -1 : Vertical(f, cur, +1);
    case key::kLeft: return cur < 0 ? -1 : Horizontal(f, cur, -1);
    case key::kRight: return cur < 0 ? -1 : Horizontal(f, cur, +1);
    case key::kFirstField: return FirstEnterable(f);
    case key::kLastField: return LastEnterable(f);
    default: return -1;
  }
}

bool IsMoveKey(LogicalKey k) {
  switch (k) {
    case key::kTab: case key::kEnter: case key::kBackTab: case key::kUp: case key::kDown:
    case key::kLeft: case key::kRight: case key::kFirstField: case key::kLastField:
      return true;
    default:
      return false;
  }
}

FieldEditEnd CallHandler(Form& form, int i) {
  FieldTypeHandler inner = form.field(i).edit ? form.field(i).edit : FieldTypeHandlerOf(form.field(i).type);
  if (T().wrapper) {
    FieldHandlerWrapper wrap = T().wrapper;
    return wrap(form, i, inner);
  }
  return inner(form, i);
}

void SetTopicFor(Form& form, int i) {
  const int t = i >= 0 && form.field(i).help_topic >= 0 ? form.field(i).help_topic : form.help_topic();
  SetHelpTopic(t);
}

class Editor {
 public:
  Editor(std::span<Form* const> pages, const PageHook& hook, bool single)
      : pages_(pages), hook_(hook), single_(single) {}

  FormExit Run(int first_page) {
    if (pages_.empty()) return {FormExit::Reason::NoMemory, key::kEscape, 0};
    for (Form* p : pages_)
      if (!p) return {FormExit::Reason::NoMemory, key::kEscape, 0};
    page_ = std::clamp(first_page, 0, static_cast<int>(pages_.size()) - 1);
    PushHelpTopic(CurrentHelpTopic());
    SaveCursor();
    bool any_idle = false;
    for (Form* p : pages_) any_idle |= static_cast<bool>(p->on_idle);
    IdleHook saved_idle;
    if (any_idle) saved_idle = CurrentIdleHook();
    ShowPage(false);
    const FormExit exit = Loop();
    if (any_idle) SetIdleHook(saved_idle);
    RestoreCursor();
    PopHelpTopic();
    RefreshScreen();
    return exit;
  }

 private:
  Form& F() { return *pages_[static_cast<size_t>(page_)]; }

  void InstallIdle() {
    Form* f = &F();
    if (f->on_idle) SetIdleHook([f] { f->on_idle(*f); });
  }

  // Shows the current page; a fresh page starts at its first field.
  void ShowPage(bool fresh) {
    for (Form* p : pages_)
      if (p != &F()) CloseForm(*p);
    Form& f = F();
    if (fresh || !f.CanEnter(f.current_field())) f.SetCurrentField(FirstEnterable(f));
    if (!f.CanEnter(f.current_field())) f.SetCurrentField(-1);
    OpenForm(f);
    InstallIdle();
    enter_ = true;
    waiting_ = false;
  }

  void ChangePage(int page) {
    page_ = std::clamp(page, 0, static_cast<int>(pages_.size()) - 1);
    ShowPage(true);
  }

  void MoveTo(int i) {
    Form& f = F();
    const int old = f.current_field();
    f.SetCurrentField(i);
    RedrawField(f, old);
    enter_ = true;
    waiting_ = false;
  }

  FormExit Exit(FormExit::Reason r, LogicalKey k = key::kEscape) { return {r, k, page_}; }

  FormExit Loop() {
    for (;;) {
      Form& f = F();
      int cur = f.current_field();
      if (cur >= 0 && !f.CanEnter(cur)) {  // a hook locked or hid it
        f.SetCurrentField(FirstEnterable(f));
        cur = f.current_field();
        enter_ = true;
      }
      SetTopicFor(f, cur);
      std::optional<Event> ev;
      if (cur >= 0 && !waiting_) {
        if (enter_) {
          if (auto own = f.field(cur).on_enter) own(f, cur);
          if (f.on_field_enter) {
            auto hook = f.on_field_enter;
            hook(f, cur);
          }
          if (&F() != &f || !f.CanEnter(cur)) continue;
        }
        enter_ = false;
        RedrawField(f, cur);
        const FieldEditEnd end = CallHandler(f, cur);
        RedrawField(f, cur);
        if (end.event.type == EventType::None) {
          waiting_ = true;
          f.field(cur).edited = end.changed;
        } else {
          f.field(cur).edited = end.changed;
          if (Leave(f, cur, end.event) == LeaveResult::Stay) {
            RedrawField(f, cur);
            continue;
          }
          ev = end.event;
        }
      }
      if (!ev) {
        RefreshScreen();
        if (cur < 0 || waiting_) HideCursor();
        ev = GetEvent();
        // The field's handler is done; the leave hooks still see what the
        // form acts on, as they would had the handler returned it.
        if (&F() != &f) continue;  // a hot key changed the page
        if (cur >= 0 && cur == f.current_field() && waiting_) {
          if (Leave(f, cur, *ev) == LeaveResult::Stay) {
            waiting_ = false;
            continue;
          }
          f.field(cur).edited = false;
        }
      }
      if (auto exit = Dispatch(*ev)) return *exit;
    }
  }

  static LeaveResult Leave(Form& f, int i, const Event& e) {
    if (auto own = f.field(i).on_leave; own && own(f, i, e) == LeaveResult::Stay) return LeaveResult::Stay;
    if (auto hook = f.on_field_leave) return hook(f, i, e);
    return LeaveResult::Accept;
  }

  std::optional<FormExit> Dispatch(const Event& e) {
    Form& f = F();
    const int cur = f.current_field();
    if (e.IsEscape()) return PageRequest(PageDirection::None, key::kEscape);
    if (e.type == EventType::Mouse) {
      if (e.button == MouseButton::Left && f.is_open()) {
        const int target = FieldAt(f, e.row - WindowTop(f.window()), e.column - WindowLeft(f.window()));
        if (target >= 0) MoveTo(target);
      }
      return std::nullopt;
    }
    if (e.type == EventType::Key && IsPageKey(e.value))
      return PageRequest(IsPreviousPageKey(e.value) ? PageDirection::Backward : PageDirection::Forward, e.value);
    if (e.type == EventType::Key && IsMoveKey(e.value)) {
      const int target = MoveTarget(f, cur, e.value);
      if (target >= 0 && target != cur) {
        MoveTo(target);
        return std::nullopt;
      }
      if (target >= 0) {  // the only field: stay in it
        AfterKey();
        return std::nullopt;
      }
    }
    if (f.on_key) {
      auto on_key = f.on_key;
      switch (on_key(f, e)) {
        case KeyResult::Handled:
          AfterKey();
          return std::nullopt;
        case KeyResult::LeaveForm:
          return Exit(FormExit::Reason::Key, e.type == EventType::Key ? e.value : key::kEscape);
        case KeyResult::NotHandled:
          break;
      }
    }
    Beep();
    AfterKey();
    return std::nullopt;
  }

  // After a key that left the cursor where it was: an editing handler runs
  // again, a waiting one keeps waiting.
  void AfterKey() {
    Form& f = F();
    if (!f.CanEnter(f.current_field())) {
      f.SetCurrentField(FirstEnterable(f));
      enter_ = true;
      waiting_ = false;
    }
    RedrawForm(f);
  }

  std::optional<FormExit> PageRequest(PageDirection dir, LogicalKey k) {
    const int n = static_cast<int>(pages_.size());
    if (!hook_) {
      if (dir == PageDirection::None) return Exit(FormExit::Reason::Escape, k);
      if (single_)
        return Exit(dir == PageDirection::Backward ? FormExit::Reason::PreviousPage : FormExit::Reason::NextPage, k);
      ChangePage(((page_ + (dir == PageDirection::Backward ? -1 : 1)) % n + n) % n);
      return std::nullopt;
    }
    const PageDecision d = hook_(dir, page_);
    if (d.leave) return Exit(dir == PageDirection::None ? FormExit::Reason::Escape
                             : dir == PageDirection::Backward ? FormExit::Reason::PreviousPage
                                                              : FormExit::Reason::NextPage,
                             k);
    ChangePage(d.page);
    return std::nullopt;
  }

  std::span<Form* const> pages_;
  const PageHook& hook_;
  bool single_;
  int page_ = 0;
  bool enter_ = true;     // the enter hook is due
  bool waiting_ = false;  // the handler returned without an event: the form reads keys
};

}  // namespace

FormExit RunForm(Form& form) {
  Form* pages[] = {&form};
  static const PageHook none;
  return Editor(pages, none, true).Run(0);
}

FormExit RunPages(std::span<Form* const> pages, const PageHook& hook, int first_page) {
  return Editor(pages, hook, false).Run(first_page);
}

}  // namespace kvx::ui
