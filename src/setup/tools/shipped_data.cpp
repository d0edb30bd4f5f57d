#include "setup/tools/shipped_data.h"

#include <cmath>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "custdata/value_conversions.h"
#include "files/customer_data_file.h"
#include "files/file_system.h"

namespace kvx::shipped {
namespace {

// Tones 0..9, then A (group) and E (repeat); B, C, D and F are not assigned
// by the published tables and stay 0.
constexpr std::array<std::uint16_t, 16> kCcir = {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640,
                                                 1747, 1860, 2400, 0,    0,    0,    2110, 0};
constexpr std::array<std::uint16_t, 16> kEea = {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640,
                                                1747, 1860, 1055, 0,    0,    0,    2110, 0};
constexpr std::array<std::uint16_t, 16> kZvei = {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830,
                                                 2000, 2200, 2800, 0,    0,    0,    2600, 0};
constexpr std::array<std::uint16_t, 16> kDzvei = {2200, 970,  1060, 1160, 1270, 1400, 1530, 1670,
                                                  1830, 2000, 2400, 0,    0,    0,    810,  0};

// Systems 0..8 in the order of the tone-system choice (CML CCIR .. SZVEI).
const std::array<ToneSystem, 9> kSystems = {{
    {"CML CCIR", kCcir, 100},
    {"ST-500 CCIR", kCcir, 100},
    {"CML EEA", kEea, 40},
    {"ST-500 EEA", kEea, 40},
    {"CML ZVEI", kZvei, 70},
    {"ST-500 ZVEI", kZvei, 70},
    {"CML DZVEI", kDzvei, 70},
    {"ST-500 DZVEI", kDzvei, 70},
    {"SZVEI", kZvei, 70},  // no published table found: the ZVEI tones
}};

// Sensor thresholds (A/D counts): midpoints of equal steps for the rotary
// switch, the microphone keys and the accessory inputs, and battery
// thresholds per battery type. The alignment pages store measured ones.
constexpr std::uint8_t kBattery[6] = {150, 154, 158, 162, 150, 150};
constexpr std::uint8_t kRotary[11] = {12, 37, 63, 88, 114, 139, 165, 190, 216, 241, 0};
constexpr std::uint8_t kMicKeys[8] = {16, 48, 80, 112, 143, 175, 207, 239};
constexpr std::uint8_t kAccessory[10] = {12, 37, 63, 88, 114, 139, 165, 190, 216, 241};

constexpr std::uint16_t kBaudRate = 9600;
constexpr std::uint8_t kReadoutRate = 5;
constexpr std::uint8_t kPrintToFile = 2;  // "CUSTDATA.LST": no parallel port on most Linux benches
constexpr char kProgrammerIdentity[] = "KVX40DP LNX1";

// The simulated radio's own kind (market 01, high power, band A9, model Z),
// so that the sample can be downloaded to it straight away.
constexpr std::string_view kSampleHardwareCode = "01H1111SA91AZ001";

void WriteText(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::string_view text,
               std::uint8_t size) {
  (void)TheCustomerData().WriteParameterText(p, i1, i2, 0, text, size);
}
void WriteNumber(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint32_t value,
                 std::uint8_t size = 1) {
  (void)TheCustomerData().WriteParameterValue(p, i1, i2, 0, value, size);
}

void InstallDescriptorTable() {
  DescriptorTable& table = TheCustomerData().Descriptors();
  (void)table.InstallDefault();
  const std::vector<std::uint8_t> bytes(table.Bytes().begin(), table.Bytes().end());
  (void)table.Install(bytes);  // as an install leaves it
}

// A channel `offset_mhz` above the band base of the image's hardware code.
void WriteChannel(std::uint8_t bank, std::uint16_t channel, std::string_view name, double offset_mhz) {
  WriteNumber(0, bank, channel, channel + 1u, 2);
  WriteText(1, bank, channel, name, 12);
  const auto code = static_cast<std::uint16_t>(std::lround(offset_mhz * 800.0));
  WriteNumber(2, bank, channel, code, 2);
  WriteNumber(3, bank, channel, code, 2);
  const double base = WorkingBandBaseMHz().value_or(0.0);
  const std::uint8_t raster = FrequencyRaster(base + offset_mhz) == kRaster6k25 ? 1 : 0;
  WriteNumber(7, bank, channel, raster);
  WriteNumber(8, bank, channel, raster);
  WriteNumber(5, bank, channel, 1);
  WriteNumber(9, bank, channel, 1);
}

void FinishImage() {
  CustomerDataImage& image = TheCustomerData();
  image.RefreshImageHeader();
  image.SetDataModifiedFlag(false);
  image.SetDataTouchedFlag(false);
}

}  // namespace

SetupRecord ShippedSetupRecord() {
  SetupRecord r;
  r.bytes[SetupRecord::kPrinterPort] = kPrintToFile;
  r.bytes[SetupRecord::kSerialPort] = 0;
  r.SetWord(SetupRecord::kBaudRate, kBaudRate);
  r.bytes[SetupRecord::kReadoutRate] = kReadoutRate;
  std::memcpy(&r.bytes[SetupRecord::kDefaults187], kBattery, sizeof kBattery);
  std::memcpy(&r.bytes[SetupRecord::kDefaults195], kRotary, sizeof kRotary);
  std::memcpy(&r.bytes[SetupRecord::kDefaults191], kMicKeys, sizeof kMicKeys);
  std::memcpy(&r.bytes[SetupRecord::kDefaults194], kAccessory, sizeof kAccessory);
  for (std::size_t s = 0; s < kSystems.size(); ++s) {
    for (std::size_t t = 0; t < kTonesPerSystem; ++t) {
      const double hz = kSystems[s].hertz[t];
      if (hz == 0) continue;
      r.SetToneWord('A', s, t, ToneCodeFromHertz(kSystems[s].hertz[t]));
      // B: count at the highest accepted frequency, C: at the lowest.
      r.SetToneWord('B', s, t, DecodeCountFromHertz(hz * (1.0 + kDecodeTolerance)));
      r.SetToneWord('C', s, t, DecodeCountFromHertz(hz * (1.0 - kDecodeTolerance)));
      // Threshold: the tone's periods in half its nominal length.
      const double periods = hz * kSystems[s].tone_ms / 2000.0;
      r.bytes[SetupRecord::kToneTableD + s * kTonesPerSystem + t] =
          static_cast<std::uint8_t>(periods > 255.0 ? 255.0 : periods);
    }
  }
  std::memcpy(&r.bytes[SetupRecord::kProgrammerIdentity], kProgrammerIdentity,
              SetupRecord::kProgrammerIdentitySize);
  std::memcpy(&r.bytes[SetupRecord::kAlignmentFileName], kAlignmentFileName.data(),
              kAlignmentFileName.size());
  return r;
}

void LoadAlignmentImage() {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  InstallDescriptorTable();
  // Test channels that lie inside every band, 6 to 19 MHz above its base;
  // the alignment replaces the hardware code by the radio's own.
  WriteText(280, 0, 0, "ALIGNMENT", 12);
  WriteChannel(0, 0, "ALIGN LOW", 6.0);
  WriteChannel(0, 1, "ALIGN MID", 12.5);
  WriteChannel(0, 2, "ALIGN HIGH", 19.0);
  WriteChannel(0, 3, "ALIGN SQL", 12.5);
  WriteText(190, 0, 0, "ALIGN", 8);
  CustomerDataNotes() = "Alignment data: test channels low, mid and high in the band.";
  FinishImage();
}

void LoadApplicationImage() {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  InstallDescriptorTable();
  WriteText(190, 0, 0, "KVX40STD", 8);
  CustomerDataNotes() = "Transceiver application KVX40STD: template data and descriptor table.";
  FinishImage();
}

void LoadSampleImage(const SetupRecord& setup) {
  TheCustomerData() = MakeDefaultImage(kSampleHardwareCode);
  InstallDescriptorTable();
  WriteNumber(131, 0, 0, 2);  // two banks
  WriteText(280, 0, 0, "FIRE", 12);
  WriteText(280, 1, 0, "RESCUE", 12);
  const char* names[2][4] = {{"FIRE 1", "FIRE 2", "FIRE 3", "FIRE TALK"},
                             {"RESCUE 1", "RESCUE 2", "AMBULANCE", "HOSPITAL"}};
  for (std::uint8_t b = 0; b < 2; ++b) {
    for (std::uint16_t c = 0; c < 4; ++c) WriteChannel(b, c, names[b][c], 6.0 + b * 2.0 + c * 0.025);
  }
  WriteNumber(278, 0, 0, 0, 2);  // alarm channel of bank 0: channel 1
  WriteNumber(132, 0, 0, 1);     // scanning
  WriteNumber(281, 0, 0, 1, 2);
  WriteText(282, 0, 0, "ALL FIRE", 12);
  for (std::uint8_t k = 0; k < 4; ++k) WriteNumber(283, 0, 0, k + 1u, 2);
  WriteNumber(134, 0, 0, 3);  // selcall encode and decode, CCIR
  for (ParameterNumber p = 232; p <= 234; ++p) WriteNumber(p, 0, 0, 0);
  for (std::uint8_t i = 0; i < 4; ++i) WriteNumber(243, i, 0, 100);  // tone durations, ms
  WriteText(190, 0, 0, "SAMPLE", 8);
  WriteText(193, 0, 0, "KVX40 DEMO", 10);
  const SetupRecord saved = TheSetupRecord();
  TheSetupRecord() = setup;
  LoadToneDefaults();
  TheSetupRecord() = saved;
  CustomerDataNotes() = "Sample customer data for a first look:\nfire and rescue, two banks of four channels,\nCCIR selcall.";
  FinishImage();
}

Result WriteShippedFiles(const std::string& directory) {
  const SetupRecord setup = ShippedSetupRecord();
  const std::vector<std::uint8_t> setup_file = FormatSetupFile(setup);
  if (const Result r = ReplaceFileContents(directory + std::string(kSetupFileName), setup_file);
      r != ResultOk) {
    return r;
  }
  LoadAlignmentImage();
  if (const Result r = WriteCustomerDataFile(directory + std::string(kAlignmentFileName), "Alignment data");
      r != ResultOk) {
    return r;
  }
  LoadApplicationImage();
  if (const Result r = WriteCustomerDataFile(directory + std::string(kApplicationFileName),
                                             "Transceiver application KVX40STD");
      r != ResultOk) {
    return r;
  }
  LoadSampleImage(setup);
  const Result r = WriteCustomerDataFile(directory + std::string(kSampleFileName), "Sample: fire and rescue");
  ClearCustomerData();
  CustomerDataNotes().clear();
  return r;
}

}  // namespace kvx::shipped
