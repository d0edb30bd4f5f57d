// The search groups of a bank and the rotary control channel menu as
// operations on an image, without a screen: the number checks, adding and
// deleting a group with its "Protected" bit, the search list entries and
// where a bank's "Search Mode" record lives. Each operation either does all
// of its work or leaves the image as it was and says why.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "custdata/channel_bank.h"
#include "custdata/customer_data_image.h"
#include "platform/result_codes.h"

namespace kvx {

inline constexpr std::uint16_t kNoEntry = 65535;  // an empty reference
inline constexpr int kSearchListEntries = 12;      // entries 0..9, then Pr1 and Pr2
inline constexpr int kPriorityEntry1 = 10;
inline constexpr int kPriorityEntry2 = 11;
inline constexpr int kRotaryPositions = 10;

// Parameter 277 summed over every bank.
std::uint32_t TotalSearchGroupCount(const CustomerDataImage& image);
// Parameter 281 of a group of the bank.
std::uint16_t SearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group);
bool IsSearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t number);

// Whether `number` may be the number of group `group` of the bank (the
// bank's count for a new group): 0x80A4 when a group of the bank has it as
// Pr1 or Pr2, 0x8168 when another group has it, 0x816F when a channel of
// the bank has it.
Result CheckSearchGroupNumber(const CustomerDataImage& image, std::uint8_t bank, std::uint16_t group,
                              std::uint16_t number);

// Renumbers an existing group after CheckSearchGroupNumber. As every write
// to storage that does not exist, one to a group the bank lacks is ignored.
Result SetSearchGroupNumber(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group,
                            std::uint16_t number);

// A new group at the end of the bank: the number checks, then 0x816C when
// the groups of all banks reach "Max. search groups" (141) or the bank
// holds 255, 0x80A3 when the data with the group would need 120 % or more
// of the EEPROM, ErrNoMemory when the image cannot grow. On success the
// group has the number, no name, twelve empty entries and is not protected;
// the "Protected" bits of the later banks' groups move up with them.
Result AddSearchGroup(CustomerDataImage& image, std::uint8_t bank, std::uint16_t number);

// Moves the later groups of the bank down by one, lowers the count and
// moves the "Protected" bits of every later group down with them. Nothing
// happens for a group the bank does not have.
Result DeleteSearchGroup(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group);

// Entry 0..11 of a group's search list (kNoEntry empties it). Pr1 and Pr2
// must not be the number of a search group of the bank (0x80A4). An entry
// or group the data lack is ignored.
Result SetSearchListEntry(CustomerDataImage& image, std::uint8_t bank, std::uint16_t group,
                          int entry, std::uint16_t value);

// The rotary menu record (index1 of parameter 276) of a bank's "Channel
// Mode" column: the bank itself.
constexpr std::uint8_t ChannelModeRecord(std::uint8_t bank) { return bank; }
// The record of its "Search Mode" column: bank + 5, on the transceiver
// model whose section holds five more records. None on other models, for a
// bank the data lack, where that record is another bank's Channel Mode
// record (more than five banks) or where the section does not hold it.
std::optional<std::uint8_t> SearchModeRecord(const CustomerDataImage& image, std::uint8_t bank);
// The model whose rotary menu holds the Search Mode records and whose
// search groups have the "Protected" flag (hardware-code field 10).
bool HasExtraRotaryBanks(const CustomerDataImage& image);

}  // namespace kvx
