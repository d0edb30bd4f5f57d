#include "link/radio_commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace kvx {
namespace {

RadioResponse g_response;

// Sends a command that expects only the acknowledgement.
Result Send(std::uint8_t code, std::initializer_list<std::uint8_t> data = {}) {
  return SendCommand(code, data.size() ? data.begin() : nullptr, data.size(), 0);
}

Result Word(std::uint8_t code, std::uint16_t word) {
  return Send(code, {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
}

// Sends a read command without data and takes its reply into the shared record.
Result Ask(std::uint8_t code, std::uint32_t timeout = ResponseTimeoutLong) {
  if (const Result r = SendCommand(code, nullptr, 0, 0); r != ResultOk) return r;
  RadioResponse& rr = g_response;
  return ReceiveResponse(rr.code, rr.data.data(), rr.count, rr.param, timeout);
}

// The reply as a C string: up to `max` characters, ending at a NUL.
std::string ReplyText(std::size_t max) {
  const std::size_t n = std::min<std::size_t>(g_response.count, max);
  const auto* bytes = reinterpret_cast<const char*>(g_response.data.data());
  return std::string(bytes, strnlen(bytes, n));
}

std::uint8_t ReplyByte(std::size_t i) { return i < g_response.count ? g_response.data[i] : 0; }

Result AskBytes(std::uint8_t code, ReplyBytes& reply, std::size_t max = 256) {
  const Result r = Ask(code);
  if (r != ResultOk) return r;
  reply.count = static_cast<std::uint16_t>(std::min<std::size_t>(g_response.count, max));
  reply.bytes.fill(0);
  std::copy_n(g_response.data.begin(), reply.count, reply.bytes.begin());
  return ResultOk;
}

Result AskTwo(std::uint8_t code, std::uint8_t& a, std::uint8_t& b) {
  const Result r = Ask(code);
  if (r != ResultOk) return r;
  a = ReplyByte(0);
  b = ReplyByte(1);
  return ResultOk;
}

Result AskThree(std::uint8_t code, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) {
  const Result r = AskTwo(code, a, b);
  if (r == ResultOk) c = ReplyByte(2);
  return r;
}

constexpr const char* kSupportedProducts[] = {"KVX40", "KVX43"};

}  // namespace

RadioResponse& SharedRadioResponse() { return g_response; }

Result CmdReadHardwareCode(HardwareCodeText& code) {
  const Result r = Ask(kCmdReadHardwareCode);
  if (r != ResultOk) return r;
  // All received bytes are copied, up to the 17 the code has.
  code.fill('\0');
  std::copy_n(g_response.data.begin(), std::min<std::size_t>(g_response.count, kHardwareCodeLength),
              code.begin());
  return ResultOk;
}

Result CmdReadSoftwarePartNumber(std::string& part_number) {
  const Result r = Ask(kCmdReadSoftwarePartNumber);
  if (r == ResultOk) part_number = ReplyText(kSoftwarePartNumberLength);
  return r;
}

Result CmdReadApplicationPackage(std::string& package) {
  const Result r = Ask(kCmdReadApplicationPackage);
  if (r == ResultOk) package = ReplyText(kApplicationPackageLength);
  return r;
}

std::string CompleteBuildLabel(const std::uint8_t* bytes, std::size_t count) {
  const auto* text = reinterpret_cast<const char*>(bytes);
  std::string label(text, strnlen(text, count));
  if (label.size() < 8) label.resize(8, ' ');
  if (label.size() == 8) label += ":02:KVX40";
  return label;
}

Result CmdReadBuildLabel(std::string& label) {
  const Result r = Ask(kCmdReadBuildLabel);
  if (r == ResultOk) label = CompleteBuildLabel(g_response.data.data(), g_response.count);
  return r;
}

bool BuildLabelProductSupported(const std::string& label) {
  if (label.size() < 17) return false;
  const std::string product = label.substr(12, 5);
  for (const char* p : kSupportedProducts)
    if (product.compare(0, 5, p, 5) == 0) return true;
  return false;
}

int BuildLabelFormatNumber(const std::string& label) {
  int value = 0;
  for (std::size_t i = 9; i < 11 && i < label.size(); ++i) {
    if (label[i] < '0' || label[i] > '9') break;
    value = value * 10 + (label[i] - '0');
  }
  return value;
}

Result RadioProductSupported() {
  std::string label;
  if (const Result r = CmdReadBuildLabel(label); r != ResultOk) return r;
  return BuildLabelProductSupported(label) ? ResultOk : ErrProductNotSupported;
}

Result RadioFormatNumber(int& format_number) {
  std::string label;
  const Result r = CmdReadBuildLabel(label);
  if (r == ResultOk) format_number = BuildLabelFormatNumber(label);
  return r;
}

Result CmdReadStateByte(std::uint8_t& state) {
  const Result r = Ask(kCmdReadStateByte, ResponseTimeoutShort);
  if (r == ResultOk) state = ReplyByte(0);
  return r;
}

Result CmdReadRadioInformation(RadioInformationBytes& info, std::uint16_t& count) {
  const Result r = Ask(kCmdReadRadioInformation);
  if (r != ResultOk) return r;
  count = g_response.count;
  info.fill(0);
  std::copy_n(g_response.data.begin(), std::min<std::size_t>(count, info.size()), info.begin());
  return ResultOk;
}

Result CmdWriteHardwareCode(const char* code17) {
  return SendCommand(kCmdWriteHardwareCode, reinterpret_cast<const std::uint8_t*>(code17),
                     kHardwareCodeLength, 0);
}

Result CmdSetTcxo(std::uint8_t v) { return Send(kCmdSetTcxo, {v}); }
Result CmdSetTcxoModulation(std::uint8_t f, std::uint8_t v) { return Send(kCmdSetTcxoModulation, {f, v}); }
Result CmdSetVcoModulation(std::uint8_t f, std::uint8_t v) { return Send(kCmdSetVcoModulation, {f, v}); }
Result CmdSetTransmitPower(std::uint8_t f, std::uint8_t l, std::uint8_t v) {
  return Send(kCmdSetTransmitPower, {f, l, v});
}
Result CmdSetFrontEndFilter(std::uint8_t f, std::uint8_t k, std::uint8_t v) {
  return Send(kCmdSetFrontEndFilter, {f, k, v});
}
Result CmdSetAudioAttenuator(std::uint8_t v) { return Send(kCmdSetAudioAttenuator, {v}); }
Result CmdSetDiscriminatorOffset(std::uint8_t v) { return Send(kCmdSetDiscriminatorOffset, {v}); }
Result CmdSetSquelchThreshold(std::uint8_t l, std::uint8_t v) {
  return Send(kCmdSetSquelchThreshold, {l, v});
}
Result CmdSetSearchThreshold(std::uint8_t l, std::uint8_t v) { return Send(kCmdSetSearchThreshold, {l, v}); }
Result CmdSetSquelchHysteresis(std::uint8_t v) { return Send(kCmdSetSquelchHysteresis, {v}); }
Result CmdSetBatteryThreshold(std::uint8_t e, std::uint8_t v) {
  return Send(kCmdSetBatteryThreshold, {e, v});
}
Result CmdSetRotarySwitchThreshold(std::uint8_t e, std::uint8_t v) {
  return Send(kCmdSetRotarySwitchThreshold, {e, v});
}
Result CmdSetMicKeyThreshold(std::uint8_t e, std::uint8_t v) { return Send(kCmdSetMicKeyThreshold, {e, v}); }
Result CmdSetAccessoryThreshold(std::uint8_t e, std::uint8_t v) {
  return Send(kCmdSetAccessoryThreshold, {e, v});
}
Result CmdSetPowerTempCompensation(std::uint8_t l, std::uint8_t v) {
  return Send(kCmdSetPowerTempCompensation, {l, v});
}
Result CmdSetPowerVoltsCompensation(std::uint8_t l, std::uint8_t v) {
  return Send(kCmdSetPowerVoltsCompensation, {l, v});
}
Result CmdSetReceiveFrequency(std::uint8_t raster, std::uint16_t count) {
  return Send(kCmdSetReceiveFrequency,
              {raster, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
}
Result CmdSetTransmitFrequency(std::uint8_t raster, std::uint16_t count) {
  return Send(kCmdSetTransmitFrequency,
              {raster, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
}
Result CmdEndDigitalModulation() { return Send(kCmdEndDigitalModulation); }
Result CmdStartDigitalModulation(std::uint8_t v) { return Send(kCmdStartDigitalModulation, {v}); }
Result CmdSetSynthesiserThreshold(std::uint16_t count) { return Word(kCmdSetSynthesiserThreshold, count); }
Result CmdSetDigitalOffset(std::uint8_t offset) { return Send(kCmdSetDigitalOffset, {offset}); }
Result CmdSetPaTimer(std::uint8_t e, std::uint8_t v) { return Send(kCmdSetPaTimer, {e, v}); }
Result CmdSetNarrowbandValue(std::uint8_t e, std::uint8_t v) { return Send(kCmdSetNarrowbandValue, {e, v}); }

Result CmdReadSpeechDetector(std::uint8_t& level, std::uint8_t& detected) {
  return AskTwo(kCmdReadSpeechDetector, level, detected);
}
Result CmdReadAfcVoltage(ReplyBytes& reply) { return AskBytes(kCmdReadAfcVoltage, reply); }
Result CmdReadReceiverStatus(std::uint8_t& signal, std::uint8_t& squelch) {
  return AskTwo(kCmdReadReceiverStatus, signal, squelch);
}
Result CmdReadBatteryTemperature(ReplyBytes& reply) { return AskBytes(kCmdReadBatteryTemperature, reply); }
Result CmdReadBatteryType(std::uint8_t& reading, std::uint8_t& type) {
  return AskTwo(kCmdReadBatteryType, reading, type);
}
Result CmdReadBatteryVoltage(std::uint8_t& reading, std::uint8_t& decoded) {
  return AskTwo(kCmdReadBatteryVoltage, reading, decoded);
}
Result CmdReadVolumeControl(std::uint8_t& reading, std::uint8_t& position) {
  return AskTwo(kCmdReadVolumeControl, reading, position);
}
Result CmdReadRotarySwitch(std::uint8_t& reading, std::uint8_t& position) {
  return AskTwo(kCmdReadRotarySwitch, reading, position);
}
Result CmdReadMicKeys(std::uint8_t& reading, std::uint8_t& key, std::uint8_t& detected) {
  return AskThree(kCmdReadMicKeys, reading, key, detected);
}
Result CmdReadAccessory(std::uint8_t& reading, std::uint8_t& accessory, std::uint8_t& detected) {
  return AskThree(kCmdReadAccessory, reading, accessory, detected);
}
Result CmdReadRemoteProcessorPin(ReplyBytes& reply) { return AskBytes(kCmdReadRemoteProcessorPin, reply); }
Result CmdReadSynthesiserStatus(ReplyBytes& reply) { return AskBytes(kCmdReadSynthesiserStatus, reply, 2); }
Result CmdReadDigitalOffset(ReplyBytes& reply) { return AskBytes(kCmdReadDigitalOffset, reply); }

}  // namespace kvx
