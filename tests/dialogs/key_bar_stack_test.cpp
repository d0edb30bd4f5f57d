#include "dialogs/key_bar_stack.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(KeyBarStack, PopRedrawsTheBarBelow) {
  KeyBarStack stack;
  EXPECT_EQ(stack.Push(276), 276);
  EXPECT_EQ(stack.Push(275), 275);
  EXPECT_EQ(stack.Push(277), 277);
  EXPECT_EQ(stack.Pop(), 275);
  EXPECT_EQ(stack.Pop(), 276);
  EXPECT_EQ(stack.depth(), 1);
}

TEST(KeyBarStack, TwentiethPushAndPopAtZeroAreIgnored) {
  KeyBarStack stack;
  EXPECT_FALSE(stack.Pop().has_value());
  for (int i = 0; i < KeyBarStack::kCapacity; ++i) EXPECT_TRUE(stack.Push(static_cast<MessageNumber>(300 + i)));
  EXPECT_FALSE(stack.Push(999).has_value());
  EXPECT_EQ(stack.depth(), 19);
  // The ignored push must not have replaced the top.
  EXPECT_EQ(stack.Pop(), 317);
  for (int i = 0; i < 17; ++i) stack.Pop();
  EXPECT_EQ(stack.Pop(), TextBlankKeyBar);
  EXPECT_EQ(stack.depth(), 0);
  EXPECT_FALSE(stack.Pop().has_value());
}

TEST(KeyBarStack, FrozenIgnoresPushAndPop) {
  KeyBarStack stack;
  stack.Push(276);
  stack.set_frozen(true);
  EXPECT_FALSE(stack.Push(386).has_value());
  EXPECT_FALSE(stack.Pop().has_value());
  EXPECT_EQ(stack.depth(), 1);
  stack.set_frozen(false);
  EXPECT_EQ(stack.Push(386), 386);
  EXPECT_EQ(stack.Pop(), 276);
}

}  // namespace
}  // namespace kvx
