// The programmer setup: KVXSETUP.DAT beside the program file, its in-memory
// record, the Setup screen and the tone defaults it lends to customer data.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <string_view>

#include "platform/result.h"

namespace kvx {

inline constexpr std::size_t kSetupRecordSize = 1084;
inline constexpr std::size_t kToneSystems = 9;
inline constexpr std::size_t kTonesPerSystem = 16;

// Full path of the setup file "KVXSETUP.DAT" the setup is written to; set
// at start-up. SetSetupFilePath reads it from there too.
const std::string& SetupFilePath();
void SetSetupFilePath(std::string path);
// Where the setup is read from: SetupFilePath() once it has been written
// there, before that the file the lookup found (the shipped default of an
// installed programmer).
const std::string& SetupReadPath();
// `program_directory` ends with '/'.
std::string SetupFilePathIn(std::string_view program_directory);
inline constexpr const char* kSetupFileName = "KVXSETUP.DAT";
// The programs' setup file: read from the first place that holds one,
// written beside the program (portable layout) or into the user's config
// directory (installed).
void UseProgramSetupFile();

// The 1084 bytes as stored; bytes the programmer does not interpret are
// written back as they were read. Multi-byte values little-endian.
struct SetupRecord {
  std::array<std::uint8_t, kSetupRecordSize> bytes{};

  // Record offsets.
  static constexpr std::size_t kPrinterPort = 1;     // 0 LPT1, 1 LPT2, 2 file; other = 0
  static constexpr std::size_t kSerialPort = 7;      // 0 COM1, 1 COM2
  static constexpr std::size_t kBaudRate = 8;        // 16-bit
  static constexpr std::size_t kReadoutRate = 11;    // readings per second, never 0
  static constexpr std::size_t kDefaults187 = 12;    // 6 bytes
  static constexpr std::size_t kDefaults195 = 18;    // 11 bytes
  static constexpr std::size_t kDefaults191 = 29;    // 8 bytes
  static constexpr std::size_t kDefaults194 = 37;    // 10 bytes
  static constexpr std::size_t kToneTableA = 48;     // 9 x 16 words: encode codes
  static constexpr std::size_t kToneTableB = 336;    // 9 x 16 words: decode max counts
  static constexpr std::size_t kToneTableC = 624;    // 9 x 16 words: decode min counts
  static constexpr std::size_t kToneTableD = 912;    // 9 x 16 bytes: decode thresholds
  static constexpr std::size_t kProgrammerIdentity = 1057;  // 12 bytes -> parameter 205
  static constexpr std::size_t kProgrammerIdentitySize = 12;
  static constexpr std::size_t kAlignmentFileName = 1069;   // 15 bytes, NUL-terminated
  static constexpr std::size_t kAlignmentFileNameSize = 15;

  std::uint8_t PrinterPortCode() const { return bytes[kPrinterPort]; }
  std::uint8_t SerialPortCode() const { return bytes[kSerialPort]; }
  std::uint16_t BaudRate() const { return Word(kBaudRate); }
  std::uint8_t ReadoutRate() const { return bytes[kReadoutRate]; }
  std::string AlignmentFileName() const;  // at most 14 characters

  // Tone tables: word / byte (s x 16 + t); table 'A'..'C' words, 'D' bytes.
  std::uint16_t ToneWord(char table, std::size_t system, std::size_t tone) const;
  void SetToneWord(char table, std::size_t system, std::size_t tone, std::uint16_t value);
  std::uint8_t ToneThreshold(std::size_t system, std::size_t tone) const {
    return bytes[kToneTableD + system * kTonesPerSystem + tone];
  }

  std::uint16_t Word(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  void SetWord(std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
};

// The one record of the run (all zero until ReadSetupFile succeeds).
SetupRecord& TheSetupRecord();

// The file is SetupFilePath().

// The printer name the printouts open: "LPT1", "LPT2" or "CUSTDATA.LST"
// (at most 13 characters).
const std::string& PrinterDestination();
void SelectPrinterDestination();

// The file image of a setup file (128-byte header 'S', text [282], record).
std::vector<std::uint8_t> FormatSetupFile(const SetupRecord& record);
// 0x80CB short, 0x80D9 bad header, 0x80E6 type other than 'S'.
Result ParseSetupFile(std::span<const std::uint8_t> bytes, SetupRecord& record);

// Reads SetupReadPath() into TheSetupRecord(); on failure prints the code's
// text with the path to standard output (start-up runs before the screen)
// and returns the code: 0x80CA, 0x80CB, 0x80D9, 0x80E6.
Result ReadSetupFile();
// Writes TheSetupRecord() to SetupFilePath() (its directory is made when
// missing), replacing the old file only when the new one is complete:
// 0x80C1, 0x80CE.
Result WriteSetupFile();

// The Setup form (printer and serial port); writes the setup file on leaving.
void SetupScreen();

// Copies the setup's defaults (and, when selcall is on, the tone tables of
// the selected systems) into the customer data image.
void LoadToneDefaults();
// Copies parameters 187, 195, 191, 194 back into the record and writes the
// setup file; returns the result of WriteSetupFile.
Result StoreToneDefaults();

// Decode band count of a frequency: 62500000 / (31 x Hz), 0 for 0 Hz.
std::uint16_t DecodeCountFromHertz(double hertz);

// The decode values of tone t of the user-defined tone set (parameter 349,
// in Hz): the band is Hz +/- (acceptance 347 / 10) percent, the threshold
// the tone's periods in half of tone duration code 0 (243). A tone outside
// 740..2800 Hz is undefined and gives zeros.
inline constexpr std::uint32_t kUserToneLowestHz = 740;
inline constexpr std::uint32_t kUserToneHighestHz = 2800;
void UserDefinedDecodeValues(std::uint8_t tone, std::uint16_t& max_count, std::uint16_t& min_count,
                             std::uint8_t& threshold);

// E(v): stored code of a tone of v Hz (168000 / v + 0.5; 0 stays 0).
std::uint16_t ToneCodeFromHertz(std::uint16_t hertz);

}  // namespace kvx
