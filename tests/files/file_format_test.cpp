// The bytes of data file headers and customer data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/customer_data_file.h"
#include "files/data_file_header.h"
#include "files/file_results.h"

namespace kvx {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FileHeader, CustomerDataHeaderIs58BytesAndDataFollows) {
  const std::string h = FormatFileHeader("Fleet A", 'C');
  ASSERT_EQ(h.size(), 58u);
  EXPECT_EQ(h.substr(0, 6), "KVX43C");
  EXPECT_EQ(h.substr(6, 44), "Fleet A" + std::string(37, ' '));
  EXPECT_EQ(h.substr(51, 7), "V4.04  ");
}

TEST(FileHeader, OtherTypesEndWithEofMarkAndZerosTo128) {
  const std::string h = FormatFileHeader(std::string(60, 'x'), 'S');
  ASSERT_EQ(h.size(), 128u);
  EXPECT_EQ(h.substr(6, 44), std::string(44, 'x'));  // cut at 44
  EXPECT_EQ(h[58], '\x1A');
  EXPECT_EQ(h.substr(59), std::string(69, '\0'));
}

TEST(FileHeader, ProductAndTypeChecks) {
  struct Case {
    std::string bytes;
    Result result;
    char type;
  };
  const Case cases[] = {
      {"KVX43C", ResultOk, 'C'},
      {"KVX40C", ResultOk, 'C'},  // the older product code reads the same
      {"KVX43R", ResultOk, 'R'},
      {"KVX43S", ResultOk, 'S'},
      {"KVX41C", ErrNotADataFile, 0},
      {"kvx43C", ErrNotADataFile, 0},
      {"KVX43D", ErrNotADataFile, 0},
      {"KVX43c", ErrNotADataFile, 0},
      {"KVX43", ErrFileReadError, 0},
      {"KVX", ErrFileReadError, 0},
      {"", ErrFileReadError, 0},
  };
  for (const Case& c : cases) {
    FileHeaderFields fields;
    const auto bytes = Bytes(c.bytes);
    EXPECT_EQ(ParseFileHeader(bytes, fields), c.result) << c.bytes;
    EXPECT_EQ(fields.type_letter, c.type) << c.bytes;
  }
}

TEST(FileHeader, VersionTextTakesDigitsAndPoints) {
  EXPECT_FLOAT_EQ(VersionFromText("V4.04  "), 4.04f);
  EXPECT_FLOAT_EQ(VersionFromText(" 3.5"), 3.5f);
  EXPECT_FLOAT_EQ(VersionFromText("V3.15xx9"), 3.15f);  // only 7 characters examined
  EXPECT_FLOAT_EQ(VersionFromText(std::string(5, '\0'), 5), 0.0f);
  EXPECT_EQ(VersionFromText("V4.04"), 4.04f);  // compares equal to the step version
}

class CustomerDataFileFormat : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> Format(std::string_view notes) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(FormatCustomerDataFile("desc", notes, {main_, channels_, groups_, table_}, out),
              ResultOk);
    return out;
  }
  std::vector<std::uint8_t> main_ = std::vector<std::uint8_t>(784, 0x11);
  std::vector<std::uint8_t> channels_ = std::vector<std::uint8_t>(96, 0x22);
  std::vector<std::uint8_t> groups_;  // search groups off
  std::vector<std::uint8_t> table_ = std::vector<std::uint8_t>(30264, 0x33);
};

TEST_F(CustomerDataFileFormat, EmptyNotesGiveCrLfEofAfterTheHeader) {
  const auto file = Format("");
  EXPECT_EQ(file[58], '\r');
  EXPECT_EQ(file[59], '\n');
  EXPECT_EQ(file[60], 0x1A);
  EXPECT_EQ(file[61], 0);
}

TEST_F(CustomerDataFileFormat, GroupTableAndGroups) {
  const auto file = Format("hello");
  ASSERT_EQ(file.size(), 2069u + 784 + 96 + 0 + 30264);
  EXPECT_EQ(file[2048], 4);
  const auto word = [&](int k) { return file[2049 + 2 * k] | (file[2050 + 2 * k] << 8); };
  EXPECT_EQ(word(0), 784);
  EXPECT_EQ(word(1), 96);
  EXPECT_EQ(word(2), 0);  // empty search group block
  EXPECT_EQ(word(3), 30264);
  for (int k = 4; k < 10; ++k) EXPECT_EQ(word(k), 0);
  EXPECT_EQ(file[2069], 0x11);
  EXPECT_EQ(file[2069 + 784], 0x22);
  EXPECT_EQ(file[2069 + 784 + 96], 0x33);
}

