#include "files/data_file_header.h"

#include <algorithm>
#include <cstdlib>

#include "files/file_results.h"
#include "text/text_table.h"

namespace kvx {
namespace {

constexpr std::size_t kTypeOffset = 5;
constexpr std::size_t kDescriptionOffset = 6;
constexpr std::size_t kVersionOffset = 51;
// The digit at offset 50 is not read by anyone; this programmer writes '0'.
constexpr char kHeaderDigit = '0';

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

bool IsTypeLetter(char c) {
  return c == kFileTypeCustomerData || c == kFileTypeR || c == kFileTypeSetup;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool IsKnownProductCode(std::string_view code) {
  return std::find(std::begin(kProductTable), std::end(kProductTable), code) !=
         std::end(kProductTable);
}

std::string ProgrammerVersionText() { return std::string(TextTableEntry(TextProgrammerVersion)); }

std::string FormatFileHeader(std::string_view description, char type_letter) {
  std::string out(kProductTable[0]);
  out += type_letter;
  out += Padded(description, kHeaderDescriptionSize);
  out += kHeaderDigit;
  out += Padded(ProgrammerVersionText(), kHeaderVersionSize);
  if (type_letter != kFileTypeCustomerData) {
    out += '\x1A';
    out.resize(kFileDataOffset, '\0');
  }
  return out;
}

Result ParseFileHeader(std::span<const std::uint8_t> bytes, FileHeaderFields& out) {
  out = FileHeaderFields{};
  if (bytes.size() < kTypeOffset) return ErrFileReadError;
  const std::string_view product(reinterpret_cast<const char*>(bytes.data()), kTypeOffset);
  if (!IsKnownProductCode(product)) return ErrNotADataFile;
  if (bytes.size() <= kTypeOffset) return ErrFileReadError;
  const char type = static_cast<char>(bytes[kTypeOffset]);
  if (!IsTypeLetter(type)) return ErrNotADataFile;
  out.type_letter = type;
  auto text_at = [&](std::size_t offset, std::size_t size) {
    if (bytes.size() <= offset) return std::string();
    const std::size_t n = std::min(size, bytes.size() - offset);
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), n);
  };
  out.description = TrimRight(text_at(kDescriptionOffset, kHeaderDescriptionSize));
  out.version_text = text_at(kVersionOffset, kHeaderVersionSize);
  return ResultOk;
}

Result WriteFileHeader(std::FILE* stream, std::string_view description, char type_letter) {
  const std::string header = FormatFileHeader(description, type_letter);
  if (std::fwrite(header.data(), 1, header.size(), stream) != header.size()) {
    return ErrFileWriteError;
  }
  return ResultOk;
}

Result ReadFileHeader(std::FILE* stream, char& type_letter) {
  std::uint8_t head[kTypeOffset + 1];
  const std::size_t got = std::fread(head, 1, sizeof head, stream);
  if (got < kTypeOffset) return ErrFileReadError;
  FileHeaderFields fields;
  const Result r = ParseFileHeader(std::span(head, got), fields);
  if (r == ResultOk) type_letter = fields.type_letter;
  return r;
}

float VersionFromText(std::string_view text, std::size_t max_chars) {
  std::string number;
  for (std::size_t i = 0; i < text.size() && i < max_chars; ++i) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '.') number += c;
  }
  if (number.empty()) return 0.0f;
  return std::strtof(number.c_str(), nullptr);
}

}  // namespace kvx
