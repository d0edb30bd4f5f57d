#include "setup/setup.h"

#include <cstdio>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "files/data_file_header.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "platform/file_places.h"
#include "text/message_file.h"
#include "text/message_format.h"
#include "text/text_table.h"

namespace kvx {

namespace {
std::string& SetupFilePathStore() {
  static std::string path;
  return path;
}
std::string& SetupReadPathStore() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& SetupFilePath() { return SetupFilePathStore(); }
const std::string& SetupReadPath() { return SetupReadPathStore(); }
void SetSetupFilePath(std::string path) {
  SetupReadPathStore() = path;
  SetupFilePathStore() = std::move(path);
}

void UseProgramSetupFile() {
  const FoundFile found = FindProgramFile(kSetupFileName);
  SetupFilePathStore() = SavedFilePath(kSetupFileName);
  SetupReadPathStore() = found.path;
}

std::string SetupFilePathIn(std::string_view program_directory) {
  std::string path(program_directory);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kSetupFileName;
}

namespace {

constexpr std::size_t kPrinterNameMax = 13;
constexpr std::size_t kSetupFileSize = kFileDataOffset + kSetupRecordSize;

std::size_t TableOffset(char table) {
  switch (table) {
    case 'A': return SetupRecord::kToneTableA;
    case 'B': return SetupRecord::kToneTableB;
    default: return SetupRecord::kToneTableC;
  }
}

// The four default blocks of the record and the parameters they belong to.
struct DefaultBlock {
  ParameterNumber parameter;
  std::size_t offset;
  std::uint8_t count;
};
constexpr DefaultBlock kDefaultBlocks[] = {
    {187, SetupRecord::kDefaults187, 6},
    {195, SetupRecord::kDefaults195, 11},
    {191, SetupRecord::kDefaults191, 8},
    {194, SetupRecord::kDefaults194, 10},
};

std::string& PrinterDestinationStorage() {
  static std::string name = "LPT1";
  return name;
}

}  // namespace

std::string SetupRecord::AlignmentFileName() const {
  const auto* begin = reinterpret_cast<const char*>(bytes.data() + kAlignmentFileName);
  return std::string(begin, strnlen(begin, kAlignmentFileNameSize - 1));
}

std::uint16_t SetupRecord::ToneWord(char table, std::size_t system, std::size_t tone) const {
  return Word(TableOffset(table) + 2 * (system * kTonesPerSystem + tone));
}

void SetupRecord::SetToneWord(char table, std::size_t system, std::size_t tone,
                              std::uint16_t value) {
  SetWord(TableOffset(table) + 2 * (system * kTonesPerSystem + tone), value);
}

SetupRecord& TheSetupRecord() {
  static SetupRecord record;
  return record;
}

const std::string& PrinterDestination() { return PrinterDestinationStorage(); }

void SelectPrinterDestination() {
  std::string name;
  switch (TheSetupRecord().PrinterPortCode()) {
    case 1: name = std::string(TextTableEntry(TextLpt2)); break;
    case 2: name = "CUSTDATA.LST"; break;
    default: name = std::string(TextTableEntry(TextLpt1)); break;
  }
  if (name.size() > kPrinterNameMax) name.resize(kPrinterNameMax);
  PrinterDestinationStorage() = name;
}

std::vector<std::uint8_t> FormatSetupFile(const SetupRecord& record) {
  const std::string header =
      FormatFileHeader(TextTableEntry(TextSetupDescription), kFileTypeSetup);
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), record.bytes.begin(), record.bytes.end());
  return out;
}

Result ParseSetupFile(std::span<const std::uint8_t> bytes, SetupRecord& record) {
  // Any type letter other than 'S' is the wrong type here, even one that
  // no data file uses.
  if (bytes.size() < 5) return ErrFileReadError;
  if (!IsKnownProductCode(std::string_view(reinterpret_cast<const char*>(bytes.data()), 5))) {
    return ErrNotADataFile;
  }
  if (bytes.size() < 6) return ErrFileReadError;
  if (bytes[5] != kFileTypeSetup) return ErrWrongFileType;
  if (bytes.size() < kSetupFileSize) return ErrFileReadError;
  std::memcpy(record.bytes.data(), bytes.data() + kFileDataOffset, kSetupRecordSize);
  return ResultOk;
}

