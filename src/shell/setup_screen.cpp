// The Setup form: printer destination and serial port of the programmer.
#include <array>
#include <string>

#include "dialogs/dialogs.h"
#include "files/file_names.h"
#include "link/serial_library.h"
#include "link/serial_link.h"
#include "setup/setup.h"
#include "shell/help_topics.h"
#include "text/message_file.h"
#include "text/text_table.h"
#include "ui/form.h"

namespace kvx {
namespace {

int ChoiceField(ui::Form& form, MessageNumber label, int row, std::vector<ui::Choice> choices,
                std::uint8_t initial) {
  const int field = form.AddField({.label = GetMessage(label), .label_row = row, .label_column = 10,
                                   .row = row, .column = 24, .width = 6, .type = ui::FieldType::Choice});
  form.AttachChoices(field, std::move(choices));
  form.field(field).value = -1;  // no choice unless the stored code is one
  form.SelectChoice(field, initial);
  return field;
}

// Which device each COM port stands for on this machine, and which line of
// the port map chose it, so that a technician sees the lead behind the code.
void AddPortDevices(ui::Form& form, int first_row) {
  const PortMap& map = SerialPortMap();
  for (std::size_t port = 0; port < map.device.size(); ++port) {
    std::string line = "COM" + std::to_string(port + 1) + " is " + ShownName(map.device[port]);
    if (!map.origin[port].empty()) line += " (" + map.origin[port] + ")";
    if (line.size() > 66) line = line.substr(0, 63) + "...";
    form.AddField({.label = line, .label_row = first_row + static_cast<int>(port), .label_column = 10,
                   .type = ui::FieldType::Label});
  }
}

}  // namespace

void SetupScreen() {
  SetupRecord& setup = TheSetupRecord();
  auto form = ui::CreateForm(
      {.title = GetMessage(TextSetupTitle), .rows = 17, .columns = 78, .help_topic = help::kSetup});
  const int printer = ChoiceField(*form, TextPrinterPort, 3,
                                  {{GetMessage(TextLpt1), 0}, {GetMessage(TextLpt2), 1}, {GetMessage(TextPrinterFile), 2}},
                                  setup.bytes[SetupRecord::kPrinterPort]);
  const int serial = ChoiceField(*form, TextSerialPort, 7, {{GetMessage(TextCom1), 0}, {GetMessage(TextCom2), 1}},
                                 setup.bytes[SetupRecord::kSerialPort]);
  AddPortDevices(*form, 9);
  (void)ui::RunForm(*form);

  const std::int32_t printer_value = form->field(printer).value;
  if (printer_value >= 0 && printer_value != setup.bytes[SetupRecord::kPrinterPort]) {
    setup.bytes[SetupRecord::kPrinterPort] = static_cast<std::uint8_t>(printer_value);
    SelectPrinterDestination();
  }
  const std::int32_t serial_value = form->field(serial).value;
  if (serial_value >= 0 && serial_value != setup.bytes[SetupRecord::kSerialPort]) {
    // Only a change of port closes the line; the same port stays open.
    CloseRadioPort();
    setup.bytes[SetupRecord::kSerialPort] = static_cast<std::uint8_t>(serial_value);
    if (OpenRadioPort(setup.SerialPortCode(), setup.BaudRate()) != 0) {
      const std::string reason = RadioPortFailureText();
      if (!reason.empty()) ShowPlainText(reason);
    }
  }
  const Result written = WriteSetupFile();
  CloseForm(*form);
  if (written != ResultOk) ShowMessage(MessageOf(written), SetupFilePath());
}

}  // namespace kvx
