// kvx40-radio: a simulated KVX40 radio on a pseudo-terminal.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "link/frame_trace.h"
#include "sim/pty_radio.h"
#include "sim/radio_engine.h"
#include "sim/radio_options.h"
#include "sim/radio_state.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvx40-radio: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kvx::sim;
  RadioSettings settings;
  std::string error;
  switch (ParseRadioOptions(argc, argv, settings, error)) {
    case ParseOutcome::kUnknown: std::fputs(RadioOptionsHelp().c_str(), stderr); return Fail(error);
    case ParseOutcome::kRefused: return Fail(error);
    case ParseOutcome::kOk: break;
  }
  if (settings.action == RadioAction::kHelp) {
    std::fputs(RadioOptionsHelp().c_str(), stdout);
    return 0;
  }
  if (settings.action == RadioAction::kVersion) {
    std::puts("kvx40-radio 0.1.0");
    return 0;
  }
  const LineOptions& line = settings.line;
  const std::string& state_path = settings.state_path;
  const std::string& log_path = settings.log_path;
  RadioState state;
  if (state_path.empty()) {
    state = StartingRadioState();
  } else if (access(state_path.c_str(), F_OK) != 0) {
    state = StartingRadioState();
    if (!SaveRadioState(state_path, state, error)) return Fail(error);
  } else if (!LoadRadioState(state_path, state, error)) {
    return Fail(error);
  }

  if (!settings.serial.empty()) {
    SetRadioSerialNumber(state, settings.serial);
    if (!state_path.empty() && !SaveRadioState(state_path, state, error)) return Fail(error);
  }

  RadioEngine engine(state, settings.faults, settings.timing);
  kvx::TraceSink log;
  if (!log_path.empty()) {
    if (!kvx::OpenTraceFile(log_path, log, error)) return Fail("cannot write the log " + error);
    engine.SetFrameLog([&log](bool sent, const std::vector<std::uint8_t>& bytes, const std::string& note) {
      if (bytes.empty()) {
        log(kvx::FormatTraceNote(note));
        return;
      }
      log(kvx::FormatTraceLine(sent ? kvx::TraceDirection::kSent : kvx::TraceDirection::kReceived, bytes, note));
    });
  }
  PtyRadio pty;
  if (!pty.Open(line, error)) return Fail(error);
  std::printf("%s\n", pty.SlavePath().c_str());
  std::fflush(stdout);
  auto save = [&] {
    std::string e;
    if (!state_path.empty() && !SaveRadioState(state_path, state, e))
      std::fprintf(stderr, "kvx40-radio: %s\n", e.c_str());
  };
  // Another radio on the lead: whatever the state file now holds.
  auto put_on = [&] {
    RadioState next = StartingRadioState();
    std::string e;
    if (!state_path.empty() && access(state_path.c_str(), F_OK) == 0 && !LoadRadioState(state_path, next, e)) {
      std::fprintf(stderr, "kvx40-radio: no radio put on the lead: %s\n", e.c_str());
      return false;
    }
    state = std::move(next);
    return true;
  };
  return pty.Run(engine, save, put_on);
}
