// The radio protocol's two exchanges: send a command and wait for its
// acknowledgement (with retries), and wait for a data frame from the radio
// and acknowledge it. One exchange at a time; state lives for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/frame.h"
#include "link/frame_trace.h"
#include "link/radio_command_codes.h"
#include "platform/result_codes.h"

namespace kvx {

// Ticks of silence a reply may take.
inline constexpr std::uint32_t ResponseTimeoutLong = 360;  // about 19.8 s
inline constexpr std::uint32_t ResponseTimeoutShort = 18;  // the state byte (0x21) only

inline constexpr int kCommandTransmissions = 11;
inline constexpr std::uint32_t kAckWaitTicks = 9;   // per attempt: ends once more than 9 passed
inline constexpr std::uint32_t kByteGapTicks = 2;   // more than 2 between bytes resets the receiver

// Sends `n` data bytes (cut to 261) with command `code` and parameter word
// `param`, transmitting the same frame up to 11 times until it is ACKed.
Result SendCommand(std::uint8_t code, const std::uint8_t* data, std::size_t n,
                   std::uint16_t param);

// How many commands this run has put on the line (for the service log: an
// operation that sent none did not reach the radio).
std::uint32_t CommandsSent();

// Waits for one new data frame and acknowledges it. `data` must hold 256
// bytes; `count` is limited to 256. `timeout` in ticks of silence.
Result ReceiveResponse(std::uint8_t& code, std::uint8_t* data, std::uint16_t& count,
                       std::uint16_t& param, std::uint32_t timeout);

enum class SupervisoryKind : std::uint8_t { kAck, kNak };
void SendSupervisory(SupervisoryKind kind, std::uint8_t seq);

// The program's one receiver. A rejected data frame whose SEQ was read is
// answered with a NAK here.
ReceiverEvent FeedReceiver(std::uint8_t byte);
void ResetReceiver();

// The radio has begun sending a data frame: more than 5 entries waiting,
// the 3rd is STX, the 4th and 5th complement each other, the 6th is 0x00
// (the 3rd and 6th without line error).
bool DataFrameArriving();

std::uint8_t NextSequence();
std::uint8_t LastDeliveredSequence();
std::uint8_t LastDeliveredCode();
void SetLastDeliveredSequence(std::uint8_t seq);  // 0xFF at the end of a block download

// Back to the program-start state (SEQ 0, last delivered 0xFF/0xFF, receiver reset).
void ResetProtocolState();

// Every frame sent and received goes to `sink` (empty = no trace), with
// the exchanges' outcomes (failed tries, time-outs, port resets, results)
// and, before the first exchange, a header line (date, time, program,
// version, port, baud). Without a call, a "TRACE=FILE" line of the port map
// appends the trace to FILE from the first exchange on.
void SetFrameTrace(TraceSink sink);
// Drops the trace and consults the port map's TRACE line again at the next
// exchange (after the port map changed).
void ResetFrameTraceChoice();
// Why the port map's trace file could not be opened ("" = no problem):
// "PATH: a FIFO, not a regular file".
std::string FrameTraceError();
// Opens the port map's trace now rather than at the first exchange, so that
// a trace file that cannot be written is told when the port is opened.
// Returns FrameTraceError().
std::string StartPortMapTrace();

// Writes an outcome of the program's own ("-- text") into the trace, if
// one is kept: what the user was told, how a run ended.
void TraceNote(const std::string& text);

}  // namespace kvx
