// The customer data image of one radio and the only access to its values.
//
// Values are passed as a byte buffer and a size, little-endian, exactly as
// they are stored:
//  - numbers: `size` bytes (1 for byte parameters, 2 for words, ...); the
//    helpers ReadParameterValue / WriteParameterValue do the little-endian
//    packing for callers that hold an integer;
//  - bit fields (channel flags, 15, 143, 337, 356): one byte holding 0..1,
//    0..3 or 0..15; the size is ignored, a write stores only the field's bits;
//  - texts: `size` characters, not NUL-terminated in the image; shorter texts
//    are padded with NUL bytes by WriteParameterText;
//  - parameter 219 raw: the 17 characters of the hardware code; through
//    ReadParameter / WriteParameter index1 0..12 names a hardware-code field
//    and the first byte of the buffer is the field's candidate index.
// A read of a value whose storage does not exist (absent section, bank,
// channel, group or entry beyond the counts, an address outside its block)
// gives zeros; a write to one is ignored. Nothing ever touches memory outside
// the image's blocks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "custdata/parameter_catalogue.h"
#include "hwcode/hardware_code_layout.h"
#include "platform/result_codes.h"

namespace kvx {

inline constexpr int kDirectoryWords = 22;
inline constexpr std::size_t kDirectorySize = kDirectoryWords * 2;  // 44
inline constexpr std::size_t kGeneralAreaSize = 740;  // current version
inline constexpr std::size_t kChannelRecordSize = 24;
inline constexpr std::size_t kSearchGroupRecordSize = 38;
inline constexpr std::size_t kRadioInformationSize = 101;
inline constexpr std::size_t kTransferBlockSize = 256;
inline constexpr std::uint32_t kEepromSize = 8192;
inline constexpr std::uint32_t kEepromOverhead = 178;  // radio's own use of the EEPROM
inline constexpr int kHighestSection = 20;

// Directory words that are not section offsets.
inline constexpr int kWordGeneralArea = 0;
inline constexpr int kWordMainSize = 2;
inline constexpr int kWordMainPlusChannels = 10;
inline constexpr int kWordTotalSize = 21;

enum class ImageBlock : std::uint8_t { None, Main, Channel, SearchGroup, RadioInformation };

// How a parameter's bits sit at its address.
enum class Packing : std::uint8_t {
  None,        // no storage: reads give zeros, writes are ignored
  Bytes,       // `length` bytes copied (at most the caller's size)
  Word10,      // channel number: read gives the low 10 bits of a word, write stores the word
  Word,        // fixed 16-bit channel word (size ignored)
  Bits,        // `width` bits from bit `shift` of one byte
  SplitBit15,  // bit 0 in the channel record, bit 1 in the general-area array
  Pair356,     // two bits in the general-area spacing array
};

// Where one element of a parameter lives.
struct ParameterLocation {
  ImageBlock block = ImageBlock::None;
  std::uint32_t offset = 0;   // byte offset in the block
  std::uint32_t length = 0;   // bytes available at offset (Bytes), else 1 or 2
  Packing packing = Packing::None;
  std::uint8_t shift = 0;     // Bits: first bit; SplitBit15: bit in the channel byte
  std::uint8_t width = 0;     // Bits: number of bits
  // SplitBit15 / Pair356: the byte and bit in the general area.
  std::uint32_t extra_offset = 0;
  std::uint8_t extra_shift = 0;
  bool extra_valid = false;

  bool Valid() const { return packing != Packing::None; }
};

// Kinds of per-bank record lists.
inline constexpr std::uint8_t kBankChannels = 1;      // 24-byte channel records
inline constexpr std::uint8_t kBankSearchGroups = 2;  // 38-byte search group records

// Groups of the byte stream and of a customer data file, in stream order.
inline constexpr int kGroupMain = 0;
inline constexpr int kGroupChannel = 1;
inline constexpr int kGroupSearchGroup = 2;
inline constexpr int kGroupDescriptorTable = 3;

class CustomerDataImage {
 public:
  CustomerDataImage() = default;

