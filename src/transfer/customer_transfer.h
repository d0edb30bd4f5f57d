// Customer data upload and download between the radio and the image.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/result_codes.h"

namespace kvx {

// Menu entries. UploadCustomerData: true = nothing was uploaded.
bool UploadCustomerData();
void DownloadCustomerData();

// The same operations returning the first failure (already shown), or
// ResultStoppedByUser; the menu entries and kvx40-cli share them.
Result RunCustomerDataUpload();
Result RunCustomerDataDownload();

// The block parts, also used around an alignment.
Result TransferBlocksFromRadio();
Result TransferBlocksToRadio();

// The stream the last TransferBlocksToRadio sent (for the read-back check).
const std::vector<std::uint8_t>& LastDownloadedStream();

// Command 0x14: installs the radio information block of the image.
Result ReadRadioInformation();

// Reads the radio's software part number into RadioSoftwarePartNumber.
Result ReadSoftwarePartNumber();

}  // namespace kvx
