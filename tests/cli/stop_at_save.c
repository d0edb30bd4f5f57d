// Preloaded into kvx40-cli (LD_PRELOAD), delivers a signal to the program at
// one moment of a file replacement, so that a test stops a save exactly
// there instead of racing it:
//   KVX_STOP_SIGNAL=2 KVX_STOP_AT=write    half of the temporary file written
//   KVX_STOP_SIGNAL=2 KVX_STOP_AT=rename   just after the rename
//   ... KVX_STOP_AT=write KVX_STOP_FILE=NAME  half of the first write into
//                                          the file NAME (a printout, say)
//   KVX_STOP_SIGNAL=2 KVX_STOP_AT=lock     in the wait for another program's
//                                          lock (its second refusal: the first
//                                          is the look before the wait)
// Once per run; without both variables nothing changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <string.h>
#include <unistd.h>

static int g_delivered = 0;

// The signal to deliver at `moment`, 0 = none.
static int SignalAt(const char* moment) {
  const char* at = getenv("KVX_STOP_AT");
  const char* number = getenv("KVX_STOP_SIGNAL");
  if (g_delivered || at == NULL || number == NULL || strcmp(at, moment) != 0) return 0;
  return atoi(number);
}

static void* Next(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

// A replacement writes ".NAME.XXXXXX" beside its file (".NAME.lock" is the
// lock); with KVX_STOP_FILE set, the file of that name is meant instead.
static int IsWatchedFile(int fd) {
  char link[64];
  char name[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, name, sizeof name - 1);
  if (n <= 0) return 0;
  name[n] = '\0';
  const char* base = strrchr(name, '/');
  base = base != NULL ? base + 1 : name;
  const char* watched = getenv("KVX_STOP_FILE");
  if (watched != NULL) return strcmp(base, watched) == 0;
  return base[0] == '.' && strstr(base, ".lock") == NULL;
}

ssize_t write(int fd, const void* data, size_t size) {
  ssize_t (*real)(int, const void*, size_t);
  void* next = Next("write");
  memcpy(&real, &next, sizeof real);
  const int signal_number = SignalAt("write");
  if (signal_number == 0 || size < 2 || !IsWatchedFile(fd)) return real(fd, data, size);
  g_delivered = 1;
  const ssize_t n = real(fd, data, size / 2);
  raise(signal_number);
  return n;
}

int rename(const char* from, const char* to) {
  int (*real)(const char*, const char*);
  void* next = Next("rename");
  memcpy(&real, &next, sizeof real);
  const int result = real(from, to);
  const int signal_number = SignalAt("rename");
  if (signal_number != 0) {
    g_delivered = 1;
    raise(signal_number);
  }
  return result;
}

int flock(int fd, int operation) {
  static int refusals = 0;
  int (*real)(int, int);
  void* next = Next("flock");
  memcpy(&real, &next, sizeof real);
  const int result = real(fd, operation);
  const int saved = errno;
  const int signal_number = SignalAt("lock");
  if (signal_number != 0 && result != 0 && saved == EWOULDBLOCK && ++refusals == 2) {
    g_delivered = 1;
    raise(signal_number);
  }
  errno = saved;
  return result;
}
