// Parameter numbers and the parameter descriptor table: one range string and
// one attribute per parameter (or per index1 of parameters with several).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result_codes.h"

namespace kvx {

// Name of a customer data value; used with index1 (8-bit), index2 (16-bit)
// and index3 (8-bit), 0 where a parameter does not use an index.
using ParameterNumber = std::int16_t;

inline constexpr ParameterNumber kHighestParameter = 358;
inline constexpr ParameterNumber kNoParameterField = 9999;  // field list: heading, button...
inline constexpr ParameterNumber kEndOfFieldList = -1;

// Parameters the code names, each under one name (catalogue names in quotes).
inline constexpr ParameterNumber kParamReceiveFrequency = 3;     // "RX": a channel's receive frequency code
inline constexpr ParameterNumber kParamTxInhibit = 15;           // "TX inhibit"; also its GA bit array
inline constexpr ParameterNumber kParamTransmitPower1 = 46;      // power level 1 DAC; elements 4, 5 copied to 47..49
inline constexpr ParameterNumber kParamRadioBoardSerial = 51;    // "Serial number" of the radio board, 8 characters
inline constexpr ParameterNumber kParamLowPowerLevel = 67;       // "Low power": power level index 0..3
inline constexpr ParameterNumber kParamHighPowerLevel = 68;      // "High power"
inline constexpr ParameterNumber kParamFirstMenuSlot = 111;      // "Menu 1"
inline constexpr ParameterNumber kParamLastMenuSlot = 123;       // "Menu 13"
inline constexpr ParameterNumber kParamAnalogueEncryption = 137;
inline constexpr ParameterNumber kParamAlarm = 139;
inline constexpr ParameterNumber kParamMaxSearchGroups = 141;     // "Max. search groups", all banks together
inline constexpr ParameterNumber kParamFlagBits = 143;           // eight flags by index1
inline constexpr ParameterNumber kParamControlBoardSerial = 189;  // "Serial number" of the control board, 8 characters
inline constexpr ParameterNumber kParamPackageNumber = 190;      // 8 characters; first 0 = no download
inline constexpr ParameterNumber kParamProgrammerSerial = 205;   // 12 characters; never marks data modified
inline constexpr ParameterNumber kParamHardwareCode = 219;       // 17 characters; index1 0..12 name a field
inline constexpr ParameterNumber kParamFirstEncodeRecord = 247;  // selcall encode records 247..253
inline constexpr ParameterNumber kParamLastEncodeRecord = 253;
inline constexpr ParameterNumber kParamRotaryMenu = 276;         // rotary menu record index1, position index2
inline constexpr ParameterNumber kParamSearchGroupCount = 277;   // search groups of bank index1
inline constexpr ParameterNumber kParamGroupNumber = 281;        // search group record: number
inline constexpr ParameterNumber kParamGroupName = 282;          // 12 characters
inline constexpr ParameterNumber kParamGroupEntry = 283;         // search list entry index3 0..11
inline constexpr ParameterNumber kParamGroupProtect = 337;       // "Protected" bit of a search group
inline constexpr ParameterNumber kParamSpacing = 356;            // "Spacing", kept in a GA per-channel array

// ---- Descriptor table layout (also the fourth group of a customer data file)
inline constexpr int kDescriptorCount = 582;        // entries 0..581
inline constexpr std::size_t kDescriptorSize = 52;  // range string 0..49, attribute 50..51
inline constexpr std::size_t kRangeStringSize = 50; // including the terminating NUL
inline constexpr std::size_t kDescriptorTableSize = kDescriptorCount * kDescriptorSize;  // 30264
// Tables shorter than this hold 22-byte entries (20-character range string).
inline constexpr std::size_t kLegacyNarrowTableLimit = 28756;
inline constexpr std::size_t kLegacyNarrowEntrySize = 22;
inline constexpr std::size_t kLegacyNarrowRangeSize = 20;
// Tables of kLegacyWideTableLimit..kDescriptorTableSize-1 bytes are copied as they are.
inline constexpr std::size_t kLegacyWideTableLimit = 29796;

struct ParameterDescriptor {
  std::array<char, kRangeStringSize> range{};  // ASCII, NUL-terminated (at most 49 chars)
  std::int16_t attribute = 0;

