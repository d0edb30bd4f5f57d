// Customer data files (*.DPC): header, notes, and four groups (main block,
// channel block, search group block, descriptor table).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kvx {

inline constexpr std::size_t kNotesAreaSize = 1560;       // CR LF + notes, from offset 58
inline constexpr std::size_t kGroupTableOffset = 2048;
inline constexpr std::size_t kGroupSizeCount = 10;
inline constexpr std::size_t kGroupDataOffset = 2069;
inline constexpr std::size_t kCustomerDataGroups = 4;
// Largest file the format can describe: ten groups of 65535 bytes.
inline constexpr std::size_t kMaxCustomerDataFileSize = kGroupDataOffset + kGroupSizeCount * 0xFFFF;

// Free text of up to 1560 characters with '\n' line ends, kept beside the
// image and stored only in the file. A NUL ends it: the file keeps nothing
// after one, and reads end the text at one.
std::string& CustomerDataNotes();

// The path of the customer data file last read or written (empty after an
// upload or when no file has been used).
const std::string& CurrentFileName();
void SetCurrentFileName(std::string_view path);
void ClearCurrentFileName();

struct CustomerDataFileContents {
  char type_letter = 0;
  std::string description;
  std::string version_text;  // header bytes 51..57
  std::string notes;         // '\n' line ends
  std::uint8_t group_count = 0;
  // Groups 0..3 in file order; a missing group (beyond the count) is empty.
  std::array<std::vector<std::uint8_t>, kCustomerDataGroups> groups;
};

// The complete file bytes. Notes are cut at the 1560-byte limit. A group
// above 65535 bytes cannot be described: 0x80CE.
Result FormatCustomerDataFile(std::string_view description, std::string_view notes,
                              const std::array<std::span<const std::uint8_t>, 4>& groups,
                              std::vector<std::uint8_t>& out);

// Parses a whole file image. 0x80D9 invalid header, 0x80E6 type other than
// 'C', 0x80CB truncated (notes without 0x1A, short group table or group).
Result ParseCustomerDataFile(std::span<const std::uint8_t> bytes, CustomerDataFileContents& out);

// Writes the image, the notes and the descriptor table to `path`. The file
// is built beside the target and renamed over it only when complete and
// read back correctly, so a failure never harms an older file of that name.
// 0x80C1 cannot create, 0x80CE write or read-back failure (0x817F is
// reported through the file message hook with the path first).
Result WriteCustomerDataFile(const std::string& path, std::string_view description);
// The bytes WriteCustomerDataFile writes, for another destination.
Result FormatCurrentCustomerData(std::string_view description, std::vector<std::uint8_t>& bytes);

// The bytes of the customer data file `path` (found without regard to
// case); a file larger than kMaxCustomerDataFileSize is 0x81B3, which says
// how large one may be. Otherwise as ReadWholeFile.
Result ReadCustomerDataBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// Reads `path` into the image (group 0 replaces the whole image and its
// descriptor table) and the notes; sets CurrentFileName. The caller runs
// the version conversion afterwards. 0x80CA, 0x80CB, 0x80D9, 0x80E6, 0x80DA,
// 0x81B3. Nothing is installed unless the whole file parsed.
Result ReadCustomerDataFile(const std::string& path);

// Reads `path` as the menu's Read file does: the file, then the version
// conversion. On failure the image is marked as not loaded.
Result LoadCustomerDataFile(const std::string& path);
// The same for the bytes of a file read elsewhere (standard input).
Result LoadCustomerDataBytes(std::span<const std::uint8_t> bytes);

}  // namespace kvx
