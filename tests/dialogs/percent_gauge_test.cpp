#include "dialogs/percent_gauge_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

TEST(PercentGauge, EepromScale) {
  // The F8 status gauge: 0..120 %, 38 columns, mark at 100 %.
  PercentGauge g = LayOutPercentGauge(0, 120, 100, 38, 100);
  EXPECT_EQ(g.mark_column, 31);  // 100 / 120 * 38 = 31.67, truncated
  std::string scale = "0%" + std::string(27, ' ') + "100%" + " " + "120%";
  EXPECT_EQ(g.rows[0], scale);
  EXPECT_EQ(g.rows[0].size(), 38u);
  EXPECT_EQ(g.rows[0][32], '%');  // the mark's text ends one column right of the mark
  // Frame with ticks at the mark in both edges.
  EXPECT_EQ(g.rows[1].front(), '\xDA');
  EXPECT_EQ(g.rows[1].back(), '\xBF');
  EXPECT_EQ(g.rows[1][31], '\xC2');
  EXPECT_EQ(g.rows[3][31], '\xC1');
  EXPECT_EQ(g.rows[2].front(), '\xB3');
  EXPECT_EQ(g.rows[2].back(), '\xB3');
}

TEST(PercentGauge, BarLength) {
  struct Case {
    int low, high, value, width, bar;
  };
  const Case cases[] = {
      {0, 120, 0, 38, 0},
      {0, 120, 100, 38, 30},   // 37 * 100 / 120
      {0, 120, 101, 38, 31},
      {0, 120, 120, 38, 36},   // never more than width - 2
      {0, 120, 255, 38, 36},
      {0, 100, 50, 42, 20},    // transfer gauge: 41 * 50 / 100
      {0, 100, 100, 42, 40},
      {10, 20, 5, 20, 0},      // below low: empty
      {50, 50, 60, 20, 0},     // no range: empty, never a division by zero
  };
  for (const auto& c : cases) {
    PercentGauge g = LayOutPercentGauge(c.low, c.high, c.value, c.width, 100);
    EXPECT_EQ(g.bar_length, c.bar) << c.low << ".." << c.high << " value " << c.value;
    EXPECT_EQ(g.rows[2].find_first_not_of('\xDB', 1), static_cast<std::size_t>(1 + c.bar));
    for (const auto& row : g.rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(c.width));
  }
}

TEST(PercentGauge, NoMarkTextAtOrBelowLow) {
  PercentGauge g = LayOutPercentGauge(0, 100, 30, 42, 0);
  EXPECT_EQ(g.rows[0], "0%" + std::string(36, ' ') + "100%");
}

}  // namespace
}  // namespace kvx
