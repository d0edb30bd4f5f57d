#include "sim/radio_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "link/radio_command_codes.h"
#include "sim/analogue_inputs.h"

namespace kvx::sim {
namespace {

bool IsDownload(std::uint8_t code) { return code == kCmdDownloadCustomerData || code == kCmdDownloadSoftware; }

std::vector<std::uint8_t> Bytes(const std::string& s, std::size_t size) {
  std::vector<std::uint8_t> out(s.begin(), s.end());
  out.resize(size, 0);
  return out;
}

std::string Hex2(std::uint8_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

}  // namespace

RadioEngine::RadioEngine(RadioState& state, Faults faults, EngineTiming timing)
    : state_(state), faults_(faults), timing_(timing) {}

void RadioEngine::LeftLine() {
  receiver_.Reset();
  rx_log_.clear();
  output_.clear();
  pending_.clear();
  in_flight_.reset();
  last_seq_.reset();
  last_command_.clear();
  tries_ = 0;
  executed_ = false;
  download_active_ = false;
  download_data_.clear();
  download_seen_.clear();
  download_refused_ = false;
  erase_due_.reset();
  babble_due_.reset();
}

void RadioEngine::Receive(const std::uint8_t* bytes, std::size_t n, std::int64_t now) {
  if (start_ms_ < 0) start_ms_ = now;
  for (std::size_t i = 0; i < n; ++i) {
    if (log_) rx_log_.push_back(bytes[i]);
    const ReceiverEvent e = receiver_.Feed(bytes[i]);
    if (e.kind != ReceiverEventKind::kNone) OnFrame(e, now);
  }
  if (log_ && rx_log_.size() > 4096) {
    log_(false, rx_log_, "noise");
    rx_log_.clear();
  }
}

void RadioEngine::OnFrame(const ReceiverEvent& e, std::int64_t now) {
  if (log_) {
    std::string note;
    switch (e.kind) {
      case ReceiverEventKind::kAck: note = "ACK " + std::to_string(e.seq); break;
      case ReceiverEventKind::kNak: note = "NAK " + std::to_string(e.seq); break;
      case ReceiverEventKind::kError: note = std::string("rejected: ") + FrameFaultName(e.fault); break;
      default: {
        Payload p;
        DecodePayload(receiver_.Data(), p);
        note = "command " + Hex2(p.code) + " seq " + std::to_string(e.seq) + " param " + std::to_string(p.param) +
               " count " + std::to_string(p.data.size());
      }
    }
    log_(false, rx_log_, note);
    rx_log_.clear();
  }
  const bool quiet = faults_.silent || faults_.babble ||
                     (faults_.silent_after >= 0 && commands_seen_ >= static_cast<std::uint64_t>(faults_.silent_after));
  switch (e.kind) {
    case ReceiverEventKind::kError:
      if (e.nak_wanted && !quiet) {
        std::vector<std::uint8_t> burst;
        Supervisory(false, e.seq, burst);
        Emit(std::move(burst));
      }
      return;
    case ReceiverEventKind::kAck:
      if (in_flight_ && e.seq == in_flight_->seq) {
        if (in_flight_->ack_lost) {
          in_flight_->ack_lost = false;  // its copy is already on the way
          return;
        }
        if (faults_.repeat_replies && !in_flight_->repeated) {
          in_flight_->repeated = true;  // this ACK "got lost": send the frame again
          Transmit(*in_flight_, now, nullptr);
          return;
        }
        in_flight_.reset();
        SendNextPending(now, nullptr);
      }
      return;
    case ReceiverEventKind::kNak:
      if (in_flight_ && e.seq == in_flight_->seq) {
        if (in_flight_->transmissions > timing_.resend_limit) {
          in_flight_.reset();  // rejected too often: give up like a real radio
          pending_.clear();
        } else {
          Transmit(*in_flight_, now, nullptr);
        }
      }
      return;
    case ReceiverEventKind::kDataFrame: {
      Payload p;
      DecodePayload(receiver_.Data(), p);
      OnCommand(e.seq, p, now);
      return;
    }
    case ReceiverEventKind::kNone:
      return;
  }
}

void RadioEngine::OnCommand(std::uint8_t seq, const Payload& p, std::int64_t now) {
  const bool quiet_before = faults_.silent_after >= 0 &&
                            commands_seen_ >= static_cast<std::uint64_t>(faults_.silent_after);
  ++commands_seen_;
  if (faults_.silent || quiet_before) return;
  if (faults_.babble) {
    if (!babble_due_) babble_due_ = now;
    return;
  }
  // The block a refusing radio has already turned down is not answered.
  if (download_refused_ && IsDownload(p.code) && p.param == faults_.refuse_block) return;

  const std::vector<std::uint8_t> frame(receiver_.Data().begin(), receiver_.Data().end());
  const bool again = last_seq_ && *last_seq_ == seq && frame == last_command_ &&
                     now - last_try_ms_ <= timing_.repeat_window_ms;
  last_try_ms_ = now;
  if (again) {
    ++tries_;
  } else {
    last_seq_ = seq;
    last_command_ = frame;
    tries_ = 1;
    executed_ = false;
  }
  // A refused command is NAKed at every try: the programmer gives up.
  if (faults_.refuse_command >= 0 && p.code == faults_.refuse_command) {
    std::vector<std::uint8_t> nak;
    Supervisory(false, seq, nak);
    Emit(std::move(nak));
    return;
  }
  int limit = faults_.ignore_first;
  if (tries_ <= limit) return;
  std::vector<std::uint8_t> burst;
  if (tries_ <= (limit += faults_.nak_first)) {
    Supervisory(false, seq, burst);
    Emit(std::move(burst));
    return;
  }
  if (tries_ <= (limit += faults_.wrong_seq_first)) {
    Supervisory(true, static_cast<std::uint8_t>(seq - 1), burst);
    Emit(std::move(burst));
    return;
  }
  Supervisory(true, seq, burst);
  if (!executed_) {
    // A new command ends whatever the radio was still trying to deliver.
    executed_ = true;
    pending_.clear();
    in_flight_.reset();
    Execute(p, now);
    SendNextPending(now, &burst);
  }
  Emit(std::move(burst));
}

void RadioEngine::Reply(std::uint8_t code, std::uint16_t param, std::vector<std::uint8_t> data) {
  Payload p;
  p.code = code;
  p.param = param;
  p.data = std::move(data);
  pending_.push_back(std::move(p));
}

void RadioEngine::SendNextPending(std::int64_t now, std::vector<std::uint8_t>* burst) {
  if (in_flight_ || pending_.empty()) return;
  Outgoing o;
  o.payload = std::move(pending_.front());
  pending_.pop_front();
  o.seq = next_reply_seq_++;
  in_flight_ = std::move(o);
  Transmit(*in_flight_, now, burst);
}

void RadioEngine::Transmit(Outgoing& o, std::int64_t now, std::vector<std::uint8_t>* burst) {
  std::vector<std::uint8_t> frame =
      EncodeFrame(o.seq, kCtrlData, EncodePayload(o.payload.code, o.payload.param, o.payload.data));
  ++o.transmissions;
  const bool corrupt = o.transmissions <= faults_.corrupt_chk_first;
  if (corrupt) frame[frame.size() - 2] ^= 0x5A;
  o.resend_at = now + timing_.resend_ms;
  if (log_)
    log_(true, frame, "reply " + Hex2(o.payload.code) + " seq " + std::to_string(o.seq) + " param " +
                          std::to_string(o.payload.param) + " count " + std::to_string(o.payload.data.size()) +
                          (o.transmissions > 1 ? " again" : "") + (corrupt ? " bad CHK" : ""));
  std::vector<std::uint8_t> local;
  std::vector<std::uint8_t>& out = burst ? *burst : local;
  Noise(out, faults_.garbage_before);
  out.insert(out.end(), frame.begin(), frame.end());
  if (o.transmissions == 1 && o.payload.code == faults_.lose_ack_code) {
    // The programmer's ACK will not be heard, and the resend comes before
    // it could have: the copy travels right behind the frame.
    o.ack_lost = true;
    ++o.transmissions;
    if (log_)
      log_(true, frame, "reply " + Hex2(o.payload.code) + " seq " + std::to_string(o.seq) + " again, its ACK lost");
    Noise(out, faults_.garbage_before);
    out.insert(out.end(), frame.begin(), frame.end());
  }
  if (!burst) Emit(std::move(local));
}

void RadioEngine::Supervisory(bool ack, std::uint8_t seq, std::vector<std::uint8_t>& burst) {
  const std::vector<std::uint8_t> frame = EncodeFrame(seq, ack ? kCtrlAck : kCtrlNak, {});
  if (log_) log_(true, frame, (ack ? "ACK " : "NAK ") + std::to_string(seq));
  Noise(burst, faults_.garbage_before);
  burst.insert(burst.end(), frame.begin(), frame.end());
}

void RadioEngine::Noise(std::vector<std::uint8_t>& burst, int n) {
  for (int i = 0; i < n; ++i) {
    noise_state_ = noise_state_ * 1103515245u + 12345u;
    std::uint8_t b = static_cast<std::uint8_t>(noise_state_ >> 16);
    if (b == kStx) b = 0x55;  // noise must not look like the start of a frame
    burst.push_back(b);
  }
}

void RadioEngine::Emit(std::vector<std::uint8_t> burst) {
  if (!burst.empty()) output_.push_back(std::move(burst));
}

std::vector<std::vector<std::uint8_t>> RadioEngine::TakeOutput() { return std::exchange(output_, {}); }

bool RadioEngine::TakeStateChanged() { return std::exchange(state_changed_, false); }

void RadioEngine::LineOpened() {
  last_seq_.reset();
  last_command_.clear();
  tries_ = 0;
  executed_ = false;
  receiver_.Reset();  // half a frame of an earlier run is no start
  if (log_) {
    if (!rx_log_.empty()) log_(false, rx_log_, "dropped, the line was opened again");
    rx_log_.clear();
    log_(false, {}, "line opened");
  }
}

std::optional<std::int64_t> RadioEngine::NextDue() const {
  std::optional<std::int64_t> due;
  auto consider = [&](std::optional<std::int64_t> t) {
    if (t && (!due || *t < *due)) due = t;
  };
  if (in_flight_) consider(in_flight_->resend_at);
  consider(erase_due_);
  consider(babble_due_);
  return due;
}

void RadioEngine::Advance(std::int64_t now) {
  if (start_ms_ < 0) start_ms_ = now;
  if (in_flight_ && now >= in_flight_->resend_at) {
    if (in_flight_->transmissions > timing_.resend_limit) {
      in_flight_.reset();  // the programmer has gone; give up on this reply and the rest
      pending_.clear();
    } else {
      Transmit(*in_flight_, now, nullptr);
    }
  }
  if (erase_due_ && now >= *erase_due_) {
    erase_due_.reset();
    Reply(kReplyErased, 0, {});
    SendNextPending(now, nullptr);
  }
  if (babble_due_ && now >= *babble_due_) {
    std::vector<std::uint8_t> burst;
    while (*babble_due_ <= now) {
      Noise(burst, 1);
      *babble_due_ += timing_.babble_interval_ms;
    }
    if (log_) log_(true, burst, "noise");
    Emit(std::move(burst));
  }
}

std::uint8_t RadioEngine::Sensor(const SensorBehaviour& b, std::int64_t now) const {
  const double t = static_cast<double>(now - std::max<std::int64_t>(start_ms_, 0)) / 1000.0;
  const double v = b.base + b.swing * std::sin(2 * 3.14159265358979 * t / std::max<int>(b.period_s, 1));
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void RadioEngine::PatchGeneralArea(std::size_t offset, std::size_t element, std::size_t size, std::uint8_t value) {
  auto& cd = state_.customer_data;
  if (element >= size || cd.size() < 2) return;
  const std::size_t at = (cd[0] | cd[1] << 8) + offset + element;
  if (at < cd.size()) cd[at] = value;
}

void RadioEngine::Download(const Payload& p) {
  auto refuse_behind_ack = [&](std::uint16_t next_block) {
    if (faults_.refuse_block > 0 && next_block == faults_.refuse_block) {
      Reply(kReplyRefused, 0, {0x00, faults_.refuse_reason});
      download_refused_ = true;
    }
  };
  if (p.param == 0 && !p.data.empty()) {  // start: N
    download_active_ = true;
    download_code_ = p.code;
    download_blocks_ = static_cast<std::uint16_t>(p.data[0] | (p.data.size() > 1 ? p.data[1] << 8 : 0));
    download_data_.clear();
    download_seen_.assign(download_blocks_, false);
    download_refused_ = false;
    refuse_behind_ack(1);
    return;
  }
  if (p.param == 0) {  // end
    const bool complete = download_active_ && !download_refused_ && download_code_ == p.code &&
                          std::all_of(download_seen_.begin(), download_seen_.end(), [](bool b) { return b; });
    if (complete) {
      (p.code == kCmdDownloadCustomerData ? state_.customer_data : state_.software) = download_data_;
      state_changed_ = true;
    }
    download_active_ = false;
    download_refused_ = false;
    return;
  }
  if (!download_active_ || p.code != download_code_ || p.param > download_blocks_) return;
  // Blocks arrive in order; a block sent again overwrites its place.
  const std::size_t at = static_cast<std::size_t>(p.param - 1) * 256;
  if (download_data_.size() < at) download_data_.resize(at, 0);
  download_data_.resize(at);
  download_data_.insert(download_data_.end(), p.data.begin(), p.data.end());
  download_seen_[p.param - 1u] = true;
  refuse_behind_ack(static_cast<std::uint16_t>(p.param + 1));
}

namespace {

std::uint8_t Arg(const Payload& p, std::size_t i) { return i < p.data.size() ? p.data[i] : 0; }

// Element `index` of a run of `limit` bytes at `at` of the radio information.
void SetElement(RadioState& state, std::size_t at, std::size_t index, std::size_t limit, std::uint8_t v) {
  if (index < limit) state.radio_information[at + index] = v;
}

// The channel number word behind the raster flag of 0x95 and 0x96.
std::uint16_t ChannelCount(const Payload& p) {
  return static_cast<std::uint16_t>(p.data.size() >= 3 ? p.data[1] | p.data[2] << 8 : 0);
}

}  // namespace

// What the radio does with each command: replies queued behind the ACK and
// the state changed in place. Named after the commands they answer.
struct CommandHandlers {
  // The block count, then the blocks (or block 1 without end, or no block).
  static void Upload(RadioEngine& r, const std::vector<std::uint8_t>& source, std::uint8_t code) {
    const std::size_t blocks =
        r.faults_.zero_blocks ? 0 : std::min<std::size_t>((source.size() + 255) / 256, 0xFFFF);
    r.Reply(code, 0, {static_cast<std::uint8_t>(blocks & 0xFF), static_cast<std::uint8_t>(blocks >> 8)});
    if (r.faults_.endless_upload && blocks > 0) {
      const std::vector<std::uint8_t> first(
          source.begin(), source.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(256, source.size())));
      for (int k = 0; k < 2000; ++k) r.Reply(code, 1, first);
      return;
    }
    for (std::size_t k = 1; k <= blocks; ++k) {
      const auto first = source.begin() + static_cast<std::ptrdiff_t>((k - 1) * 256);
      const auto last = source.begin() + static_cast<std::ptrdiff_t>(std::min(k * 256, source.size()));
      r.Reply(code, static_cast<std::uint16_t>(k), std::vector<std::uint8_t>(first, last));
    }
    if (blocks > 0) r.Reply(code, 0, {});
  }

  // ---- Identification and block transfers
  static void UploadCustomerData(RadioEngine& r, const Payload& p, std::int64_t) {
    if (r.faults_.refuse_upload) r.Reply(kReplyRefused, 0, {0x00, 0x01});
    else Upload(r, r.state_.customer_data, p.code);
  }
  static void UploadSoftware(RadioEngine& r, const Payload& p, std::int64_t) { Upload(r, r.state_.software, p.code); }
  static void ReadRadioInformation(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, {r.state_.radio_information.begin(), r.state_.radio_information.end()});
  }
  static void EraseFlash(RadioEngine& r, const Payload&, std::int64_t now) {
    r.state_.software.clear();
    r.state_changed_ = true;
    if (!r.faults_.no_erase_confirm) r.erase_due_ = now + r.timing_.erase_ms;
  }
  static void ReadSoftwarePartNumber(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, Bytes(r.state_.software_part_number, r.state_.software_part_number.size()));
  }
  static void ReadHardwareCode(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, Bytes(r.state_.hardware_code, 17));
  }
  static void ReadApplicationPackage(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, Bytes(r.state_.application_package, 8));
  }
  static void ReadBuildLabel(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, Bytes(r.state_.build_label, r.state_.build_label.size()));
  }
  static void ReadStateByte(RadioEngine& r, const Payload& p, std::int64_t) { r.Reply(p.code, 0, {r.state_.state_byte}); }
  static void Download(RadioEngine& r, const Payload& p, std::int64_t) { r.Download(p); }
  static void WriteHardwareCode(RadioEngine& r, const Payload& p, std::int64_t) {
    std::string code(p.data.begin(), p.data.end());
    code.resize(std::min<std::size_t>(strnlen(code.c_str(), code.size()), 16));
    r.state_.hardware_code = code;
    r.state_changed_ = true;
  }

  // ---- Alignment settings (the table marks them: the bench readings follow them)
  static void SetTcxo(RadioEngine& r, const Payload& p, std::int64_t) { r.state_.radio_information[0] = Arg(p, 0); }
  static void SetTcxoModulation(RadioEngine& r, const Payload& p, std::int64_t) {
    SetElement(r.state_, 20, Arg(p, 0), 3, Arg(p, 1));
  }
  static void SetVcoModulation(RadioEngine& r, const Payload& p, std::int64_t) {
    SetElement(r.state_, 23, Arg(p, 0), 3, Arg(p, 1));
  }
  static void SetTransmitPower(RadioEngine& r, const Payload& p, std::int64_t) {  // 46 + level, element f
    if (Arg(p, 1) < 4) SetElement(r.state_, 32 + 6u * Arg(p, 1), Arg(p, 0), 3, Arg(p, 2));
  }
  static void SetFrontEndFilter(RadioEngine& r, const Payload& p, std::int64_t) {  // 44 + filter
    if (Arg(p, 1) < 2) SetElement(r.state_, 26 + 3u * Arg(p, 1), Arg(p, 0), 3, Arg(p, 2));
  }
  static void SetAudioAttenuator(RadioEngine& r, const Payload& p, std::int64_t) {
    r.state_.radio_information[2] = Arg(p, 0);
  }
  static void SetDiscriminatorOffset(RadioEngine& r, const Payload& p, std::int64_t) {
    r.state_.radio_information[1] = Arg(p, 0);
  }
  static void SetSquelchThreshold(RadioEngine& r, const Payload& p, std::int64_t) {  // 26..29
    SetElement(r.state_, 3, Arg(p, 0), 4, Arg(p, 1));
  }
  static void SetSearchThreshold(RadioEngine& r, const Payload& p, std::int64_t) {  // 31..33
    SetElement(r.state_, 8, Arg(p, 0), 3, Arg(p, 1));
  }
  static void SetSquelchHysteresis(RadioEngine& r, const Payload& p, std::int64_t) {
    r.state_.radio_information[7] = Arg(p, 0);
  }
  static void SetBatteryThreshold(RadioEngine& r, const Payload& p, std::int64_t) {
    r.PatchGeneralArea(kGeneralAreaBatteryThresholds, Arg(p, 0), 6, Arg(p, 1));
  }
  static void SetRotarySwitchThreshold(RadioEngine& r, const Payload& p, std::int64_t) {
    r.PatchGeneralArea(kGeneralAreaRotaryThresholds, Arg(p, 0), 11, Arg(p, 1));
  }
  static void SetMicKeyThreshold(RadioEngine& r, const Payload& p, std::int64_t) {
    r.PatchGeneralArea(kGeneralAreaMicKeyThresholds, Arg(p, 0), 8, Arg(p, 1));
  }
  static void SetAccessoryThreshold(RadioEngine& r, const Payload& p, std::int64_t) {
    r.PatchGeneralArea(kGeneralAreaAccessoryThresholds, Arg(p, 0), 10, Arg(p, 1));
  }
  static void SetPowerTempCompensation(RadioEngine& r, const Payload& p, std::int64_t) {
    if (Arg(p, 0) < 4) r.state_.radio_information[32 + 6u * Arg(p, 0) + 4] = Arg(p, 1);
  }
  static void SetPowerVoltsCompensation(RadioEngine& r, const Payload& p, std::int64_t) {
    if (Arg(p, 0) < 4) r.state_.radio_information[32 + 6u * Arg(p, 0) + 5] = Arg(p, 1);
  }
  static void SetSynthesiserThreshold(RadioEngine& r, const Payload& p, std::int64_t) {  // 41
    r.state_.radio_information[18] = Arg(p, 0);
    r.state_.radio_information[19] = Arg(p, 1);
  }
  static void SetPaTimer(RadioEngine& r, const Payload& p, std::int64_t) {  // 352
    if (Arg(p, 0) >= 2) SetElement(r.state_, 72, Arg(p, 0), 18, Arg(p, 1));
  }
  static void SetNarrowbandValue(RadioEngine& r, const Payload& p, std::int64_t) {  // 355
    SetElement(r.state_, 90, Arg(p, 0), 11, Arg(p, 1));
  }

  // ---- Test frequencies and modulation, not kept in the state
  static void SetReceiveFrequency(RadioEngine& r, const Payload& p, std::int64_t) { r.rx_count_ = ChannelCount(p); }
  static void SetTransmitFrequency(RadioEngine& r, const Payload& p, std::int64_t) { r.tx_count_ = ChannelCount(p); }
  static void EndDigitalModulation(RadioEngine& r, const Payload&, std::int64_t) { r.modulation_test_ = false; }
  static void StartDigitalModulation(RadioEngine& r, const Payload&, std::int64_t) { r.modulation_test_ = true; }
  static void SetDigitalOffset(RadioEngine& r, const Payload& p, std::int64_t) {
    r.state_.digital_offset = p.data.empty() ? 0 : p.data[0];
    r.state_changed_ = true;
  }

  // ---- Live readings: the sensor's drift, and what the radio makes of it
  template <SensorBehaviour RadioState::*Sensor>
  static void ReadSensor(RadioEngine& r, const Payload& p, std::int64_t now) {
    r.Reply(p.code, 0, {r.Sensor(r.state_.*Sensor, now)});
  }
  static void ReadSpeechDetector(RadioEngine& r, const Payload& p, std::int64_t now) {
    const std::uint8_t level = r.Sensor(r.state_.speech, now);
    r.Reply(p.code, 0, {level, static_cast<std::uint8_t>(level > 50)});
  }
  static void ReadAfcVoltage(RadioEngine& r, const Payload& p, std::int64_t now) {
    r.Reply(p.code, 0, {r.bench_.Afc(r.state_, r.Sensor(r.state_.afc, now))});
  }
  static void ReadReceiverStatus(RadioEngine& r, const Payload& p, std::int64_t now) {
    const BenchReadings::ReceiverStatus s = r.bench_.Receiver(r.state_, r.Sensor(r.state_.signal, now));
    r.Reply(p.code, 0, {s.signal, s.squelch_open});
  }
  static void ReadBatteryType(RadioEngine& r, const Payload& p, std::int64_t now) {
    r.Reply(p.code, 0, {r.Sensor(r.state_.battery_type, now), r.state_.battery_type_value});
  }
  static void ReadBatteryVoltage(RadioEngine& r, const Payload& p, std::int64_t now) {
    const std::uint8_t v = r.Sensor(r.state_.battery_voltage, now);
    r.Reply(p.code, 0, {v, static_cast<std::uint8_t>(v >= 150)});
  }
  static void ReadVolumeControl(RadioEngine& r, const Payload& p, std::int64_t now) {
    const std::uint8_t v = r.Sensor(r.state_.volume, now);
    r.Reply(p.code, 0, {v, static_cast<std::uint8_t>(v / 26)});
  }
  static void ReadRotarySwitch(RadioEngine& r, const Payload& p, std::int64_t now) {
    r.Reply(p.code, 0, {r.Sensor(r.state_.rotary, now), r.state_.rotary_position});
  }
  static void ReadMicKeys(RadioEngine& r, const Payload& p, std::int64_t now) {
    const std::uint8_t v = r.Sensor(r.state_.mic_keys, now);
    const DecodedInput key = DecodeMicKeys(v);
    r.Reply(p.code, 0, {v, key.value, key.recognised});
  }
  static void ReadAccessory(RadioEngine& r, const Payload& p, std::int64_t now) {
    const DecodedInput accessory = DecodeAccessory(r.state_.accessory_value);
    r.Reply(p.code, 0, {r.Sensor(r.state_.accessory, now), accessory.value, accessory.recognised});
  }
  static void ReadSynthesiserStatus(RadioEngine& r, const Payload& p, std::int64_t) {
    // The VCO stays locked inside the band; far outside it unlocks.
    r.Reply(p.code, 0, {0x00, static_cast<std::uint8_t>(r.tx_count_ >= 0xF000 ? 0x80 : 0x00)});
  }
  static void ReadDigitalOffset(RadioEngine& r, const Payload& p, std::int64_t) {
    r.Reply(p.code, 0, {r.state_.digital_offset});
  }
};

