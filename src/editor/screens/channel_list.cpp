#include "editor/screens/channel_list.h"

#include <cstdio>

#include "custdata/value_conversions.h"
#include "editor/screens/search_group_records.h"
#include "ui/menu.h"

namespace kvx {

namespace {

constexpr std::uint8_t kNameLength = 12;
constexpr int kListRows = 16;

std::string Name(const CustomerDataImage& image, ParameterNumber p, std::uint8_t bank, std::uint16_t element) {
  std::string name = image.ReadParameterText(p, bank, element, 0, kNameLength);
  name.resize(std::min(name.size(), name.find('\0')));
  return name;
}

std::string NumberAndName(std::uint16_t number, const std::string& name) {
  char line[32];
  std::snprintf(line, sizeof line, "%03u  %-12s  ", static_cast<unsigned>(number), name.c_str());
  return line;
}

std::string Frequency(std::uint16_t code, double base) {
  char text[24];
  std::snprintf(text, sizeof text, "%3.5f", FrequencyFromCode(code, base));
  return text;
}

}  // namespace

std::vector<ChannelListLine> ChannelListLines(const CustomerDataImage& image, std::uint8_t bank,
                                              ChannelListMode mode) {
  std::vector<ChannelListLine> lines;
  if (mode != ChannelListMode::Groups) {
    std::uint8_t band = 0xFF;
    image.ReadParameter(kParamHardwareCode, kFieldFrequencyBand, 0, 0, &band, 1);
    const double base = BandBaseMHz(band).value_or(0.0);
    const std::uint16_t channels = image.ChannelCount(bank);
    // A count beyond the records stored lists only the records there are.
    for (std::uint16_t c = 0; c < channels && image.ParameterAddress(kParamChannelNumber, bank, c, 0).Valid(); ++c) {
      const auto number = static_cast<std::uint16_t>(image.ReadParameterValue(kParamChannelNumber, bank, c, 0, 2));
      const auto tx = static_cast<std::uint16_t>(image.ReadParameterValue(kParamTransmitFrequency, bank, c, 0, 2));
      const auto rx = static_cast<std::uint16_t>(image.ReadParameterValue(kParamReceiveFrequency, bank, c, 0, 2));
      const std::string rx_text = Frequency(rx, base);
      const std::string tx_text = tx == kNoEntry ? std::string(rx_text.size(), ' ') : Frequency(tx, base);
      lines.push_back({number, NumberAndName(number, Name(image, kParamChannelName, bank, c)) + tx_text + "  " + rx_text});
    }
  }
  if (mode != ChannelListMode::Channels) {
    const std::uint8_t groups = image.SearchGroupCount(bank);
    for (std::uint16_t g = 0; g < groups; ++g) {
      const std::uint16_t number = SearchGroupNumber(image, bank, g);
      std::string text = NumberAndName(number, Name(image, kParamGroupName, bank, g));
      text.resize(text.find_last_not_of(' ') + 1);
      lines.push_back({number, std::move(text)});
    }
  }
  return lines;
}

std::optional<std::uint16_t> ChannelList(std::uint8_t bank, std::string_view current, ChannelListMode mode) {
  const std::vector<ChannelListLine> lines = ChannelListLines(TheCustomerData(), bank, mode);
  std::string typed(current);
  const int number = ParseChannelNumber(typed);
  std::vector<ui::MenuItem> items;
  ui::MenuOptions options;
  options.max_rows = kListRows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto value = static_cast<std::int16_t>(k);
    if (number >= 0 && lines[k].number == number && options.selected_value < 0) options.selected_value = value;
    items.push_back({lines[k].text, value});
  }
  const int chosen = ui::ShowMenu(items, options);
  if (chosen < 0 || chosen >= static_cast<int>(lines.size())) return std::nullopt;
  return lines[static_cast<std::size_t>(chosen)].number;
}

}  // namespace kvx
