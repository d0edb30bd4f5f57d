// The radio's command catalogue: one wrapper per command. Each returns the
// first failing result and performs no further step after it; the reply
// code of an ordinary reply is ignored.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "link/radio_command_codes.h"
#include "link/radio_protocol.h"
#include "platform/result.h"

namespace kvx {

// The shared reply record the wrappers fill.
struct RadioResponse {
  std::uint8_t code = 0;
  std::uint16_t param = 0;
  std::uint16_t count = 0;
  std::array<std::uint8_t, 256> data{};
};
RadioResponse& SharedRadioResponse();

// Data bytes of a reply handed back whole ("all data bytes into the caller's buffer").
struct ReplyBytes {
  std::uint16_t count = 0;
  std::array<std::uint8_t, 256> bytes{};
};

inline constexpr std::size_t kHardwareCodeLength = 17;
inline constexpr std::size_t kSoftwarePartNumberLength = 12;
inline constexpr std::size_t kApplicationPackageLength = 8;
inline constexpr std::size_t kRadioInformationLength = 101;

// 17 code characters and a NUL.
using HardwareCodeText = std::array<char, kHardwareCodeLength + 1>;
using RadioInformationBytes = std::array<std::uint8_t, kRadioInformationLength>;

// Identification. Reads: 0x14, 0x17, 0x18, 0x1F, 0x20, 0x21; write: 0xAB.
// The hardware code reply is copied up to 17 characters (shorter: padded
// with NULs); the part number up to 12, the package up to 8 characters.
Result CmdReadHardwareCode(HardwareCodeText& code);
Result CmdReadSoftwarePartNumber(std::string& part_number);
Result CmdReadApplicationPackage(std::string& package);
Result CmdReadBuildLabel(std::string& label);  // completed as CompleteBuildLabel does
Result CmdReadStateByte(std::uint8_t& state);  // ResponseTimeoutShort
// `count` = bytes the radio sent (the rest of `info` is zero).
Result CmdReadRadioInformation(RadioInformationBytes& info, std::uint16_t& count);
Result CmdWriteHardwareCode(const char* code17);  // sends exactly 17 bytes

// Build label: received bytes up to the first NUL; shorter than 8: padded
// with spaces to 8; exactly 8: ":02:KVX40" appended. Form "LLLLLLLL:NN:PPPPP".
std::string CompleteBuildLabel(const std::uint8_t* bytes, std::size_t count);
// Characters 12..16 of the label in the product table ("KVX40", "KVX43").
bool BuildLabelProductSupported(const std::string& label);
// Decimal value of characters 9 and 10 (leading digits; none = 0).
int BuildLabelFormatNumber(const std::string& label);
// Read the label and check it: ResultOk or ErrProductNotSupported (0x80E5).
Result RadioProductSupported();
Result RadioFormatNumber(int& format_number);

// Alignment settings (acknowledgement only).
Result CmdSetTcxo(std::uint8_t value);                                                    // 0x80
Result CmdSetTcxoModulation(std::uint8_t frequency, std::uint8_t value);                  // 0x81
Result CmdSetVcoModulation(std::uint8_t frequency, std::uint8_t value);                   // 0x82
Result CmdSetTransmitPower(std::uint8_t frequency, std::uint8_t level, std::uint8_t value);  // 0x83
Result CmdSetFrontEndFilter(std::uint8_t frequency, std::uint8_t filter, std::uint8_t value);  // 0x84
Result CmdSetAudioAttenuator(std::uint8_t value);                                         // 0x85
Result CmdSetDiscriminatorOffset(std::uint8_t value);                                     // 0x86
Result CmdSetSquelchThreshold(std::uint8_t level, std::uint8_t value);                    // 0x87
Result CmdSetSearchThreshold(std::uint8_t level, std::uint8_t value);                     // 0x88
Result CmdSetSquelchHysteresis(std::uint8_t value);                                       // 0x89
Result CmdSetBatteryThreshold(std::uint8_t element, std::uint8_t value);                  // 0x8A
Result CmdSetRotarySwitchThreshold(std::uint8_t element, std::uint8_t value);             // 0x8B
Result CmdSetMicKeyThreshold(std::uint8_t element, std::uint8_t value);                   // 0x8C
Result CmdSetAccessoryThreshold(std::uint8_t element, std::uint8_t value);                // 0x8D
Result CmdSetPowerTempCompensation(std::uint8_t level, std::uint8_t value);               // 0x91
Result CmdSetPowerVoltsCompensation(std::uint8_t level, std::uint8_t value);              // 0x92
Result CmdSetReceiveFrequency(std::uint8_t raster, std::uint16_t count);                  // 0x95
Result CmdSetTransmitFrequency(std::uint8_t raster, std::uint16_t count);                 // 0x96
Result CmdEndDigitalModulation();                                                         // 0x97
Result CmdStartDigitalModulation(std::uint8_t value);                                     // 0x98
Result CmdSetSynthesiserThreshold(std::uint16_t count);                                   // 0xA8
Result CmdSetDigitalOffset(std::uint8_t offset);                                          // 0xAC
Result CmdSetPaTimer(std::uint8_t element, std::uint8_t value);                           // 0xB4
Result CmdSetNarrowbandValue(std::uint8_t element, std::uint8_t value);                   // 0xB5

// Live readings. Two- and three-byte replies: missing bytes read as 0.
Result CmdReadSpeechDetector(std::uint8_t& level, std::uint8_t& detected);              // 0x01
Result CmdReadAfcVoltage(ReplyBytes& reply);                                             // 0x04
Result CmdReadReceiverStatus(std::uint8_t& signal, std::uint8_t& squelch);               // 0x05
Result CmdReadBatteryTemperature(ReplyBytes& reply);                                     // 0x07
Result CmdReadBatteryType(std::uint8_t& reading, std::uint8_t& type);                    // 0x08
Result CmdReadBatteryVoltage(std::uint8_t& reading, std::uint8_t& decoded);              // 0x09
Result CmdReadVolumeControl(std::uint8_t& reading, std::uint8_t& position);              // 0x0A
Result CmdReadRotarySwitch(std::uint8_t& reading, std::uint8_t& position);               // 0x0B
Result CmdReadMicKeys(std::uint8_t& reading, std::uint8_t& key, std::uint8_t& detected);  // 0x0C
Result CmdReadAccessory(std::uint8_t& reading, std::uint8_t& accessory, std::uint8_t& detected);  // 0x0D
Result CmdReadRemoteProcessorPin(ReplyBytes& reply);                                     // 0x0E
Result CmdReadSynthesiserStatus(ReplyBytes& reply);  // 0x12, at most 2 bytes; VCO unlocked = bit 7 of byte 1
Result CmdReadDigitalOffset(ReplyBytes& reply);                                          // 0x22

}  // namespace kvx