  std::string_view RangeText() const;       // up to the first NUL
  void SetRangeText(std::string_view text);  // cut at 49 characters
};

// Entry number used for parameter p with index1 i in `table` (see the
// selection rule in parameter_catalogue.cpp); -1 for a parameter number that
// has no entry (negative or above 358). An entry number computed from a
// malformed attribute that falls outside 0..581 is reported as -1 too.
int DescriptorEntryNumber(std::span<const std::uint8_t> table, ParameterNumber p, std::uint8_t index1);

// The installed descriptor table. Empty until a table is installed.
class DescriptorTable {
 public:
  bool Present() const { return !bytes_.empty(); }

  // Installs a supplied table (legacy 22-byte and shorter 52-byte tables are
  // converted, 29796..30263 bytes copied, 30264 or more used as supplied).
  // An empty buffer releases the table. Result: ResultOk or ErrNoMemory (the
  // table is then kept as supplied, unconverted).
  Result Install(std::span<const std::uint8_t> supplied);

  // The table derived from the parameter catalogue (DefaultRangeString for
  // every entry, attribute 3, the per-index bases set): the table the shipped
  // files carry. ResultOk or ErrNoMemory.
  Result InstallDefault();

  // Every entry "0..65535" with attribute 3: used when the radio's own table
  // cannot be found. ResultOk or ErrNoMemory.
  Result InstallUniform();

  void Release() { bytes_.clear(); bytes_.shrink_to_fit(); }

  // Descriptor of (p, index1). Without a table, or for a parameter without an
  // entry, gives an empty range string (every value allowed) and attribute 0
  // and returns false.
  bool Lookup(ParameterNumber p, std::uint8_t index1, ParameterDescriptor& out) const;

  // Writes the descriptor back. Without a table, or for a parameter without
  // an entry, nothing is written and false is returned.
  bool Update(ParameterNumber p, std::uint8_t index1, const ParameterDescriptor& descriptor);

  // The table bytes as held (normally 30264 bytes; a longer supplied table is
  // kept whole). Empty when no table is present. This is what a customer
  // data file stores as its fourth group.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // Entry access by entry number 0..581 (out of range: empty descriptor / ignored).
  ParameterDescriptor Entry(int entry) const;
  void SetEntry(int entry, const ParameterDescriptor& descriptor);

 private:
  std::vector<std::uint8_t> bytes_;
};

// The descriptor table of the run (it travels with the customer data).
DescriptorTable& TheDescriptorTable();
inline bool DescriptorTablePresent() { return TheDescriptorTable().Present(); }
inline Result InstallDescriptorTable(std::span<const std::uint8_t> supplied) {
  return TheDescriptorTable().Install(supplied);
}
inline void ReleaseDescriptorTable() { TheDescriptorTable().Release(); }
inline bool LookupDescriptor(ParameterNumber p, std::uint8_t index1, ParameterDescriptor& out) {
  return TheDescriptorTable().Lookup(p, index1, out);
}
inline bool UpdateDescriptor(ParameterNumber p, std::uint8_t index1, const ParameterDescriptor& d) {
  return TheDescriptorTable().Update(p, index1, d);
}

// The range string the default table gives (p, index1): a choice parameter
// 0 .. its last value text, a number its catalogue range or else the whole of
// its storage ("0..255", "0..65535"), a hardware-code field 0 .. its last
// candidate, texts and byte strings "" (every value).
std::string DefaultRangeString(ParameterNumber p, std::uint8_t index1);

// ---- Range strings
// Items separated by "/"; an item is one signed decimal integer or two joined
// by ".." (inclusive). Numbers of any length are compared exactly as decimal
// strings. An empty range string allows every value.
//
// Malformed text is handled item by item: an item that is not "N" or "N..M"
// with N and M signed decimal integers (for instance "abc", "1..", "..5",
// "0..0.49998", "1...3", an empty item between two "/") allows nothing, and
// the remaining items still count. So a range string with no well-formed
// item allows nothing, except the empty string, which allows everything.

// `value` is a signed decimal text ("-12", "007"); a value that is not a
// decimal integer is never allowed (unless the range string is empty).
bool RangeAllows(std::string_view range, std::string_view value);
bool RangeAllows(std::string_view range, std::int64_t value);

// True when every item of the range string is well formed (see above); the
// empty string is well formed.
bool RangeStringWellFormed(std::string_view range);

// Compares two signed decimal integer texts by value (leading zeros and "+"
// ignored, "-0" equals "0"): <0, 0, >0. Both must be well formed.
int CompareDecimalText(std::string_view a, std::string_view b);

}  // namespace kvx
