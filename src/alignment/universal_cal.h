// "Universal Cal Adjustment": every alignment value of the radio on twelve
// parameter pages, typed in directly. A value goes to the radio with its
// alignment command first and into the image only once the radio has
// acknowledged it; the tone pages edit the setup's tone tables, and the
// setup file is written when the pages are left.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "alignment/universal_cal_pages.h"
#include "hwcode/band_limits.h"
#include "platform/result.h"
#include "ui/form.h"

namespace kvx {

// What entering a typed value came to.
struct PageEntry {
  Result result = ResultOk;  // ResultOk, a failed command, or ErrOutsideBandLimits
  bool refused = false;      // not a number, or outside the field's range: nothing sent
  double mhz = 0.0;          // ErrOutsideBandLimits: the frequency entered
  BandLimits limits{};       // and the band's limits
};

// Sends `typed` for `field` and stores it once the radio took it (the tone
// pages store into the setup record, no radio command). Nothing is shown.
PageEntry EnterPageValue(const ParameterPageField& field, std::string_view typed);

// The form of page 0..11, its fields loaded from the image and the setup;
// Field::tag is the index into `fields`. nullptr when it cannot be built.
std::unique_ptr<ui::Form> BuildParameterPage(int page, const std::vector<ParameterPageField>& fields);

// The whole item: 0x80DA when a page cannot be built, else the result of
// writing the setup file; a failure has been shown.
Result UniversalCalAdjustment();
void RunUniversalCalAdjustment();

}  // namespace kvx
