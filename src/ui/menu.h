// Pop-up menus. Item lists form a stack: NewItemList saves the current list
// and starts an empty one, RestoreItemList drops the current list and makes
// the saved one current again, FreeItemList empties the current list.
//   NewItemList();                       // once, saves the caller's list
//   for (;;) { FreeItemList(); AddItem("~Read file", 21); ...
//              int v = ShowMenu({.title = "Customer Data Programming Menu", .help_topic = 6});
//              if (v < 0) break; ... }
//   RestoreItemList();
// '~' before a letter marks it as the item's hot letter (drawn in colour; the
// '~' itself is not shown). Typed letters search the first item whose text
// (without '~') starts with the letters typed so far, without regard to case;
// a letter that matches nothing is dropped with a beep; Backspace removes the
// last letter. Arrows, PgUp/PgDn and Home/End move; Enter chooses; Esc (or the
// right mouse button) gives a negative value; a left click chooses an item;
// a key of the options' leave keys closes the menu and is handed back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kvx::ui {

struct MenuItem {
  std::string text{};      // code page 437, may hold one '~'
  std::int16_t value = 0;
};

// Value returned for Esc.
inline constexpr int kMenuEscape = -1;

struct MenuOptions {
  std::string title{};           // code page 437; empty = no title
  int centre_row = 0;          // screen row of the menu's vertical centre; 0 = screen centre
  int centre_column = 0;       // screen column of its horizontal centre; 0 = screen centre
  int help_topic = -1;         // current help topic while the menu is shown; -1 = none
  int selected_value = -1;     // item value highlighted first; no match = the first item
  int max_rows = 0;            // visible items (the list scrolls); 0 = as many as fit
  int min_width = 0;           // inside width at least this
  // Keys that close the menu with nothing chosen and are handed back (a
  // choice list in a form passes Tab and the page keys on to the form).
  std::vector<std::uint8_t> leave_keys{};
};

// How a menu ended: the value chosen (kMenuEscape when none) and, when one
// of the leave keys closed it, that key.
struct MenuEnd {
  int value = kMenuEscape;
  std::optional<std::uint8_t> left_by{};
};

void NewItemList();
void AddItem(std::string_view text, std::int16_t value);
void FreeItemList();
void RestoreItemList();
const std::vector<MenuItem>& CurrentItems();
int ItemListDepth();

// Shows the current item list; the chosen value or kMenuEscape. An empty
// list gives kMenuEscape at once.
int ShowMenu(const MenuOptions& options);
// The same for a list that is not on the stack.
int ShowMenu(const std::vector<MenuItem>& items, const MenuOptions& options);
// The same, saying which leave key closed the menu.
MenuEnd RunMenu(const std::vector<MenuItem>& items, const MenuOptions& options);

// Text as shown: without the '~'. Index of the hot letter in it, or -1.
std::string MenuItemLabel(std::string_view text);
int MenuHotLetterIndex(std::string_view text);

// The letter search on its own (pure; the menu uses it): index of the first
// item whose label starts with `prefix`, ignoring case, or -1.
int FindMenuItem(const std::vector<MenuItem>& items, std::string_view prefix);

}  // namespace kvx::ui
