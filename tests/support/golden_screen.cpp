#include "golden_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "text/cp437.h"

namespace fs = std::filesystem;

namespace kvx::test {

namespace {

struct Role {
  ui::Attribute value;
  char letter;
  const char* name;
};

// Roles that share a value (the title line and the key bar) share a letter.
constexpr Role kRoles[] = {
    {ui::attr::kDesktop, '.', "desktop"},
    {ui::attr::kTitleLine, 'T', "title line, key bar"},
    {ui::attr::kWindow, 'W', "window"},
    {ui::attr::kFrame, 'F', "frame"},
    {ui::attr::kWindowTitle, 'N', "window title"},
    {ui::attr::kHighlight, 'H', "highlight"},
    {ui::attr::kSelected, 'S', "selected"},
    {ui::attr::kHotLetter, 'K', "hot letter"},
    {ui::attr::kSelectedHotLetter, 'E', "selected hot letter, editing"},
    {ui::attr::kField, 'V', "field"},
    {ui::attr::kLockedField, 'L', "locked field"},
    {ui::attr::kNotice, 'X', "notice"},
};

constexpr bool RolesDistinct() {
  for (const Role& a : kRoles)
    for (const Role& b : kRoles)
      if (&a != &b && (a.value == b.value || a.letter == b.letter)) return false;
  return true;
}
static_assert(RolesDistinct(), "a value or letter given to two roles");
static_assert(ui::attr::kKeyBar == ui::attr::kTitleLine &&
                  ui::attr::kEditing == ui::attr::kSelectedHotLetter,
              "roles that now differ need letters of their own");

// Letters for attributes outside the roles, in order of appearance.
constexpr std::string_view kSpareLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// The terminal backend gives colour pairs in ANSI order (red = 1); the
// screen holds CGA order (blue = 1).
constexpr std::uint8_t kAnsiToCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

ui::Attribute AttributeOf(const ScreenCell& cell) {
  // Colours left at the terminal's default stand for the PC's grey on black.
  int fg = cell.foreground < 0 ? ui::colour::kLightGrey : cell.foreground;
  int bg = cell.background < 0 ? ui::colour::kBlack : cell.background;
  if (cell.reverse) std::swap(fg, bg);
  auto cga = [](int ansi) { return static_cast<std::uint8_t>(kAnsiToCga[ansi & 7] | (ansi & 8)); };
  const std::uint8_t foreground = static_cast<std::uint8_t>(cga(fg) | (cell.bold ? 8 : 0));
  const auto a = ui::MakeAttribute(foreground, cga(bg));
  return static_cast<ui::Attribute>(a | (cell.blink ? 0x80 : 0));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) out.push_back(ui::PopUtf8(utf8));
  return out;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

// Written beside the file and renamed over it, so that tests updating in
// parallel never leave half a fixture.
bool WriteText(const std::string& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temporary = path + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  fs::rename(temporary, path, ec);
  return !ec;
}

// What line `index` of a fixture with `rows` rows is, for the diff.
std::string LineLabel(std::size_t index, std::size_t rows) {
  if (index >= 1 && index <= rows) return "text row " + std::to_string(index - 1);
  if (index >= rows + 2 && index <= 2 * rows + 1) return "attributes row " + std::to_string(index - rows - 2);
  if (index > 2 * rows + 1) return "legend";
  return "heading";
}

// Expected and actual line, with a mark under every cell that differs.
std::string LineDiff(const std::string& label, const std::string& want, const std::string& got,
                     int* cells) {
  const std::u32string w = Decode(want), g = Decode(got);
  std::string marks;
  for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
    const bool same = i < w.size() && i < g.size() && w[i] == g[i];
    marks += same ? ' ' : '^';
    if (!same) ++*cells;
  }
  marks.erase(marks.find_last_not_of(' ') + 1);
  return label + ":\n  want |" + want + "\n  got  |" + got + "\n        " + marks + "\n";
}

std::string Differences(const std::string& want, const std::string& got, std::size_t rows) {
  const std::vector<std::string> w = SplitLines(want), g = SplitLines(got);
  std::string shown;
  int text_cells = 0, attribute_cells = 0, other = 0;
  for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
    const std::string& a = i < w.size() ? w[i] : std::string();
    const std::string& b = i < g.size() ? g[i] : std::string();
    if (a == b) continue;
    const std::string label = LineLabel(i, rows);
    int* count = label.starts_with("text") ? &text_cells
                 : label.starts_with("attributes") ? &attribute_cells
                                                    : &other;
    shown += LineDiff(label, a, b, count);
  }
  return std::to_string(text_cells) + " characters and " + std::to_string(attribute_cells) +
         " attributes differ\n" + shown;
}

std::string TextLayer(const std::string& rendered, std::size_t rows) {
  const std::vector<std::string> lines = SplitLines(rendered);
  std::string out;
  for (std::size_t i = 1; i <= rows && i < lines.size(); ++i) out += "  |" + lines[i] + "\n";
  return out;
}

void Report(const ::testing::AssertionResult& result, const char* file, int line) {
  if (!result) ADD_FAILURE_AT(file, line) << result.message();
}

}  // namespace

ScreenImage ImageOf(const ui::CellGrid& grid) {
  ScreenImage image{ui::CellGrid::kRows, ui::CellGrid::kColumns, {}, {}};
  for (int r = 0; r < image.rows; ++r) {
    for (int c = 0; c < image.columns; ++c) {
      image.chars.push_back(ui::Cp437ToUnicode(grid.at(r, c).ch));
      image.attributes.push_back(grid.at(r, c).attr);
    }
  }
  return image;
}

