// What the service log takes from the radio link: the lead of the radio
// port and the text of a result. The transfers note the radio's identity,
// the data sent and read, and each failure they tell into the operation
// under way (servicelog/service_log.h); the programs open the operations.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "servicelog/service_log.h"

namespace kvx {

// Turns the service log on for `program` ("kvx40dp", "kvx40-cli") at the
// default path, unless `no_log` (the --no-log option) or the port map's
// LOG=off turns it off.
void ConfigureServiceLog(std::string_view program, bool no_log);

// The device of the radio port ("/dev/ttyUSB0").
std::string RadioLead();

// A radio operation of the service log on the radio port's lead. One that
// sent no command to the radio (the user stopped at the file name, the file
// would not read) leaves no record; one that did not learn the radio's
// serial number reads it at its end (NoteRadioSerialIfMissing).
class RadioOperation {
 public:
  explicit RadioOperation(std::string operation);
  ~RadioOperation();
  RadioOperation(const RadioOperation&) = delete;
  RadioOperation& operator=(const RadioOperation&) = delete;
  servicelog::Operation& Log() { return log_; }
  // A record even without a command (the alignment's changes when the
  // radio is not restored).
  void Keep() { keep_ = true; }

 private:
  servicelog::Operation log_;
  std::uint32_t commands_at_start_;
  bool keep_ = false;
};

// An operation that did not read the radio's information block (a
// download, a verify, a software transfer) reads it once at its end for the
// radio's serial number, unless the radio did not answer (`result` a link
// failure or a stop) or was never reached. Nothing without an operation.
void NoteRadioSerialIfMissing(Result result);

// The message of `r` in one line of UTF-8, with `argument` for its %s.
std::string ResultText(Result r, std::string_view argument = {});

}  // namespace kvx
