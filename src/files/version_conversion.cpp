#include "files/version_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/selcall_identity.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"

namespace kvx {
namespace {

// The conversion's own view of the image of the run.
std::uint32_t Value(ParameterNumber p, std::uint8_t i1 = 0, std::uint8_t size = 1) {
  return TheCustomerData().ReadParameterValue(p, i1, 0, 0, size);
}

void Write(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint32_t value,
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

}  // namespace

struct ConversionPass {
  std::uint8_t radio_class;
  int pass;

  void Generic(ParameterNumber p, std::uint8_t i1 = 0) const;
  void TextDefault(ParameterNumber p, std::uint8_t i1 = 0) const;
  void Descriptor(const ConversionDefault& d, ParameterNumber p, std::uint8_t i1,
                  bool text_rule) const;
  const ConversionDefault* ValueDefault(ParameterNumber p, std::uint8_t i1, bool text_rule) const;
  void Resize(int section, std::uint32_t old_count, std::uint32_t new_count) const {
    if (pass == 0) (void)ResizeSection(section, old_count, new_count);
  }
};

void ConversionPass::Descriptor(const ConversionDefault& d, ParameterNumber p, std::uint8_t i1,
                                bool text_rule) const {
  ParameterDescriptor descriptor;
  if (!LookupDescriptor(p, i1, descriptor)) return;
  if (d.attribute != 0xFF) descriptor.attribute = static_cast<std::int16_t>(d.attribute);
  if (d.range != nullptr && d.range[0] != '\0') descriptor.SetRangeText(d.range);
  const bool special = text_rule ? p == 338 : (p == 11 || p == 337 || p == 302);
  if (radio_class != 5 && special) descriptor.attribute = 0x33;
  (void)UpdateDescriptor(p, i1, descriptor);
}

// The applying record of (p, i1). Pass 1 updates the descriptor from it
// and gives nothing back; pass 0 gets it when it has a value to write.
const ConversionDefault* ConversionPass::ValueDefault(ParameterNumber p, std::uint8_t i1,
                                                      bool text_rule) const {
  const ConversionDefault* d = FindConversionDefault(p, i1, radio_class);
  if (d == nullptr) return nullptr;
  if (pass != 0) {
    Descriptor(*d, p, i1, text_rule);
    return nullptr;
  }
  return d->size == 0 ? nullptr : d;
}

void ConversionPass::Generic(ParameterNumber p, std::uint8_t i1) const {
  const ConversionDefault* d = ValueDefault(p, i1, false);
  if (d == nullptr) return;
  const auto value = static_cast<std::uint32_t>(d->default_value ? std::atol(d->default_value) : 0);
  if (p == 299) {
    if (Value(kParamDualWatch) == 1 && Value(299) < 5) Write(299, i1, 0, 5, d->size);
    return;
  }
  if (p == 337) {
    for (std::uint16_t j = 0; j < 50; ++j) Write(kParamGroupProtect, 0, j, value, d->size);
    return;
  }
  Write(p, i1, 0, value, d->size);
}

void ConversionPass::TextDefault(ParameterNumber p, std::uint8_t i1) const {
  const ConversionDefault* d = ValueDefault(p, i1, true);
  if (d == nullptr) return;
  std::vector<std::uint8_t> bytes(d->size, 0);
  if (d->default_value != nullptr) {
    std::memcpy(bytes.data(), d->default_value, std::min<std::size_t>(d->size, std::strlen(d->default_value)));
  }
  (void)WriteParameter(p, i1, 0, 0, bytes.data(), d->size);
}

namespace {

// The steps of the version table. Each does its value part in pass 0 only;
// the table-driven parts run in both passes unless the step says otherwise.
using Pass = ConversionPass;
using Step = ConversionStep;

void GenericStep(const Pass& c, const Step& s) { c.Generic(s.parameter, s.index1); }
void TextDefaultStep(const Pass& c, const Step& s) { c.TextDefault(s.parameter, s.index1); }

void PasswordTexts(const Pass& c, const Step&) {
  const std::uint32_t function = Value(kParamSwitchOnFunction);
  if (function != 1 && function != 3) return;
  if (c.pass == 0) {
    // Rewriting 62 runs its consequential change (section 17) again.
    Write(kParamSwitchOnFunction, 0, 0, function == 1 ? 3 : 1, 1);
    Write(kParamSwitchOnFunction, 0, 0, function, 1);
  }
  c.Generic(151);
  for (const ParameterNumber p : {310, 313, 311, 312, 322}) c.TextDefault(p);
}

// Data older than the derived values get them from their identities.
void SelcallDerived(const Pass& c, const Step&) {
  if (Value(kParamSelcall) == 0) return;
  if (c.pass == 0) {
    (void)UpdateSelcallDerivedValues();
    return;
  }
  c.Generic(241);
  c.Generic(242);
}

void Step3_2(const Pass& c, const Step&) {
  if (Value(kParamSelcall) != 0) {
    c.Generic(232);
    c.Generic(233);
    c.Generic(234);
  }
  c.Generic(55);
  c.Generic(105);
  c.Generic(219, 7);
}

void Step3_33(const Pass& c, const Step&) {
  if (c.pass != 0 || Value(kParamSelcall) != 0) return;
  const std::uint8_t options = HardwareField(kFieldMajorOptions);
  if (options < 4 || options > 7) Write(kParamAlarm, 0, 0, 0, 1);
}

void Step3_43(const Pass& c, const Step&) {
  if (c.pass == 0) {
    if (Value(kParamDualWatch) != 0) c.Resize(14, 4, 8);
    if (Value(kParamSearching) != 0) c.Resize(11, 11, 18);
    if (AnyMenuSlotIs(5)) c.Resize(16, 9, 253);
    c.Resize(0, 592, 601);
  }
  c.TextDefault(338);
  for (const ParameterNumber p : {337, 11, 302, 299}) c.Generic(p);
  for (const ParameterNumber p : {339, 340, 341}) {
    for (std::uint8_t i = 0; i < 3; ++i) c.Generic(p, i);
  }
}

void Step3_54(const Pass& c, const Step&) {
  if (Value(kParamAnalogueEncryption) != 0 || Value(kParamDigitalEncryption) == 1) c.Resize(19, 173, 182);
  c.Generic(143, 3);
  c.Generic(143, 4);
  for (ParameterNumber p = kParamGroupDelayAction; p <= kParamGroupDelayTxB; ++p) c.Generic(p);
}

void Step3_57(const Pass& c, const Step&) {
  if (c.pass == 0) {
    if (Value(kParamSelcall) == 0) return;
    c.Resize(3, 177, 211);
  }
  for (const ParameterNumber p : {347, 348, 349}) c.Generic(p);
}

// Parameter 350 comes from the editor's test (1, 2), which this layer cannot
// run: it is set to 0.
void Step3_63(const Pass& c, const Step&) {
  const std::uint32_t selcall = Value(kParamSelcall);
  if (c.pass == 0) {
    if (selcall == 1 || selcall == 3) {
      c.Resize(4, 245, 253);
      for (ParameterNumber p = kParamFirstEncodeRecord; p <= kParamLastEncodeRecord; ++p) c.Generic(p, 10);
      Write(kParamStatusDigitsOnEncode, 0, 0, 0, 1);
    }
    c.Resize(0, 601, 649);
  } else {
    for (ParameterNumber p = kParamFirstEncodeRecord; p <= kParamLastEncodeRecord; ++p) c.Generic(p, 10);
    c.Generic(350);
    c.Generic(15);
  }
  if (selcall != 0) c.Generic(233);
}

void Step3_77(const Pass& c, const Step&) {
  c.Resize(0, 649, 650);
  c.Generic(351);
  c.Generic(288);
}

void Step3_81(const Pass& c, const Step&) {
  if ((Value(kParamAnalogueEncryption) & 0x03) == 0) return;
  c.Resize(19, 182, 183);
  c.Generic(353);
}

void Step3_89(const Pass& c, const Step&) {
  c.Resize(0, 650, 651);
  if (c.pass != 0) {
    for (ParameterNumber p = kParamFirstDisplayFlag; p <= kParamLastDisplayFlag; ++p) c.Generic(p);
  }
  c.Generic(354);
}

void Step4_02(const Pass& c, const Step&) {
  c.Resize(0, 651, 727);
  if (c.pass != 0) {
    // The whole array (304 channels, 2 bits each), through bank 0:
    // channels added later start at 1 too.
    for (std::uint16_t global = 0; global < 304; ++global) Write(kParamSpacing, 0, global, 1, 1);
  }
  c.Generic(356);
}

void Step4_04(const Pass& c, const Step&) {
  c.Resize(0, 727, 740);
  c.TextDefault(357);
  c.Generic(358);
}

constexpr ConversionStep kSteps[] = {
    {3.0f, PasswordTexts},
    {3.0f, GenericStep, 152},
    {3.15f, SelcallDerived},
    {3.15f, GenericStep, 145},
    {3.15f, TextDefaultStep, 197},
    {3.15f, GenericStep, 141},
    {3.15f, GenericStep, 146},
    {3.15f, GenericStep, 142},
    {3.15f, GenericStep, 150},
    {3.15f, GenericStep, 139},
    {3.2f, Step3_2},
    {3.33f, Step3_33},
    {3.36f, GenericStep, 143, 0},
    {3.37f, GenericStep, 143, 1},
    {3.37f, GenericStep, 143, 2},
    {3.43f, Step3_43},
    {3.54f, Step3_54},
    {3.57f, Step3_57},
    {3.63f, Step3_63},
    {3.77f, Step3_77},
    {3.8f, GenericStep, 125},
    {3.8f, GenericStep, 126},
    {3.8f, GenericStep, 127},
    {3.8f, GenericStep, 128},
    {3.8f, GenericStep, 129},
    {3.81f, Step3_81},
    {3.89f, Step3_89},
    {4.02f, Step4_02},
    {4.04f, Step4_04},
};
static_assert(std::size(kSteps) == 29);
static_assert(std::ranges::is_sorted(kSteps, {}, &ConversionStep::version));

}  // namespace

std::span<const ConversionStep> ConversionSteps() { return kSteps; }

std::uint8_t RadioClass() { return RadioClassFromModel(HardwareField(kFieldTransceiverModel)); }

void GenericConversion(ParameterNumber p, std::uint8_t index1, int pass) {
  ConversionPass{RadioClass(), pass}.Generic(p, index1);
}

void TextDefaultConversion(ParameterNumber p, std::uint8_t index1, int pass) {
  ConversionPass{RadioClass(), pass}.TextDefault(p, index1);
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

  // Pass 0 brings the values up from the data's version, pass 1 the
  // descriptors up from the file's.
  const float older_than[] = {data_version, file_version};
  for (int pass = 0; pass < 2; ++pass) {
    const ConversionPass run{radio_class, pass};
    for (const ConversionStep& step : kSteps) {
      if (step.version > older_than[pass]) step.run(run, step);
    }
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
