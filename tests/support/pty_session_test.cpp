// The harness itself, on a shell script: screen, keys, exit status.
#include "pty_session.h"

#include <gtest/gtest.h>

namespace kvx::test {
namespace {

TEST(PtySession, ScreenKeysAndExitStatus) {
  PtySession s({.program = "/bin/sh",
                .args = {"-c", "printf 'size %s\\n' \"$(stty size)\"; printf 'home %s\\n' \"$HOME\"; "
                               "read line; printf 'got [%s]\\n' \"$line\"; exit 3"}});
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("size 25 80")) << s.ScreenText();
  // The second line may arrive after the first has been seen.
  EXPECT_TRUE(s.WaitForText("home " + s.WorkDir())) << s.ScreenText();
  s.Type("abc");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("got [abc]")) << s.ScreenText();
  EXPECT_EQ(s.WaitForExit(), 3);
  EXPECT_EQ(s.Find("got [abc]")->second, 0);
}

TEST(PtySession, TimesOutAndEndsAHungProgram) {
  PtySession s({.program = "/bin/sleep", .args = {"30"}});
  EXPECT_FALSE(s.WaitForText("never", 100));
  EXPECT_FALSE(s.WaitForExit(50).has_value());
  // The destructor ends it: nothing is left behind.
}

}  // namespace
}  // namespace kvx::test
