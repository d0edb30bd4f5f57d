// The differences between two customer data images, parameter by
// parameter: for kvx40-cli diff and for verify's report.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "custdata/customer_data_image.h"

namespace kvx::cli {

struct DiffSide {
  const CustomerDataImage* image = nullptr;
  std::optional<std::string> description;  // compared when both sides have one
  std::optional<std::string> notes;        // likewise
};

enum class DifferenceKind : std::uint8_t {
  kParameter,          // an element whose values differ, or that one side lacks
  kHardwareCodeField,  // a field of 219
  kChannelOnlyInA,
  kChannelOnlyInB,
  kDescription,
  kNotes,
};

struct DataDifference {
  DifferenceKind kind = DifferenceKind::kParameter;
  ParameterNumber p = 0;  // kParameter; 219 for a field
  std::uint8_t i1 = 0;    // bank of a channel; the field of 219
  std::uint16_t i2 = 0;   // A's place of a channel (B's for one only in B)
  std::uint8_t i3 = 0;
  int channel = -1;       // the channel number (parameter 0) of a channel element
  std::string label;      // "bank 0 channel 7: transmit frequency", "frequency_band"
  std::string value_kind; // "number", "text", "bytes"; "" for the others
  // Values as get prints them ("" = that side lacks it) and as JSON values.
  std::string a, b;
  std::string a_json = "null", b_json = "null";
};

// Channel parameters are matched by bank and channel number; a channel that
// only one side holds is one difference, its parameters are not listed.
std::vector<DataDifference> DiffCustomerData(const DiffSide& a, const DiffSide& b);

// One line per difference, as diff prints it: "parameter 2 (0, 3, 0) bank 0
// channel 4: transmit frequency: 12000 -> 12040".
// A channel only one side holds is told "only in <that side's name>".
std::string DifferenceLine(const DataDifference& d, std::string_view a_name, std::string_view b_name);
// One JSON object.
std::string DifferenceJson(const DataDifference& d);

}  // namespace kvx::cli
