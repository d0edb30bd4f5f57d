// A program started as a child with its standard output and error on
// pipes, read while it runs (to wait for a line before sending a signal)
// and to its end: for tests that run kvx40-cli against simulated radios.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvx::test {

struct ChildProgram {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string out_text, err_text;
};

// Runs argv[0] with `argv` in `cwd`, standard input from /dev/null, the
// variables of `env` set; it ends with the test if the test is killed.
inline ChildProgram StartChild(std::vector<std::string> argv, const std::string& cwd,
                               const std::vector<std::pair<std::string, std::string>>& env) {
  int out[2], err[2];
  if (pipe(out) != 0) return {};
  if (pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    const int null = ::open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  return {pid, out[0], err[0], {}, {}};
}

// One wait of up to `ms` for output; false when both pipes are closed or
// nothing came.
inline bool PumpChild(ChildProgram& child, int ms) {
  if (child.out < 0 && child.err < 0) return false;
  pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  if (poll(fds, 2, ms) <= 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
    char buf[4096];
    const ssize_t n = read(fds[i].fd, buf, sizeof buf);
    if (n <= 0) {
      close(fds[i].fd);
      (i == 0 ? child.out : child.err) = -1;
    } else {
      (i == 0 ? child.out_text : child.err_text).append(buf, static_cast<std::size_t>(n));
    }
  }
  return true;
}

// Reads to the end (at most `seconds` without output) and waits for it:
// the exit status, or 128 + the signal that ended it.
inline int FinishChild(ChildProgram& child, int seconds = 60) {
  while (child.out >= 0 || child.err >= 0) {
    if (!PumpChild(child, seconds * 1000) && (child.out >= 0 || child.err >= 0)) break;
  }
  for (int* fd : {&child.out, &child.err}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace kvx::test
