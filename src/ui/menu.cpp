#include "ui/menu.h"

#include <algorithm>
#include <cctype>

#include "ui/help.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/ui_state.h"
#include "ui/window.h"

namespace kvx::ui {

using detail::S;

std::string MenuItemLabel(std::string_view text) {
  std::string label;
  bool marked = false;
  for (char c : text) {
    if (c == '~' && !marked) {
      marked = true;
      continue;
    }
    label.push_back(c);
  }
  return label;
}

int MenuHotLetterIndex(std::string_view text) {
  const size_t i = text.find('~');
  if (i == std::string_view::npos || i + 1 >= text.size()) return -1;
  return static_cast<int>(i);
}

namespace {

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithFolded(std::string_view label, std::string_view prefix) {
  if (prefix.size() > label.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Fold(label[i]) != Fold(prefix[i])) return false;
  return true;
}

// The drawn menu: its window and the first item shown.
struct MenuView {
  WindowHandle window = kNoWindow;
  int visible = 0;
  int inner_width = 0;
  int first = 0;
};

void DrawItems(const std::vector<MenuItem>& items, MenuView& v, int selected) {
  if (selected < v.first) v.first = selected;
  if (selected >= v.first + v.visible) v.first = selected - v.visible + 1;
  for (int row = 0; row < v.visible; ++row) {
    const int i = v.first + row;
    const bool current = i == selected;
    const Attribute body = current ? attr::kSelected : attr::kWindow;
    WindowFill(v.window, row, 0, 1, v.inner_width, ' ', body);
    if (i >= static_cast<int>(items.size())) continue;
    const std::string& text = items[static_cast<size_t>(i)].text;
    const int hot = MenuHotLetterIndex(text);
    const std::string label = MenuItemLabel(text);
    WindowWrite(v.window, row, 1, label, body);
    if (hot >= 0)
      WindowPut(v.window, row, 1 + hot, static_cast<std::uint8_t>(label[static_cast<size_t>(hot)]),
                current ? attr::kSelectedHotLetter : attr::kHotLetter);
  }
  // Scroll marks when the list is longer than the window.
  if (v.first > 0) WindowPut(v.window, 0, v.inner_width - 1, 0x1E, attr::kWindow);
  if (v.first + v.visible < static_cast<int>(items.size()))
    WindowPut(v.window, v.visible - 1, v.inner_width - 1, 0x1F, attr::kWindow);
}

int Wrap(int i, int n) { return ((i % n) + n) % n; }

}  // namespace

int FindMenuItem(const std::vector<MenuItem>& items, std::string_view prefix) {
  for (size_t i = 0; i < items.size(); ++i)
    if (StartsWithFolded(MenuItemLabel(items[i].text), prefix)) return static_cast<int>(i);
  return -1;
}

void NewItemList() { S().item_lists.emplace_back(); }

void AddItem(std::string_view text, std::int16_t value) {
  S().item_lists.back().push_back(MenuItem{std::string(text), value});
}

void FreeItemList() { S().item_lists.back().clear(); }

void RestoreItemList() {
  auto& lists = S().item_lists;
  if (lists.size() > 1) {
    lists.pop_back();
  } else {
    lists.back().clear();
  }
}

const std::vector<MenuItem>& CurrentItems() { return S().item_lists.back(); }
int ItemListDepth() { return static_cast<int>(S().item_lists.size()) - 1; }

int ShowMenu(const MenuOptions& options) {
  const std::vector<MenuItem> items = CurrentItems();  // a hot key may change the list
  return ShowMenu(items, options);
}

int ShowMenu(const std::vector<MenuItem>& items, const MenuOptions& options) { return RunMenu(items, options).value; }

namespace {

MenuView OpenMenuView(const std::vector<MenuItem>& items, const MenuOptions& options) {
  int widest = static_cast<int>(options.title.size()) + 2;
  for (const MenuItem& item : items) widest = std::max(widest, static_cast<int>(MenuItemLabel(item.text).size()));
  MenuView v;
  v.inner_width = std::min(std::max(widest + 2, options.min_width), kScreenColumns - 2);
  const int room = kScreenRows - 4;
  const int n = static_cast<int>(items.size());
  v.visible = std::min(n, options.max_rows > 0 ? std::min(options.max_rows, room) : room);

  WindowShape shape;
  shape.rows = v.visible + 2;
  shape.columns = v.inner_width + 2;
  shape.title = options.title;
  if (options.centre_row > 0) shape.row = std::max(1, options.centre_row - shape.rows / 2);
  if (options.centre_column > 0) shape.column = std::max(1, options.centre_column - shape.columns / 2);
  v.window = OpenWindow(shape);
  return v;
}

// The last item with the preselected value, else the first.
int InitialSelection(const std::vector<MenuItem>& items, const MenuOptions& options) {
  int selected = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[static_cast<size_t>(i)].value == options.selected_value) selected = i;
  return selected;
}

bool IsLeaveKey(const MenuOptions& options, const Event& e) {
  return e.IsKey() &&
         std::find(options.leave_keys.begin(), options.leave_keys.end(), e.value) != options.leave_keys.end();
}

// The item under a left click, or -1.
int ClickedItem(const Event& e, const MenuView& v, int n) {
  const int row = e.row - WindowTop(v.window);
  const int col = e.column - WindowLeft(v.window);
  if (e.button != MouseButton::Left || row < 0 || row >= v.visible || col < 0 || col >= v.inner_width ||
      v.first + row >= n)
    return -1;
  return v.first + row;
}

// The letters typed so far pick the first item whose label starts with them.
struct TypeAhead {
  std::string typed;

