// The percentage gauge as four rows of code page 437 text: a scale line and
// a framed bar.
#pragma once
#include <array>
#include <string>

namespace kvx {

struct PercentGauge {
  int mark_column;  // column of the mark (tick) inside the gauge
  int bar_length;   // block characters inside the frame, from column 1
  std::array<std::string, 4> rows;  // each `width` bytes
};

// low, high, value, width and mark are byte-sized. A high not above low
// draws an empty bar with the mark at the left end.
PercentGauge LayOutPercentGauge(int low, int high, int value, int width, int mark);

}  // namespace kvx
