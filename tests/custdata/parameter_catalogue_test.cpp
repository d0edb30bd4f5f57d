#include "custdata/parameter_catalogue.h"
#include "hwcode/hardware_code_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kvx {
namespace {

// A current-layout table whose entry e holds range "0..e" and attribute e.
std::vector<std::uint8_t> NumberedTable(std::size_t entries = kDescriptorCount,
                                        std::size_t entry_size = kDescriptorSize,
                                        std::size_t range_size = kRangeStringSize) {
  std::vector<std::uint8_t> t(entries * entry_size, 0);
  for (std::size_t e = 0; e < entries; ++e) {
    std::string r = "0.." + std::to_string(e);
    std::memcpy(t.data() + e * entry_size, r.data(), std::min(r.size(), range_size - 1));
    t[e * entry_size + range_size] = static_cast<std::uint8_t>(e & 0xFF);
    t[e * entry_size + range_size + 1] = static_cast<std::uint8_t>(e >> 8);
  }
  return t;
}

void SetRange(std::vector<std::uint8_t>& t, std::size_t entry, std::size_t entry_size,
              std::size_t range_size, const std::string& text) {
  std::memset(t.data() + entry * entry_size, 0, range_size);
  std::memcpy(t.data() + entry * entry_size, text.data(), std::min(text.size(), range_size));
}

TEST(DescriptorSelection, PerIndexBasesAfterInstall) {
  DescriptorTable table;
  ASSERT_EQ(table.Install(NumberedTable()), ResultOk);
  struct Case { ParameterNumber p; std::uint8_t index1; int entry; };
  const Case cases[] = {
      {250, 3, 370},  // base 250 holds -31
      {249, 10, 555}, // index1 10 of the encode records
      {340, 0, 563},  // late parameters after the per-index block
      {247, 0, 337}, {253, 9, 406}, {254, 0, 407}, {261, 15, 534},
      {219, 0, 535}, {219, 12, 547}, {0, 0, 0}, {336, 5, 336}, {358, 0, 581},
      {-1, 0, -1}, {359, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescriptorEntryNumber(table.Bytes(), c.p, c.index1), c.entry) << c.p << "/" << int(c.index1);
  }
  ParameterDescriptor d;
  ASSERT_TRUE(table.Lookup(224, 0, d));
  EXPECT_EQ(d.RangeText(), "358, 582");
  ASSERT_TRUE(table.Lookup(250, 3, d));
  EXPECT_EQ(d.RangeText(), "0..370");
  EXPECT_EQ(d.attribute, 370);
  ASSERT_TRUE(table.Lookup(250, 0, d));
  EXPECT_EQ(d.RangeText(), "0..367");
}

TEST(DescriptorSelection, UpdateWritesTheSelectedEntryOnly) {
  DescriptorTable table;
  ASSERT_EQ(table.Install(NumberedTable()), ResultOk);
  ParameterDescriptor d;
  d.SetRangeText("0/660..3000");
  d.attribute = 0x33;
  ASSERT_TRUE(table.Update(250, 3, d));
  EXPECT_EQ(table.Entry(370).RangeText(), "0/660..3000");
  EXPECT_EQ(table.Entry(370).attribute, 0x33);
  EXPECT_EQ(table.Entry(250).attribute, -31);
  EXPECT_EQ(table.Entry(369).RangeText(), "0..369");
}

TEST(DescriptorSelection, NoTableGivesEmptyRange) {
  DescriptorTable table;
  ParameterDescriptor d;
  d.SetRangeText("x");
  EXPECT_FALSE(table.Lookup(10, 0, d));
  EXPECT_EQ(d.RangeText(), "");
  EXPECT_FALSE(table.Update(10, 0, d));
}

TEST(DescriptorSelection, MalformedAttributeNeverSelectsBeyondTheTable) {
  std::vector<std::uint8_t> t = NumberedTable();
  t[10 * kDescriptorSize + 50] = 0x00;  // attribute of entry 10 = -32768
  t[10 * kDescriptorSize + 51] = 0x80;
  DescriptorTable table;
  ASSERT_EQ(table.Install(t), ResultOk);
  ParameterDescriptor d;
  EXPECT_FALSE(table.Lookup(10, 0, d));
  EXPECT_EQ(DescriptorEntryNumber(table.Bytes(), 10, 0), -1);
}

TEST(DescriptorSelection, UniformTable) {
  DescriptorTable table;
  ASSERT_EQ(table.InstallUniform(), ResultOk);
  ASSERT_EQ(table.Bytes().size(), kDescriptorTableSize);
  for (int e : {0, 224, 370, 581}) {
    EXPECT_EQ(table.Entry(e).RangeText(), "0..65535");
    EXPECT_EQ(table.Entry(e).attribute, 3);
  }
}

// The default table against the catalogue: lookups, as the editor makes
// them, of choices, numbers, texts and the per-index sub-fields.
TEST(DescriptorSelection, DefaultTableFollowsTheCatalogue) {
  DescriptorTable table;
  ASSERT_EQ(table.InstallDefault(), ResultOk);
  struct Case { ParameterNumber p; std::uint8_t index1; const char* range; };
  const Case cases[] = {
      {5, 0, "0..1"},       // "Mode": closed / open
      {15, 0, "0..2"},      // "TX inhibit": no / on_busy / comm_rep
      {62, 0, "0..3"},      // switch-on "Function"
      {97, 0, "1..2"},      // "Alarm operation type" starts at 1
      {110, 0, "0..13"},    // "Rotary control" ... "User ID menu"
      {123, 0, "0..13"},    // "Menu 13", the same list
      {129, 0, "0..15"},    // "Flag 5"
      {143, 4, "0..1"},     // a flag bit
      {233, 0, "0..10"},    // "Encode system 2" with "none"
      {234, 0, "0..9"},
      {285, 0, "0..19"},    // "Pause timer" with the tenths
      {288, 0, "0..5"},
      {356, 0, "0..1"},     // "Spacing", an entry after the per-index block
      {0, 0, "0..1023"},    // 10-bit channel number
      {4, 0, "0..15"},
      {61, 0, "0..255"},    // a one-byte number
      {144, 0, "0..65535"}, // a two-byte number
      {278, 0, "0..65535"},
      {340, 1, "0..255"},   // a key function column
      {1, 0, ""},           // texts and byte strings take any value
      {196, 0, ""},
      {185, 0, ""},
      {309, 5, ""},
      {319, 0, ""},         // no storage
      {247, 1, "0..3"},     // "Operate" of SEND 1
      {250, 4, "0..2"},     // "Selcall mute" of TRANSPOND
      {250, 3, "0..255"},   // "Repeat inhibit time"
      {250, 5, ""},         // "Text Message"
      {253, 0, ""},         // the identity
      {249, 10, "0..2"},    // "PTT inhibit": the entry of its own
      {254, 5, "0..3"},     // "Acknowledge"
      {261, 9, ""},         // decode "Text"
      {261, 15, "0..255"},
  };
  for (const Case& c : cases) {
    ParameterDescriptor d;
    ASSERT_TRUE(table.Lookup(c.p, c.index1, d)) << c.p << "/" << int{c.index1};
    EXPECT_EQ(d.RangeText(), c.range) << c.p << "/" << int{c.index1};
    EXPECT_EQ(d.attribute, 3) << c.p << "/" << int{c.index1};
    EXPECT_EQ(d.RangeText(), DefaultRangeString(c.p, c.index1));
  }
  // Each hardware-code field offers its candidates and nothing beyond.
  for (int field = 0; field < kHardwareCodeFieldCount; ++field) {
    const int count = HardwareCodeCandidateCount(field);
    ParameterDescriptor d;
    ASSERT_TRUE(table.Lookup(kParamHardwareCode, static_cast<std::uint8_t>(field), d));
    EXPECT_TRUE(RangeAllows(d.RangeText(), count - 1)) << field;
    EXPECT_FALSE(RangeAllows(d.RangeText(), count)) << field;
    EXPECT_FALSE(RangeAllows(d.RangeText(), -1)) << field;
  }
  // Every range the table holds is well formed except entry 224's record of
  // the extent, and installing it again, as a file read does, changes nothing.
  for (int e = 0; e < kDescriptorCount; ++e) {
    if (e != 224) {
      EXPECT_TRUE(RangeStringWellFormed(table.Entry(e).RangeText())) << e;
    }
  }
  const std::vector<std::uint8_t> bytes(table.Bytes().begin(), table.Bytes().end());
  DescriptorTable again;
  ASSERT_EQ(again.Install(bytes), ResultOk);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again.Bytes().begin(), again.Bytes().end()));
}

