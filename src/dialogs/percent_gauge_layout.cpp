#include "dialogs/percent_gauge_layout.h"

#include <algorithm>
#include <string_view>

namespace kvx {

namespace {

constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4', kVertical = '\xB3', kTickDown = '\xC2', kTickUp = '\xC1';
constexpr char kBlock = '\xDB';

void Place(std::string& row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    if (c >= 0 && c < static_cast<int>(row.size())) row[static_cast<std::size_t>(c)] = text[i];
  }
}

std::string PercentText(int value) { return std::to_string(value) + "%"; }

}  // namespace

PercentGauge LayOutPercentGauge(int low, int high, int value, int width, int mark) {
  PercentGauge g{};
  width = std::clamp(width, 0, 255);
  const auto w = static_cast<std::size_t>(width);
  const int span = high - low;
  if (span > 0) {
    g.mark_column = static_cast<int>(static_cast<double>(mark - low) / span * width);
    g.bar_length = std::clamp((width - 1) * (value - low) / span, 0, std::max(0, width - 2));
  }
  g.mark_column = std::clamp(g.mark_column, 0, std::max(0, width - 1));

  std::string scale(w, ' ');
  Place(scale, 0, PercentText(low));
  std::string high_text = PercentText(high);
  Place(scale, width - static_cast<int>(high_text.size()), high_text);
  if (low < mark) {
    std::string mark_text = PercentText(mark);
    Place(scale, g.mark_column + 2 - static_cast<int>(mark_text.size()), mark_text);
  }

  std::string top(w, kHorizontal), middle(w, ' '), bottom(w, kHorizontal);
  if (width > 0) {
    top.front() = kTopLeft;
    top.back() = kTopRight;
    bottom.front() = kBottomLeft;
    bottom.back() = kBottomRight;
    middle.front() = middle.back() = kVertical;
    if (g.mark_column > 0 && g.mark_column < width - 1) {
      top[static_cast<std::size_t>(g.mark_column)] = kTickDown;
      bottom[static_cast<std::size_t>(g.mark_column)] = kTickUp;
    }
    for (int i = 0; i < g.bar_length; ++i) middle[static_cast<std::size_t>(1 + i)] = kBlock;
  }
  g.rows = {scale, top, middle, bottom};
  return g;
}

}  // namespace kvx
