#include "cli/data_diff.h"

#include <map>
#include <tuple>

#include "cli/file_data.h"
#include "cli/value_syntax.h"
#include "custdata/parameter_shapes.h"

namespace kvx::cli {
namespace {

// Labels of the parameters a technician compares most; the rest are named
// by their place.
struct ParameterLabel {
  ParameterNumber p;
  std::string_view label;
};
constexpr ParameterLabel kLabels[] = {
    {0, "channel number"},       {1, "name"},              {2, "transmit frequency"},
    {3, "receive frequency"},    {4, "selcall identity"},  {5, "mode"},
    {6, "clock pulling"},        {7, "transmit raster"},   {8, "receive raster"},
    {9, "power"},                {10, "squelch"},          {11, "protected"},
    {12, "DTMF"},                {13, "transmit selcall"}, {14, "receive selcall"},
    {15, "TX inhibit"},          {16, "locked"},           {17, "transmit CTCSS"},
    {18, "receive CTCSS"},       {19, "security"},         {20, "LET"},
    {21, "transmit CTCSS tone"}, {22, "receive CTCSS tone"}, {186, "data version"},
    {190, "package number"},     {205, "programmer serial"}, {277, "bank search groups"},
    {279, "bank channels"},      {280, "bank name"},       {281, "search group number"},
    {282, "search group name"},  {283, "search group list"}, {356, "spacing"},
};

std::string_view LabelOf(ParameterNumber p) {
  for (const ParameterLabel& l : kLabels) {
    if (l.p == p) return l.label;
  }
  return {};
}

// A channel element by bank, channel number and the how-manieth record of
// that number it is in the bank (numbers should be unique; a damaged file
// may repeat one).
using ChannelKey = std::tuple<int, int, int>;  // bank, number, occurrence
using ElementKey = std::tuple<int, int, int, int, int>;  // p, i1, i2 or number, occurrence, i3

struct Element {
  ElementName name;
  int channel = -1;
  std::vector<std::uint8_t> bytes;
};

struct Side {
  std::map<ChannelKey, int> channels;  // -> place in the bank
  std::map<std::pair<int, int>, ChannelKey> by_place;  // (bank, place) -> key
  std::map<ElementKey, Element> elements;
};

Side Collect(const CustomerDataImage& image) {
  Side side;
  std::map<std::pair<int, int>, int> seen;  // (bank, number) -> records so far
  ForEachElement(image, [&](const ElementName& e) {
    if (e.p != 0) return;
    const int number = static_cast<int>(image.ReadParameterRawValue(0, e.i1, e.i2, 0) & 0x3FF);
    const ChannelKey key{e.i1, number, seen[{e.i1, number}]++};
    side.channels[key] = e.i2;
    side.by_place[{e.i1, e.i2}] = key;
  });
  ForEachElement(image, [&](const ElementName& e) {
    if (e.shape.kind == ValueKind::kHardwareCode) return;
    Element element{e, -1, std::vector<std::uint8_t>(e.shape.size, 0)};
    image.ReadParameterRaw(e.p, e.i1, e.i2, e.i3, element.bytes.data(), e.shape.size);
    ElementKey key{e.p, e.i1, e.i2, 0, e.i3};
    if (IsChannelParameter(e.p)) {
      const auto place = side.by_place.find({e.i1, e.i2});
      if (place == side.by_place.end()) return;  // a record parameter 0 does not list
      const auto& [bank, number, occurrence] = place->second;
      element.channel = number;
      key = {e.p, bank, number, occurrence, e.i3};
    }
    side.elements.emplace(key, std::move(element));
  });
  return side;
}

std::string Label(const Element& e) {
  std::string place;
  if (e.channel >= 0) {
    place = "bank " + std::to_string(e.name.i1) + " channel " + std::to_string(e.channel);
  }
  const std::string_view label = LabelOf(e.name.p);
  if (place.empty()) return std::string(label);
  return label.empty() ? place : place + ": " + std::string(label);
}

DataDifference ParameterDifference(const Element* a, const Element* b) {
  const Element& e = a != nullptr ? *a : *b;
  DataDifference d;
  d.p = e.name.p;
  d.i1 = e.name.i1;
  d.i2 = e.name.i2;
  d.i3 = e.name.i3;
  d.channel = e.channel;
  d.label = Label(e);
  d.value_kind = std::string(ValueKindName(e.name.shape.kind));
  const auto fill = [&](const Element* side, std::string& text, std::string& json) {
    if (side == nullptr) return;
    text = FormatValue(side->bytes, side->name.shape);
    json = side->name.shape.kind == ValueKind::kBytes ? "\"" + text + "\"" : text;
  };
  fill(a, d.a, d.a_json);
  fill(b, d.b, d.b_json);
  return d;
}

void DiffElements(const Side& a, const Side& b, std::vector<DataDifference>& out) {
  // Both maps are ordered by the same key: walk them together.
  auto ia = a.elements.begin();
  auto ib = b.elements.begin();
  const auto channel_missing = [](const Side& other, const Element& e, const ElementKey& key) {
    if (e.channel < 0) return false;
    return !other.channels.contains({std::get<1>(key), std::get<2>(key), std::get<3>(key)});
  };
  while (ia != a.elements.end() || ib != b.elements.end()) {
    if (ib == b.elements.end() || (ia != a.elements.end() && ia->first < ib->first)) {
      if (!channel_missing(b, ia->second, ia->first)) out.push_back(ParameterDifference(&ia->second, nullptr));
      ++ia;
    } else if (ia == a.elements.end() || ib->first < ia->first) {
      if (!channel_missing(a, ib->second, ib->first)) out.push_back(ParameterDifference(nullptr, &ib->second));
      ++ib;
    } else {
      if (ia->second.bytes != ib->second.bytes) out.push_back(ParameterDifference(&ia->second, &ib->second));
      ++ia;
      ++ib;
    }
  }
}

void DiffChannels(const Side& a, const Side& b, std::vector<DataDifference>& out) {
  const auto only = [&](const Side& here, const Side& there, DifferenceKind kind) {
    for (const auto& [key, place] : here.channels) {
      if (there.channels.contains(key)) continue;
      DataDifference d;
      d.kind = kind;
      d.i1 = static_cast<std::uint8_t>(std::get<0>(key));
      d.i2 = static_cast<std::uint16_t>(place);
      d.channel = std::get<1>(key);
      d.label = "bank " + std::to_string(d.i1) + " channel " + std::to_string(d.channel);
      out.push_back(d);
    }
  };
  only(a, b, DifferenceKind::kChannelOnlyInA);
  only(b, a, DifferenceKind::kChannelOnlyInB);
}

void DiffHardwareCode(const CustomerDataImage& a, const CustomerDataImage& b, std::vector<DataDifference>& out) {
  if (a.MainBlockSize() == 0 || b.MainBlockSize() == 0) return;
  const std::string ca = HardwareCodeText(a), cb = HardwareCodeText(b);
  for (int f = 0; f < kHardwareCodeFieldCount; ++f) {
    const HardwareCodeField& field = kHardwareCodeFields[static_cast<std::size_t>(f)];
    const std::string ra = ca.substr(field.first, field.length), rb = cb.substr(field.first, field.length);
    if (ra == rb) continue;
    DataDifference d;
    d.kind = DifferenceKind::kHardwareCodeField;
    d.p = 219;
    d.i1 = static_cast<std::uint8_t>(f);
    d.label = std::string(kFieldNames[f]);
    const auto fill = [&](const std::string& code, const std::string& run, std::string& text, std::string& json) {
      const auto index = DecodeHardwareCodeField(std::string_view(code), f);
      const std::string i = index ? std::to_string(*index) : "null";
      text = JsonString(run) + " (index " + (index ? i : std::string("none")) + ")";
      json = "{\"characters\": " + JsonString(run) + ", \"index\": " + i + "}";
    };
    fill(ca, ra, d.a, d.a_json);
    fill(cb, rb, d.b, d.b_json);
    out.push_back(d);
  }
}

void DiffText(const std::optional<std::string>& a, const std::optional<std::string>& b, DifferenceKind kind,
              std::vector<DataDifference>& out) {
  if (!a || !b || *a == *b) return;
  DataDifference d;
  d.kind = kind;
  d.label = kind == DifferenceKind::kNotes ? "notes" : "description";
  d.a = d.a_json = JsonString(*a);
  d.b = d.b_json = JsonString(*b);
  out.push_back(d);
}

// Built by appending: GCC 12's -Wrestrict misreads "literal" + string.
std::string Indices(const DataDifference& d) {
  std::string s = "(";
  s += std::to_string(d.i1);
  s += ", ";
  s += std::to_string(d.i2);
  s += ", ";
  s += std::to_string(d.i3);
  s += ')';
  return s;
}

}  // namespace

std::vector<DataDifference> DiffCustomerData(const DiffSide& a, const DiffSide& b) {
  std::vector<DataDifference> out;
  DiffText(a.description, b.description, DifferenceKind::kDescription, out);
  DiffText(a.notes, b.notes, DifferenceKind::kNotes, out);
  DiffHardwareCode(*a.image, *b.image, out);
  const Side sa = Collect(*a.image), sb = Collect(*b.image);
  DiffChannels(sa, sb, out);
  DiffElements(sa, sb, out);
  return out;
}

std::string DifferenceLine(const DataDifference& d, std::string_view a_name, std::string_view b_name) {
  const auto value = [](const std::string& v) { return v.empty() ? std::string("(none)") : v; };
  switch (d.kind) {
    case DifferenceKind::kParameter: {
      std::string line = "parameter ";
      line += std::to_string(d.p);
      line += ' ';
      line += Indices(d);
      if (!d.label.empty()) {
        line += ' ';
        line += d.label;
      }
      line += ": ";
      line += value(d.a);
      line += " -> ";
      line += value(d.b);
      return line;
    }
    case DifferenceKind::kHardwareCodeField:
      return "hardware code field " + std::to_string(d.i1) + " " + d.label + ": " + d.a + " -> " + d.b;
    case DifferenceKind::kChannelOnlyInA: return d.label + ": only in " + std::string(a_name);
    case DifferenceKind::kChannelOnlyInB: return d.label + ": only in " + std::string(b_name);
    case DifferenceKind::kDescription:
    case DifferenceKind::kNotes: return d.label + ": " + d.a + " -> " + d.b;
  }
  return {};
}

std::string DifferenceJson(const DataDifference& d) {
  const auto common = [&](std::string_view what) { return "{\"what\": \"" + std::string(what) + "\""; };
  switch (d.kind) {
    case DifferenceKind::kParameter:
      return common("parameter") + ", \"p\": " + std::to_string(d.p) + ", \"i1\": " + std::to_string(d.i1) +
             ", \"i2\": " + std::to_string(d.i2) + ", \"i3\": " + std::to_string(d.i3) +
             ", \"channel\": " + (d.channel >= 0 ? std::to_string(d.channel) : "null") +
             ", \"label\": " + JsonString(d.label) + ", \"kind\": \"" + d.value_kind + "\", \"a\": " + d.a_json +
             ", \"b\": " + d.b_json + "}";
    case DifferenceKind::kHardwareCodeField:
      return common("hardware_code_field") + ", \"field\": " + std::to_string(d.i1) + ", \"name\": \"" + d.label +
             "\", \"a\": " + d.a_json + ", \"b\": " + d.b_json + "}";
    case DifferenceKind::kChannelOnlyInA:
    case DifferenceKind::kChannelOnlyInB:
      return common(d.kind == DifferenceKind::kChannelOnlyInA ? "channel_only_in_a" : "channel_only_in_b") +
             ", \"bank\": " + std::to_string(d.i1) + ", \"number\": " + std::to_string(d.channel) +
             ", \"i2\": " + std::to_string(d.i2) + "}";
    case DifferenceKind::kDescription:
    case DifferenceKind::kNotes:
      return common(d.label) + ", \"a\": " + d.a_json + ", \"b\": " + d.b_json + "}";
  }
  return {};
}

}  // namespace kvx::cli