// Old tables: base entries 0..H, then the per-index entries right after.
TEST(LegacyDescriptorTables, NarrowEntriesAreWidenedAndMoved) {
  constexpr std::size_t kOldEntries = 371;  // H = 300, 70 per-index entries
  std::vector<std::uint8_t> old = NumberedTable(kOldEntries, kLegacyNarrowEntrySize, kLegacyNarrowRangeSize);
  SetRange(old, 224, kLegacyNarrowEntrySize, kLegacyNarrowRangeSize, "300, 370");
  SetRange(old, 5, kLegacyNarrowEntrySize, kLegacyNarrowRangeSize, "0/129..149/152..155");  // 19 chars
  SetRange(old, 6, kLegacyNarrowEntrySize, kLegacyNarrowRangeSize, "12345678901234567890");  // no NUL
  ASSERT_LT(old.size(), kLegacyNarrowTableLimit);

  DescriptorTable table;
  ASSERT_EQ(table.Install(old), ResultOk);
  ASSERT_EQ(table.Bytes().size(), kDescriptorTableSize);
  EXPECT_EQ(table.Entry(5).RangeText(), "0/129..149/152..155");
  EXPECT_EQ(table.Entry(6).RangeText(), "12345678901234567890");
  EXPECT_EQ(table.Entry(300).RangeText(), "0..300");
  EXPECT_EQ(table.Entry(300).attribute, 300);
  for (int gap : {301, 336}) {
    EXPECT_EQ(table.Entry(gap).RangeText(), "0..65535");
    EXPECT_EQ(table.Entry(gap).attribute, 34);
  }
  EXPECT_EQ(table.Entry(337).RangeText(), "0..301");  // old per-index entries from 337 on
  EXPECT_EQ(table.Entry(406).RangeText(), "0..370");
  EXPECT_EQ(table.Entry(407).RangeText(), "0..65535");
  EXPECT_EQ(table.Entry(224).RangeText(), "358, 582");
  EXPECT_EQ(table.Entry(250).attribute, -31);
  ParameterDescriptor d;
  ASSERT_TRUE(table.Lookup(247, 9, d));
  EXPECT_EQ(d.RangeText(), "0..310");
}

