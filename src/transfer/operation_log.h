// What the service log takes from the radio link: the lead of the radio
// port and the text of a result. The transfers note the radio's identity,
// the data sent and read, and each failure they tell into the operation
// under way (servicelog/service_log.h); the programs open the operations.
#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kvx {

// Turns the service log on for `program` ("kvx40dp", "kvx40-cli") at the
// default path, unless `no_log` (the --no-log option) or the port map's
// LOG=off turns it off.
void ConfigureServiceLog(std::string_view program, bool no_log);

// The device of the radio port ("/dev/ttyUSB0").
std::string RadioLead();

// An operation that did not read the radio's information block (a
// download, a verify, a software transfer) reads it once at its end for the
// radio's serial number, unless the radio did not answer (`result` a link
// failure or a stop) or was never reached. Nothing without an operation.
void NoteRadioSerialIfMissing(Result result);

// The message of `r` in one line of UTF-8, with `argument` for its %s.
std::string ResultText(Result r, std::string_view argument = {});

}  // namespace kvx
