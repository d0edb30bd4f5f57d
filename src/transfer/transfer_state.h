// State that the block transfers leave behind for the rest of the program:
// which progress window a transfer shows, the file it names, whether the data
// came from a radio and may be fully edited, and the radio's software version.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx {

// Selects the progress window's text and how block progress maps to the
// percentage shown. Set by the caller before every transfer.
enum class TransferKind : std::uint8_t {
  kCustomerDataUpload = 0,
  kCustomerDataDownload = 1,
  kSoftwareUpload = 2,
  kSoftwareDownload = 3,
  kAlignmentPrepareFirstHalf = 4,   // shows 0..50 %
  kAlignmentPrepareSecondHalf = 5,  // shows 50..100 %
  kAlignmentRestore = 6,
};
inline constexpr int kTransferKindCount = 7;

TransferKind CurrentTransferKind();
void SetTransferKind(TransferKind kind);

// File name shown by the software transfer windows; after a customer data
// upload, the path of the transceiver application file ("" = none found).
// Kept whole: a Linux path may be longer than the 64 characters a typed
// name may have, and the version conversion opens it.
const std::string& TransferFileName();
void SetTransferFileName(std::string_view name);

// Set when a parameter descriptor table is present after an upload or a file
// read; the editor restricts editing when it is clear.
bool FullEditAllowed();
void SetFullEditAllowed(bool allowed);

// Set after a successful upload, cleared when customer data is read from a file.
bool DataFromRadio();
void SetDataFromRadio(bool from_radio);

// The radio's software part number (at most 12 characters) and whether it was read.
inline constexpr std::size_t kSoftwarePartNumberMax = 12;
struct SoftwarePartNumber {
  bool read = false;
  std::string text;
};
const SoftwarePartNumber& RadioSoftwarePartNumber();
void SetRadioSoftwarePartNumber(std::string_view text);  // marks it read
void ClearRadioSoftwarePartNumber();                     // a file read does this

// What the radio holds since the last download began, in words, for the
// line the programmer prints when it is told to end ("" = no download
// since the last ForgetRadioDownloadNote). The downloads set it.
const std::string& RadioDownloadNote();
void SetRadioDownloadNote(std::string note);
void ForgetRadioDownloadNote();

// After a customer data file was loaded: the data are not from a radio, the
// part number is unknown, and full editing needs the file's descriptor table.
void NoteCustomerDataFileLoaded();

}  // namespace kvx