  void Type(const std::vector<MenuItem>& items, char c, int& selected) {
    const std::string candidate = typed + c;
    const int found = FindMenuItem(items, candidate);
    if (found < 0) return Beep();
    typed = candidate;
    selected = found;
  }
  void Erase(const std::vector<MenuItem>& items, int& selected) {
    if (typed.empty()) return Beep();
    typed.pop_back();
    if (!typed.empty()) selected = std::max(0, FindMenuItem(items, typed));
  }
};

// Where a cursor key moves the selection, or -1 for any other key.
int MovedSelection(int k, int selected, int n, int page) {
  switch (k) {
    case key::kUp:
    case key::kBackTab: return Wrap(selected - 1, n);
    case key::kDown:
    case key::kTab: return Wrap(selected + 1, n);
    case key::kHome:
    case key::kFirstField: return 0;
    case key::kEnd:
    case key::kLastField: return n - 1;
    case key::kPageUp: return std::max(0, selected - page);
    case key::kPageDown: return std::min(n - 1, selected + page);
    default: return -1;
  }
}

}  // namespace

MenuEnd RunMenu(const std::vector<MenuItem>& items, const MenuOptions& options) {
  if (items.empty()) return {};
  const int n = static_cast<int>(items.size());
  MenuView v = OpenMenuView(items, options);
  int selected = InitialSelection(items, options);

  const bool topic = options.help_topic >= 0;
  if (topic) PushHelpTopic(options.help_topic);
  SaveCursor();
  HideCursor();

  TypeAhead ahead;
  MenuEnd end;
  while (true) {
    DrawItems(items, v, selected);
    const Event e = GetEvent();
    if (e.IsEscape()) break;
    if (IsLeaveKey(options, e)) {
      end.left_by = e.value;
      break;
    }
    if (e.type == EventType::Mouse) {
      if (const int clicked = ClickedItem(e, v, n); clicked >= 0) {
        end.value = items[static_cast<size_t>(clicked)].value;
        break;
      }
      continue;
    }
    if (e.type == EventType::Character) {
      ahead.Type(items, static_cast<char>(e.value), selected);
    } else if (e.value == key::kEnter) {
      end.value = items[static_cast<size_t>(selected)].value;
      break;
    } else if (e.value == key::kBackspace) {
      ahead.Erase(items, selected);
    } else if (const int moved = MovedSelection(e.value, selected, n, v.visible); moved >= 0) {
      selected = moved;
      ahead.typed.clear();
    } else {
      Beep();
    }
  }

  CloseWindow(v.window);
  RestoreCursor();
  if (topic) PopHelpTopic();
  RefreshScreen();
  return end;
}

}  // namespace kvx::ui
