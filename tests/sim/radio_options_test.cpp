// kvx40-radio's option table, walked by its parser: each option reaches its
// own setting, and a missing or bad value is refused with the option's name.
#include "sim/radio_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx::sim {
namespace {

ParseOutcome Parse(std::vector<std::string> args, RadioSettings& settings, std::string& error) {
  args.insert(args.begin(), "kvx40-radio");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseRadioOptions(static_cast<int>(argv.size()), argv.data(), settings, error);
}

TEST(RadioOptions, EveryRowHasASetter) {
  for (const RadioOption& o : RadioOptions()) EXPECT_NE(o.set, nullptr) << o.name;
}

TEST(RadioOptions, EachOptionSetsItsOwnSetting) {
  RadioSettings s;
  std::string error;
  ASSERT_EQ(Parse({"--link", "L", "--state", "S", "--log", "G", "--baud", "9600", "--byte-by-byte", "--erase-ms", "9",
                   "--silent", "--silent-after", "6", "--nak", "1", "--ignore", "2", "--wrong-seq", "3",
                   "--corrupt-chk", "4", "--garbage", "5", "--repeat-replies", "--lose-ack", "1B", "--babble",
                   "--refuse-upload", "--refuse-block", "7", "--refuse-reason", "8", "--zero-blocks",
                   "--endless-upload", "--no-erase-confirm", "--refuse-command", "0x9A"},
                  s, error),
            ParseOutcome::kOk)
      << error;
  EXPECT_EQ(s.line.link_path, "L");
  EXPECT_EQ(s.state_path, "S");
  EXPECT_EQ(s.log_path, "G");
  EXPECT_EQ(s.line.baud, 9600);
  EXPECT_TRUE(s.line.byte_by_byte);
  EXPECT_EQ(s.timing.erase_ms, 9);
  const Faults& f = s.faults;
  EXPECT_TRUE(f.silent);
  EXPECT_EQ(f.silent_after, 6);
  EXPECT_EQ(f.nak_first, 1);
  EXPECT_EQ(f.ignore_first, 2);
  EXPECT_EQ(f.wrong_seq_first, 3);
  EXPECT_EQ(f.corrupt_chk_first, 4);
  EXPECT_EQ(f.garbage_before, 5);
  EXPECT_TRUE(f.repeat_replies);
  EXPECT_EQ(f.lose_ack_code, 0x1B);
  EXPECT_TRUE(f.babble);
  EXPECT_TRUE(f.refuse_upload);
  EXPECT_EQ(f.refuse_block, 7);
  EXPECT_EQ(f.refuse_reason, 8);
  EXPECT_TRUE(f.zero_blocks);
  EXPECT_TRUE(f.endless_upload);
  EXPECT_TRUE(f.no_erase_confirm);
  EXPECT_EQ(f.refuse_command, 0x9A);
  EXPECT_EQ(s.action, RadioAction::kRun);
}

TEST(RadioOptions, AnOptionWithoutItsValueIsRefusedByName) {
  for (const RadioOption& o : RadioOptions()) {
    if (o.value.empty()) continue;
    SCOPED_TRACE(std::string(o.name));
    RadioSettings s;
    std::string error;
    EXPECT_EQ(Parse({std::string(o.name)}, s, error), ParseOutcome::kRefused);
    EXPECT_EQ(error, std::string(o.name) + " needs " + std::string(o.needs));
  }
}

TEST(RadioOptions, BadValuesAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--baud", "0"},           {"--baud", "115201"},        {"--baud", "96x"},
      {"--erase-ms", "-1"},      {"--nak", "100001"},         {"--refuse-block", "0"},
      {"--refuse-reason", "256"}, {"--lose-ack", "100"},       {"--lose-ack", ""},
      {"--refuse-command", "-1"}, {"--refuse-command", "256"}, {"--silent-after", "x"},
  };
  for (const auto& c : cases) {
    RadioSettings s;
    std::string error;
    EXPECT_EQ(Parse(c, s, error), ParseOutcome::kRefused) << c[0] << " " << c[1];
    EXPECT_TRUE(error.starts_with(c[0] + " needs ")) << error;
  }
}

TEST(RadioOptions, UnknownArgumentsAndHelpStopTheParse) {
  RadioSettings s;
  std::string error;
  EXPECT_EQ(Parse({"--nak", "1", "nak"}, s, error), ParseOutcome::kUnknown);
  EXPECT_EQ(error, "unknown option nak");
  EXPECT_EQ(Parse({"--help", "--frobnicate"}, s, error), ParseOutcome::kOk);
  EXPECT_EQ(s.action, RadioAction::kHelp);
}

}  // namespace
}  // namespace kvx::sim