TEST(LegacyDescriptorTables, ShortWideTableMovesItsPerIndexEntries) {
  std::vector<std::uint8_t> old = NumberedTable(553);  // 28756 bytes
  SetRange(old, 224, kDescriptorSize, kRangeStringSize, "330, 553");
  DescriptorTable table;
  ASSERT_EQ(table.Install(old), ResultOk);
  EXPECT_EQ(table.Entry(330).RangeText(), "0..330");
  EXPECT_EQ(table.Entry(331).RangeText(), "0..65535");
  EXPECT_EQ(table.Entry(337).RangeText(), "0..331");
  EXPECT_EQ(table.Entry(558).RangeText(), "0..552");
  EXPECT_EQ(table.Entry(559).attribute, 34);
}

TEST(LegacyDescriptorTables, UnreadableHighestNumberKeepsEntriesInPlace) {
  std::vector<std::uint8_t> old = NumberedTable(553);
  SetRange(old, 224, kDescriptorSize, kRangeStringSize, "none");
  DescriptorTable table;
  ASSERT_EQ(table.Install(old), ResultOk);
  EXPECT_EQ(table.Entry(336).RangeText(), "0..336");
  EXPECT_EQ(table.Entry(337).RangeText(), "0..337");
  EXPECT_EQ(table.Entry(552).RangeText(), "0..552");
}

