// Forms: a window with labelled fields that the form editor walks. Each
// field is edited by the handler of its type, taken from a replaceable table
// of 15 handlers, through one wrapper that the program may install. Several
// forms can be run as one multi-page form with a page-change hook.
//
//   auto form = CreateForm({.title = "Setup", .rows = 10, .columns = 50, .help_topic = 3});
//   int port = form->AddField({.label = "Serial port", .label_row = 1, .label_column = 2,
//                              .row = 1, .column = 20, .width = 6, .type = FieldType::Choice});
//   form->AttachChoices(port, {{"COM1", 0}, {"COM2", 1}});
//   form->on_field_leave = [](Form& f, int i, const Event& end) { ...; return LeaveResult::Accept; };
//   FormExit exit = RunForm(*form);      // opens the window if needed
//   CloseForm(*form);
//
// Keys in a form: Tab/Enter next field, Shift-Tab previous field, Up/Down the
// nearest field on the row above/below, Left/Right (when the field editor
// passes them on) the previous/next field on the same row, Ctrl-Home/Ctrl-End
// first/last field, page keys change page, Esc leaves. Locked and hidden
// fields and fields of type Label are never entered (a form without an
// enterable field still runs and reads keys). A key the form cannot use goes
// to on_key; when that does not handle it either, it beeps.
//
// A field's handler runs while the cursor is in the field: it is called when
// the field is entered and returns the event that it does not use (Tab, Esc,
// a page key, F5 ...). The form then calls on_field_leave with that event
// (Stay: the handler runs again and the event is dropped) and acts on it.
// A handler that returns no event leaves the reading to the form; the leave
// hooks then see each event that the form reads while the cursor is there.
// Text-like types edit with the text editor; choice types show the choice
// text, cycle with Space and pop up the list with Enter (the Toggle type asks
// the field's check function, -1 = pop up again, as the program's two-way
// choice does); Action runs nothing (set Field::edit for a routine of its own).
// Every type ends on Esc with the value it shows, as on Tab, so that leaving
// a form with Esc keeps what the screen shows.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input.h"
#include "ui/window.h"

namespace kvx::ui {

// The 15 field types; Text and Toggle are the types 1 and 2 that the program
// replaces with its own handlers.
enum class FieldType : std::uint8_t {
  Label = 0,         // display only
  Text = 1,          // free text
  Toggle = 2,        // two-way choice (choices 0 and 1)
  Choice = 3,        // pick from the attached choice list
  Number = 4,        // unsigned decimal
  SignedNumber = 5,  // decimal with an optional '-'
  Decimal = 6,       // digits with one '.', e.g. a frequency in MHz
  Tenths = 7,        // shown as a number, edited as a number
  Hex = 8,           // hexadecimal digits
  EntryList = 9,     // choice list whose entries carry the stored byte
  BarGraph = 10,     // drawn by the drawer registered for the type
  Indicator = 11,    // drawn by the drawer registered for the type
  Action = 12,       // no editing: its handler runs when the field is entered
  Custom1 = 13,
  Custom2 = 14,
};
inline constexpr int kFieldTypeCount = 15;

// Field flags.
inline constexpr std::uint8_t kFieldLocked = 0x08;   // shown, not editable
inline constexpr std::uint8_t kFieldHidden = 0x38;   // not shown (includes 0x10)
inline constexpr std::uint8_t kFieldHiddenBit = 0x10;
inline constexpr std::uint8_t kFieldKeepHotKeys = 0x40;  // the wrapper keeps the hot keys
constexpr bool FieldIsHidden(std::uint8_t flags) { return (flags & kFieldHiddenBit) != 0; }
constexpr bool FieldIsLocked(std::uint8_t flags) { return (flags & kFieldLocked) != 0; }

struct Choice {
  std::string text{};        // code page 437
  std::int32_t value = 0;
};

class Form;

enum class LeaveResult : std::uint8_t { Accept, Stay };
enum class KeyResult : std::uint8_t { NotHandled, Handled, LeaveForm };
enum class PageDirection : std::uint8_t { None, Backward, Forward };

// How a field handler ended: the event that ended it, which the form then
// acts on; Event type None = the form reads the next event itself and does
// not call the handler again until the field is entered anew.
struct FieldEditEnd {
  Event event{};
  bool changed = false;
};

struct Field {
  std::string label{};            // code page 437; empty = none
  int label_row = 0, label_column = 0;
  int row = 0, column = 0;      // value place inside the window
  int width = 1;                // value columns
  int lines = 1;                // value lines (multi-line text)
  int max_length = 0;           // characters; 0 = width * lines
  FieldType type = FieldType::Label;
  std::uint8_t flags = 0;
  int help_topic = -1;          // -1 = the form's topic
  std::string allowed{};          // characters accepted by text-like types; empty = per type
  std::string range{};            // free use (range text of bar graphs, descriptors)

  // The value: the text shown (all types); the number of numeric types and
  // the value of the chosen choice.
  std::string text{};
  std::int32_t value = 0;
  double number = 0.0;          // Decimal
  std::vector<Choice> choices{};
  int state = 0;                // free use (e.g. a check function's result)
  bool edited = false;          // set by the form: the edit that just ended changed the value
  std::intptr_t tag = 0;        // free use (e.g. the position in a screen's field list)

