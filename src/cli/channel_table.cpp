#include "cli/channel_table.h"

#include <cstdio>
#include <vector>

#include "cli/value_syntax.h"
#include "custdata/channel_bank.h"
#include "custdata/value_conversions.h"

namespace kvx::cli {
namespace {

// One channel record as it is listed.
struct ChannelRow {
  unsigned number;
  std::string name;  // code page 437, trailing NULs dropped
  std::uint16_t tx_code, rx_code;
  std::optional<double> tx_mhz, rx_mhz;  // none without a band, and tx none on a receive-only channel
  bool receive_only;
  bool high_power, high_squelch, locked;
  std::optional<unsigned> tx_tone, rx_tone;  // only while CTCSS is on
};

struct BankRows {
  std::uint8_t bank;
  std::string name;
  std::vector<ChannelRow> channels;
};

std::string StoredText(const CustomerDataImage& image, ParameterNumber p, std::uint8_t i1, std::uint16_t i2) {
  std::string text = image.ReadParameterText(p, i1, i2, 0, 12);
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

std::optional<double> Mhz(std::uint16_t code, std::optional<double> base) {
  if (!base) return std::nullopt;
  return FrequencyFromCode(code, *base);
}

std::vector<BankRows> Collect(const CustomerDataImage& image, std::optional<std::uint8_t> only) {
  const std::uint8_t first = only.value_or(0);
  const int end = only ? first + 1 : image.BankCount();
  HardwareCode code{};
  const std::string raw = image.ReadHardwareCode();
  std::copy_n(raw.begin(), std::min(raw.size(), code.size()), code.begin());
  const auto band = DecodeHardwareCodeField(std::string_view(code.data(), kHardwareCodeCharacters),
                                            kFieldFrequencyBand);
  const std::optional<double> base = band ? BandBaseMHz(*band) : std::nullopt;
  std::vector<BankRows> banks;
  for (int b = first; b < end; ++b) {
    const auto bank = static_cast<std::uint8_t>(b);
    BankRows rows{bank, StoredText(image, 280, bank, 0), {}};
    // A count may claim records the file does not hold: the first one
    // missing ends the bank.
    for (std::uint16_t c = 0; c < image.ChannelCount(bank) && image.ParameterAddress(0, bank, c, 0).Valid(); ++c) {
      auto value = [&](ParameterNumber p, std::uint8_t size = 1) {
        return image.ReadParameterValue(p, bank, c, 0, size);
      };
      ChannelRow row{};
      row.number = value(0, 2) & 0x3FF;
      row.name = StoredText(image, 1, bank, c);
      row.tx_code = static_cast<std::uint16_t>(value(2, 2));
      row.rx_code = static_cast<std::uint16_t>(value(3, 2));
      row.tx_mhz = Mhz(row.tx_code, base);
      row.receive_only = row.tx_code == channel::kNoTransmit;
      if (row.receive_only) row.tx_mhz.reset();
      row.rx_mhz = Mhz(row.rx_code, base);
      row.high_power = value(9) != 0;
      row.high_squelch = value(10) != 0;
      row.locked = value(16) != 0;
      if (value(17) != 0) row.tx_tone = value(21);
      if (value(18) != 0) row.rx_tone = value(22);
      rows.channels.push_back(std::move(row));
    }
    banks.push_back(std::move(rows));
  }
  return banks;
}

std::string Format(const char* format, auto... values) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::string FrequencyText(std::optional<double> mhz) { return mhz ? Format("%.5f", *mhz) : "-"; }
std::string ToneText(std::optional<unsigned> tone) { return tone ? std::to_string(*tone) : "-"; }

// Pads UTF-8 text to `width` characters.
std::string Padded(const std::string& utf8, std::size_t width) {
  std::size_t characters = 0;
  for (const char ch : utf8) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return utf8 + std::string(width > characters ? width - characters : 0, ' ');
}

std::string JsonNumber(std::optional<double> mhz) { return mhz ? Format("%.5f", *mhz) : "null"; }
std::string JsonNumber(std::optional<unsigned> n) { return n ? std::to_string(*n) : "null"; }

}  // namespace

std::string ChannelTableText(const CustomerDataImage& image, std::optional<std::uint8_t> bank) {
  std::string out;
  for (const BankRows& b : Collect(image, bank)) {
    if (!out.empty()) out += "\n";
    out += Format("bank %u", static_cast<unsigned>(b.bank)) + " " + JsonString(b.name) + ": " +
           std::to_string(b.channels.size()) + (b.channels.size() == 1 ? " channel\n" : " channels\n");
    if (b.channels.empty()) continue;
    out += "No.   Name          TX MHz      RX MHz      Power  Squelch  TX tone  RX tone  Locked\n";
    for (const ChannelRow& c : b.channels) {
      out += Format("%-5u ", c.number) + Padded(TextToUtf8(c.name), 13) + " " +
             Format("%-11s %-11s ", c.receive_only ? "" : FrequencyText(c.tx_mhz).c_str(),
                    FrequencyText(c.rx_mhz).c_str()) +
             Format("%-6s %-8s %-8s %-8s %s\n", c.high_power ? "High" : "Low", c.high_squelch ? "High" : "Low",
                    ToneText(c.tx_tone).c_str(), ToneText(c.rx_tone).c_str(), c.locked ? "yes" : "no");
    }
  }
  return out;
}

std::string ChannelTableJson(const CustomerDataImage& image, std::optional<std::uint8_t> bank,
                             std::string_view path) {
  std::string out = "{\n  \"schema\": \"kvx40-cli channels 1\",\n  \"file\": " + JsonPathString(path) + ",\n";
  out += "  \"banks\": [";
  bool first_bank = true;
  for (const BankRows& b : Collect(image, bank)) {
    out += first_bank ? "\n" : ",\n";
    first_bank = false;
    out += "    {\"bank\": " + std::to_string(b.bank) + ", \"name\": " + JsonString(b.name) + ", \"channels\": [";
    bool first = true;
    for (const ChannelRow& c : b.channels) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "      {\"number\": " + std::to_string(c.number) + ", \"name\": " + JsonString(c.name) +
             ", \"tx_code\": " + std::to_string(c.tx_code) + ", \"tx_mhz\": " + JsonNumber(c.tx_mhz) +
             ", \"rx_code\": " + std::to_string(c.rx_code) + ", \"rx_mhz\": " + JsonNumber(c.rx_mhz) +
             ", \"power\": \"" + (c.high_power ? "high" : "low") + "\", \"squelch\": \"" +
             (c.high_squelch ? "high" : "low") + "\", \"tx_ctcss_tone\": " + JsonNumber(c.tx_tone) +
             ", \"rx_ctcss_tone\": " + JsonNumber(c.rx_tone) + ", \"locked\": " + (c.locked ? "true" : "false") +
             "}";
    }
    out += first ? "]}" : "\n    ]}";
  }
  out += first_bank ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace kvx::cli
