// kvx40-radio on a pseudo-terminal, for the tests of every area: it runs in
// a directory of its own that holds its state, its frame log and its link;
// the log is parsed back into the commands the programmer sent, and the
// state read back after it stops. The test target links kvx_sim and defines
// KVX_RADIO_BIN.
#pragma once
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "link/frame.h"
#include "sim/radio_process.h"
#include "sim/radio_state.h"
#include "temp_dir.h"

namespace kvx::test {

// One data frame of the programmer as the radio logged it.
struct LoggedCommand {
  std::uint8_t code = 0;
  std::uint16_t param = 0;
  std::vector<std::uint8_t> data;
};

class SimRadio {
 public:
  // Starts the radio with `args` on its default state, or on `state_file`
  // when one is given. A restarted radio keeps its directory and frame log.
  bool Start(const std::vector<std::string>& args, const std::string& state_file = {}) {
    state_file_ = state_file;
    std::vector<std::string> argv = {"--log", LogFile()};
    if (!state_file.empty()) argv.insert(argv.end(), {"--state", state_file});
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }

  // Writes `state` into the radio's directory and starts the radio on it,
  // its link at Link(), with `args`; Error() says why not.
  bool Start(const sim::RadioState& state, const std::vector<std::string>& args) {
    state_file_ = dir_ / "radio.state";
    std::string error;
    if (!sim::SaveRadioState(state_file_, state, error)) return Fail(error);
    std::vector<std::string> argv = {"--state", state_file_, "--log", LogFile(), "--link", Link()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }

  // Stops the radio, which saves its state, and reads that state back
  // (a default one when it ran without a state file).
  sim::RadioState Stop() {
    process_.Stop();
    sim::RadioState state;
    std::string error;
    if (!state_file_.empty()) sim::LoadRadioState(state_file_, state, error);
    return state;
  }

  const std::string& Device() const { return process_.Device(); }
  // SIGUSR1 takes the radio off its lead (its state saved); SIGUSR2 puts
  // the radio its state file then holds on the lead.
  bool Signal(int signal_number) const { return process_.Signal(signal_number); }
  const std::string& StateFile() const { return state_file_; }
  std::string Link() const { return dir_ / "tty"; }
  const std::string& Error() const { return error_; }

  std::string Log() const {
    std::string text;
    if (std::FILE* f = std::fopen(LogFile().c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }

  // The data frames the radio received, in order (repetitions included).
  std::vector<LoggedCommand> Commands() const {
    std::vector<LoggedCommand> commands;
    std::istringstream lines(Log());
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string stamp, direction, word;
      words >> stamp >> direction;
      if (direction != "RX") continue;
      std::vector<std::uint8_t> bytes;
      while (words >> word && word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
             std::isxdigit(static_cast<unsigned char>(word[1]))) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
      }
      FrameReceiver receiver;
      for (std::uint8_t b : bytes) {
        ReceiverEvent e = receiver.Feed(b);
        if (e.kind != ReceiverEventKind::kDataFrame) continue;
        Payload payload;
        if (DecodePayload(receiver.Data(), payload)) {
          commands.push_back({payload.code, payload.param, payload.data});
        }
      }
    }
    return commands;
  }
  // Those of them with `code`.
  std::vector<LoggedCommand> Commands(std::uint8_t code) const {
    std::vector<LoggedCommand> found;
    for (LoggedCommand& c : Commands())
      if (c.code == code) found.push_back(std::move(c));
    return found;
  }

 private:
  std::string LogFile() const { return dir_ / "frames.log"; }
  bool Run(const std::vector<std::string>& argv) {
    if (!process_.Start(KVX_RADIO_BIN, argv)) return Fail("kvx40-radio did not report its device");
    return true;
  }
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  TempDir dir_;  // outlives the process
  sim::RadioProcess process_;
  std::string state_file_, error_;
};

}  // namespace kvx::test
