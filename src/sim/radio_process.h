// Starts kvx40-radio as a child process and learns its device: for tests,
// benchmarks and tools that need a radio on the other end of a line.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace kvx::sim {

class RadioProcess {
 public:
  RadioProcess() = default;
  ~RadioProcess() { Stop(); }
  RadioProcess(const RadioProcess&) = delete;
  RadioProcess& operator=(const RadioProcess&) = delete;

  // Runs `program` with `args` and waits (at most 5 s) for the device line
  // it prints. false when it did not come up.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // SIGTERM and wait: the radio saves its state on the way out.
  void Stop();
  bool Running() const { return pid_ > 0; }
  // Sends `signal_number` to the running radio (SIGUSR1, SIGUSR2: its lead).
  bool Signal(int signal_number) const;
  const std::string& Device() const { return device_; }

 private:
  pid_t pid_ = -1;
  std::string device_;
};

}  // namespace kvx::sim