  // ---- Parameter access
  // Same as ReadParameterRaw except 219 (see the top of this file). Leaves
  // the buffer unchanged for a 219 field that matches no candidate.
  void ReadParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                     std::uint8_t* buffer, std::uint8_t size) const;
  // The write every subsystem uses: sets the modified flag when the value
  // changes (never for 205), runs the consequential change of p and stores
  // the value even if that change failed. Result: ResultOk or ErrNoMemory.
  Result WriteParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                        const std::uint8_t* value, std::uint8_t size);
  // Copies between buffer and storage with no side effects and no flags.
  void ReadParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                        std::uint8_t* buffer, std::uint8_t size) const;
  void WriteParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                         const std::uint8_t* value, std::uint8_t size);
  // Location of an element; an invalid location (packing None) when the
  // storage does not exist in the image as it stands.
  ParameterLocation ParameterAddress(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                     std::uint8_t i3) const;

  // Integer and text conveniences over the buffer operations.
  std::uint32_t ReadParameterValue(ParameterNumber p, std::uint8_t i1 = 0, std::uint16_t i2 = 0,
                                   std::uint8_t i3 = 0, std::uint8_t size = 1) const;
  Result WriteParameterValue(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                             std::uint32_t value, std::uint8_t size = 1);
  std::uint32_t ReadParameterRawValue(ParameterNumber p, std::uint8_t i1 = 0, std::uint16_t i2 = 0,
                                      std::uint8_t i3 = 0, std::uint8_t size = 1) const;
  void WriteParameterRawValue(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                              std::uint32_t value, std::uint8_t size = 1);
  // `size` bytes as stored (NULs included).
  std::string ReadParameterText(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                std::uint8_t i3, std::uint8_t size) const;
  Result WriteParameterText(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                            std::string_view text, std::uint8_t size);

  // Parameter 219 raw: the 17 characters (16 and the NUL), no flags touched.
  std::string ReadHardwareCode() const;
  void WriteHardwareCode(std::string_view code);  // cut or NUL-padded to 17

  // ---- Structure (results ResultOk or ErrNoMemory)
  // Section 0 is the general area (ResizeSection only).
  Result AddSection(int section, std::uint32_t length);
  Result RemoveSection(int section, std::uint32_t length);
  Result ResizeSection(int section, std::uint32_t old_count, std::uint32_t new_count);
  // kind kBankChannels or kBankSearchGroups. Does not change the count
  // parameters (279 / 277); WriteParameter of those calls it.
  Result ResizeBank(std::uint8_t kind, std::uint8_t bank, std::uint16_t old_count,
                    std::uint16_t new_count);

  // Percentage of the radio's 8192-byte EEPROM the data need (0..255; 101
  // when just over full), with `extra_bytes` more for a growth not yet made.
  std::uint8_t EepromUsagePercent(std::uint32_t extra_bytes = 0) const;

  // Releases main, channel and search group blocks (and the radio
  // information when asked), sets every size to 0 and clears the flags. The
  // descriptor table is kept (DescriptorTable::Release drops it).
  void ClearCustomerData(bool also_radio_information = true);
  // Writes directory words 2, 10 and 21 from the block sizes (before a transfer).
  void RefreshImageHeader();

  // ---- Flags
  bool DataLoadedFlag() const { return loaded_; }
  bool DataModifiedFlag() const { return modified_; }
  bool DataTouchedFlag() const { return touched_; }
  void SetDataLoadedFlag(bool on) { loaded_ = on; }
  void SetDataModifiedFlag(bool on) { modified_ = on; }
  void SetDataTouchedFlag(bool on) { touched_ = on; }

  // ---- Blocks and the transferred byte stream
  std::span<const std::uint8_t> MainBlock() const { return main_; }
  std::span<const std::uint8_t> ChannelBlock() const { return channels_; }
  std::span<const std::uint8_t> SearchGroupBlock() const { return groups_; }
  std::span<const std::uint8_t> RadioInformationBlock() const { return radio_info_; }
  std::uint32_t MainBlockSize() const { return static_cast<std::uint32_t>(main_.size()); }
  std::uint32_t ChannelBlockSize() const { return static_cast<std::uint32_t>(channels_.size()); }
  std::uint32_t SearchGroupBlockSize() const { return static_cast<std::uint32_t>(groups_.size()); }
  // Size of the transferred stream: main + channel + search group block.
  std::uint32_t TransferSize() const;
  // Directory word 0..21 (0 when there is no main block).
  std::uint16_t DirectoryWord(int word) const;

  // The stream main + channel + search group block, after RefreshImageHeader.
  std::vector<std::uint8_t> TransferStream();
  // Block k (1-based) of the stream as the download sends it: 256 bytes, the
  // last one shorter (empty when the stream is a multiple of 256). Refreshes
  // the header for k = 1. Empty for k beyond the block count.
  std::vector<std::uint8_t> TransferBlock(std::uint16_t k);
  // total / 256 + 1.
  std::uint16_t TransferBlockCount() const;

  // Installs a complete stream: words 2, 10 and 21 size the blocks and must
  // agree with each other and with the stream's length; the section offsets
  // must lie inside the main block. Refused streams (ErrBadCustomerData)
  // leave the image as it was. On success DataLoadedFlag is set and
  // DataModifiedFlag cleared; the radio information and descriptor table
  // are kept.
  Result InstallTransferStream(std::span<const std::uint8_t> stream);

  // Block-by-block install as an upload delivers it: Begin, then every block
  // k = 1..N (block 1 sizes the stream; blocks land at (k-1)*256), then
  // Finish, which checks that the whole stream arrived and installs it as
  // InstallTransferStream does. The image is untouched until Finish.
  void BeginStreamInstall();
  Result InstallStreamBlock(std::uint16_t k, std::span<const std::uint8_t> data);
  Result FinishStreamInstall();

  // One group of a customer data file (kGroupMain..kGroupDescriptorTable).
  // Group 0 discards the whole previous image and descriptor table first;
  // its directory offsets must lie inside it (ErrBadCustomerData otherwise,
  // leaving no image). An empty group installs an empty block. Installing
  // group 0 sets DataLoadedFlag and clears DataModifiedFlag.
  Result InstallGroup(int group, std::span<const std::uint8_t> bytes);
  // The bytes of a group as a file stores them.
  std::span<const std::uint8_t> GroupBytes(int group) const;

  // The 101 identity bytes of the connected radio (shorter input is zero
  // padded, longer input cut).
  void InstallRadioInformation(std::span<const std::uint8_t> bytes);

  DescriptorTable& Descriptors() { return descriptors_; }
  const DescriptorTable& Descriptors() const { return descriptors_; }

  // ---- Derived figures used by the consequential changes and the editor
  std::uint8_t BankCount() const;  // parameter 131
  std::uint16_t ChannelCount(std::uint8_t bank) const;      // parameter 279
  std::uint8_t SearchGroupCount(std::uint8_t bank) const;   // parameter 277
  // Banks of the rotary control channel menu (section 8): parameter 131,
  // plus 5 for the transceiver model (hardware-code field 10 index 8) that
  // holds five more.
  std::uint16_t RotaryMenuBanks() const;
  std::uint32_t GlobalChannelIndex(std::uint8_t bank, std::uint16_t channel) const;
  std::uint32_t TotalChannelCount() const;

  // The per-channel bits kept outside the records, by global channel index
  // (room for 304 channels): bit 1 of parameter 15 and the two bits of 356.
  // For moving them along with records; indices beyond the arrays read 0 and
  // are not written.
  struct ChannelArrayBits {
    std::uint8_t tx_inhibit_high = 0;  // 0..1
    std::uint8_t spacing = 0;          // 0..3
  };
  ChannelArrayBits ReadChannelArrayBits(std::uint32_t global) const;
  void WriteChannelArrayBits(std::uint32_t global, ChannelArrayBits bits);

  // Whole records as stored, for moving and swapping them: 24 bytes of a
  // channel, 38 of a search group (the bits kept outside the record are not
  // included). False, with nothing copied, when the record does not exist.
  bool ReadChannelRecord(std::uint8_t bank, std::uint16_t channel,
                         std::span<std::uint8_t, kChannelRecordSize> out) const;
  bool WriteChannelRecord(std::uint8_t bank, std::uint16_t channel,
                          std::span<const std::uint8_t, kChannelRecordSize> record);
  bool ReadSearchGroupRecord(std::uint8_t bank, std::uint16_t group,
                             std::span<std::uint8_t, kSearchGroupRecordSize> out) const;
  bool WriteSearchGroupRecord(std::uint8_t bank, std::uint16_t group,
                              std::span<const std::uint8_t, kSearchGroupRecordSize> record);

 private:
  friend struct ImageAccess;  // implementation helpers in the .cpp files

  std::vector<std::uint8_t> main_;
  std::vector<std::uint8_t> channels_;
  std::vector<std::uint8_t> groups_;
  std::vector<std::uint8_t> radio_info_;
  DescriptorTable descriptors_;
  std::vector<std::uint8_t> staging_;   // stream being received block by block
  std::vector<bool> staging_seen_;      // per 256-byte block
  bool staging_sized_ = false;
  bool loaded_ = false;
  bool modified_ = false;
  bool touched_ = false;
};

