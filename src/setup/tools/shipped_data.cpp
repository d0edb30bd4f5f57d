#include "setup/tools/shipped_data.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "custdata/customer_data_image.h"
#include "custdata/key_functions.h"
#include "custdata/selcall_identity.h"
#include "custdata/value_conversions.h"
#include "files/customer_data_file.h"
#include "files/file_system.h"
#include "hwcode/hardware_code_layout.h"
#include "hwcode/test_frequencies.h"

namespace kvx::shipped {
namespace {

// Tones 0..9, A, B, C, D, E (repeat) and F of the published 16-tone tables.
constexpr std::array<std::uint16_t, 16> kCcir = {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640,
                                                 1747, 1860, 2400, 930,  2247, 991,  2110, 1055};
constexpr std::array<std::uint16_t, 16> kEea = {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640,
                                                1747, 1860, 1055, 930,  2400, 991,  2110, 2247};
constexpr std::array<std::uint16_t, 16> kZvei = {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830,
                                                 2000, 2200, 2800, 810,  970,  885,  2600, 680};
constexpr std::array<std::uint16_t, 16> kDzvei = {2200, 970,  1060, 1160, 1270, 1400, 1530, 1670,
                                                  1830, 2000, 825,  740,  2600, 885,  2400, 680};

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

// The simulated radio's kind (market 01, high power, 12.5 kHz, band A9 146
// to 174 MHz, model Z, STN display), so that the sample can be downloaded
// to it straight away.
constexpr std::string_view kSampleHardwareCode = "01H1111SA91AZ000";
// The full sample's radio: the same band and model with a keypad case
// ("6-key & keypad") and CTCSS with MASC analogue encryption, so that the
// keypad, CTCSS and encryption screens all apply.
constexpr std::string_view kFullHardwareCode = "01H3161SA91AZ000";

void WriteText(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::string_view text,
               std::uint8_t size) {
  (void)TheCustomerData().WriteParameterText(p, i1, i2, 0, text, size);
}
void WriteNumber(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint32_t value,
                 std::uint8_t size = 1, std::uint8_t i3 = 0) {
  (void)TheCustomerData().WriteParameterValue(p, i1, i2, i3, value, size);
}

void InstallDescriptorTable() {
  DescriptorTable& table = TheCustomerData().Descriptors();
  (void)table.InstallDefault();
  const std::vector<std::uint8_t> bytes(table.Bytes().begin(), table.Bytes().end());
  (void)table.Install(bytes);  // as an install leaves it
}

double ImageBandBaseMHz() {
  const auto band = DecodeHardwareCodeField(TheCustomerData().ReadHardwareCode(), kFieldFrequencyBand);
  return band ? BandBaseMHz(*band).value_or(0.0) : 0.0;
}

// A channel transmitting on `tx_mhz` and receiving on `rx_mhz`, numbered
// from 1 in its bank, open, high power.
void WriteChannel(std::uint8_t bank, std::uint16_t channel, std::string_view name, double tx_mhz,
                  double rx_mhz) {
  const double base = ImageBandBaseMHz();
  WriteNumber(0, bank, channel, channel + 1u, 2);
  WriteText(1, bank, channel, name, 12);
  WriteNumber(2, bank, channel, CodeFromFrequency(tx_mhz, base), 2);
  WriteNumber(3, bank, channel, CodeFromFrequency(rx_mhz, base), 2);
  WriteNumber(7, bank, channel, FrequencyRaster(tx_mhz) == kRaster6k25 ? 1 : 0);
  WriteNumber(8, bank, channel, FrequencyRaster(rx_mhz) == kRaster6k25 ? 1 : 0);
  WriteNumber(5, bank, channel, 1);
  WriteNumber(9, bank, channel, 1);
}

// A selcall identity of tone digits "0".."9", "A".."F", each with
// duration code 0 and encode system 1; the rest of the 17 bytes hold the
// end mark. An empty text gives an empty identity.
void WriteIdentity(ParameterNumber p, std::string_view tones) {
  constexpr std::string_view kTones = "0123456789ABCDEF";
  constexpr std::uint8_t kIdentityEnd = 0xF8;
  std::uint8_t bytes[17];
  std::fill(std::begin(bytes), std::end(bytes), kIdentityEnd);
  for (std::size_t d = 0; d < tones.size() && d < sizeof bytes; ++d) {
    bytes[d] = static_cast<std::uint8_t>(kTones.find(tones[d]) * 8);
  }
  (void)TheCustomerData().WriteParameter(p, 0, 0, 0, bytes, sizeof bytes);
}

// The setup's tone tables into the image, as the programmer lends them.
void LoadToneTablesOf(const SetupRecord& setup) {
  const SetupRecord saved = TheSetupRecord();
  TheSetupRecord() = setup;
  LoadToneDefaults();
  TheSetupRecord() = saved;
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
  // Low, mid and high: transmit and receive on the test frequencies of the
  // band; the squelch channel is the mid one. The alignment replaces the
  // hardware code by the radio's own.
  const auto band = DecodeHardwareCodeField(kSampleHardwareCode, kFieldFrequencyBand);
  const BandTestFrequencies test = TestFrequenciesOfBand(band.value_or(0xFF)).value_or(BandTestFrequencies{});
  WriteText(280, 0, 0, "ALIGNMENT", 12);
  WriteChannel(0, 0, "ALIGN LOW", test.transmit[0], test.receive[0]);
  WriteChannel(0, 1, "ALIGN MID", test.transmit[1], test.receive[1]);
  WriteChannel(0, 2, "ALIGN HIGH", test.transmit[2], test.receive[2]);
  WriteChannel(0, 3, "ALIGN SQL", test.transmit[1], test.receive[1]);
  WriteText(190, 0, 0, "ALIGN", 8);
  CustomerDataNotes() =
      "Alignment data for 146 to 174 MHz: channels on the low, mid and high\ntest frequencies.";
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
    for (std::uint16_t c = 0; c < 4; ++c) {
      const double mhz = 147.0 + b * 2.0 + c * 0.025;
      WriteChannel(b, c, names[b][c], mhz, mhz);
      // Working channels stay closed until the radio is called; the last
      // channel of each bank is open talk-through.
      if (c < 3) {
        WriteNumber(14, b, c, 1);  // receive selcall
        WriteNumber(5, b, c, 0);   // closed
      }
    }
  }
  WriteNumber(278, 0, 0, 1, 2);  // alarm channel of bank 0: FIRE 1

