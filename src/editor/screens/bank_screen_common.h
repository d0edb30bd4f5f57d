// What the search group and rotary menu screens share: their own key bar
// and key names for as long as the form lives (the screen's create makes a
// ScreenKeyBar and hands it to the form's items with KeepWithForm, so the
// editor's key bar and names come back when the editor destroys the form),
// and the title line with the bank's name and number.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "text/text_table.h"
#include "ui/form.h"
#include "ui/keys.h"

namespace kvx {

struct ScreenKeyName {
  ui::LogicalKey key = 0;
  MessageNumber name = NoTableText;         // short name on the key bar
  MessageNumber description = NoTableText;  // help on keys
};

class ScreenKeyBar {
 public:
  ScreenKeyBar(MessageNumber bar, std::initializer_list<ScreenKeyName> keys);
  ~ScreenKeyBar();
  ScreenKeyBar(const ScreenKeyBar&) = delete;
  ScreenKeyBar& operator=(const ScreenKeyBar&) = delete;

 private:
  struct Saved {
    ui::LogicalKey key;
    ui::KeyBinding binding;
    std::string name, description;
  };
  std::vector<Saved> saved_;
};

// The key bar ends with the form: every item of the form holds it.
void KeepWithForm(ui::Form& form, const std::shared_ptr<const ScreenKeyBar>& keys);

// Cells a screen loads and stores itself, left as the editor leaves its own
// items: stored when changed, or again after a refusal (the cursor then
// stays in the cell); Esc gives a refused value up. After a store every
// cell is loaded again.
class OwnCells {
 public:
  using Store = Result (*)(ui::Form& form, int item);  // ResultOk, or the cell is refused
  using LoadAll = void (*)(ui::Form& form);

  void Reset(int items) { refused_.assign(static_cast<std::size_t>(std::max(items, 0)), false); }
  void ClearRefusals() { std::fill(refused_.begin(), refused_.end(), false); }
  ui::LeaveResult Leave(ui::Form& form, int item, const ui::Event& end, Store store, LoadAll load);

 private:
  bool Refused(int item) const;
  void SetRefused(int item, bool on);
  std::vector<bool> refused_{};
};

// A refusal: a beep, or the message of `failure` (ResultOk: nothing).
Result RefuseWithBeep();
Result ShowFailure(Result failure);

// The title line of a bank screen: `format` with its "%-*s" replaced by the
// bank name padded to 12 characters and its two "%2d" by the bank number
// (from 1) and the bank count; any other '%' stays as it is.
std::string BankTitleLine(std::string_view format, std::string_view bank_name, int bank_number, int banks);

}  // namespace kvx
