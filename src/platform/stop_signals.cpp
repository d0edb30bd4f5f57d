#include "platform/stop_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace kvx {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read by the program: only what a handler may touch.
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_port_fd = -1;
volatile sig_atomic_t g_file_set = 0;
char g_file[PATH_MAX] = {};
const char* g_note = nullptr;

int g_wake[2] = {-1, -1};
bool g_installed = false;
bool g_taken = false;
int g_deferrals = 0;

void OnStopSignal(int signal_number) {
  if (g_signal != 0) {
    // The second: nothing more is finished, only what would outlive us.
    if (g_port_fd >= 0) ioctl(g_port_fd, TIOCNXCL);
    if (g_file_set) unlink(g_file);
    if (g_note != nullptr) {
      [[maybe_unused]] ssize_t n = write(STDERR_FILENO, g_note, std::strlen(g_note));
    }
    _exit(128 + signal_number);
  }
  g_signal = signal_number;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_wake[1], &byte, 1);
}

void DrainWake() {
  char bytes[16];
  while (g_wake[0] >= 0 && read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void InstallStopSignals(const char* second_signal_note) {
  RemoveStopSignals();
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
    return;
  }
  g_note = second_signal_note;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);  // one handler at a time
  // File operations restart; poll() never does, and the wake pipe ends it.
  action.sa_flags = SA_RESTART;
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
  g_installed = true;
}

void RemoveStopSignals() {
  if (g_installed) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) sigaction(s, &action, nullptr);
    g_installed = false;
  }
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_signal = 0;
  g_taken = false;
  g_note = nullptr;
}

int StopSignal() { return g_signal; }

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "signal " + std::to_string(signal_number);
}

bool StopPending() { return g_signal != 0 && !g_taken && g_deferrals == 0; }

void TakeStop() {
  if (g_signal == 0) return;
  g_taken = true;
  DrainWake();
}

// Given before any signal came too: one arriving just before the poll still
// ends it.
int StopWakeDescriptor() { return g_installed && !g_taken && g_deferrals == 0 ? g_wake[0] : -1; }

StopDeferral::StopDeferral() { ++g_deferrals; }
StopDeferral::~StopDeferral() { --g_deferrals; }

void NoteExclusivePort(int fd) { g_port_fd = fd; }

void NoteFileBeingWritten(const char* path) {
  g_file_set = 0;
  if (path == nullptr || path[0] == '\0' || std::strlen(path) >= sizeof g_file) return;
  std::memcpy(g_file, path, std::strlen(path) + 1);
  g_file_set = 1;
}

}  // namespace kvx
