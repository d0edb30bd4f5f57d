// Runs kvx40-radio on a pseudo-terminal and points COM1 at it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "sim_radio.h"

namespace kvx::testing {

// Ticks of a few ms instead of 54.925: every count stays, the waits shrink.
inline int g_fast_tick_ms = 10;
inline std::uint32_t FastTicks() { return static_cast<std::uint32_t>(MonotonicMilliseconds() / g_fast_tick_ms); }

using test::SimRadio;
using test::TempDir;

// A programmer's link to a fresh radio: COM1 = the radio, protocol state as
// at program start, optional fast ticks, the frame trace kept for failures.
class RadioLinkTest : public ::testing::Test {
 protected:
  // tick_ms 0 = real ticks. Fast ticks only where a test waits for a
  // time-out: an answer then has 9 fast ticks to arrive, which a loaded
  // machine may miss (the retry still succeeds, but try counts change).
  void StartRadio(const std::vector<std::string>& args, int tick_ms = 0, const std::string& state_file = {}) {
    ASSERT_TRUE(radio_.Start(args, state_file)) << "kvx40-radio did not start";
    if (tick_ms > 0) {
      g_fast_tick_ms = tick_ms;
      SetTickSource(FastTicks);
      SetLinkTickMilliseconds(tick_ms);
    }
    PortMap map;
    map.device[0] = radio_.Device();
    SetSerialPortMap(map);
    ResetProtocolState();
    SetFrameTrace([this](const std::string& line) { trace_ += line + "\n"; });
    ASSERT_EQ(OpenRadioPort(0, 9600), 0) << RadioPortFailureText();
  }

  void TearDown() override {
    SetRadioPortSettingsSource({});
    CloseRadioPort();
    SetFrameTrace({});
    SetLinkWatchClock(nullptr);
    SetTickSource(nullptr);
    SetLinkTickMilliseconds(0);
    radio_.Stop();
    if (HasFailure()) std::fprintf(stderr, "programmer trace:\n%s\nradio log:\n%s\n", trace_.c_str(),
                                   radio_.Log().c_str());
  }

  // Counts the lines of the programmer's trace that contain `text`.
  int TraceCount(const std::string& text) const {
    int n = 0;
    for (std::size_t at = trace_.find(text); at != std::string::npos; at = trace_.find(text, at + 1)) ++n;
    return n;
  }

  // Counts the port resets from now on (each asks for the setup's settings).
  void CountPortResets() {
    SetRadioPortSettingsSource([this] {
      ++port_resets_;
      return RadioPortSettings{0, 9600};
    });
  }

  SimRadio radio_;
  std::string trace_;
  int port_resets_ = 0;
};

}  // namespace kvx::testing