TEST_F(CustomerDataFileFormat, NotesAreCutAt1558Characters) {
  struct Case {
    std::string notes;
    std::string kept;
  };
  const std::string n1558(1558, 'a');
  const Case cases[] = {
      {n1558, n1558},
      {n1558 + "b", n1558},
      {std::string(1557, 'a') + "\nz", std::string(1557, 'a')},  // lone CR at the limit
      {"one\ntwo\n", "one\ntwo\n"},
  };
  for (const Case& c : cases) {
    const auto file = Format(c.notes);
    CustomerDataFileContents back;
    ASSERT_EQ(ParseCustomerDataFile(file, back), ResultOk);
    EXPECT_EQ(back.notes, c.kept);
  }
  const auto cut = Format(std::string(1557, 'a') + "\nz");
  EXPECT_EQ(cut[58 + 1559], '\r');
  EXPECT_EQ(cut[58 + 1560], 0x1A);
}

TEST_F(CustomerDataFileFormat, NotesEndAtTheFirstNul) {
  using namespace std::string_literals;
  // Written: nothing after the NUL is stored.
  const auto file = Format("ab\0cd"s);
  EXPECT_EQ(std::string(file.begin() + 60, file.begin() + 63), "ab\x1A");
  // Read: a NUL inside the notes area ends the text; the area still ends
  // at its 0x1A, so the groups are found as before.
  auto with_nul = Format("abXcd\ne");
  with_nul[62] = 0;
  CustomerDataFileContents back;
  ASSERT_EQ(ParseCustomerDataFile(with_nul, back), ResultOk);
  EXPECT_EQ(back.notes, "ab");
  EXPECT_EQ(back.groups[0], main_);
}

TEST_F(CustomerDataFileFormat, NewlinesAreStoredAsCrLf) {
  const auto file = Format("a\nb");
  EXPECT_EQ(std::string(file.begin() + 60, file.begin() + 65), "a\r\nb\x1A");
}

TEST_F(CustomerDataFileFormat, ParseGivesTheGroupsBack) {
  const auto file = Format("x");
  CustomerDataFileContents back;
  ASSERT_EQ(ParseCustomerDataFile(file, back), ResultOk);
  EXPECT_EQ(back.description, "desc");
  EXPECT_EQ(back.group_count, 4);
  EXPECT_EQ(back.groups[0], main_);
  EXPECT_EQ(back.groups[1], channels_);
  EXPECT_TRUE(back.groups[2].empty());
  EXPECT_EQ(back.groups[3], table_);
}

TEST_F(CustomerDataFileFormat, EveryTruncationIsRefusedAsShort) {
  const auto file = Format("notes");
  for (std::size_t n = 0; n < file.size(); n += (n < 2100 ? 1 : 97)) {
    CustomerDataFileContents back;
    const std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<long>(n));
    const Result r = ParseCustomerDataFile(part, back);
    EXPECT_EQ(r, ErrFileReadError) << n;
  }
}

TEST_F(CustomerDataFileFormat, NotesWithoutEndMarkAreShort) {
  auto file = Format("abc");
  file.resize(63);  // the 0x1A is at 63
  CustomerDataFileContents back;
  EXPECT_EQ(ParseCustomerDataFile(file, back), ErrFileReadError);
}

TEST_F(CustomerDataFileFormat, OtherTypesAndProductsAreRefused) {
  auto file = Format("");
  file[5] = 'S';  // a setup file offered as customer data
  CustomerDataFileContents back;
  EXPECT_EQ(ParseCustomerDataFile(file, back), ErrWrongFileType);
  file[5] = 'X';
  EXPECT_EQ(ParseCustomerDataFile(file, back), ErrNotADataFile);
  file[5] = 'C';
  file[4] = '9';
  EXPECT_EQ(ParseCustomerDataFile(file, back), ErrNotADataFile);
}

TEST_F(CustomerDataFileFormat, GroupSizesBeyondTheFileAreShort) {
  auto file = Format("");
  file[2049 + 6] = 0xFF;  // group 3 claims 65535 + ... bytes
  file[2050 + 6] = 0xFF;
  CustomerDataFileContents back;
  EXPECT_EQ(ParseCustomerDataFile(file, back), ErrFileReadError);
}

TEST(CustomerDataFileFormatLimits, AGroupTooLargeForItsSizeWordIsAWriteError) {
  const std::vector<std::uint8_t> big(70000, 0);
  std::vector<std::uint8_t> out;
  EXPECT_EQ(FormatCustomerDataFile("", "", {big, {}, {}, {}}, out), ErrFileWriteError);
}

}  // namespace
}  // namespace kvx
