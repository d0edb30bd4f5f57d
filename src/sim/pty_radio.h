// The simulated radio's end of the line: a pseudo-terminal whose slave the
// programmer opens as its serial device, with optional pacing at a baud rate
// so that bytes take as long as they would on a real line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "sim/radio_engine.h"

namespace kvx::sim {

struct LineOptions {
  std::string link_path;  // symbolic link to the slave device ("" = none)
  long baud = 0;          // 0 = no pacing
  bool byte_by_byte = false;  // paced bytes go out one at a time, as from a UART without FIFO
};

class PtyRadio {
 public:
  ~PtyRadio();
  // Opens the pseudo-terminal and makes the link. false with `error` set.
  bool Open(const LineOptions& options, std::string& error);
  const std::string& SlavePath() const { return slave_path_; }

  // Runs until SIGINT, SIGTERM or SIGHUP. `save_state` is called when the
  // engine's state changed and the line has been quiet a moment.
  // SIGUSR1 takes the radio off its lead: its state is saved, and the line
  // carries nothing until SIGUSR2 puts a radio on it again: `put_on` loads
  // it (false: the line stays empty).
  int Run(RadioEngine& engine, const std::function<void()>& save_state,
          const std::function<bool()>& put_on = {});

 private:
  int master_ = -1;
  int slave_hold_ = -1;  // keeps the line up while the programmer reopens it
  int opens_watch_ = -1; // inotify on the slave: the programmer's opens and closes
  std::string slave_path_;
  std::string link_path_;
  long baud_ = 0;
  bool byte_by_byte_ = false;
};

}  // namespace kvx::sim
