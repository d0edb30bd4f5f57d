// The simulated radio's decoding of R.KEYS and of the accessory.
#include <gtest/gtest.h>

#include "sim/analogue_inputs.h"

namespace kvx::sim {
namespace {

TEST(AnalogueInputs, DecodingCases) {
  struct Case {
    bool mic;  // else the accessory
    std::uint8_t in;
    std::uint8_t value, recognised;
  } cases[] = {
      {true, 255, 0, 0}, {true, 224, 0, 0},  // idle high: no key
      {true, 223, 7, 1}, {true, 0, 0, 1}, {true, 27, 0, 1}, {true, 28, 1, 1},
      {false, 0, 0, 1},  {false, 8, 8, 1},   {false, 200, 200, 1}, {false, 0xFF, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mic ? "mic " : "accessory ") << int(c.in));
    const DecodedInput d = c.mic ? DecodeMicKeys(c.in) : DecodeAccessory(c.in);
    EXPECT_EQ(d.value, c.value);
    EXPECT_EQ(d.recognised != 0, c.recognised != 0);
  }
}

}  // namespace
}  // namespace kvx::sim
