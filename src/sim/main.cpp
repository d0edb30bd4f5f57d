// kvx40-radio: a simulated KVX40 radio on a pseudo-terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/frame_trace.h"
#include "sim/pty_radio.h"
#include "sim/radio_engine.h"
#include "sim/radio_state.h"

namespace {

constexpr const char* kUsage =
    "usage: kvx40-radio [options]\n"
    "A simulated KVX40 radio on a pseudo-terminal; prints the device to open.\n"
    "  --link PATH           make PATH a symbolic link to the device\n"
    "  --state FILE          load the radio from FILE and save it there on exit\n"
    "                        (created from the default radio when missing)\n"
    "  --baud N              pace bytes as a line at N baud would (default: no pacing)\n"
    "  --byte-by-byte        with --baud: send each byte on its own when it has crossed\n"
    "                        the line (a UART without FIFO), not whole frames\n"
    "  --log FILE            append every frame in both directions to FILE\n"
    "  --erase-ms MS         time the FLASH erasure takes (default 800)\n"
    "faults:\n"
    "  --silent              answer nothing\n"
    "  --silent-after K      answer K command frames, then nothing\n"
    "  --nak N               NAK the first N tries of every command\n"
    "  --ignore N            ignore the first N tries of every command\n"
    "  --wrong-seq N         acknowledge the first N tries with the SEQ before\n"
    "  --corrupt-chk N       send the first N copies of every reply with a bad CHK\n"
    "  --repeat-replies      send every reply again once, as if its ACK was lost\n"
    "  --lose-ack CODE       send every reply with code CODE (hex) twice in a row and\n"
    "                        lose the programmer's first ACK of it\n"
    "  --garbage N           send N noise bytes before every frame\n"
    "  --babble              send noise that never makes a frame instead of answering\n"
    "  --refuse-upload       refuse the customer data upload (reply 0xD6)\n"
    "  --refuse-block K      refuse download block K (0xD6 right behind the ACK of K-1)\n"
    "  --refuse-reason R     second data byte of that refusal (default 1)\n"
    "  --zero-blocks         report 0 blocks for uploads\n"
    "  --endless-upload      uploads send block 1 over and over and never end\n"
    "  --no-erase-confirm    never confirm the FLASH erasure\n"
    "  --refuse-command C    NAK every try of command code C (0..255, 0x.. for hex)\n"
    "  --help, --version\n";

bool Count(const char* text, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= max;
}

bool HexByte(const char* text, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 16);
  return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= 0xFF;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvx40-radio: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kvx::sim;
  LineOptions line;
  Faults faults;
  EngineTiming timing;
  std::string state_path, log_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    auto number = [&](long max, long& out) {
      const char* text = nullptr;
      return value(text) && Count(text, max, out);
    };
    const char* text = nullptr;
    long n = 0;
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::puts("kvx40-radio 0.1.0");
      return 0;
    } else if (a == "--link") {
      if (!value(text)) return Fail("--link needs a path");
      line.link_path = text;
    } else if (a == "--state") {
      if (!value(text)) return Fail("--state needs a file");
      state_path = text;
    } else if (a == "--log") {
      if (!value(text)) return Fail("--log needs a file");
      log_path = text;
    } else if (a == "--baud") {
      if (!number(115200, n) || n == 0) return Fail("--baud needs a rate of 1..115200");
      line.baud = n;
    } else if (a == "--byte-by-byte") {
      line.byte_by_byte = true;
    } else if (a == "--erase-ms") {
      if (!number(600000, n)) return Fail("--erase-ms needs milliseconds");
      timing.erase_ms = n;
    } else if (a == "--silent") {
      faults.silent = true;
    } else if (a == "--silent-after") {
      if (!number(1L << 30, n)) return Fail("--silent-after needs a count");
      faults.silent_after = n;
    } else if (a == "--nak" || a == "--ignore" || a == "--wrong-seq" || a == "--corrupt-chk" || a == "--garbage") {
      if (!number(100000, n)) return Fail(a + " needs a count");
      int& target = a == "--nak"         ? faults.nak_first
                    : a == "--ignore"    ? faults.ignore_first
                    : a == "--wrong-seq" ? faults.wrong_seq_first
                    : a == "--garbage"   ? faults.garbage_before
                                         : faults.corrupt_chk_first;
      target = static_cast<int>(n);
    } else if (a == "--repeat-replies") {
      faults.repeat_replies = true;
    } else if (a == "--lose-ack") {
      if (!value(text) || !HexByte(text, n)) return Fail("--lose-ack needs a reply code 00..FF (hex)");
      faults.lose_ack_code = static_cast<int>(n);
    } else if (a == "--babble") {
      faults.babble = true;
    } else if (a == "--refuse-upload") {
      faults.refuse_upload = true;
    } else if (a == "--refuse-block") {
      if (!number(65535, n) || n == 0) return Fail("--refuse-block needs a block number 1..65535");
      faults.refuse_block = static_cast<int>(n);
    } else if (a == "--refuse-reason") {
      if (!number(255, n)) return Fail("--refuse-reason needs 0..255");
      faults.refuse_reason = static_cast<std::uint8_t>(n);
    } else if (a == "--refuse-command") {
      if (!value(text)) return Fail("--refuse-command needs a command code");
      char* end = nullptr;
      errno = 0;
      const unsigned long code = std::strtoul(text, &end, 0);
      if (errno != 0 || end == text || *end != '\0' || code > 255 || text[0] == '-')
        return Fail("--refuse-command needs a command code 0..255");
      faults.refuse_command = static_cast<int>(code);
    } else if (a == "--zero-blocks") {
      faults.zero_blocks = true;
    } else if (a == "--endless-upload") {
      faults.endless_upload = true;
    } else if (a == "--no-erase-confirm") {
      faults.no_erase_confirm = true;
    } else {
      std::fputs(kUsage, stderr);
      return Fail("unknown option " + a);
    }
  }

  if (line.byte_by_byte && line.baud == 0) return Fail("--byte-by-byte needs --baud");
  RadioState state;
  std::string error;
  if (state_path.empty()) {
    state = StartingRadioState();
  } else if (access(state_path.c_str(), F_OK) != 0) {
    state = StartingRadioState();
    if (!SaveRadioState(state_path, state, error)) return Fail(error);
  } else if (!LoadRadioState(state_path, state, error)) {
    return Fail(error);
  }

  RadioEngine engine(state, faults, timing);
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
  return pty.Run(engine, save);
}