// A hardware code for samples: 440..470 MHz, 12.5 kHz, no options, model KVX43.
inline constexpr std::string_view kSampleHardwareCode = "01H1111SU01AZ000";

// A plausible, valid image for a radio with this hardware code: the current
// general area (740 bytes), one bank of four channels inside the code's band,
// selcall off, no search groups, the data version of this programmer.
// The simulated radio ships DefaultCustomerDataStream as its customer data.
CustomerDataImage MakeDefaultImage(std::string_view hardware_code);
std::vector<std::uint8_t> DefaultCustomerDataStream(std::string_view hardware_code);

// ---- The image of the run, and the same operations on it.
CustomerDataImage& TheCustomerData();

inline void ReadParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                          std::uint8_t* buffer, std::uint8_t size) {
  TheCustomerData().ReadParameter(p, i1, i2, i3, buffer, size);
}
inline Result WriteParameter(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                             const std::uint8_t* value, std::uint8_t size) {
  return TheCustomerData().WriteParameter(p, i1, i2, i3, value, size);
}
inline void ReadParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                             std::uint8_t* buffer, std::uint8_t size) {
  TheCustomerData().ReadParameterRaw(p, i1, i2, i3, buffer, size);
}
inline void WriteParameterRaw(ParameterNumber p, std::uint8_t i1, std::uint16_t i2, std::uint8_t i3,
                              const std::uint8_t* value, std::uint8_t size) {
  TheCustomerData().WriteParameterRaw(p, i1, i2, i3, value, size);
}
inline ParameterLocation ParameterAddress(ParameterNumber p, std::uint8_t i1, std::uint16_t i2,
                                          std::uint8_t i3) {
  return TheCustomerData().ParameterAddress(p, i1, i2, i3);
}
inline Result AddSection(int section, std::uint32_t length) {
  return TheCustomerData().AddSection(section, length);
}
inline Result RemoveSection(int section, std::uint32_t length) {
  return TheCustomerData().RemoveSection(section, length);
}
inline Result ResizeSection(int section, std::uint32_t old_count, std::uint32_t new_count) {
  return TheCustomerData().ResizeSection(section, old_count, new_count);
}
inline Result ResizeBank(std::uint8_t kind, std::uint8_t bank, std::uint16_t old_count,
                         std::uint16_t new_count) {
  return TheCustomerData().ResizeBank(kind, bank, old_count, new_count);
}
inline std::uint8_t EepromUsagePercent() { return TheCustomerData().EepromUsagePercent(); }
inline void ClearCustomerData(bool also_radio_information = true) {
  TheCustomerData().ClearCustomerData(also_radio_information);
}
inline void RefreshImageHeader() { TheCustomerData().RefreshImageHeader(); }
inline bool DataLoadedFlag() { return TheCustomerData().DataLoadedFlag(); }
inline bool DataModifiedFlag() { return TheCustomerData().DataModifiedFlag(); }
inline bool DataTouchedFlag() { return TheCustomerData().DataTouchedFlag(); }
inline void SetDataLoadedFlag(bool on) { TheCustomerData().SetDataLoadedFlag(on); }
inline void SetDataModifiedFlag(bool on) { TheCustomerData().SetDataModifiedFlag(on); }
inline void SetDataTouchedFlag(bool on) { TheCustomerData().SetDataTouchedFlag(on); }

}  // namespace kvx
