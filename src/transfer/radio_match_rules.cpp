// The pure rules of the radio/data comparison; radio_match.cpp talks to the radio.
#include <algorithm>
#include <initializer_list>

#include "hwcode/hardware_code_layout.h"
#include "transfer/radio_match.h"

namespace kvx {
namespace {

bool IsDisplayType67(std::uint8_t v) { return v == 6 || v == 7; }

bool OneOf(std::uint8_t v, std::initializer_list<std::uint8_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

}  // namespace

bool Field4Compatible(std::uint8_t image, std::uint8_t radio) {
  switch (image) {
    case 1: return OneOf(radio, {1, 3, 5, 7, 11});
    case 2: return OneOf(radio, {2, 3});
    case 3: return radio == 3;
    case 4: return OneOf(radio, {4, 5, 7});
    case 5: return OneOf(radio, {5, 7});
    case 6: return OneOf(radio, {4, 5, 7});
    case 7: return OneOf(radio, {5, 7});
    case 13: case 14: case 15: case 16: case 18: return radio == image;
    default: return true;  // 0, 8..12, 17 and above 18 go into any radio
  }
}

Result FirstHardMismatch(const HardwareFields& image, const HardwareFields& radio) {
  if (image[kFieldTransceiverModel] != radio[kFieldTransceiverModel]) return ErrModelMismatch;
  if (image[kFieldFrequencyBand] != radio[kFieldFrequencyBand]) return ErrBandMismatch;
  if (image[kFieldReferenceFrequency] != radio[kFieldReferenceFrequency]) return ErrReferenceMismatch;
  if (!Field4Compatible(image[kFieldMajorOptions], radio[kFieldMajorOptions])) return ErrOptionMismatch;
  std::uint8_t image_display = image[kFieldLcdType];
  std::uint8_t radio_display = radio[kFieldLcdType];
  if (image_display != radio_display) {
    if (IsDisplayType67(radio_display) && !IsDisplayType67(image_display)) {
      return ErrRadioHasDisplayType;
    }
    if (IsDisplayType67(image_display) && !IsDisplayType67(radio_display)) {
      return ErrDataHasDisplayType;
    }
  }
  return ResultOk;
}

bool NeedsRadioStateCheck(std::uint8_t image_field4, std::uint8_t p137, std::uint8_t p139) {
  return image_field4 >= 4 && image_field4 <= 12 && p137 != 0 && p139 != 0;
}

Result RadioStateVerdict(int format_number, bool state_read, std::uint8_t state_byte) {
  if (format_number < 3) return ErrRadioFormatTooOld;
  if (!state_read || (state_byte & 0x7F) == 1) return ErrRadioStateRefuses;
  return ResultOk;
}

std::vector<MessageNumber> SoftMismatchLines(const HardwareFields& image,
                                             const HardwareFields& radio) {
  std::vector<MessageNumber> lines;
  if (image[kFieldTransmitterPower] != radio[kFieldTransmitterPower]) lines.push_back(782);
  if (image[kFieldCaseType] != radio[kFieldCaseType]) lines.push_back(783);
  if (image[kFieldChannelSpacing] != radio[kFieldChannelSpacing]) lines.push_back(784);
  if (!lines.empty()) lines.insert(lines.begin(), 781);
  return lines;
}

}  // namespace kvx
