#include "sim/radio_options.h"

#include <cerrno>
#include <cstdlib>
#include <type_traits>

namespace kvx::sim {
namespace {

// The help's left column: two spaces, then name and value padded to this.
constexpr std::size_t kLabelWidth = 22;

// A member of the settings, reached through a path of member pointers.
template <auto... Path>
auto& Field(RadioSettings& s) {
  return (s .* ... .* Path);
}

bool Count(const char* text, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out >= 0 && out <= max;
}

template <long Min, long Max, auto... Path>
bool SetNumber(const char* text, RadioSettings& s) {
  long n = 0;
  if (!Count(text, Max, n) || n < Min) return false;
  auto& field = Field<Path...>(s);
  field = static_cast<std::remove_reference_t<decltype(field)>>(n);
  return true;
}

template <auto... Path>
bool SetText(const char* text, RadioSettings& s) {
  Field<Path...>(s) = text;
  return true;
}

template <auto... Path>
bool SetSwitch(const char*, RadioSettings& s) {
  Field<Path...>(s) = true;
  return true;
}

template <RadioAction A>
bool SetAction(const char*, RadioSettings& s) {
  s.action = A;
  return true;
}

bool SetLoseAck(const char* text, RadioSettings& s) {
  char* end = nullptr;
  errno = 0;
  const long code = std::strtol(text, &end, 16);
  if (errno != 0 || end == text || *end != '\0' || code < 0 || code > 0xFF) return false;
  s.faults.lose_ack_code = static_cast<int>(code);
  return true;
}

// Decimal, or hex with 0x as the command table writes it.
bool SetRefuseCommand(const char* text, RadioSettings& s) {
  char* end = nullptr;
  errno = 0;
  const unsigned long code = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || code > 255 || text[0] == '-') return false;
  s.faults.refuse_command = static_cast<int>(code);
  return true;
}

// Checked here, so that a bad serial number stops the radio before it starts.
bool SetSerial(const char* text, RadioSettings& s) {
  RadioState probe;
  if (!SetRadioSerialNumber(probe, text)) return false;
  s.serial = text;
  return true;
}

using S = RadioSettings;
constexpr auto kFaults = &S::faults;

constexpr RadioOption kOptions[] = {
    {.name = "--link", .value = "PATH", .help = "make PATH a symbolic link to the device", .needs = "a path",
     .set = SetText<&S::line, &LineOptions::link_path>},
    {.name = "--state", .value = "FILE",
     .help = "load the radio from FILE and save it there on exit\n(created from the default radio when missing)",
     .needs = "a file", .set = SetText<&S::state_path>},
    {.name = "--baud", .value = "N", .help = "pace bytes as a line at N baud would (default: no pacing)",
     .needs = "a rate of 1..115200", .set = SetNumber<1, 115200, &S::line, &LineOptions::baud>},
    {.name = "--byte-by-byte",
     .help = "with --baud: send each byte on its own when it has crossed\nthe line (a UART without FIFO), not whole frames",
     .set = SetSwitch<&S::line, &LineOptions::byte_by_byte>},
    {.name = "--serial", .value = "TEXT",
     .help = "the radio board's serial number (parameter 51), kept in\nthe state file", .needs = "1 to 8 printable characters",
     .set = SetSerial},
    {.name = "--log", .value = "FILE", .help = "append every frame in both directions to FILE", .needs = "a file",
     .set = SetText<&S::log_path>},
    {.name = "--erase-ms", .value = "MS", .help = "time the FLASH erasure takes (default 800)",
     .needs = "milliseconds", .set = SetNumber<0, 600000, &S::timing, &EngineTiming::erase_ms>},
    {.name = "--silent", .help = "answer nothing", .set = SetSwitch<kFaults, &Faults::silent>, .heading = "faults:"},
    {.name = "--silent-after", .value = "K", .help = "answer K command frames, then nothing", .needs = "a count",
     .set = SetNumber<0, 1L << 30, kFaults, &Faults::silent_after>},
    {.name = "--nak", .value = "N", .help = "NAK the first N tries of every command", .needs = "a count",
     .set = SetNumber<0, 100000, kFaults, &Faults::nak_first>},
    {.name = "--ignore", .value = "N", .help = "ignore the first N tries of every command", .needs = "a count",
     .set = SetNumber<0, 100000, kFaults, &Faults::ignore_first>},
    {.name = "--wrong-seq", .value = "N", .help = "acknowledge the first N tries with the SEQ before",
     .needs = "a count", .set = SetNumber<0, 100000, kFaults, &Faults::wrong_seq_first>},
    {.name = "--corrupt-chk", .value = "N", .help = "send the first N copies of every reply with a bad CHK",
     .needs = "a count", .set = SetNumber<0, 100000, kFaults, &Faults::corrupt_chk_first>},
    {.name = "--repeat-replies", .help = "send every reply again once, as if its ACK was lost",
     .set = SetSwitch<kFaults, &Faults::repeat_replies>},
    {.name = "--lose-ack", .value = "CODE",
     .help = "send every reply with code CODE (hex) twice in a row and\nlose the programmer's first ACK of it",
     .needs = "a reply code 00..FF (hex)", .set = SetLoseAck},
    {.name = "--garbage", .value = "N", .help = "send N noise bytes before every frame", .needs = "a count",
     .set = SetNumber<0, 100000, kFaults, &Faults::garbage_before>},
    {.name = "--babble", .help = "send noise that never makes a frame instead of answering",
     .set = SetSwitch<kFaults, &Faults::babble>},
    {.name = "--refuse-upload", .help = "refuse the customer data upload (reply 0xD6)",
     .set = SetSwitch<kFaults, &Faults::refuse_upload>},
    {.name = "--refuse-block", .value = "K", .help = "refuse download block K (0xD6 right behind the ACK of K-1)",
     .needs = "a block number 1..65535", .set = SetNumber<1, 65535, kFaults, &Faults::refuse_block>},
    {.name = "--refuse-reason", .value = "R", .help = "second data byte of that refusal (default 1)",
     .needs = "0..255", .set = SetNumber<0, 255, kFaults, &Faults::refuse_reason>},
    {.name = "--zero-blocks", .help = "report 0 blocks for uploads", .set = SetSwitch<kFaults, &Faults::zero_blocks>},
    {.name = "--endless-upload", .help = "uploads send block 1 over and over and never end",
     .set = SetSwitch<kFaults, &Faults::endless_upload>},
    {.name = "--no-erase-confirm", .help = "never confirm the FLASH erasure",
     .set = SetSwitch<kFaults, &Faults::no_erase_confirm>},
    {.name = "--refuse-command", .value = "C", .help = "NAK every try of command code C (0..255, 0x.. for hex)",
     .needs = "a command code 0..255", .set = SetRefuseCommand},
    {.name = "--help", .set = SetAction<RadioAction::kHelp>, .short_name = "-h"},
    {.name = "--version", .set = SetAction<RadioAction::kVersion>, .short_name = "-V"},
};

// Every name once; a label leaves room for the gap before its text; a
// switch needs no refusal and an option with a value says what it needs.
// (That every row has a setter is the test's to check: a function pointer's
// null test is no constant expression in the sanitizer build.)
constexpr bool TableIsConsistent() {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const RadioOption& o = kOptions[i];
    if (!o.name.starts_with("--")) return false;
    if (o.name.size() + 1 + o.value.size() + 2 > kLabelWidth) return false;
    if (o.value.empty() != o.needs.empty()) return false;
    if (!o.short_name.empty() && (o.short_name.size() != 2 || o.short_name[0] != '-')) return false;
    for (std::size_t j = i + 1; j < std::size(kOptions); ++j)
      if (o.name == kOptions[j].name) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "option names once, labels that fit, a value says what it needs");

const RadioOption* Find(std::string_view name) {
  for (const RadioOption& o : kOptions)
    if (o.name == name || (!o.short_name.empty() && o.short_name == name)) return &o;
  return nullptr;
}

}  // namespace