Result ReadSetupFile() {
  std::vector<std::uint8_t> bytes;
  // Anything beyond the record is not ours; a far larger file is not a setup file.
  Result r = ReadWholeFile(SetupReadPath(), 1 << 20, bytes);
  if (r == ResultOk) {
    SetupRecord record;
    r = ParseSetupFile(bytes, record);
    if (r == ResultOk) TheSetupRecord() = record;
  }
  if (r != ResultOk) {
    // Start-up runs before the screen: the text goes to standard output.
    const std::array<MessageArg, 1> args{MessageArg(SetupReadPath())};
    std::string text;
    if (const auto message = FindMessage(MessageOf(r))) {
      for (const std::string& line : FormatMessageLines(*message, args, kMessageBoxLimits)) {
        text += line;
        text += '\n';
      }
    } else {
      // Without the message file the code and the path still say what is wrong.
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", r);
      text = "Setup file " + SetupReadPath() + ": error " + code + "\n";
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
  return r;
}

Result WriteSetupFile() {
  const std::vector<std::uint8_t> bytes = FormatSetupFile(TheSetupRecord());
  // An installed programmer's first save creates the user's config directory.
  (void)MakeParentDirectories(SetupFilePath());
  const Result r = ReplaceFileContents(SetupFilePath(), bytes);
  if (r == ResultOk) SetupReadPathStore() = SetupFilePath();
  return r;
}

std::uint16_t DecodeCountFromHertz(double hertz) {
  if (hertz <= 0.0) return 0;
  const double count = 62500000.0 / (31.0 * hertz);
  return count >= 65535.0 ? 65535 : static_cast<std::uint16_t>(count);
}

void UserDefinedDecodeValues(std::uint8_t tone, std::uint16_t& max_count, std::uint16_t& min_count,
                             std::uint8_t& threshold) {
  const CustomerDataImage& image = TheCustomerData();
  const auto hertz = image.ReadParameterValue(kParamUserTone, tone, 0, 0, 2);
  max_count = min_count = 0;
  threshold = 0;
  if (hertz < kUserToneLowestHz || hertz > kUserToneHighestHz) return;
  const double half_width = image.ReadParameterValue(kParamDecodeAcceptance) / 1000.0;
  max_count = DecodeCountFromHertz(hertz * (1.0 + half_width));
  min_count = DecodeCountFromHertz(hertz * (1.0 - half_width));
  const double duration_ms = image.ReadParameterValue(kParamToneDurations, 0);
  const double periods = hertz * duration_ms / 2000.0;
  threshold = periods >= 255.0 ? 255 : static_cast<std::uint8_t>(periods);
}

std::uint16_t ToneCodeFromHertz(std::uint16_t hertz) {
  if (hertz == 0) return 0;
  // 1 and 2 Hz give codes above 16 bits: cut to 16 bits, as stored, and
  // never by an out-of-range float conversion.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(168000.0 / hertz + 0.5));
}

void LoadToneDefaults() {
  const SetupRecord& setup = TheSetupRecord();
  CustomerDataImage& image = TheCustomerData();
  for (const DefaultBlock& block : kDefaultBlocks) {
    for (std::uint8_t t = 0; t < block.count; ++t) {
      (void)image.WriteParameter(block.parameter, t, 0, 0, &setup.bytes[block.offset + t], 1);
    }
  }
  if (image.ReadParameterValue(kParamSelcall) == 0) return;
  const auto a = image.ReadParameterValue(kParamEncodeSystem1);
  const auto b = image.ReadParameterValue(kParamEncodeSystem2);
  const auto c = image.ReadParameterValue(kParamDecodeSystem);
  // A system selection beyond the tables (233 = 10 "none") is held to the
  // last table word rather than read past the record.
  auto word = [&](char table, std::uint32_t system, std::size_t t) -> std::uint16_t {
    if (system >= kToneSystems) return 0;
    return setup.ToneWord(table, system, t);
  };
  for (std::uint8_t t = 0; t < kTonesPerSystem; ++t) {
    const auto user = static_cast<std::uint16_t>(image.ReadParameterValue(kParamUserTone, t, 0, 0, 2));
    const std::uint16_t encode = ToneCodeFromHertz(user);
    (void)image.WriteParameterValue(245, t, 0, 0, a == 9 ? encode : word('A', a, t), 2);
    (void)image.WriteParameterValue(246, t, 0, 0, b == 9 ? encode : word('A', b, t), 2);
    std::uint16_t max_count = 0, min_count = 0;
    std::uint8_t threshold = 0;
    if (c == 9) {
      UserDefinedDecodeValues(t, max_count, min_count, threshold);
    } else if (c < kToneSystems) {
      max_count = setup.ToneWord('B', c, t);
      min_count = setup.ToneWord('C', c, t);
      threshold = setup.ToneThreshold(c, t);
    }
    (void)image.WriteParameterValue(244, t, 0, 0, max_count, 2);
    (void)image.WriteParameterValue(244, t, 1, 0, min_count, 2);
    (void)image.WriteParameterValue(244, t, 2, 0, t, 1);
    (void)image.WriteParameterValue(244, t, 3, 0, threshold, 1);
  }
  // Bubble the 16 entries of 244 into ascending element 0, zeros last.
  struct Entry {
    std::uint32_t e0, e1, e2, e3;
  };
  Entry entries[kTonesPerSystem];
  for (std::uint8_t t = 0; t < kTonesPerSystem; ++t) {
    entries[t] = {image.ReadParameterValue(244, t, 0, 0, 2), image.ReadParameterValue(244, t, 1, 0, 2),
                  image.ReadParameterValue(244, t, 2, 0, 1), image.ReadParameterValue(244, t, 3, 0, 1)};
  }
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t t = 0; t + 1 < kTonesPerSystem; ++t) {
      const Entry& x = entries[t];
      const Entry& y = entries[t + 1];
      if (y.e0 != 0 && (y.e0 < x.e0 || x.e0 == 0)) {
        std::swap(entries[t], entries[t + 1]);
        exchanged = true;
      }
    }
  }
  for (std::uint8_t t = 0; t < kTonesPerSystem; ++t) {
    (void)image.WriteParameterValue(244, t, 0, 0, entries[t].e0, 2);
    (void)image.WriteParameterValue(244, t, 1, 0, entries[t].e1, 2);
    (void)image.WriteParameterValue(244, t, 2, 0, entries[t].e2, 1);
    (void)image.WriteParameterValue(244, t, 3, 0, entries[t].e3, 1);
  }
}

Result StoreToneDefaults() {
  SetupRecord& setup = TheSetupRecord();
  const CustomerDataImage& image = TheCustomerData();
  for (const DefaultBlock& block : kDefaultBlocks) {
    for (std::uint8_t t = 0; t < block.count; ++t) {
      setup.bytes[block.offset + t] = static_cast<std::uint8_t>(image.ReadParameterValue(block.parameter, t));
    }
  }
  return WriteSetupFile();
}

}  // namespace kvx
