#include "files/version_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "custdata/customer_data_image.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"

namespace kvx {
namespace {

ConversionHooks g_hooks;

// The conversion's own view of the image of the run.
std::uint32_t Value(ConversionParameter p, std::uint8_t i1 = 0, std::uint8_t size = 1) {
  return TheCustomerData().ReadParameterValue(p, i1, 0, 0, size);
}

void Write(ConversionParameter p, std::uint8_t i1, std::uint16_t i2, std::uint32_t value,
           std::uint8_t size) {
  std::uint8_t bytes[4] = {};
  for (std::uint8_t k = 0; k < size && k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
  (void)WriteParameter(p, i1, i2, 0, bytes, size);
}

std::uint8_t HardwareField(int field) {
  std::uint8_t index = 0xFF;  // left as is when no candidate matches
  ReadParameter(kParamHardwareCode, static_cast<std::uint8_t>(field), 0, 0, &index, 1);
  return index;
}

struct Conversion {
  std::uint8_t radio_class;
  int pass;

  void Generic(ConversionParameter p, std::uint8_t i1 = 0) const;
  void TextDefault(ConversionParameter p, std::uint8_t i1 = 0) const;
  void Descriptor(const ConversionDefault& d, ConversionParameter p, std::uint8_t i1,
                  bool text_rule) const;
  void Resize(int section, std::uint32_t old_count, std::uint32_t new_count) const {
    if (pass == 0) (void)ResizeSection(section, old_count, new_count);
  }
  void Run(const ConversionStep& step) const;
};

void Conversion::Descriptor(const ConversionDefault& d, ConversionParameter p, std::uint8_t i1,
                            bool text_rule) const {
  ParameterDescriptor descriptor;
  if (!LookupDescriptor(p, i1, descriptor)) return;
  if (d.attribute != 0xFF) descriptor.attribute = static_cast<std::int16_t>(d.attribute);
  if (d.range != nullptr && d.range[0] != '\0') descriptor.SetRangeText(d.range);
  const bool special = text_rule ? p == 338 : (p == 11 || p == 337 || p == 302);
  if (radio_class != 5 && special) descriptor.attribute = 0x33;
  (void)UpdateDescriptor(p, i1, descriptor);
}

void Conversion::Generic(ConversionParameter p, std::uint8_t i1) const {
  const ConversionDefault* d = FindConversionDefault(p, i1, radio_class);
  if (d == nullptr) return;
  if (pass != 0) {
    Descriptor(*d, p, i1, false);
    return;
  }
  if (d->size == 0) return;
  const auto value = static_cast<std::uint32_t>(d->default_value ? std::atol(d->default_value) : 0);
  if (p == 299) {
    if (Value(133) == 1 && Value(299) < 5) Write(299, i1, 0, 5, d->size);
    return;
  }
  if (p == 337) {
    for (std::uint16_t j = 0; j < 50; ++j) Write(337, 0, j, value, d->size);
    return;
  }
  Write(p, i1, 0, value, d->size);
}

void Conversion::TextDefault(ConversionParameter p, std::uint8_t i1) const {
  const ConversionDefault* d = FindConversionDefault(p, i1, radio_class);
  if (d == nullptr) return;
  if (pass != 0) {
    Descriptor(*d, p, i1, true);
    return;
  }
  if (d->size == 0) return;
  std::vector<std::uint8_t> bytes(d->size, 0);
  if (d->default_value != nullptr) {
    std::memcpy(bytes.data(), d->default_value, std::min<std::size_t>(d->size, std::strlen(d->default_value)));
  }
  (void)WriteParameter(p, i1, 0, 0, bytes.data(), d->size);
}

bool AnyMenuSlotIs(std::uint32_t value) {
  for (ConversionParameter p = 111; p <= 123; ++p) {
    if (Value(p) == value) return true;
  }
  return false;
}

void Conversion::Run(const ConversionStep& step) const {
  using K = ConversionStepKind;
  const bool p0 = pass == 0;
  switch (step.kind) {
    case K::kGeneric:
      Generic(step.parameter, step.index1);
      break;
    case K::kTextDefault:
      TextDefault(step.parameter, step.index1);
      break;
    case K::kPasswordTexts: {
      const std::uint32_t function = Value(62);
      if (function != 1 && function != 3) break;
      if (p0) {
        // Rewriting 62 runs its consequential change (section 17) again.
        Write(62, 0, 0, function == 1 ? 3 : 1, 1);
        Write(62, 0, 0, function, 1);
      }
      Generic(151);
      for (const ConversionParameter p : {310, 313, 311, 312, 322}) TextDefault(p);
      break;
    }
    case K::kSelcallDerived:
      if (Value(134) == 0) break;
      if (p0) {
        if (g_hooks.update_selcall_derived_values) g_hooks.update_selcall_derived_values();
      } else {
        Generic(241);
        Generic(242);
      }
      break;
    case K::kStep3_2:
      if (Value(134) != 0) {
        Generic(232);
        Generic(233);
        Generic(234);
      }
      Generic(55);
      Generic(105);
      Generic(219, 7);
      break;
    case K::kStep3_33:
      if (p0 && Value(134) == 0) {
        const std::uint8_t options = HardwareField(kFieldMajorOptions);
        if (options < 4 || options > 7) Write(139, 0, 0, 0, 1);
      }
      break;
    case K::kStep3_43:
      if (p0) {
        if (Value(133) != 0) Resize(14, 4, 8);
        if (Value(132) != 0) Resize(11, 11, 18);
        if (AnyMenuSlotIs(5)) Resize(16, 9, 253);
        Resize(0, 592, 601);
      }
      TextDefault(338);
      for (const ConversionParameter p : {337, 11, 302, 299}) Generic(p);
      for (const ConversionParameter p : {339, 340, 341}) {
        for (std::uint8_t i = 0; i < 3; ++i) Generic(p, i);
      }
      break;
    case K::kStep3_54:
      if (p0 && (Value(137) != 0 || Value(135) == 1)) Resize(19, 173, 182);
      Generic(143, 3);
      Generic(143, 4);
      for (ConversionParameter p = 342; p <= 346; ++p) Generic(p);
      break;
    case K::kStep3_57:
      if (p0) {
        if (Value(134) == 0) break;
        Resize(3, 177, 211);
      }
      for (const ConversionParameter p : {347, 348, 349}) Generic(p);
      break;
    case K::kStep3_63: {
      const std::uint32_t selcall = Value(134);
      if (p0) {
        if (selcall == 1 || selcall == 3) {
          Resize(4, 245, 253);
          for (ConversionParameter p = 247; p <= 253; ++p) Generic(p, 10);
          const bool test = g_hooks.editor_test != nullptr && g_hooks.editor_test(1, 2);
          Write(350, 0, 0, g_hooks.editor_test != nullptr && !test ? 1 : 0, 1);
        }
        Resize(0, 601, 649);
      } else {
        for (ConversionParameter p = 247; p <= 253; ++p) Generic(p, 10);
        Generic(350);
        Generic(15);
      }
      if (selcall != 0) Generic(233);
      break;
    }
    case K::kStep3_77:
      Resize(0, 649, 650);
      Generic(351);
      Generic(288);
      break;
    case K::kStep3_81:
      if ((Value(137) & 0x03) == 0) break;
      Resize(19, 182, 183);
      Generic(353);
      break;
    case K::kStep3_89:
      Resize(0, 650, 651);
      if (!p0) {
        for (ConversionParameter p = 125; p <= 129; ++p) Generic(p);
      }
      Generic(354);
      break;
    case K::kStep4_02:
      Resize(0, 651, 727);
      if (!p0) {
        // Every channel of the data (global index 0..303) gets the spacing 1.
        const CustomerDataImage& image = TheCustomerData();
        std::uint32_t global = 0;
        for (std::uint8_t bank = 0; bank < image.BankCount() && global < 304; ++bank) {
          for (std::uint16_t c = 0; c < image.ChannelCount(bank) && global < 304; ++c, ++global) {
            Write(356, bank, c, 1, 1);
          }
        }
      }
      Generic(356);
      break;
    case K::kStep4_04:
      Resize(0, 727, 740);
      TextDefault(357);
      Generic(358);
      break;
  }
}

}  // namespace

void SetConversionHooks(const ConversionHooks& hooks) { g_hooks = hooks; }

std::uint8_t RadioClass() { return RadioClassFromModel(HardwareField(kFieldTransceiverModel)); }

void GenericConversion(ConversionParameter p, std::uint8_t index1, int pass) {
  Conversion{RadioClass(), pass}.Generic(p, index1);
}

void TextDefaultConversion(ConversionParameter p, std::uint8_t index1, int pass) {
  Conversion{RadioClass(), pass}.TextDefault(p, index1);
}

Result ConvertCustomerDataVersionFrom(float file_version) {
  CustomerDataImage& image = TheCustomerData();
  const std::uint8_t radio_class = RadioClass();
  const std::string programmer_text = ProgrammerVersionText();
  const float programmer_version = VersionFromText(programmer_text);
  float data_version = VersionFromText(image.ReadParameterText(186, 0, 0, 0, 5), 5);
  if (data_version == 0.0f) data_version = file_version;

  const bool was_modified = image.DataModifiedFlag();
  std::uint8_t package[8];
  image.ReadParameter(kParamPackageNumber, 0, 0, 0, package, sizeof package);

  for (const ConversionStep& step : ConversionSteps()) {
    if (step.version > data_version) Conversion{radio_class, 0}.Run(step);
  }
  for (const ConversionStep& step : ConversionSteps()) {
    if (step.version > file_version) Conversion{radio_class, 1}.Run(step);
  }
  if (programmer_version > data_version) {
    // "V4.04" -> " 4.04": from the second character, a space in front when
    // the third one is the point.
    std::string text = programmer_text.size() > 2 && programmer_text[2] == '.' ? " " : "";
    text += programmer_text.substr(1);
    (void)image.WriteParameterText(186, 0, 0, 0, text, 5);
  }
  (void)image.WriteParameter(kParamPackageNumber, 0, 0, 0, package, sizeof package);
  image.SetDataModifiedFlag(was_modified);
  return ResultOk;
}

Result ConvertCustomerDataVersion(const std::string& path) {
  std::uint8_t header[kFileHeaderSize];
  std::size_t got = 0;
  if (const Result r = ReadFileStart(FindExistingFileNoCase(path), header, got); r != ResultOk) return r;
  if (got < sizeof header) return ErrFileReadError;
  const float file_version = VersionFromText(
      std::string_view(reinterpret_cast<const char*>(header) + 51, kHeaderVersionSize), kHeaderVersionSize);
  return ConvertCustomerDataVersionFrom(file_version);
}

}  // namespace kvx
