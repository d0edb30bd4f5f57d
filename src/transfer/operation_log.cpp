#include "transfer/operation_log.h"

#include <array>
#include <cstdio>

#include "custdata/customer_data_image.h"
#include "custdata/parameter_catalogue.h"
#include "link/radio_commands.h"
#include "link/radio_protocol.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "platform/result_codes.h"
#include "platform/stop_signals.h"
#include "servicelog/service_log.h"
#include "text/cp437.h"
#include "text/message_file.h"
#include "text/message_format.h"

namespace kvx {

void ConfigureServiceLog(std::string_view program, bool no_log) {
  servicelog::Configure({servicelog::DefaultLogPath(), std::string(program), !no_log && SerialPortMap().log});
}

std::string RadioLead() { return SerialDeviceName(RadioPortNumber()); }

RadioOperation::RadioOperation(std::string operation)
    : log_(std::move(operation), RadioLead()), commands_at_start_(CommandsSent()) {}

RadioOperation::~RadioOperation() {
  if (CommandsSent() == commands_at_start_ && !keep_) {
    log_.Cancel();
    return;
  }
  // Through CurrentOperation: an inner operation ended before this one.
  NoteRadioSerialIfMissing(static_cast<Result>(log_.Fields().result_code));
}

void NoteRadioSerialIfMissing(Result result) {
  servicelog::Operation* op = servicelog::CurrentOperation();
  if (op == nullptr || op->HasRadioBoardSerial() || !RadioPortOpen() || StopSignal() != 0) return;
  if (result == ErrNoResponse || result == ErrBadResponse || result == ErrFrameRejected ||
      result == ErrStoppedBySignal)
    return;
  if (result != ResultOk && op->Fields().hardware_code.empty()) return;
  RadioInformationBytes info{};
  std::uint16_t count = 0;
  if (CmdReadRadioInformation(info, count) != ResultOk) return;
  // Read into an image of its own: the run's image keeps its data.
  CustomerDataImage scratch;
  scratch.InstallRadioInformation(info);
  op->SetRadioBoardSerial(scratch.ReadParameterText(kParamRadioBoardSerial, 0, 0, 0, 8));
}

std::string ResultText(Result r, std::string_view argument) { return MessageOneLineUtf8(MessageOf(r), argument); }

}  // namespace kvx