  // Optional per field: replaces the type's handler (still wrapped).
  std::function<FieldEditEnd(Form&, int field)> edit{};
  // Optional per field: draws the value instead of the type's drawer.
  std::function<void(Form&, int field, bool current)> draw{};
  // Optional per field, called before the form's hooks of the same name:
  // on entering the field, and when its handler ended with an event (Stay
  // keeps the cursor in the field and the form's hook is not called).
  std::function<void(Form&, int field)> on_enter{};
  std::function<LeaveResult(Form&, int field, const Event& end)> on_leave{};
  // Two-way choice check (used by the program's Toggle handler): called
  // with the chosen value; -1 = ask again, otherwise stored in `state`.
  std::function<int(Form&, int field, std::int32_t value)> check{};
};

using FieldTypeHandler = std::function<FieldEditEnd(Form&, int field)>;
// Wraps every type's handler: gets the form, the field and the handler.
using FieldHandlerWrapper =
    std::function<FieldEditEnd(Form&, int field, const FieldTypeHandler& handler)>;

// The table. Set returns the handler it replaces; an empty handler puts the
// library's own back.
FieldTypeHandler SetFieldTypeHandler(FieldType type, FieldTypeHandler handler);
const FieldTypeHandler& FieldTypeHandlerOf(FieldType type);
FieldTypeHandler LibraryFieldTypeHandler(FieldType type);
void SetFieldHandlerWrapper(FieldHandlerWrapper wrapper);  // empty = none
// The default drawing of a field's value (text padded to its width).
void DrawFieldValue(Form& form, int field, bool current);

struct FormLayout {
  std::string title{};        // code page 437, in the top frame
  int rows = 1;             // inside size, without the frame
  int columns = 1;
  int row = 0;              // screen row of the frame's top; 0 = centred
  int column = 0;           // 0 = centred
  int help_topic = -1;
  bool border = true;
};

class Form {
 public:
  explicit Form(FormLayout layout);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a field; its index (0, 1, ...). Values outside the window are
  // clipped when drawn.
  int AddField(Field field);
  int field_count() const { return static_cast<int>(fields_.size()); }
  Field& field(int i);             // a bad index gives a dummy field
  const Field& field(int i) const;
  void AttachChoices(int i, std::vector<Choice> choices);
  // Sets the value and the shown text of a Choice/Toggle/EntryList field
  // from its choice list (text of the choice with that value).
  void SelectChoice(int i, std::int32_t value);

  const FormLayout& layout() const { return layout_; }
  int help_topic() const { return layout_.help_topic; }
  void SetHelpTopic(int topic) { layout_.help_topic = topic; }
  int current_field() const { return current_; }
  // Moves the cursor to field i when it can be entered.
  bool SetCurrentField(int i);
  bool CanEnter(int i) const;
  WindowHandle window() const { return window_; }
  bool is_open() const { return window_ != kNoWindow; }

  // Hooks (all optional).
  std::function<void(Form&, int field)> on_field_enter{};
  // Called when a field is left after its handler ended, with the event that
  // ended it; Stay keeps the cursor in the field.
  std::function<LeaveResult(Form&, int field, const Event& end)> on_field_leave{};
  // Keys the form does not use itself.
  std::function<KeyResult(Form&, const Event& e)> on_key{};
  // Idle hook while this form runs (the previous idle hook is put back).
  std::function<void(Form&)> on_idle{};

  std::intptr_t tag = 0;  // free use

 private:
  friend void OpenForm(Form&);
  friend void CloseForm(Form&);
  FormLayout layout_;
  std::vector<Field> fields_{};
  int current_ = -1;
  WindowHandle window_ = kNoWindow;
};

std::unique_ptr<Form> CreateForm(FormLayout layout);
void OpenForm(Form& form);     // opens and draws the window
void CloseForm(Form& form);    // closes the window; the form can be opened again
void RedrawForm(Form& form);   // draws every label and value, then presents
void RedrawField(Form& form, int field);

struct FormExit {
  enum class Reason : std::uint8_t {
    Escape,        // Esc
    PreviousPage,  // a page key backwards (no page hook)
    NextPage,      // a page key forwards (no page hook)
    Key,           // on_key returned LeaveForm for `key`
    NoMemory,      // the form could not be built or run
  } reason = Reason::Escape;
  LogicalKey key = key::kEscape;
  int page = 0;    // RunPages: the page shown last
};

// Runs the form until it is left.
FormExit RunForm(Form& form);

// Page-change hook of a multi-page form: gets the direction (None when the
// form is about to be left) and the page shown; says which page to show, or
// to leave.
struct PageDecision {
  bool leave = false;
  int page = 0;
};
using PageHook = std::function<PageDecision(PageDirection direction, int page)>;

// Runs `pages` as one form, starting at `first_page`; one page is shown at a
// time (the others' windows are closed). Page keys and Esc call the hook;
// without a hook the pages wrap around and Esc leaves. After a page change
// the new page starts at its first enterable field (whose enter hook and
// handler therefore run again). A page list of one form with a hook is the
// way a single window pages through contents of its own.
FormExit RunPages(std::span<Form* const> pages, const PageHook& hook, int first_page = 0);

}  // namespace kvx::ui
