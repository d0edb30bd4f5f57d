#include "files/customer_data_file.h"

#include <algorithm>

#include "files/data_file_header.h"
#include "files/file_results.h"

namespace kvx {
namespace {

constexpr std::uint8_t kEndOfNotes = 0x1A;

std::string& CurrentFileNameStorage() {
  static std::string name;
  return name;
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::string& CustomerDataNotes() {
  static std::string notes;
  return notes;
}

const std::string& CurrentFileName() { return CurrentFileNameStorage(); }
void SetCurrentFileName(std::string_view path) {
  CurrentFileNameStorage().assign(path.substr(0, std::min<std::size_t>(path.size(), 4096)));
}
void ClearCurrentFileName() { CurrentFileNameStorage().clear(); }

Result FormatCustomerDataFile(std::string_view description, std::string_view notes,
                              const std::array<std::span<const std::uint8_t>, 4>& groups,
                              std::vector<std::uint8_t>& out) {
  out.clear();
  const std::string header = FormatFileHeader(description, kFileTypeCustomerData);
  out.assign(header.begin(), header.end());
  out.push_back('\r');
  out.push_back('\n');
  // The CR LF above counts against the 1560 bytes; a newline at the limit
  // may leave a lone CR, as older programmers wrote it.
  std::size_t count = 2;
  for (const char c : notes) {
    if (count >= kNotesAreaSize || c == '\0') break;  // the notes end at a NUL
    if (c == '\n') {
      out.push_back('\r');
      if (++count >= kNotesAreaSize) break;
      out.push_back('\n');
    } else {
      out.push_back(static_cast<std::uint8_t>(c));
    }
    ++count;
  }
  out.push_back(kEndOfNotes);
  out.resize(kGroupDataOffset, 0);
  out[kGroupTableOffset] = static_cast<std::uint8_t>(groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (groups[k].size() > 0xFFFF) return ErrFileWriteError;
    PutWord(out, kGroupTableOffset + 1 + 2 * k, static_cast<std::uint16_t>(groups[k].size()));
    out.insert(out.end(), groups[k].begin(), groups[k].end());
  }
  return ResultOk;
}

Result ParseCustomerDataFile(std::span<const std::uint8_t> bytes, CustomerDataFileContents& out) {
  out = CustomerDataFileContents{};
  FileHeaderFields fields;
  if (const Result r = ParseFileHeader(bytes, fields); r != ResultOk) return r;
  if (fields.type_letter != kFileTypeCustomerData) return ErrWrongFileType;
  out.type_letter = fields.type_letter;
  out.description = fields.description;
  out.version_text = fields.version_text;

  // Notes: 0x1A ends them, CR is dropped, and so is the LF of the leading
  // CR LF; at most 1560 bytes are looked at. The text kept is a string: it
  // ends at a NUL, though the area runs on to its 0x1A.
  std::size_t examined = 0;
  bool ended = false;
  for (std::size_t at = kFileHeaderSize; examined < kNotesAreaSize; ++at, ++examined) {
    if (at >= bytes.size()) return ErrFileReadError;
    const std::uint8_t b = bytes[at];
    if (b == kEndOfNotes) {
      break;
    }
    if (b == '\r') continue;
    if (b == '\n' && examined < 2) continue;
    ended = ended || b == 0;
    if (!ended) out.notes += static_cast<char>(b);
  }

  if (bytes.size() < kGroupDataOffset) return ErrFileReadError;
  out.group_count = bytes[kGroupTableOffset];
  std::size_t at = kGroupDataOffset;
  const std::size_t groups = std::min<std::size_t>(out.group_count, kGroupSizeCount);
  for (std::size_t k = 0; k < groups; ++k) {
    const std::size_t size =
        bytes[kGroupTableOffset + 1 + 2 * k] | (bytes[kGroupTableOffset + 2 + 2 * k] << 8);
    if (bytes.size() - at < size) return ErrFileReadError;
    if (k < kCustomerDataGroups) {
      out.groups[k].assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    at += size;
  }
  return ResultOk;
}

}  // namespace kvx
