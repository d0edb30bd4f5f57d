// What a radio on the bench reads while it is aligned: the receiver's live
// readings follow the alignment values it has been sent, on top of the slow
// drift of each sensor, so a readout moves when the technician steps a value.
#pragma once
#include <cstdint>

#include "link/frame.h"
#include "sim/radio_state.h"

namespace kvx::sim {

// The discriminator offset that centres the AFC voltage, the front-end
// tuning values that give the most signal, and how much signal a step away
// from them costs.
inline constexpr int kAfcCentreOffset = 32;
inline constexpr int kAfcPerOffsetStep = 3;
inline constexpr int kBestFrontEndFilter1 = 16;
inline constexpr int kBestFrontEndFilter2 = 18;
inline constexpr int kSignalPerFilterStep = 3;
inline constexpr int kSignalFilterBonus = 40;

// Which values the readings compare with: the front-end filters of the test
// frequency last tuned through 0x84, the squelch threshold last set (0x87,
// or 0xB5 elements 1..4), and whether the squelch is open.
class BenchReadings {
 public:
  // Called for every alignment set command the radio took.
  void OnSet(const Payload& p);

  // Byte 0 of the 0x04 reply: `drift` is the AFC sensor's reading.
  std::uint8_t Afc(const RadioState& state, std::uint8_t drift) const;
  // Bytes 0 and 1 of the 0x05 reply: the signal strength (the signal
  // sensor plus what the front-end tuning gives) and the squelch state,
  // opening at the threshold and closing the hysteresis below it.
  struct ReceiverStatus {
    std::uint8_t signal = 0;
    std::uint8_t squelch_open = 0;
  };
  ReceiverStatus Receiver(const RadioState& state, std::uint8_t drift);

  int squelch_source() const { return squelch_index_; }

 private:
  std::uint8_t front_end_frequency_ = 0;  // 0..2
  // 0..3: parameters 26..29 (radio information 3..6); 4..7: elements 1..4
  // of parameter 355 (radio information 91..94).
  int squelch_index_ = 0;
  bool squelch_open_ = false;
};

}  // namespace kvx::sim
