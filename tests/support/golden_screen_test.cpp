// The golden screen helper: the fixture format, the diff, updating, and the
// emulator's colours read back as the attributes they were drawn with.
#include "golden_screen.h"

#include <fstream>
#include <sstream>

namespace kvx::test {
namespace {

namespace attr = ui::attr;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(GoldenScreen, TextAttributesAndTheLegendOfTheLettersUsed) {
  ui::CellGrid g;
  g.Clear(attr::kDesktop);
  g.PutText(0, 0, "KVX40", attr::kTitleLine);
  g.PutText(2, 10, "\xDA\xC4\xBF", attr::kFrame);
  g.Put(3, 11, 'R', attr::kHotLetter);
  g.Put(3, 12, 'x', 0x2E);  // no role: spare letters in order of appearance
  g.Put(3, 13, ' ', 0x07);  // a blank keeps its colour, not its place in the text
  const std::vector<std::string> lines = Lines(RenderScreen(ImageOf(g)));
  ASSERT_EQ(lines.size(), 1 + 25 + 1 + 25 + 6u);
  EXPECT_EQ(lines[0], "text");
  EXPECT_EQ(lines[1], "KVX40");
  EXPECT_EQ(lines[3], "          ┌─┐");
  EXPECT_EQ(lines[4], "           Rx");
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], "attributes");
  EXPECT_EQ(lines[27], "TTTTT" + std::string(75, '.'));
  EXPECT_EQ(lines[29], std::string(10, '.') + "FFF" + std::string(67, '.'));
  EXPECT_EQ(lines[30], std::string(11, '.') + "Kab" + std::string(66, '.'));
  const std::vector<std::string> legend(lines.begin() + 52, lines.end());
  EXPECT_EQ(legend, (std::vector<std::string>{". 17 desktop", "T 30 title line, key bar", "F 7F frame",
                                               "K 74 hot letter", "a 2E", "b 07"}));
}

TEST(GoldenScreen, MissingDifferingAndUpdatedFixtures) {
  TempDir dir;
  const std::string path = dir / "area/golden/menu.screen";
  ui::CellGrid g;
  g.Clear(attr::kDesktop);
  g.PutText(5, 2, "Read file", attr::kWindow);
  const std::string before = RenderScreen(ImageOf(g));

  const auto missing = MatchesGolden(before, path, false);
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("no golden screen " + path), std::string::npos);
  EXPECT_NE(std::string(missing.message()).find("KVX_UPDATE_GOLDEN=1"), std::string::npos);
  EXPECT_TRUE(MatchesGolden(before, path, true));  // makes the directories too
  EXPECT_EQ(Slurp(path), before);
  EXPECT_TRUE(MatchesGolden(before, path, false));

  g.PutText(5, 2, "Rewrite file", attr::kWindow);
  g.Put(5, 2, 'R', attr::kHotLetter);
  const std::string after = RenderScreen(ImageOf(g));
  const auto differs = MatchesGolden(after, path, false);
  ASSERT_FALSE(differs);
  const std::string message = differs.message();
  EXPECT_NE(message.find("10 characters and 4 attributes differ"), std::string::npos) << message;
  EXPECT_NE(message.find("text row 5:\n"
                         "  want |  Read file\n"
                         "  got  |  Rewrite file\n"
                         "            ^^^^^^^^^^\n"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("attributes row 5:\n"
                         "  want |..WWWWWWWWW....."),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("  got  |..KWWWWWWWWWWW..."), std::string::npos) << message;
  EXPECT_NE(message.find("\n          ^        ^^^\n"), std::string::npos) << message;
  EXPECT_NE(message.find("legend:"), std::string::npos) << message;
  EXPECT_EQ(Slurp(path), before);  // comparing never writes

  // Updating rewrites a stale fixture; a second, different screen for the
  // same fixture in one run is an error, not a silent overwrite.
  const std::string stale = dir / "area/golden/stale.screen";
  std::ofstream(stale) << before;
  EXPECT_TRUE(MatchesGolden(after, stale, true));
  EXPECT_EQ(Slurp(stale), after);
  const auto twice = MatchesGolden(before, stale, true);
  EXPECT_FALSE(twice);
  EXPECT_NE(std::string(twice.message()).find("two different screens"), std::string::npos);
  EXPECT_EQ(Slurp(stale), after);
}

TEST(GoldenScreen, NamesAreAreaSlashName) {
  EXPECT_EQ(GoldenPath("shell/memory_status"), KVX_TESTS_DIR "/shell/golden/memory_status.screen");
  EXPECT_EQ(GoldenPath("e2e/menus/customer-1"), KVX_TESTS_DIR "/e2e/golden/menus/customer-1.screen");
  for (const char* bad : {"", "menu", "/menu", "shell/", "shell//menu", "shell/../menu", "Shell/menu",
                          "shell/menu.screen"}) {
    EXPECT_EQ(GoldenPath(bad), "") << bad;
  }
}

TEST(GoldenScreen, EmulatorColoursReadBackAsTheAttributesDrawn) {
  // As the terminal backend sends them: ANSI colour numbers, bright ones
  // as 90..97, bold where the terminal has only eight colours.
  PtySession s({.program = "/bin/sh",
                .args = {"-c", "printf '\\033[30;46mT\\033[97;44mS\\033[31;47mK\\033[1;34;47mb"
                               "\\033[0;7mr\\033[0md|'; read line"}});
  ASSERT_TRUE(s.WaitForText("TSKbrd|")) << s.ScreenText();
  const ScreenImage image = ImageOf(s);
  ASSERT_EQ(image.columns, 80);
  const std::vector<ui::Attribute> want = {attr::kTitleLine, attr::kSelected, attr::kHotLetter,
                                           ui::MakeAttribute(ui::colour::kLightBlue, ui::colour::kLightGrey),
                                           attr::kWindow,  // reversed default colours
                                           ui::MakeAttribute(ui::colour::kLightGrey, ui::colour::kBlack)};
  EXPECT_EQ(std::vector<ui::Attribute>(image.attributes.begin(), image.attributes.begin() + 6), want);
  EXPECT_EQ(image.chars.substr(0, 7), U"TSKbrd|");
}

}  // namespace
}  // namespace kvx::test
