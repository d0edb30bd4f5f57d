// The simulated radio's behaviour, without I/O: bytes from the programmer go
// in with the time they arrived, bytes for the programmer come out. Time is
// injected (milliseconds), so the engine runs the same under test.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "sim/bench_readings.h"
#include "sim/radio_state.h"

namespace kvx::sim {

// Ways the radio can be told to misbehave.
struct Faults {
  bool silent = false;               // answers nothing
  long silent_after = -1;            // answers K command frames, then nothing (-1 = never)
  int nak_first = 0;                 // NAKs the first N tries of every command
  int ignore_first = 0;              // ignores the first N tries of every command
  int wrong_seq_first = 0;           // ACKs the first N tries with the SEQ before
  int corrupt_chk_first = 0;         // first N transmissions of every reply carry a bad CHK
  bool repeat_replies = false;       // every reply is sent again once, as if the ACK was lost
  int lose_ack_code = -1;            // replies with this code go out twice in a row; the first ACK is lost
  int garbage_before = 0;            // noise bytes (never STX) before every frame
  bool babble = false;               // sends noise that never makes a frame, instead of answering
  bool refuse_upload = false;        // answers 0x13 with reply code 0xD6
  int refuse_block = 0;              // refuses download block k (0 = none)
  std::uint8_t refuse_reason = 1;    // second data byte of that refusal
  bool zero_blocks = false;          // uploads report 0 blocks
  bool endless_upload = false;       // uploads send block 1 again and again, never the end
  bool no_erase_confirm = false;     // never sends 0xD4 after 0x15
  int refuse_command = -1;           // NAKs every try of this command code (-1 = none)
};

struct EngineTiming {
  std::int64_t erase_ms = 800;       // time the FLASH erasure takes
  std::int64_t resend_ms = 600;      // a reply not acknowledged in this time is sent again
  int resend_limit = 10;             // then given up
  std::int64_t babble_interval_ms = 4;
  // A command frame counts as a repetition of the last one (same SEQ and
  // bytes, its ACK lost) only this soon after it: the programmer's tries
  // of one frame come about 10 ticks (0.55 s) apart.
  std::int64_t repeat_window_ms = 2000;
};

class RadioEngine {
 public:
  RadioEngine(RadioState& state, Faults faults, EngineTiming timing = {});

  // Feeds bytes received from the programmer at `now_ms`.
  void Receive(const std::uint8_t* bytes, std::size_t n, std::int64_t now_ms);
  // Runs timers due at `now_ms` (resends, erase completion, noise).
  void Advance(std::int64_t now_ms);
  // The programmer opened the line: a new run starts again at SEQ 0, so
  // nothing it sends is a repetition of what came before.
  void LineOpened();
  // The radio left the line (taken off its lead): whatever it was sending,
  // receiving or waiting for is gone, as with the power off.
  void LeftLine();
  // Earliest time a timer is due, or nullopt.
  std::optional<std::int64_t> NextDue() const;

  // Bytes to send, in bursts: a burst goes on the wire as one piece (an ACK
  // and a refusal right behind it travel together).
  std::vector<std::vector<std::uint8_t>> TakeOutput();

  // True once the state changed (a download completed, an alignment value
  // or the hardware code was written) since the last call.
  bool TakeStateChanged();

  // Every frame in and out, for the frame log; empty bytes carry an event
  // of the line in `note`.
  using FrameLog = std::function<void(bool sent, const std::vector<std::uint8_t>& bytes, const std::string& note)>;
  void SetFrameLog(FrameLog log) { log_ = std::move(log); }

  std::uint64_t CommandsSeen() const { return commands_seen_; }

 private:
  friend struct CommandHandlers;  // the commands' work, one handler each (radio_engine.cpp)

  struct Outgoing {
    Payload payload;
    std::uint8_t seq = 0;
    int transmissions = 0;
    bool repeated = false;
    bool ack_lost = false;  // the next ACK of this frame does not reach the radio
    std::int64_t resend_at = 0;
  };

  void OnFrame(const ReceiverEvent& e, std::int64_t now);
  void OnCommand(std::uint8_t seq, const Payload& p, std::int64_t now);
  // Runs a command through its row of the command table; its replies are
  // queued behind the ACK.
  void Execute(const Payload& p, std::int64_t now);
  void Reply(std::uint8_t code, std::uint16_t param, std::vector<std::uint8_t> data);
  void SendNextPending(std::int64_t now, std::vector<std::uint8_t>* burst);
  void Transmit(Outgoing& o, std::int64_t now, std::vector<std::uint8_t>* burst);
  void Supervisory(bool ack, std::uint8_t seq, std::vector<std::uint8_t>& burst);
  void Emit(std::vector<std::uint8_t> burst);
  void Noise(std::vector<std::uint8_t>& burst, int n);
  std::uint8_t Sensor(const SensorBehaviour& b, std::int64_t now) const;
  void Download(const Payload& p);
  void PatchGeneralArea(std::size_t offset, std::size_t element, std::size_t size, std::uint8_t value);

  RadioState& state_;
  Faults faults_;
  EngineTiming timing_;
  FrameReceiver receiver_;
  std::vector<std::uint8_t> rx_log_;
  FrameLog log_;
  std::vector<std::vector<std::uint8_t>> output_;

  // Replies waiting for the programmer's ACK, sent one at a time.
  std::deque<Payload> pending_;
  std::optional<Outgoing> in_flight_;
  std::uint8_t next_reply_seq_ = 0;

  // The command being answered: its SEQ and bytes, tries seen, executed?
  std::optional<std::uint8_t> last_seq_;
  std::vector<std::uint8_t> last_command_;
  std::int64_t last_try_ms_ = 0;
  int tries_ = 0;
  bool executed_ = false;
  std::uint64_t commands_seen_ = 0;

  // Download in progress.
  bool download_active_ = false;
  std::uint8_t download_code_ = 0;
  std::uint16_t download_blocks_ = 0;
  std::vector<std::uint8_t> download_data_;
  std::vector<bool> download_seen_;
  bool download_refused_ = false;

  std::optional<std::int64_t> erase_due_;
  std::optional<std::int64_t> babble_due_;
  std::int64_t start_ms_ = -1;
  std::uint32_t noise_state_ = 0x1234567;
  bool state_changed_ = false;
  // Test frequencies last set (raster, count) and the modulation test.
  std::uint16_t tx_count_ = 0;
  std::uint16_t rx_count_ = 0;
  bool modulation_test_ = false;
  BenchReadings bench_;
};

}  // namespace kvx::sim