ScreenImage ImageOf(const PtySession& session) {
  ScreenImage image{session.Rows(), session.Columns(), {}, {}};
  for (int r = 0; r < image.rows; ++r) {
    for (int c = 0; c < image.columns; ++c) {
      const ScreenCell cell = session.Cell(r, c);
      image.chars.push_back(cell.ch);
      image.attributes.push_back(AttributeOf(cell));
    }
  }
  return image;
}

std::string RenderScreen(const ScreenImage& image) {
  std::string out = "text\n";
  for (int r = 0; r < image.rows; ++r) {
    std::string row;
    for (int c = 0; c < image.columns; ++c) {
      ui::AppendUtf8(row, image.chars[static_cast<std::size_t>(r * image.columns + c)]);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  std::map<ui::Attribute, char> spare;  // attribute -> letter
  std::vector<ui::Attribute> spare_order;
  bool role_used[std::size(kRoles)] = {};
  out += "attributes\n";
  for (int r = 0; r < image.rows; ++r) {
    for (int c = 0; c < image.columns; ++c) {
      const ui::Attribute a = image.attributes[static_cast<std::size_t>(r * image.columns + c)];
      char letter = 0;
      for (std::size_t i = 0; i < std::size(kRoles) && !letter; ++i) {
        if (kRoles[i].value == a) {
          letter = kRoles[i].letter;
          role_used[i] = true;
        }
      }
      if (!letter) {
        auto it = spare.find(a);
        if (it == spare.end()) {
          const std::size_t n = spare.size();
          it = spare.emplace(a, n < kSpareLetters.size() ? kSpareLetters[n] : '?').first;
          spare_order.push_back(a);
        }
        letter = it->second;
      }
      out += letter;
    }
    out += '\n';
  }
  char hex[8];
  for (std::size_t i = 0; i < std::size(kRoles); ++i) {
    if (!role_used[i]) continue;
    std::snprintf(hex, sizeof hex, "%02X", kRoles[i].value);
    out += std::string(1, kRoles[i].letter) + " " + hex + " " + kRoles[i].name + "\n";
  }
  for (ui::Attribute a : spare_order) {
    std::snprintf(hex, sizeof hex, "%02X", a);
    out += std::string(1, spare[a]) + " " + hex + "\n";
  }
  return out;
}

std::string GoldenPath(std::string_view name) {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return {};
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
    if (!ok) return {};
  }
  if (name.find("//") != std::string_view::npos || name.back() == '/') return {};
  return std::string(KVX_TESTS_DIR) + "/" + std::string(name.substr(0, slash)) + "/golden/" +
         std::string(name.substr(slash + 1)) + ".screen";
}

bool UpdatingGoldens() {
  const char* v = std::getenv("KVX_UPDATE_GOLDEN");
  return v && *v && std::string_view(v) != "0";
}

::testing::AssertionResult MatchesGolden(const std::string& rendered, const std::string& path,
                                         bool update) {
  // "text", the rows, "attributes", the rows, the legend.
  const std::vector<std::string> lines = SplitLines(rendered);
  const auto heading = std::find(lines.begin(), lines.end(), "attributes");
  const std::size_t screen_rows = static_cast<std::size_t>(heading - lines.begin()) - 1;

  std::string want;
  const bool have = ReadText(path, &want);
  if (update) {
    // One run must not give two different screens to one fixture.
    static std::map<std::string, std::string> seen;
    auto [it, fresh] = seen.emplace(path, rendered);
    if (!fresh && it->second != rendered) {
      return ::testing::AssertionFailure() << "two different screens for " << path << ":\n"
                                           << Differences(it->second, rendered, screen_rows);
    }
    if (have && want == rendered) return ::testing::AssertionSuccess();
    if (!WriteText(path, rendered)) return ::testing::AssertionFailure() << "cannot write " << path;
    std::fprintf(stderr, "golden screen %s: %s\n", have ? "updated" : "created", path.c_str());
    return ::testing::AssertionSuccess();
  }
  if (have && want == rendered) return ::testing::AssertionSuccess();
  std::string test = "<test>";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    test = std::string("'") + info->test_suite_name() + "." + info->name() + "'";
  const std::string how = "after a reviewed change: KVX_UPDATE_GOLDEN=1 ctest -R " + test +
                          " (or bash scripts/update_golden.sh " + test + ")\n";
  if (!have) {
    return ::testing::AssertionFailure() << "no golden screen " << path << "\n" << how
                                         << "the screen is:\n" << rendered;
  }
  return ::testing::AssertionFailure() << "screen differs from " << path << ": "
                                       << Differences(want, rendered, screen_rows) << how
                                       << "the screen is:\n" << TextLayer(rendered, screen_rows);
}

void ExpectScreen(const ui::CellGrid& grid, std::string_view name, const char* file, int line) {
  const std::string path = GoldenPath(name);
  if (path.empty()) {
    ADD_FAILURE_AT(file, line) << "golden screen name \"" << name << "\" is not area/name";
    return;
  }
  Report(MatchesGolden(RenderScreen(ImageOf(grid)), path, UpdatingGoldens()), file, line);
}

void ExpectScreen(PtySession& session, std::string_view name, const char* file, int line) {
  const std::string path = GoldenPath(name);
  if (path.empty()) {
    ADD_FAILURE_AT(file, line) << "golden screen name \"" << name << "\" is not area/name";
    return;
  }
  std::string want;
  if (!UpdatingGoldens() && ReadText(path, &want)) {
    session.WaitFor([&] { return RenderScreen(ImageOf(session)) == want; });
  } else {
    session.Settle();
  }
  Report(MatchesGolden(RenderScreen(ImageOf(session)), path, UpdatingGoldens()), file, line);
}

}  // namespace kvx::test