  // The radio's menu: channel, bank and search group.
  const std::pair<std::uint32_t, std::string_view> menus[] = {
      {1, "CHANNEL"}, {6, "BANK"}, {7, "SCAN GROUP"}};
  for (std::uint8_t m = 0; m < std::size(menus); ++m) {
    WriteNumber(111 + m, 0, 0, menus[m].first);
    WriteText(206 + m, 0, 0, menus[m].second, 12);
  }

  // Scanning the fire channels: one search group, number 5 (channel and
  // search group numbers share one space), its list the four channels.
  WriteNumber(132, 0, 0, 1);
  WriteNumber(281, 0, 0, 5, 2);
  WriteText(282, 0, 0, "ALL FIRE", 12);
  for (std::uint8_t k = 0; k < 12; ++k) WriteNumber(283, 0, 0, k < 4 ? k + 1u : 65535u, 2, k);
  WriteNumber(285, 0, 0, 3);  // pause timer 3.0 s

  // CCIR selcall, encode and decode, one encode system. The radio is 21013:
  // it answers its own call with its identity.
  WriteNumber(134, 0, 0, 3);
  WriteNumber(232, 0, 0, 0);   // CML CCIR
  WriteNumber(233, 0, 0, 10);  // none
  WriteNumber(234, 0, 0, 0);   // CML CCIR
  for (std::uint8_t i = 0; i < 4; ++i) WriteNumber(243, i, 0, 100);  // tone durations, ms
  WriteNumber(54, 0, 0, 8);     // max. tones in ident
  WriteNumber(55, 0, 0, 2);     // max. message tones
  WriteNumber(235, 0, 0, 10 * 8);  // group tone A, as a tone digit
  WriteNumber(238, 0, 0, 255);     // no remote reset tone
  for (ParameterNumber p = 247; p <= 261; ++p) WriteIdentity(p, {});
  WriteIdentity(250, "21013");  // TRANSPOND
  WriteNumber(250, 1, 0, 3);    // operate: always
  WriteIdentity(254, "21013");  // the radio's own call
  WriteText(254, 9, 0, "CALL", 12);
  WriteNumber(254, 1, 0, 3);  // operate: always
  WriteNumber(254, 5, 0, 1);  // acknowledge: transpond
  WriteNumber(254, 6, 0, 1);  // alert: 4 second standard alert
  // What the editor derives from these identities: no status digits and no
  // pauses, so 236 = 0, 241 = 9 and 242 at its least, 17.
  WriteNumber(236, 0, 0, 0);
  WriteNumber(241, 0, 0, 9, 2);
  WriteNumber(242, 0, 0, 17, 2);