namespace {

using H = CommandHandlers;

struct CommandRow {
  std::uint8_t code;
  void (*run)(RadioEngine& engine, const Payload& p, std::int64_t now);
  // An alignment value: the bench readings follow it and the state is saved.
  bool alignment = false;
};

constexpr CommandRow kCommands[] = {
    {kCmdUploadCustomerData, H::UploadCustomerData},
    {kCmdReadRadioInformation, H::ReadRadioInformation},
    {kCmdEraseFlash, H::EraseFlash},
    {kCmdUploadSoftware, H::UploadSoftware},
    {kCmdReadSoftwarePartNumber, H::ReadSoftwarePartNumber},
    {kCmdReadHardwareCode, H::ReadHardwareCode},
    {kCmdReadApplicationPackage, H::ReadApplicationPackage},
    {kCmdReadBuildLabel, H::ReadBuildLabel},
    {kCmdReadStateByte, H::ReadStateByte},
    {kCmdDownloadCustomerData, H::Download},
    {kCmdDownloadSoftware, H::Download},
    {kCmdWriteHardwareCode, H::WriteHardwareCode},

    {kCmdSetTcxo, H::SetTcxo, true},
    {kCmdSetTcxoModulation, H::SetTcxoModulation, true},
    {kCmdSetVcoModulation, H::SetVcoModulation, true},
    {kCmdSetTransmitPower, H::SetTransmitPower, true},
    {kCmdSetFrontEndFilter, H::SetFrontEndFilter, true},
    {kCmdSetAudioAttenuator, H::SetAudioAttenuator, true},
    {kCmdSetDiscriminatorOffset, H::SetDiscriminatorOffset, true},
    {kCmdSetSquelchThreshold, H::SetSquelchThreshold, true},
    {kCmdSetSearchThreshold, H::SetSearchThreshold, true},
    {kCmdSetSquelchHysteresis, H::SetSquelchHysteresis, true},
    {kCmdSetBatteryThreshold, H::SetBatteryThreshold, true},
    {kCmdSetRotarySwitchThreshold, H::SetRotarySwitchThreshold, true},
    {kCmdSetMicKeyThreshold, H::SetMicKeyThreshold, true},
    {kCmdSetAccessoryThreshold, H::SetAccessoryThreshold, true},
    {kCmdSetPowerTempCompensation, H::SetPowerTempCompensation, true},
    {kCmdSetPowerVoltsCompensation, H::SetPowerVoltsCompensation, true},
    {kCmdSetReceiveFrequency, H::SetReceiveFrequency},
    {kCmdSetTransmitFrequency, H::SetTransmitFrequency},
    {kCmdEndDigitalModulation, H::EndDigitalModulation},
    {kCmdStartDigitalModulation, H::StartDigitalModulation},
    {kCmdSetSynthesiserThreshold, H::SetSynthesiserThreshold, true},
    {kCmdSetDigitalOffset, H::SetDigitalOffset},
    {kCmdSetPaTimer, H::SetPaTimer, true},
    {kCmdSetNarrowbandValue, H::SetNarrowbandValue, true},

    {kCmdReadSpeechDetector, H::ReadSpeechDetector},
    {kCmdReadAfcVoltage, H::ReadAfcVoltage},
    {kCmdReadReceiverStatus, H::ReadReceiverStatus},
    {kCmdReadBatteryTemperature, H::ReadSensor<&RadioState::battery_temperature>},
    {kCmdReadBatteryType, H::ReadBatteryType},
    {kCmdReadBatteryVoltage, H::ReadBatteryVoltage},
    {kCmdReadVolumeControl, H::ReadVolumeControl},
    {kCmdReadRotarySwitch, H::ReadRotarySwitch},
    {kCmdReadMicKeys, H::ReadMicKeys},
    {kCmdReadAccessory, H::ReadAccessory},
    {kCmdReadRemoteProcessorPin, H::ReadSensor<&RadioState::remote_pin>},
    {kCmdReadSynthesiserStatus, H::ReadSynthesiserStatus},
    {kCmdReadDigitalOffset, H::ReadDigitalOffset},
};

// Every command of the catalogue has its row, and a row only for those.
constexpr bool EveryCommandOnce() {
  if (std::size(kCommands) != std::size(RadioCommandTable)) return false;
  for (const RadioCommandInfo& c : RadioCommandTable) {
    int rows = 0;
    for (const CommandRow& row : kCommands) rows += row.code == c.code;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(EveryCommandOnce(), "one handler for each command of link/radio_command_codes.def");

}  // namespace

void RadioEngine::Execute(const Payload& p, std::int64_t now) {
  const auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                [&](const CommandRow& r) { return r.code == p.code; });
  if (row == std::end(kCommands)) return;  // acknowledged, and nothing else
  row->run(*this, p, now);
  if (row->alignment) {
    bench_.OnSet(p);
    state_changed_ = true;
  }
}

}  // namespace kvx::sim
