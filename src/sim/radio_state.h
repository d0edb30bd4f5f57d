// What the simulated radio remembers between runs: its identity, customer
// data, software image, alignment values and sensor behaviour. Kept in a
// text file of "name = value" lines (binary values in hex).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::sim {

inline constexpr std::size_t kRadioInfoSize = 101;

// A sensor reading that drifts: base ± swing over `period_s` seconds.
struct SensorBehaviour {
  std::uint8_t base = 128;
  std::uint8_t swing = 0;
  std::uint16_t period_s = 10;
};

struct RadioState {
  std::string hardware_code;          // 16 code characters (sent with a NUL: 17 bytes)
  std::string software_part_number;   // at most 12 characters
  std::string application_package;    // 8 characters
  std::string build_label;            // "LLLLLLLL:NN:PPPPP" or just 8 label characters
  std::uint8_t state_byte = 0;
  std::array<std::uint8_t, kRadioInfoSize> radio_information{};
  std::vector<std::uint8_t> customer_data;  // the transferred stream
  std::vector<std::uint8_t> software;       // FLASH contents
  std::uint8_t digital_offset = 0;
  // Live readings: speech level, AFC voltage, signal strength, battery
  // temperature, battery type, battery voltage, volume, rotary switch, mic
  // keys, accessory, remote processor pin.
  SensorBehaviour speech{40, 30, 3}, afc{128, 6, 5}, signal{60, 40, 8}, battery_temperature{110, 4, 60},
      battery_type{90, 2, 20}, battery_voltage{190, 6, 30}, volume{100, 60, 12}, rotary{64, 1, 10},
      mic_keys{248, 2, 7}, accessory{96, 1, 9}, remote_pin{250, 3, 4};
  std::uint8_t battery_type_value = 2;
  std::uint8_t rotary_position = 3;
  std::uint8_t accessory_value = 3;  // on the programmer lead; 0xFF = none
};

// The radio board's serial number (parameter 51): at most 8 printable
// characters, stored blank padded. false (nothing changed) for another text.
bool SetRadioSerialNumber(RadioState& state, std::string_view serial);
// The serial number without its padding; "" when the bytes are not such a
// text (the radio information line of the state file still holds them).
std::string RadioSerialNumber(const RadioState& state);

// Text form and back. Load reports the first bad line in `error`.
std::string FormatRadioState(const RadioState& state);
bool ParseRadioState(const std::string& text, RadioState& state, std::string& error);

bool LoadRadioState(const std::string& path, RadioState& state, std::string& error);
// Written to a temporary file beside `path` and renamed over it.
bool SaveRadioState(const std::string& path, const RadioState& state, std::string& error);

// A plausible KVX40 radio. Its customer data is the small fallback stream;
// the default state file the build writes carries the image model's stream.
RadioState DefaultRadioState();

// The state a new state file starts from: "radio-state.default" beside the
// program when it is there and readable, else DefaultRadioState().
RadioState StartingRadioState();
inline constexpr const char* kDefaultStateFileName = "radio-state.default";

// A stream of the current layout for `hardware_code` (used when the image
// model offers none): directory, 740-byte general area with the code, no
// channels.
std::vector<std::uint8_t> FallbackCustomerDataStream(const std::string& hardware_code);

// Where some values live: radio information offsets and general-area offsets.
inline constexpr std::size_t kRadioInfoSerialNumber = 64;  // parameter 51, 8 characters
inline constexpr std::size_t kRadioInfoSerialSize = 8;
inline constexpr std::size_t kGeneralAreaHardwareCode = 575;  // parameter 219
inline constexpr std::size_t kGeneralAreaBatteryThresholds = 220;   // 187, 6 bytes
inline constexpr std::size_t kGeneralAreaMicKeyThresholds = 250;    // 191, 8 bytes
inline constexpr std::size_t kGeneralAreaAccessoryThresholds = 278; // 194, 10 bytes
inline constexpr std::size_t kGeneralAreaRotaryThresholds = 288;    // 195, 11 bytes

}  // namespace kvx::sim