  WriteText(190, 0, 0, "SAMPLE", 8);
  WriteText(193, 0, 0, "KVX40 DEMO", 10);
  LoadToneTablesOf(setup);
  CustomerDataNotes() =
      "Sample customer data for a first look:\nfire and rescue, two banks of four channels,\n"
      "CCIR selcall, the radio's own identity 21013.";
  FinishImage();
}

namespace {

// Key function codes and menu values the full sample uses.
constexpr std::uint8_t kKeySend1 = key_code::kSend1, kKeySend2 = key_code::kSend2, kKeyAlarm = key_code::kAlarm,
                       kKeySearchResume = key_code::kSearchResume, kKeyDualWatch = key_code::kDualWatch,
                       kKeyDtmfRecall = key_code::kDtmfRecall;
constexpr std::uint8_t kMenuChannel = menu_value::kChannel, kMenuStatus = menu_value::kStatus,
                       kMenuDtmf = menu_value::kDtmf, kMenuSend1 = menu_value::kSend1,
                       kMenuCtcss = menu_value::kCtcss, kMenuBank = menu_value::kChannelBank,
                       kMenuSearchGroup = menu_value::kSearchGroup;
constexpr std::uint8_t kFullBanks = 10;
constexpr std::uint16_t kFullChannels = 3;  // per bank, numbered 1..3
constexpr std::uint16_t kFullGroup = 5;     // each bank's search group
constexpr std::uint16_t kNone16 = 0xFFFF;

void WriteBytes(ParameterNumber p, std::uint8_t i1, std::span<const std::uint8_t> bytes) {
  (void)TheCustomerData().WriteParameter(p, i1, 0, 0, bytes.data(), static_cast<std::uint8_t>(bytes.size()));
}

void FullChannels() {
  static constexpr const char* kBankNames[kFullBanks] = {"NORTH", "SOUTH", "EAST",   "WEST",  "CENTRAL",
                                                         "HARBOUR", "AIRPORT", "RAIL", "PARKS", "EVENTS"};
  WriteNumber(131, 0, 0, kFullBanks);
  for (std::uint8_t b = 0; b < kFullBanks; ++b) {
    WriteText(280, b, 0, kBankNames[b], 12);
    for (std::uint16_t c = 0; c < kFullChannels; ++c) {
      const double mhz = 147.0 + b * 2.0 + c * 0.025;
      const std::string name = std::string(kBankNames[b]).substr(0, 9) + " " + std::to_string(c + 1);
      WriteChannel(b, c, name, mhz, mhz);
      WriteNumber(13, b, c, 1);  // calls with selcall: the alarm can go out on any channel
      WriteNumber(14, b, c, c == 0 ? 1 : 0);
      if (c == 0) WriteNumber(5, b, c, 0);  // closed until called
      WriteNumber(17, b, c, c == 1 ? 1 : 0);  // one channel with CTCSS
      WriteNumber(18, b, c, c == 1 ? 1 : 0);
    }
    WriteNumber(278, b, 0, 1, 2);  // alarm channel: channel 1
  }
}

void FullSearchingAndRotary() {
  WriteNumber(132, 0, 0, 1);  // scanning
  for (std::uint8_t b = 0; b < kFullBanks; ++b) {
    WriteNumber(281, b, 0, kFullGroup, 2);
    WriteText(282, b, 0, "ALL", 12);
    for (std::uint8_t k = 0; k < 12; ++k) WriteNumber(283, b, 0, k < kFullChannels ? k + 1u : kNone16, 2, k);
  }
  // A second group in the first bank lists a channel and the first group.
  WriteNumber(281, 0, 1, kFullGroup + 1u, 2);
  WriteText(282, 0, 1, "PRIORITY", 12);
  for (std::uint8_t k = 0; k < 12; ++k) {
    WriteNumber(283, 0, 1, k == 0 ? 1u : k == 1 ? kFullGroup : kNone16, 2, k);
  }
  WriteNumber(285, 0, 0, 3);  // pause timer 3.0 s

  WriteNumber(133, 0, 0, 1);  // dual watch
  for (std::uint8_t b = 0; b < kFullBanks; ++b) WriteNumber(297, b, 0, 2, 2);
  WriteNumber(300, 0, 0, 3);  // its pause timer

  // Rotary positions 1..3 the channels, 4 the bank's search group.
  WriteNumber(110, 0, 0, kMenuChannel);
  for (std::uint8_t b = 0; b < kFullBanks; ++b) {
    for (std::uint16_t pos = 0; pos < 10; ++pos) {
      const std::uint32_t ref = pos < kFullChannels ? pos + 1u : pos == kFullChannels ? kFullGroup : kNone16;
      WriteNumber(276, b, pos, ref, 2);
    }
  }
}

// Radio 31042 of fleet 31: calls its base (SEND 1), the other base (SEND 2),
// an alarm, and answers its own and the fleet's calls.
void FullSelcall() {
  WriteNumber(134, 0, 0, 3);  // encode and decode
  WriteNumber(232, 0, 0, 0);  // CML CCIR
  WriteNumber(233, 0, 0, 9);  // user defined
  WriteNumber(234, 0, 0, 0);  // CML CCIR
  for (std::uint8_t i = 0; i < 4; ++i) WriteNumber(243, i, 0, 100);
  WriteNumber(54, 0, 0, 8);
  WriteNumber(55, 0, 0, 2);
  WriteNumber(53, 0, 0, 8);    // every decode identity screen
  // Group tone A and remote reset tone B, as tone digits (tone x 8).
  WriteNumber(235, 0, 0, 10 * 8);
  WriteNumber(238, 0, 0, 11 * 8);
  // The user defined set: the CCIR frequencies.
  for (std::uint8_t t = 0; t < kTonesPerSystem; ++t) WriteNumber(349, t, 0, kCcir[t], 2);

  for (ParameterNumber p = 247; p <= 261; ++p) WriteIdentity(p, {});
  const std::pair<ParameterNumber, std::string_view> encode[] = {
      {247, "31000"}, {248, "31999"}, {249, "31911"}, {250, "31042"}, {251, "31042"}, {252, "31042"}};
  for (const auto& [p, tones] : encode) {
    WriteIdentity(p, tones);
    WriteNumber(p, 1, 0, 3);  // operate: always
  }
  WriteIdentity(253, "31042");  // PTT OFF: the identity, sent never

  struct Decode {
    ParameterNumber p;
    std::string_view tones, name;
    std::uint8_t acknowledge, alert;
  };
  const Decode decode[] = {
      {254, "31042", "OWN CALL", 1, 1}, {255, "31AAA", "FLEET", 0, 2},
      {256, "31043", "INTERROGATE", 2, 1}, {257, "31044", "BOTH", 3, 3},
  };
  for (const Decode& d : decode) {
    WriteIdentity(d.p, d.tones);
    WriteText(d.p, 9, 0, d.name, 12);
    WriteNumber(d.p, 1, 0, 3);
    WriteNumber(d.p, 5, 0, d.acknowledge);
    WriteNumber(d.p, 6, 0, d.alert);
  }
  WriteNumber(254, 10, 0, 1);  // message lookup on the own call

  // The new section is zeros, eight identities of seventeen "0" digits:
  // the unused ones are emptied.
  WriteNumber(140, 0, 0, 1);  // channel identities
  for (ParameterNumber p = 268; p <= 275; ++p) WriteIdentity(p, {});
  const std::string_view channel_identities[] = {"31001", "31002", "31003"};
  for (std::size_t k = 0; k < std::size(channel_identities); ++k) {
    WriteIdentity(static_cast<ParameterNumber>(268 + k), channel_identities[k]);
  }

  WriteNumber(139, 0, 0, 1);  // alarm
  WriteNumber(96, 0, 0, 1);   // reset on switch-off

  // Status messages, sent from the status menu.
  WriteNumber(237, 0, 0, 1);
  const std::pair<std::string_view, std::string_view> status[] = {
      {"01", "ON MY WAY"}, {"02", "AT SCENE"}, {"03", "LEAVING"}, {"04", "AVAILABLE"}};
  for (std::uint8_t e = 0; e < std::size(status); ++e) {
    std::array<std::uint8_t, kStatusDigits> digits{};
    (void)ParseStatusDigits(status[e].first, digits);
    WriteBytes(295, e, digits);
    WriteText(296, e, 0, status[e].second, 12);
  }
}

void FullKeysAndMenus() {
  WriteNumber(138, 0, 0, 1);  // DTMF
  WriteNumber(137, 0, 0, 1);  // analogue encryption, global
  WriteNumber(135, 0, 0, 1);  // digital encryption
  WriteNumber(62, 0, 0, 1);   // password only
  WriteText(185, 0, 0, "4711", 4);

  const std::pair<ParameterNumber, std::uint8_t> keys[] = {
      {153, kKeySend1}, {154, kKeySend2}, {155, kKeyAlarm}, {159, kKeyDtmfRecall},
      {160, kKeySearchResume}, {161, kKeyDualWatch}};
  for (const auto& [key, function] : keys) WriteNumber(key, 0, 0, function);

  const std::pair<std::uint8_t, std::string_view> menus[] = {
      {kMenuChannel, "CHANNEL"}, {kMenuBank, "BANK"},   {kMenuSearchGroup, "SCAN GROUP"}, {kMenuDtmf, "DTMF"},
      {kMenuSend1, "CALL BASE"}, {kMenuCtcss, "CTCSS"}, {kMenuStatus, "STATUS"}};
  for (std::uint8_t m = 0; m < std::size(menus); ++m) {
    WriteNumber(111 + m, 0, 0, menus[m].first);
    WriteText(206 + m, 0, 0, menus[m].second, 12);
  }

  const std::pair<std::string_view, std::string_view> dtmf[] = {{"CONTROL", "0123456789"}, {"DEPOT", "*21#"}};
  for (std::uint8_t e = 0; e < std::size(dtmf); ++e) {
    std::array<std::uint8_t, kDtmfDigits> digits{};
    (void)ParseDtmfDigits(dtmf[e].second, digits);
    WriteText(304, e, 0, dtmf[e].first, 12);
    WriteBytes(305, e, digits);
  }
  const std::pair<std::string_view, std::string_view> send1[] = {{"BASE NORTH", "31000"}, {"BASE SOUTH", "31999"}};
  for (std::uint8_t e = 0; e < std::size(send1); ++e) {
    WriteText(314, e, 0, send1[e].first, 12);
    std::array<std::uint8_t, kIdentityDigits> bytes{};
    (void)ParseEncodeIdentity({std::string(send1[e].second), "00000", "11111"}, 2, bytes);
    WriteBytes(315, e, bytes);
  }
  const std::string_view ctcss[] = {"67.0 HZ", "71.9 HZ", "77.0 HZ"};
  for (std::uint8_t e = 0; e < std::size(ctcss); ++e) {
    WriteText(309, e, 0, ctcss[e], 11);
    WriteNumber(307, e, 0, e + 1u);
    WriteNumber(308, e, 0, e + 1u);
  }
}

}  // namespace

void LoadFullImage(const SetupRecord& setup) {
  TheCustomerData() = MakeDefaultImage(kFullHardwareCode);
  InstallDescriptorTable();
  FullChannels();
  FullSelcall();
  FullSearchingAndRotary();
  FullKeysAndMenus();
  WriteText(190, 0, 0, "FULL", 8);
  WriteText(193, 0, 0, "KVX40 FULL", 10);
  LoadToneTablesOf(setup);
  (void)UpdateSelcallDerivedValues();
  CustomerDataNotes() =
      "Every feature on: ten banks of three channels (four in the first),\n"
      "searching, rotary control, dual watch, alarm, CCIR selcall with the user\n"
      "defined tone set as encode system 2, channel identities, CTCSS, DTMF, both\n"
      "encryptions, a password and status messages. The radio is 31042 of fleet 31.";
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
  Result r = WriteCustomerDataFile(directory + std::string(kSampleFileName), "Sample: fire and rescue");
  if (r == ResultOk) {
    LoadFullImage(setup);
    r = WriteCustomerDataFile(directory + std::string(kFullFileName), "Sample: every feature on");
  }
  ClearCustomerData();
  CustomerDataNotes().clear();
  return r;
}

}  // namespace kvx::shipped
