// Another program holding the lock of a file: a child process that takes
// it and keeps it until released (or for a time).
#pragma once
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files/file_system.h"

namespace kvx::test {

class LockHolder {
 public:
  // `hold_ms` < 0: until Release().
  explicit LockHolder(const std::string& path, int hold_ms = -1) {
    if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      FileLock lock;
      const char taken = LockFileForUpdate(path, 0, lock) == ResultOk ? 'y' : 'n';
      (void)!::write(ready_[1], &taken, 1);
      pollfd release{release_[0], POLLIN, 0};
      ::poll(&release, 1, hold_ms);
      lock.Release();
      ::_exit(0);
    }
    char taken = 'n';
    if (pid_ > 0 && ::read(ready_[0], &taken, 1) == 1) locked_ = taken == 'y';
  }
  ~LockHolder() {
    Release();
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }
  // Lets go (at once, or when the time is up) and waits for the child.
  void Release() {
    if (pid_ <= 0) return;
    (void)!::write(release_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

}  // namespace kvx::test
