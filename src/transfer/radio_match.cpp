// The pre-download checks against the connected radio.
#include <string>

#include "custdata/customer_data_image.h"
#include "hwcode/hardware_code_layout.h"
#include "link/radio_commands.h"
#include "text/text_table.h"
#include "transfer/radio_match.h"
#include "transfer/transfer_common.h"

namespace kvx {
namespace {


bool Refuse(Result r) {
  TellUser(static_cast<MessageNumber>(r));
  return false;
}

}  // namespace

HardwareFields DecodeHardwareFields(const std::string& code) {
  HardwareFields fields;
  for (int f = 0; f < kHardwareFieldCount; ++f) {
    fields[f] = DecodeHardwareCodeField(std::string_view(code), f).value_or(kNoFieldValue);
  }
  return fields;
}

HardwareFields ImageHardwareFields() {
  HardwareFields fields;
  for (int f = 0; f < kHardwareFieldCount; ++f) {
    std::uint8_t value = kNoFieldValue;  // stays when the field matches no candidate
    ReadParameter(kParamHardwareCode, static_cast<std::uint8_t>(f), 0, 0, &value, 1);
    fields[f] = value;
  }
  return fields;
}

bool CheckRadioMatchesData() {
  if (Result r = RadioProductSupported()) return Refuse(r);
  HardwareCodeText code{};
  if (Result r = CmdReadHardwareCode(code)) return Refuse(r);

  HardwareFields image = ImageHardwareFields();
  HardwareFields radio = DecodeHardwareFields(std::string(code.data(), kHardwareCodeSize));
  if (Result r = FirstHardMismatch(image, radio)) return Refuse(r);

  std::uint8_t p137 = 0, p139 = 0;
  ReadParameter(kParamAnalogueEncryption, 0, 0, 0, &p137, 1);
  ReadParameter(kParamAlarm, 0, 0, 0, &p139, 1);
  if (NeedsRadioStateCheck(image[4], p137, p139)) {
    int format = 0;
    if (Result r = RadioFormatNumber(format)) return Refuse(r);
    std::uint8_t state = 0;
    bool state_read = format >= 3 && CmdReadStateByte(state) == ResultOk;
    if (Result r = RadioStateVerdict(format, state_read, state)) return Refuse(r);
  }

  std::vector<MessageNumber> lines = SoftMismatchLines(image, radio);
  if (lines.empty()) return true;
  std::string text;
  for (MessageNumber line : lines) text += TextTableEntry(line);
  return AskUser(TransferQuestion::kDownloadDespiteMismatch, text);
}

}  // namespace kvx
