// The values of the twelve alignment parameter pages as kvx40-cli
// align-dump prints them, from the image the Alignment Menu works on.
#pragma once
#include <string>

namespace kvx::cli {

// One line per value: page number, label (or the field's place when it
// has none) and the value as the page shows it.
std::string AlignmentValuesText();
// The same as one JSON object (schema in docs/cli.md).
std::string AlignmentValuesJson();

}  // namespace kvx::cli
