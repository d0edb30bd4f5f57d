// A tiny program on the real terminal backend, driven by terminal_test in a
// pseudo-terminal: a window with code page 437 glyphs and a menu; prints
// the value chosen. Alt-X (logical key 1) ends it through EndProgram(7).
// With the argument "idle" it waits for a key with an idle hook instead and
// ends after 10 idle calls, printing the CPU time it used. With "type" it
// shows a text entry box and prints the bytes entered in hexadecimal. With
// "events" it prints the next three events as they arrive (or as many as
// its next argument says).
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "terminal/terminal.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

int main(int argc, char** argv) {
  using namespace kvx::ui;
  std::string why;
  auto terminal = kvx::Terminal::Open(&why);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  StartInterface(*terminal);
  ShowTitleLine("Terminal probe");
  BindKey(key::kExit, [] { EndProgram(7); });
  const WindowHandle w = OpenWindow({.row = 3, .column = 2, .rows = 4, .columns = 30, .title = "Probe"});
  WindowWrite(w, 0, 1, "\xAB \xE6 \xF1 \x18\x19");
  if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
    int calls = 0;
    SetIdleHook([&] {
      if (++calls < 10) return;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      terminal->Restore();
      std::printf("idle=%d cpu_us=%ld\n", calls,
                  static_cast<long>(usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec +
                                    usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec));
      std::fflush(stdout);
      std::_Exit(0);
    });
    GetEvent();
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "type") == 0) {
    std::string text;
    const int result = TextEntryBox(text, {.title = "Type", .max_length = 20, .width = 20});
    terminal->Restore();
    std::printf("result=%d text=", result);
    for (unsigned char c : text) std::printf("%02X", c);
    std::printf("\n");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "events") == 0) {
    std::string seen;
    const int count = argc > 2 ? std::atoi(argv[2]) : 3;
    for (int i = 0; i < count; ++i) {
      const Event e = GetEvent();
      seen += (e.type == EventType::Key ? " key=" : e.type == EventType::Character ? " char=" : " other=") +
              std::to_string(e.value);
    }
    terminal->Restore();
    std::printf("events:%s\n", seen.c_str());
    return 0;
  }
  NewItemList();
  AddItem("~First", 1);
  AddItem("~Second", 2);
  const int chosen = ShowMenu({.title = "Menu"});
  terminal->Restore();
  std::printf("chosen=%d\n", chosen);
  return 0;
}
