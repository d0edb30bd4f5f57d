// The channel operations of a bank on the image: copy a value to the later
// channels, append, duplicate, insert and delete channels, delete all but
// the first, order by number; the checks before a channel is added and the
// conversion of a channel frequency entered. Pure: nothing here asks or
// shows anything, the channel data screen shows the results.
//
// A channel's TX inhibit (bit 1) and spacing live in general-area arrays by
// global channel index, so every operation that moves records, or changes
// a bank's count while later banks follow it, moves those bits with them.
// A growth that fails (ErrNoMemory, the stream limit) leaves counts,
// records and bits as they were.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "custdata/customer_data_image.h"
#include "hwcode/band_limits.h"
#include "platform/result_codes.h"

namespace kvx {

namespace channel {
inline constexpr ParameterNumber kNumber = 0;
inline constexpr ParameterNumber kName = 1;
inline constexpr ParameterNumber kTxFrequency = 2;
inline constexpr ParameterNumber kRxFrequency = 3;
inline constexpr ParameterNumber kSelcallId = 4;
inline constexpr ParameterNumber kMode = 5;
inline constexpr ParameterNumber kClockPulling = 6;
inline constexpr ParameterNumber kTxRaster = 7;
inline constexpr ParameterNumber kRxRaster = 8;
inline constexpr ParameterNumber kPower = 9;
inline constexpr ParameterNumber kSquelch = 10;
inline constexpr ParameterNumber kProtected = 11;
inline constexpr ParameterNumber kDtmf = 12;
inline constexpr ParameterNumber kTxSelcall = 13;
inline constexpr ParameterNumber kRxSelcall = 14;
inline constexpr ParameterNumber kTxInhibit = 15;
inline constexpr ParameterNumber kLocked = 16;
inline constexpr ParameterNumber kTxCtcss = 17;
inline constexpr ParameterNumber kRxCtcss = 18;
inline constexpr ParameterNumber kSecurity = 19;
inline constexpr ParameterNumber kLet = 20;
inline constexpr ParameterNumber kTxTone = 21;
inline constexpr ParameterNumber kRxTone = 22;
inline constexpr ParameterNumber kSpacing = 356;
inline constexpr ParameterNumber kChannelCount = 279;
inline constexpr ParameterNumber kSearchGroupNumber = 281;
inline constexpr ParameterNumber kMaxChannels = 144;

inline constexpr std::uint16_t kNoTransmit = 0xFFFF;  // parameter 2 of a receive-only channel
// Room of the per-channel bit arrays (38 bytes of 8, 76 bytes of 4).
inline constexpr std::uint32_t kBitArrayChannels = 304;
// The editor lets a bank grow while the data need less than this share of
// the EEPROM; validation refuses more than 100.
inline constexpr std::uint8_t kEditorUsageLimit = 120;
}  // namespace channel

// The value of `parameter` at `channel` copied raw (no consequential
// changes) to every later channel of the bank. ErrCopyFromLastChannel when
// the channel is not below the count.
Result CopyToFollowingChannels(CustomerDataImage& image, ParameterNumber parameter,
                               std::uint8_t bank, std::uint16_t channel);

// One zero-filled channel at the end of the bank (count + 1); the bits of
// the later banks' channels move up with their records.
Result AppendChannel(CustomerDataImage& image, std::uint8_t bank);

// A new channel at the end of the bank with its number and the defaults:
// LET 15, both frequency codes 4000 on the 6.25 kHz raster, mode open,
// security secure, everything else 0.
Result AddChannel(CustomerDataImage& image, std::uint8_t bank, std::uint16_t number);
// The value AddChannel gives `parameter` (of 1..22 and 356; not the number).
std::uint32_t NewChannelValue(ParameterNumber parameter);

// Appends a channel and copies into it the name, selcall identity, mode and
// spacing (through WriteParameter) and raw 9..22 of `source`; its number and
// frequencies stay 0.
Result DuplicateChannel(CustomerDataImage& image, std::uint16_t source, std::uint8_t bank);

// The count set to 1; the later banks' bits follow.
Result DeleteAllButFirstChannel(CustomerDataImage& image, std::uint8_t bank);

// The later channels move down over `channel`, the count drops by one.
Result DeleteChannel(CustomerDataImage& image, std::uint8_t bank, std::uint16_t channel);

// The count grows by one and the channels from `channel` on move up: the
// channel then stands twice, its number included.
Result InsertChannel(CustomerDataImage& image, std::uint16_t channel, std::uint8_t bank);

// Sorts the bank by channel number, ascending; equal numbers keep their
// order. TX inhibit and spacing move with their channels.
Result OrderChannels(CustomerDataImage& image, std::uint8_t bank);

// The bits of the channels from position `from` of the bank to the end of
// the arrays go to `to` + the same offset (later banks included).
void MoveChannelBits(CustomerDataImage& image, std::uint16_t from, std::uint16_t to, std::uint8_t bank);
void MoveChannelBitsGlobal(CustomerDataImage& image, std::uint32_t from, std::uint32_t to);

// Before a bank grows by one channel: the total below "Max. channels", else
// ErrMaxChannelsReached, or ErrChannelCeiling when the total has reached the
// room of the bit arrays, which no "Max. channels" goes beyond; the data with
// one more record below 120 % of the EEPROM, else ErrChannelUsageLimit.
Result CheckRoomForChannel(const CustomerDataImage& image);

// A channel number for channel `channel` of the bank (none: a new channel):
// ErrChannelNumberUsed when another channel has it, ErrNumberUsedByGroup
// when a search group of the bank has it.
Result CheckChannelNumber(const CustomerDataImage& image, std::uint8_t bank,
                          std::optional<std::uint16_t> channel, std::uint32_t number);

// -2: a character that is neither a blank nor a digit; -1: blank; else the
// number, and the text becomes "%03u".
inline constexpr int kChannelNumberInvalid = -2;
inline constexpr int kChannelNumberBlank = -1;
int ParseChannelNumber(std::string& text);

// 1 when the receive frequency lies close above or below a multiple of
// 504 kHz, where the reference clock is pulled; 0 otherwise and without a band.
std::uint8_t ClockPullingTest(double mhz, std::optional<std::uint8_t> band);
std::uint8_t ClockPullingTest(double mhz);  // band of the working hardware code

// A channel frequency entered, checked against the band of the working code
// (ErrOutsideBandLimits with the limits) and the rasters (ErrOffChannelRaster).
struct ChannelFrequency {
  std::uint16_t code = 0;
  std::uint8_t raster = 0;  // 1: 6.25 kHz, 0: 5 kHz
};
Result ConvertChannelFrequency(double mhz, ChannelFrequency& out, BandLimits& limits);

}  // namespace kvx
