// The printer's bytes as a reader sees them on paper: backspaced
// overprints resolved into one line, each form feed a rule across the
// page, code page 437 as UTF-8. For review on a screen and for diffs.
#pragma once
#include <string>
#include <string_view>

namespace kvx {

inline constexpr int kPaperRuleWidth = 80;

std::string PaperText(std::string_view printed);

}  // namespace kvx
