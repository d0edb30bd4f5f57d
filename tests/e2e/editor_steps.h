// Steps the end-to-end tests of the editor share: GOTO, Write file, the
// Exit flow, and kvx40-cli on the written file.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "pty_session.h"

namespace kvx::test {

inline constexpr const char* kProgram = "kvx40dp";
inline constexpr int kStartMs = 20000;  // the first screen of a fresh program

struct CliRun {
  int status = -1;
  std::string output;
};
// kvx40-cli of the build, its standard output and exit status.
inline CliRun RunCli(const std::string& args) {
  CliRun run;
  const std::string command = std::string(KVX_BIN_DIR) + "/kvx40-cli " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Write file under a new name, with the description offered.
inline void WriteFileAs(PtySession& s, std::string_view name) {
  ASSERT_TRUE(s.WaitForText("Customer Data Programming Menu")) << s.ScreenText();
  s.Settle(50);
  s.Type("W");
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Enter destination file:")) << s.ScreenText();
  s.Type(name);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForText("Description of data file:")) << s.ScreenText();
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Description of data file:")) << s.ScreenText();
  s.Settle(50);
}

inline void ExitProgram(PtySession& s) {
  s.Alt('x');
  const int asked = s.WaitForAnyText({"Save changes to disk ?", "exit the programmer"});
  ASSERT_GE(asked, 0) << s.ScreenText();
  if (asked == 0) {
    s.Type("n");
    ASSERT_TRUE(s.WaitForText("exit the programmer")) << s.ScreenText();
  }
  s.Type("y");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// GOTO the first screen whose title starts with `letters` (the menu's
// letter search), then wait for `shown`.
inline void GotoScreen(PtySession& s, std::string_view letters, std::string_view shown) {
  s.Press(Key::kF5);
  ASSERT_TRUE(s.WaitForText("Goto")) << s.ScreenText();
  s.Settle(50);
  s.Type(letters);
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitForTextGone("Goto")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(shown)) << s.ScreenText();
  s.Settle(50);
}

// SAMPLE.DPC (a copy of the build's) in the sandbox's working directory,
// read from the command line and "Edit customer data" opened.
inline void OpenSampleInEditor(const ProgramSandbox& box, std::optional<PtySession>& s,
                               const std::string& file = "SAMPLE") {
  s.emplace(SessionOptions::In(box, kProgram, {file, "E"}));
  ASSERT_TRUE(s->WaitForText("Customer data file description", kStartMs)) << s->ScreenText();
  s->Settle(50);
}

}  // namespace kvx::test
