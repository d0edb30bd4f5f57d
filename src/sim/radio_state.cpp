#include "sim/radio_state.h"

#include "platform/regular_file.h"
#include "platform/file_places.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>


namespace kvx::sim {
namespace {

std::string Hex(const std::uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

bool Unhex(const std::string& s, std::vector<std::uint8_t>& out) {
  out.clear();
  int high = -1;
  for (char c : s) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c == ' ' || c == '\t') continue;
    else return false;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return high < 0;
}

struct SensorRow {
  const char* name;
  SensorBehaviour RadioState::*member;
};
constexpr SensorRow kSensors[] = {
    {"speech", &RadioState::speech},
    {"afc", &RadioState::afc},
    {"signal", &RadioState::signal},
    {"battery_temperature", &RadioState::battery_temperature},
    {"battery_type", &RadioState::battery_type},
    {"battery_voltage", &RadioState::battery_voltage},
    {"volume", &RadioState::volume},
    {"rotary", &RadioState::rotary},
    {"mic_keys", &RadioState::mic_keys},
    {"accessory", &RadioState::accessory},
    {"remote_pin", &RadioState::remote_pin},
};

bool Number(const std::string& s, unsigned long max, unsigned long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(s.c_str(), &end, 0);
  return errno == 0 && *end == '\0' && out <= max;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool SetRadioSerialNumber(RadioState& state, std::string_view serial) {
  if (serial.empty() || serial.size() > kRadioInfoSerialSize) return false;
  for (const char c : serial)
    if (c < 0x21 || c > 0x7E) return false;
  auto at = state.radio_information.begin() + kRadioInfoSerialNumber;
  std::fill(at, at + kRadioInfoSerialSize, ' ');
  std::copy(serial.begin(), serial.end(), at);
  return true;
}

std::string RadioSerialNumber(const RadioState& state) {
  const auto at = state.radio_information.begin() + kRadioInfoSerialNumber;
  std::string serial(at, at + kRadioInfoSerialSize);
  while (!serial.empty() && serial.back() == ' ') serial.pop_back();
  // Only a text that SetRadioSerialNumber gives back byte for byte.
  RadioState probe;
  if (!SetRadioSerialNumber(probe, serial) ||
      !std::equal(at, at + kRadioInfoSerialSize, probe.radio_information.begin() + kRadioInfoSerialNumber))
    return {};
  return serial;
}

std::string FormatRadioState(const RadioState& s) {
  std::ostringstream o;
  o << "# kvx40-radio state: name = value; binary values in hex\n";
  o << "hardware_code = " << s.hardware_code << "\n";
  o << "software_part_number = " << s.software_part_number << "\n";
  o << "application_package = " << s.application_package << "\n";
  o << "build_label = " << s.build_label << "\n";
  o << "state_byte = " << static_cast<int>(s.state_byte) << "\n";
  o << "digital_offset = " << static_cast<int>(s.digital_offset) << "\n";
  o << "battery_type_value = " << static_cast<int>(s.battery_type_value) << "\n";
  o << "rotary_position = " << static_cast<int>(s.rotary_position) << "\n";
  o << "accessory_value = " << static_cast<int>(s.accessory_value) << "\n";
  o << "# sensor.NAME = base swing period_seconds\n";
  for (const auto& row : kSensors) {
    const SensorBehaviour& b = s.*row.member;
    o << "sensor." << row.name << " = " << int(b.base) << " " << int(b.swing) << " " << b.period_s << "\n";
  }
  o << "radio_information = " << Hex(s.radio_information.data(), s.radio_information.size()) << "\n";
  // After the block it overrides, so that the file can give a radio its own serial number.
  if (const std::string serial = RadioSerialNumber(s); !serial.empty()) o << "serial = " << serial << "\n";
  o << "customer_data = " << Hex(s.customer_data.data(), s.customer_data.size()) << "\n";
  o << "software = " << Hex(s.software.data(), s.software.size()) << "\n";
  return o.str();
}

bool ParseRadioState(const std::string& text, RadioState& s, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return bad("expected name = value");
    const std::string key = Trim(line.substr(0, eq));
    // Texts keep their blanks (a build label may end in some); only the
    // blank after '=' is dropped.
    std::string value = line.substr(eq + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    unsigned long n = 0;
    std::vector<std::uint8_t> bytes;
    if (key == "hardware_code") {
      if (value.size() > 17) return bad("hardware code longer than 17 characters");
      s.hardware_code = value;
    } else if (key == "software_part_number" || key == "application_package" || key == "build_label") {
      // Each goes out whole in one reply, which carries at most 256 data bytes.
      if (value.size() > 256) return bad(key + " longer than 256 characters");
      (key == "software_part_number" ? s.software_part_number
       : key == "application_package" ? s.application_package
                                      : s.build_label) = value;
    } else if (key == "state_byte" || key == "digital_offset" || key == "battery_type_value" ||
               key == "rotary_position" || key == "accessory_value") {
      if (!Number(Trim(value), 255, n)) return bad(key + " must be 0..255");
      std::uint8_t& target = key == "state_byte"           ? s.state_byte
                             : key == "digital_offset"     ? s.digital_offset
                             : key == "battery_type_value" ? s.battery_type_value
                             : key == "rotary_position"    ? s.rotary_position
                                                           : s.accessory_value;
      target = static_cast<std::uint8_t>(n);
    } else if (key.rfind("sensor.", 0) == 0) {
      const SensorRow* row = nullptr;
      for (const auto& r : kSensors)
        if (key.substr(7) == r.name) row = &r;
      if (!row) return bad("unknown sensor " + key.substr(7));
      std::istringstream v(value);
      unsigned base, swing, period;
      if (!(v >> base >> swing >> period) || base > 255 || swing > 255 || period == 0 || period > 65535)
        return bad("sensor needs base (0..255) swing (0..255) period (1..65535 s)");
      s.*(row->member) = {static_cast<std::uint8_t>(base), static_cast<std::uint8_t>(swing),
                          static_cast<std::uint16_t>(period)};
    } else if (key == "radio_information") {
      if (!Unhex(value, bytes) || bytes.size() != kRadioInfoSize) return bad("radio_information needs 101 hex bytes");
      std::copy(bytes.begin(), bytes.end(), s.radio_information.begin());
    } else if (key == "serial") {
      if (!SetRadioSerialNumber(s, value)) return bad("serial needs 1 to 8 printable characters");
    } else if (key == "customer_data") {
      if (!Unhex(value, bytes) || bytes.size() > 0xFFFF * 256u) return bad("customer_data is not hex");
      s.customer_data = bytes;
    } else if (key == "software") {
      if (!Unhex(value, bytes) || bytes.size() > 0xFFFF * 256u) return bad("software is not hex");
      s.software = bytes;
    } else {
      return bad("unknown name " + key);
    }
  }
  return true;
}

bool LoadRadioState(const std::string& path, RadioState& state, std::string& error) {
  // Both images at their largest, as hex, and room for the rest.
  constexpr std::size_t kMaxStateBytes = 4 * 0xFFFF * 256u + 65536;
  std::string text;
  if (const FileProblem problem = ReadRegularFile(path, kMaxStateBytes, text)) {
    error = path + ": " + FileProblemText(problem, kMaxStateBytes);
    return false;
  }
  if (!ParseRadioState(text, state, error)) {
    error = path + " " + error;
    return false;
  }
  return true;
}

bool SaveRadioState(const std::string& path, const RadioState& state, std::string& error) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    error = temp + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = FormatRadioState(state);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                       fsync(fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

std::vector<std::uint8_t> FallbackCustomerDataStream(const std::string& hardware_code) {
  constexpr std::size_t kDirectory = 44, kGeneral = 740;
  std::vector<std::uint8_t> s(kDirectory + kGeneral, 0);
  auto word = [&](int w, std::size_t v) {
    s[static_cast<std::size_t>(w) * 2] = static_cast<std::uint8_t>(v & 0xFF);
    s[static_cast<std::size_t>(w) * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  word(0, kDirectory);
  word(2, s.size());
  word(10, s.size());
  word(21, s.size());
  for (std::size_t i = 0; i < hardware_code.size() && i < 16; ++i)
    s[kDirectory + kGeneralAreaHardwareCode + i] = static_cast<std::uint8_t>(hardware_code[i]);
  return s;
}

RadioState DefaultRadioState() {
  RadioState s;
  s.hardware_code = "01H1111SA91AZ001";  // 146..174 MHz, high power, wide spacing
  s.software_part_number = "KVX40-0412B";
  s.application_package = "KVX40STD";
  s.build_label = "R4.12.07:03:KVX40";
  s.state_byte = 0;
  // Alignment values of a radio fresh from the factory.
  auto& ri = s.radio_information;
  ri[0] = 131;                                            // 23 TCXO
  ri[1] = 32;                                             // 24 discriminator offset
  ri[2] = 4;                                              // 25 audio attenuator
  for (int i = 0; i < 4; ++i) ri[3 + i] = static_cast<std::uint8_t>(20 + 6 * i);  // 26..29 squelch
  ri[7] = 5;                                              // 30 hysteresis
  for (int i = 0; i < 3; ++i) ri[8 + i] = static_cast<std::uint8_t>(40 + 50 * i);  // 31..33 search
  ri[18] = 0x40;                                          // 41 synthesiser threshold (word)
  ri[19] = 0x2B;
  for (int f = 0; f < 3; ++f) {
    ri[20 + f] = 70;                                      // 42 TCXO modulation
    ri[23 + f] = 64;                                      // 43 VCO modulation
    ri[26 + f] = static_cast<std::uint8_t>(12 + f);       // 44 front-end filter 1
    ri[29 + f] = static_cast<std::uint8_t>(14 + f);       // 45 front-end filter 2
  }
  for (int level = 0; level < 4; ++level)
    for (int f = 0; f < 6; ++f) ri[32 + 6 * level + f] = static_cast<std::uint8_t>(90 + 30 * level + f);
  std::memcpy(&ri[56], "V2.03   ", 8);                  // 50 board version
  std::memcpy(&ri[64], "40817732", 8);                  // 51 board serial number
  ri[72] = 0xEA;                                          // 352: narrowband supported
  ri[73] = 8;
  for (int i = 2; i < 18; ++i) ri[72 + i] = static_cast<std::uint8_t>(10 * i);
  for (int i = 0; i < 11; ++i) ri[90 + i] = static_cast<std::uint8_t>(30 + i);  // 355
  s.customer_data = FallbackCustomerDataStream(s.hardware_code);
  // A recognisable software image of 16 KB.
  s.software.resize(16 * 1024);
  for (std::size_t i = 0; i < s.software.size(); ++i)
    s.software[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8)) & 0xFF);
  return s;
}

RadioState StartingRadioState() {
  RadioState s = DefaultRadioState();
  RadioState loaded = s;
  std::string error;
  if (LoadRadioState(FindProgramFile(kDefaultStateFileName).path, loaded, error)) return loaded;
  return s;
}

}  // namespace kvx::sim