TEST(LegacyDescriptorTables, NearlyCurrentTablesAreCopiedAndLongOnesKept) {
  std::vector<std::uint8_t> near = NumberedTable(573);  // 29796 bytes
  DescriptorTable table;
  ASSERT_EQ(table.Install(near), ResultOk);
  EXPECT_EQ(table.Bytes().size(), kDescriptorTableSize);
  EXPECT_EQ(table.Entry(572).RangeText(), "0..572");
  EXPECT_EQ(table.Entry(573).RangeText(), "");

  std::vector<std::uint8_t> longer = NumberedTable(600);
  ASSERT_EQ(table.Install(longer), ResultOk);
  EXPECT_EQ(table.Bytes().size(), 600 * kDescriptorSize);
  EXPECT_EQ(table.Entry(581).RangeText(), "0..581");

  ASSERT_EQ(table.Install({}), ResultOk);
  EXPECT_FALSE(table.Present());
}

TEST(RangeStrings, AllowedValues) {
  struct Case { const char* range; const char* value; bool allowed; };
  const Case cases[] = {
      {"0/660..3000", "0", true},      {"0/660..3000", "659", false},
      {"0/660..3000", "660", true},    {"0/660..3000", "3000", true},
      {"0/660..3000", "3001", false},  {"0/660..3000", "-1", false},
      {"0..8/10", "9", false},         {"0..8/10", "10", true},
      {"0..8/10", "8", true},          {"0..8/10", "007", true},
      {"", "123456789012345678901234567890", true}, {"", "-5", true},
      {"-32768..32767", "-32768", true}, {"-32768..32767", "-32769", false},
      {"-32768..32767", "32767", true},  {"-32768..32767", "32768", false},
      {"-32768..32767", "-0", true},
      // Numbers longer than 64 bits are compared exactly.
      {"0..18446744073709551615", "18446744073709551615", true},
      {"0..18446744073709551615", "18446744073709551616", false},
      {"-99999999999999999999..-18446744073709551616", "-18446744073709551617", true},
      {"-99999999999999999999..-18446744073709551616", "-18446744073709551615", false},
      {"100000000000000000000000", "100000000000000000000000", true},
      {"100000000000000000000000", "0100000000000000000000000", true},
      {"5..3", "4", false},            // an empty interval
      {"+1..+3", "2", true},
      // Malformed items allow nothing; the well-formed ones still count.
      {"abc", "0", false},             {"1..", "1", false},
      {"..5", "5", false},             {"0..0.49998", "0", false},
      {"1...3", "2", false},           {"5/abc/7", "7", true},
      {"5/abc/7", "6", false},         {"/", "0", false},
      {"0..5/", "3", true},            {" 1", "1", false},
      // Values that are not decimal integers are never allowed.
      {"0..10", "1.5", false},         {"0..10", "", false},
      {"0..10", "-", false},           {"0..10", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeAllows(c.range, c.value), c.allowed) << '"' << c.range << "\" " << c.value;
  }
  EXPECT_TRUE(RangeAllows("-32768..32767", std::int64_t{-32768}));
  EXPECT_FALSE(RangeAllows("-32768..32767", std::int64_t{-32769}));
  EXPECT_TRUE(RangeAllows("0..9223372036854775807", INT64_MAX));
  EXPECT_FALSE(RangeAllows("0..9223372036854775807", INT64_MIN));
}

TEST(RangeStrings, WellFormed) {
  struct Case { const char* range; bool well_formed; };
  const Case cases[] = {{"", true},        {"0..255", true},   {"0/129..149", true},
                        {"-5..-1/3", true}, {"1..", false},     {"0..0.49998", false},
                        {"a", false},       {"1//2", false},    {"1/", false},
                        {"1..2..3", false}};
  for (const Case& c : cases) EXPECT_EQ(RangeStringWellFormed(c.range), c.well_formed) << c.range;
}

TEST(RangeStrings, DecimalComparison) {
  EXPECT_LT(CompareDecimalText("-10", "-9"), 0);
  EXPECT_EQ(CompareDecimalText("-0", "000"), 0);
  EXPECT_GT(CompareDecimalText("100000000000000000000", "99999999999999999999"), 0);
}

}  // namespace
}  // namespace kvx
