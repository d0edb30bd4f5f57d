// Customer data files on disk: the image and the notes in, the image and
// the notes out.
#include <array>
#include <cstring>

#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"
#include "files/customer_data_file.h"
#include "files/data_file_header.h"
#include "files/file_names.h"
#include "files/file_results.h"
#include "files/file_system.h"
#include "files/version_conversion.h"

namespace kvx {
namespace {

// The file on disk must read back exactly as it was meant to be written.
struct ReadBack {
  const std::vector<std::uint8_t>* expected;
  bool* failed;

  static bool Check(const std::string& temp_path, const void* context) {
    const auto* self = static_cast<const ReadBack*>(context);
    std::vector<std::uint8_t> back;
    *self->failed = ReadWholeFile(temp_path, kMaxCustomerDataFileSize, back) != ResultOk ||
                    back != *self->expected;
    return !*self->failed;
  }
};

}  // namespace

Result FormatCurrentCustomerData(std::string_view description, std::vector<std::uint8_t>& bytes) {
  const CustomerDataImage& image = TheCustomerData();
  const std::array<std::span<const std::uint8_t>, 4> groups = {
      image.GroupBytes(kGroupMain), image.GroupBytes(kGroupChannel),
      image.GroupBytes(kGroupSearchGroup), image.GroupBytes(kGroupDescriptorTable)};
  return FormatCustomerDataFile(description, CustomerDataNotes(), groups, bytes);
}

Result WriteCustomerDataFile(const std::string& path, std::string_view description) {
  std::vector<std::uint8_t> bytes;
  if (const Result r = FormatCurrentCustomerData(description, bytes); r != ResultOk) return r;
  // An existing file of another letter case is the one replaced.
  const std::string target = FindExistingFileNoCase(path);
  bool read_back_failed = false;
  const ReadBack check{&bytes, &read_back_failed};
  const Result r = ReplaceFileContents(target, bytes, &ReadBack::Check, &check);
  if (read_back_failed) ReportFileMessage(ErrReadBackFailed, target.c_str());
  return r;
}

Result ReadCustomerDataBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const Result r = ReadWholeFile(FindExistingFileNoCase(path), kMaxCustomerDataFileSize, bytes);
  return r == ErrFileTooLarge ? ErrCustomerDataTooLarge : r;
}

namespace {

Result InstallCustomerData(std::span<const std::uint8_t> bytes) {
  CustomerDataFileContents contents;
  if (const Result r = ParseCustomerDataFile(bytes, contents); r != ResultOk) return r;

  CustomerDataImage& image = TheCustomerData();
  // Group 0 replaces the whole image and its table; a file without one
  // (count 0) is refused by the install rather than keeping the old data.
  const int groups = contents.group_count < kCustomerDataGroups
                         ? (contents.group_count == 0 ? 1 : contents.group_count)
                         : static_cast<int>(kCustomerDataGroups);
  for (int k = 0; k < groups; ++k) {
    if (const Result r = image.InstallGroup(k, contents.groups[static_cast<std::size_t>(k)]);
        r != ResultOk) {
      return r;
    }
  }
  // Counts that claim records the blocks do not hold are damaged data, as
  // a directory word outside its block is: nothing of them is kept.
  if (RecordCountsClaimMoreThanHeld(image)) {
    image.ClearCustomerData(true);
    image.Descriptors().Release();
    return ErrBadCustomerData;
  }
  CustomerDataNotes() = std::move(contents.notes);
  return ResultOk;
}

}  // namespace

Result ReadCustomerDataFile(const std::string& path) {
  SetCurrentFileName(path);
  std::vector<std::uint8_t> bytes;
  if (const Result r = ReadCustomerDataBytes(path, bytes); r != ResultOk) return r;
  return InstallCustomerData(bytes);
}

Result LoadCustomerDataBytes(std::span<const std::uint8_t> bytes) {
  Result r = InstallCustomerData(bytes);
  // A file that parsed holds its whole header.
  if (r == ResultOk) {
    r = ConvertCustomerDataVersionFrom(VersionFromText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + 51, kHeaderVersionSize), kHeaderVersionSize));
  }
  if (r != ResultOk) SetDataLoadedFlag(false);
  return r;
}

Result LoadCustomerDataFile(const std::string& path) {
  Result r = ReadCustomerDataFile(path);
  if (r == ResultOk) r = ConvertCustomerDataVersion(path);
  if (r != ResultOk) SetDataLoadedFlag(false);
  return r;
}

}  // namespace kvx
