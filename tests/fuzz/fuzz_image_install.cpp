// Any bytes offered as a transferred customer data stream, installed whole
// and block by block, then edited through WriteParameter: no crash, no
// access outside the blocks, and whatever is accepted stays a stream that
// installs again. Inputs whose first byte is odd are taken as they are; the
// others are edits (two position bytes, one value byte) of a valid stream
// followed by parameter writes, so that the model sees damaged but
// accepted data and not only refused headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"

namespace {

constexpr std::size_t kMostWrites = 64;  // per input; longer inputs add nothing new

const std::vector<std::uint8_t>& ValidStream() {
  static const std::vector<std::uint8_t> stream = [] {
    using namespace kvx;
    CustomerDataImage image = MakeDefaultImage(kSampleHardwareCode);
    for (ParameterNumber p : {132, 133, 134, 135, 140}) (void)image.WriteParameterValue(p, 0, 0, 0, 1);
    (void)image.WriteParameterValue(134, 0, 0, 0, 3);
    (void)image.WriteParameterValue(131, 0, 0, 0, 3);
    (void)image.WriteParameterValue(110, 0, 0, 0, 1);
    (void)image.WriteParameterValue(111, 0, 0, 0, 3);
    (void)image.WriteParameterValue(130, 0, 0, 0, 2);
    (void)image.WriteParameterValue(281, 1, 1, 0, 7, 2);
    (void)image.WriteParameterValue(0, 2, 3, 0, 9, 2);
    return image.TransferStream();
  }();
  return stream;
}

// Counts that claim records the blocks lack are refused by every install
// (a file's main group alone has no records yet, and a write wider than its
// count, such as 18 bytes into 277, overwrites the next counts): only data
// without such a claim must install again.
void CheckReinstalls(kvx::CustomerDataImage& image) {
  if (!image.DataLoadedFlag() || kvx::RecordCountsClaimMoreThanHeld(image)) return;
  std::vector<std::uint8_t> stream = image.TransferStream();
  kvx::CustomerDataImage again;
  if (again.InstallTransferStream(stream) != kvx::ResultOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  if (size == 0) return 0;
  std::vector<std::uint8_t> stream;
  std::span<const std::uint8_t> writes;
  if (data[0] & 1) {
    stream.assign(data + 1, data + size);
  } else {
    stream = ValidStream();
    std::size_t edits = size > 1 ? data[1] % 8 : 0, at = 2;
    for (std::size_t e = 0; e < edits && at + 3 <= size; ++e, at += 3) {
      std::size_t pos = (data[at] | (data[at + 1] << 8)) % stream.size();
      stream[pos] = data[at + 2];
    }
    writes = std::span<const std::uint8_t>(data, size).subspan(std::min(at, size));
    writes = writes.first(std::min<std::size_t>(writes.size(), 6 * kMostWrites));
  }

  CustomerDataImage whole;
  (void)whole.InstallTransferStream(stream);

  CustomerDataImage blocks;
  blocks.BeginStreamInstall();
  for (std::size_t offset = 0, k = 1; offset <= stream.size() && k < 300; offset += 256, ++k) {
    std::size_t n = std::min<std::size_t>(256, stream.size() - offset);
    if (blocks.InstallStreamBlock(static_cast<std::uint16_t>(k), std::span(stream).subspan(offset, n))) break;
  }
  (void)blocks.FinishStreamInstall();

  CustomerDataImage file;
  (void)file.InstallGroup(kGroupMain, stream);

  for (CustomerDataImage* image : {&whole, &file}) {
    for (std::size_t at = 0; at + 6 <= writes.size(); at += 6) {
      const std::uint8_t* w = writes.data() + at;
      auto p = static_cast<ParameterNumber>((w[0] | (w[1] << 8)) % 400 - 1);
      std::uint8_t value[32];
      for (std::size_t k = 0; k < sizeof value; ++k) value[k] = static_cast<std::uint8_t>(w[4] + k);
      (void)image->WriteParameter(p, w[2], static_cast<std::uint16_t>(w[3] % 64), w[5] % 13, value,
                                  static_cast<std::uint8_t>(w[5] % 32 + 1));
      std::uint8_t out[64];
      image->ReadParameter(p, w[2], w[3], w[5], out, sizeof out);
    }
    (void)image->EepromUsagePercent();
    CheckReinstalls(*image);
  }
  return 0;
}