std::span<const RadioOption> RadioOptions() { return kOptions; }

std::string RadioOptionsHelp() {
  std::string out =
      "usage: kvx40-radio [options]\n"
      "A simulated KVX40 radio on a pseudo-terminal; prints the device to open.\n";
  std::string closing;
  for (const RadioOption& o : kOptions) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads "a" + string.
    if (!o.heading.empty()) {
      out += o.heading;
      out += '\n';
    }
    if (o.help.empty()) {
      closing += closing.empty() ? "  " : ", ";
      if (!o.short_name.empty()) {
        closing += o.short_name;
        closing += ", ";
      }
      closing += o.name;
      continue;
    }
    std::string label(o.name);
    if (!o.value.empty()) {
      label += ' ';
      label += o.value;
    }
    label.resize(kLabelWidth, ' ');
    out += "  ";
    out += label;
    for (const char c : o.help) {
      if (c != '\n') {
        out += c;
        continue;
      }
      out += "\n  ";
      out.append(kLabelWidth, ' ');
    }
    out += '\n';
  }
  out += closing;
  out += '\n';
  return out;
}

ParseOutcome ParseRadioOptions(int argc, const char* const* argv, RadioSettings& settings, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const RadioOption* o = Find(argv[i]);
    if (o == nullptr) {
      error = "unknown option " + std::string(argv[i]);
      return ParseOutcome::kUnknown;
    }
    const char* value = nullptr;
    if (!o->value.empty()) value = i + 1 < argc ? argv[++i] : nullptr;
    if ((!o->value.empty() && value == nullptr) || !o->set(value, settings)) {
      error = std::string(o->name) + " needs " + std::string(o->needs);
      return ParseOutcome::kRefused;
    }
    if (settings.action != RadioAction::kRun) return ParseOutcome::kOk;
  }
  if (settings.line.byte_by_byte && settings.line.baud == 0) {
    error = "--byte-by-byte needs --baud";
    return ParseOutcome::kRefused;
  }
  return ParseOutcome::kOk;
}

}  // namespace kvx::sim
