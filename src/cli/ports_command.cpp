// kvx40-cli ports: the serial devices a programming lead can be.
#include <cstdio>
#include <string>

#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "platform/serial_port_list.h"

namespace kvx::cli {
namespace {

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonPathString(text); }

// "minicom (pid 4242), kvx40dp (pid 4250)".
std::string HoldersText(const SerialPortEntry& e) {
  std::string text;
  for (const DeviceHolder& h : e.holders) {
    if (!text.empty()) text += ", ";
    text += (h.program.empty() ? "a program" : h.program) + " (pid " + std::to_string(h.pid) + ")";
  }
  return text;
}

std::string PortJson(const SerialPortEntry& e) {
  std::string holders = "[";
  for (std::size_t k = 0; k < e.holders.size(); ++k) {
    holders += std::string(k == 0 ? "" : ", ") + "{\"pid\": " + std::to_string(e.holders[k].pid) +
               ", \"program\": " + JsonOrNull(e.holders[k].program) + "}";
  }
  holders += "]";
  std::string by_id = "[";
  for (std::size_t k = 0; k < e.by_id.size(); ++k) by_id += (k == 0 ? "" : ", ") + JsonPathString(e.by_id[k]);
  by_id += "]";
  return "{\"device\": " + JsonPathString(e.path) + ", \"exists\": " + (e.exists ? "true" : "false") +
         ", \"by_id\": " + by_id + ", \"usb_id\": " + JsonOrNull(e.usb_id) +
         ", \"manufacturer\": " + JsonOrNull(e.manufacturer) + ", \"product\": " + JsonOrNull(e.product) +
         ", \"access\": " + (e.accessible ? "true" : "false") + ", \"join_group\": " + JsonOrNull(e.join_group) +
         ", \"advice\": " + JsonOrNull(e.advice) + ", \"in_use\": " + (e.holders.empty() ? "false" : "true") +
         ", \"holders\": " + holders + "}";
}

std::string PortText(const SerialPortEntry& e) {
  if (!e.exists) return e.path + "\n    no such device\n";
  std::string out = e.path;
  if (!e.usb_id.empty()) {
    out += "  USB " + e.usb_id;
    for (const std::string* s : {&e.manufacturer, &e.product}) {
      if (!s->empty()) out += " " + *s;
    }
  }
  out += "\n";
  for (const std::string& link : e.by_id) out += "    by-id  " + link + "\n";
  if (!e.accessible) {
    out += "    access no: " + (e.advice.empty() ? "permission denied" : e.advice) + "\n";
    if (!e.holders.empty()) out += "    in use by " + HoldersText(e) + "\n";
  } else if (!e.holders.empty()) {
    // It may be opened, but the programmer's open fails (or two programs
    // talk to one radio) until the holder lets go.
    out += "    access in use by " + HoldersText(e) + "\n";
  } else {
    out += "    access yes\n";
  }
  return out;
}

}  // namespace

int RunPorts(std::span<const std::string_view> args, CliContext& context) {
  DeviceRoots roots;
  std::vector<std::string> devices;
  bool json = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view a = args[k];
    const bool takes_value = a == "--device" || a == "--dev-root" || a == "--sys-root";
    if (a == "--json") {
      json = true;
    } else if (takes_value && k + 1 < args.size() && !args[k + 1].empty()) {
      const std::string value(args[++k]);
      if (a == "--device") devices.push_back(value);
      else (a == "--dev-root" ? roots.dev : roots.sys) = value;
    } else {
      return Usage(context, kPortsCommand);
    }
  }
  std::vector<SerialPortEntry> found;
  if (devices.empty()) {
    found = ListSerialPorts(roots);
  } else {
    for (const std::string& d : devices) found.push_back(DescribeSerialPort(d, roots));
  }
  std::string out;
  if (json) {
    out = "{\n  \"schema\": \"kvx40-cli ports 1\",\n  \"ports\": [";
    for (std::size_t k = 0; k < found.size(); ++k) out += (k == 0 ? "\n    " : ",\n    ") + PortJson(found[k]);
    out += found.empty() ? "]\n}\n" : "\n  ]\n}\n";
  } else if (found.empty()) {
    out = "no serial devices under " + roots.dev + " (ttyS*, ttyUSB*, ttyACM*)\n";
  } else {
    for (const SerialPortEntry& e : found) out += PortText(e);
  }
  std::fputs(out.c_str(), context.out);
  for (const SerialPortEntry& e : found) {
    if (!e.exists) return FailText(context, "no such device: " + e.path);
  }
  return kExitOk;
}

}  // namespace kvx::cli
