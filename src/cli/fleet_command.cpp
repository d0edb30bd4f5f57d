// kvx40-cli fleet: programs many radios from a template and a roster, one
// worker process per lead (kvx40-cli itself, as `fleet-worker`, running the
// single-radio code). This process only hands out rows and shows what the
// workers report; it blocks in poll() on their pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/element_write.h"
#include "cli/file_data.h"
#include "cli/fleet_plan.h"
#include "cli/radio_commands.h"
#include "cli/tool_commands.h"
#include "cli/value_syntax.h"
#include "custdata/customer_data_image.h"
#include "custdata/parameter_shapes.h"
#include "files/customer_data_file.h"
#include "files/file_system.h"
#include "platform/serial_port_list.h"
#include "platform/stop_signals.h"
#include "servicelog/service_log.h"
#include "setup/setup.h"
#include "transfer/operation_log.h"
#include "text/message_file.h"
#include "validate/validation.h"

namespace kvx::cli {
namespace {

using fleet::Outcome;
using fleet::RadioRecord;

constexpr std::size_t kMaxRosterBytes = 4 * 1024 * 1024;
constexpr int kRedrawGapMs = 250;  // live lines: at most four redraws a second

// An empty baud or an unset report means that the option was not given. RunFleet fills ports
// itself when no lead was named.
struct FleetOptions {
  std::string template_path, roster_path;
  std::vector<std::string> ports;
  bool all_ports = false;
  bool watch = false, yes = false, force = false, no_log = false;
  std::string baud;
  std::optional<std::string> report;
};

// Switches without a value, each tied to the member it sets. A new one needs a row here and, if
// the workers must obey it, a line in Spawn.
constexpr std::pair<std::string_view, bool FleetOptions::*> kSwitches[] = {
    {"--watch", &FleetOptions::watch}, {"--yes", &FleetOptions::yes}, {"--force", &FleetOptions::force},
    {"--no-log", &FleetOptions::no_log}};

// Fills o, or prints one reason to err and returns false. Checks that need the whole command line
// wait until the loop is over, so options and file names may come in any order.
bool ParseFleetOptions(std::span<const std::string_view> args, FleetOptions& o, std::FILE* err) {
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const bool valued = a == "--port" || a == "--ports" || a == "--report" || a == "--baud";
    if (valued && i + 1 >= args.size()) {
      std::fprintf(err, "kvx40-cli: %.*s needs a value\n", static_cast<int>(a.size()), a.data());
      return false;
    }
    if (a == "--port") {
      o.ports.emplace_back(args[++i]);
    } else if (a == "--ports") {
      if (args[++i] != "all") {
        std::fprintf(err, "kvx40-cli: --ports takes only \"all\"\n");
        return false;
      }
      o.all_ports = true;
    } else if (a == "--report") {
      if (o.report) {
        std::fprintf(err, "kvx40-cli: --report given twice\n");
        return false;
      }
      o.report = std::string(args[++i]);
      // Refused here, so that a long run does not end without its report; RunFleet later
      // dereferences the same lookup without a check.
      if (!fleet::ReportFormatOf(*o.report)) {
        std::fprintf(err, "kvx40-cli: --report wants a file ending in .csv or .json, not \"%s\"\n", o.report->c_str());
        return false;
      }
    } else if (a == "--baud") {
      o.baud = std::string(args[++i]);
      unsigned long rate = 0;
      if (!ParseNumber(o.baud, rate, 32767) || rate == 0) {
        std::fprintf(err, "kvx40-cli: --baud wants a rate from 1 to 32767, not \"%s\"\n", o.baud.c_str());
        return false;
      }
    } else if (const auto sw = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                            [&](const auto& row) { return row.first == a; });
               sw != std::end(kSwitches)) {
      o.*(sw->second) = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(err, "kvx40-cli: unknown option %.*s\n", static_cast<int>(a.size()), a.data());
      return false;
    } else {
      operands.emplace_back(a);
    }
  }
  if (operands.size() != 2) {
    std::fprintf(err, "kvx40-cli: expected the template and the roster, got %zu file names\n", operands.size());
    return false;
  }
  if (o.all_ports && !o.ports.empty()) {
    std::fprintf(err, "kvx40-cli: give --port or --ports all, not both\n");
    return false;
  }
  std::set<std::string> seen;
  for (const std::string& p : o.ports) {
    if (!seen.insert(p).second) {
      std::fprintf(err, "kvx40-cli: lead %s given twice\n", p.c_str());
      return false;
    }
  }
  o.template_path = operands[0];
  o.roster_path = operands[1];
  return true;
}

// A text element's cell may be the text itself, as a spreadsheet holds it;
// `set`'s quoted form and 0x bytes are taken as they are.
std::string TypedValue(const ElementArgs& e, const std::string& cell) {
  const CustomerDataImage& image = TheCustomerData();
  // An element without a shape in the image may still be writable, so ShapeForWrite gets a second
  // try. With no shape from either, the cell passes unchanged.
  auto shape = ShapeOf(image, e.p, e.i1, e.i2, e.i3);
  if (!shape) shape = ShapeForWrite(e.p, e.i1, e.i2);
  if (!shape || shape->kind != ValueKind::kText || cell.starts_with("\"") || cell.starts_with("0x")) return cell;
  // Quotes and backslashes are escaped so that they stay part of the text: the cell A"B becomes
  // "A\"B", outer quotes included.
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Builds each row's data file in `dir` from the template: every value
// through the parameter write, then validation. false (everything told)
// when any cell is refused; rows that fail validation are told and kept.
bool BuildRowFiles(const FleetOptions& o, const fleet::Roster& roster, const std::string& dir,
                   std::vector<std::string>& files, std::FILE* err) {
  // Turned false by the first bad row, but the loop goes on, so that one run tells all refused
  // cells. A template that cannot be loaded or a row file that cannot be written ends it at once.
  bool good = true;
  for (const fleet::RosterRow& row : roster.rows) {
    std::string description;
    // Loaded again for each row because the values go into the one shared image; otherwise row 2
    // would keep the cells of row 1 wherever its own are empty.
    if (const Result r = LoadCustomerData(o.template_path, description); r != ResultOk) {
      std::fprintf(err, "kvx40-cli: %s\n", ResultText(r, o.template_path).c_str());
      return false;
    }
    bool row_good = true;
    for (std::size_t c = 0; c < roster.columns.size(); ++c) {
      const std::string& cell = row.cells[c];
      if (cell.empty()) continue;
      const fleet::RosterColumn& column = roster.columns[c];
      const std::string error = WriteElementValue(column.element, TypedValue(column.element, cell), o.template_path);
      if (error.empty()) continue;
      std::fprintf(err, "kvx40-cli: %s: row %zu, column %zu (%s): %s\n", o.roster_path.c_str(), row.line,
                   column.number, column.header.c_str(), error.c_str());
      row_good = false;
    }
    good = good && row_good;
    if (!row_good) continue;
    const ValidationFindings findings = FindValidationFailures(TheCustomerData(), TheSetupRecord());
    for (const FailureReport& f : findings.failures) {
      std::fprintf(err, "kvx40-cli: %s: row %zu: the data fail validation: 0x%04X %s: parameter %d (%d, %d, %d)%s\n",
                   o.roster_path.c_str(), row.line, static_cast<unsigned>(f.code) & 0xFFFF,
                   ResultText(f.code).c_str(), f.parameter, f.index1, f.index2, f.index3,
                   o.force ? "" : "; its radio will not be written (--force writes it)");
    }
    if (findings.too_large) {
      std::fprintf(err, "kvx40-cli: %s: row %zu: %s\n", o.roster_path.c_str(), row.line,
                   ResultText(ErrEepromOverfull).c_str());
    }
    files.push_back(dir + "/ROW" + std::to_string(row.line) + ".DPC");
    if (const Result r = WriteCustomerDataFile(files.back(), description); r != ResultOk) {
      std::fprintf(err, "kvx40-cli: %s\n", ResultText(r, files.back()).c_str());
      return false;
    }
  }
  return good;
}

// One lead and its worker.
struct Lead {
  std::string device;
  // -1 before the start and again once Reap has collected the process, so PassOnStop never signals
  // a number that the system may have given to another process.
  pid_t pid = -1;
  // Each is -1 when closed. Run polls events and errors while they are open, and Reap waits until
  // both are closed.
  int events = -1, errors = -1, answers = -1;  // our ends of its pipes
  std::string event_buffer, error_buffer;
  std::string step = "starting";
  int percent = -1;
  // Set by the identity step and cleared by Finish or Reap; an event that needs a radio is dropped
  // while it is empty.
  std::optional<RadioRecord> radio;  // the radio being programmed
  // Index into roster.rows and files, not the line number that the operator sees; empty until a
  // row is handed out.
  std::optional<std::size_t> row_index;
  std::string last_error;
  std::string shown;  // the live line's state when no radio is on
  bool had_radio = false;
  int status = -1;
};

// Starts the worker with three pipes: events on its descriptor 3, stdout and stderr merged into
// errors, answers on its stdin. False means that no process was started. A failing execv shows
// instead as a worker that exits with 127.
bool Spawn(Lead& lead, const FleetOptions& o, const std::string& self) {
  int ev[2], er[2], in[2];
  // Close-on-exec keeps a later worker from inheriting the pipe ends of earlier leads. A stray
  // copy of an answers end would hold that worker's stdin open after the coordinator closed it,
  // and no end of input would come.
  if (pipe2(ev, O_CLOEXEC) != 0) return false;
  if (pipe2(er, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argv = {self, "fleet-worker", "--port", lead.device};
  if (!o.baud.empty()) argv.insert(argv.end(), {"--baud", o.baud});
  if (o.yes) argv.push_back("--yes");
  if (o.force) argv.push_back("--force");
  if (o.watch) argv.push_back("--watch");
  // Each worker keeps the service log's record of each radio it programs.
  if (!servicelog::Enabled()) argv.push_back("--no-log");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Its own process group: a Ctrl-C reaches the coordinator only, which
    // passes it on once; and it goes when the coordinator goes.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The coordinator may have died between fork and prctl, and then no death signal would come; a
    // changed parent shows that case.
    if (getppid() != parent) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(er[1], STDOUT_FILENO);
    dup2(er[1], STDERR_FILENO);
    dup2(ev[1], 3);
    fcntl(3, F_SETFD, 0);  // also when the pipe was descriptor 3 already
    std::vector<char*> c;
    for (std::string& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  // The worker's ends must close here: while this process held a write end, the pipe would never
  // report end of file, which Run and Reap wait for.
  close(ev[1]);
  close(er[1]);
  close(in[0]);
  lead.pid = pid;
  lead.events = ev[0];
  lead.errors = er[0];
  lead.answers = in[1];
  return true;
}

void SendAnswer(Lead& lead, const std::string& line) {
  if (lead.answers < 0) return;
  const std::string text = line + "\n";
  // A worker that has gone gives EPIPE; its end is seen on its event pipe.
  if (write(lead.answers, text.data(), text.size()) < 0) {
    close(lead.answers);
    lead.answers = -1;
  }
}

// Keeps empty parts and returns at least one, so Finish may read fields[0]: an empty text gives
// one empty part, and "a,,b" split at commas gives three.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Runs on one thread. Run polls the workers' pipes, Take cuts the bytes into lines, OnEvent
// updates the lead and hands out rows, Finish or Reap turns a radio into a record, and Redraw
// shows the state. leads must be filled before Run and not resized during it, because the poll
// round keeps pointers into it. The options, the roster and files are held by reference and must
// outlive the object.
class Coordinator {
 public:
  Coordinator(const FleetOptions& o, const fleet::Roster& roster, const std::vector<std::string>& files,
              std::FILE* out, std::FILE* err)
      : o_(o), roster_(roster), files_(files), book_(roster), out_(out), err_(err),
        live_(isatty(fileno(out)) == 1) {}

  std::vector<Lead> leads;
  std::vector<RadioRecord> records;
  int stop_signal = 0;

  const fleet::RowBook& Book() const { return book_; }

  void Run() {
    for (;;) {
      // Rebuilt each round, because pipes close as workers end. fds[i] belongs to owner[i]; the
      // wake descriptor goes in last so that it does not shift those indexes.
      std::vector<pollfd> fds;
      std::vector<std::pair<Lead*, bool>> owner;  // lead, its event pipe (else its stderr)
      for (Lead& lead : leads) {
        if (lead.events >= 0) {
          fds.push_back({lead.events, POLLIN, 0});
          owner.emplace_back(&lead, true);
        }
        if (lead.errors >= 0) {
          fds.push_back({lead.errors, POLLIN, 0});
          owner.emplace_back(&lead, false);
        }
      }
      // No open pipe means that there is nothing more to hear. The wake descriptor is added only
      // after this test, or the list would not run empty.
      if (fds.empty()) break;
      const int wake = stop_signal == 0 ? StopWakeDescriptor() : -1;
      if (wake >= 0) fds.push_back({wake, POLLIN, 0});
      // With nothing to redraw, poll sleeps until a descriptor is ready; with a redraw due, it
      // gives up after 250 ms of silence.
      const int timeout = redraw_due_ ? kRedrawGapMs : -1;
      const int n = poll(fds.data(), fds.size(), timeout);
      if (n < 0 && errno != EINTR) break;
      if (n <= 0) {
        Redraw();
        continue;
      }
      if (wake >= 0 && (fds.back().revents & POLLIN)) PassOnStop();
      for (std::size_t i = 0; i < owner.size(); ++i) {
        // Any event counts, not only POLLIN: a closed pipe can come as POLLHUP alone, and the read
        // in Take is what turns it into the end of the pipe.
        if (fds[i].revents == 0) continue;
        Take(*owner[i].first, owner[i].second);
      }
      for (Lead& lead : leads) Reap(lead);
      // Steady traffic would keep poll from ever timing out, so the gap is measured here too.
      if (redraw_due_ && MillisecondsSinceRedraw() >= kRedrawGapMs) Redraw();
    }
    Redraw();
  }

 private:
  // Only sends the signal on: Run keeps reading until the workers close their pipes, so the
  // results that they still report are recorded.
  void PassOnStop() {
    stop_signal = StopSignal();
    for (Lead& lead : leads)
      if (lead.pid > 0) kill(lead.pid, stop_signal);
    const char* name = stop_signal == SIGINT ? "SIGINT" : stop_signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    Note(std::string("stopped by ") + name + ": stopping every lead as one radio command stops");
  }

  void Take(Lead& lead, bool events) {
    int& fd = events ? lead.events : lead.errors;
    std::string& buffer = events ? lead.event_buffer : lead.error_buffer;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      close(fd);
      fd = -1;
      // A last line without a newline would stay in the buffer for good; the added one sends it
      // through the loop below.
      if (!buffer.empty()) buffer += '\n';
    } else {
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // A chunk may end in the middle of a line or hold several. If one read brings "step wait" and
    // the next "ing" with a newline, the first pass finds no line and the second hands on "step
    // waiting".
    for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      events ? OnEvent(lead, line) : OnError(lead, line);
    }
  }

  void OnError(Lead& lead, std::string line) {
    if (line.rfind("kvx40-cli: ", 0) == 0) line.erase(0, 11);
    if (line.empty()) return;
    lead.last_error = line;
    Note(lead.device + ": " + line, err_);
  }

  void OnEvent(Lead& lead, const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (word == "progress") {
      lead.percent = std::atoi(rest.c_str());
      redraw_due_ = true;
      return;
    }
    if (word == "step") {
      lead.step = rest;
      lead.percent = -1;
      // Opens a fresh record without a row or an old error, so that nothing of the previous radio
      // is carried over. That radio's done event must have come first, since its record is
      // overwritten here.
      if (rest == "identity") {
        lead.had_radio = true;
        lead.radio = RadioRecord{};
        lead.radio->lead = lead.device;
        lead.radio->start = fleet::LocalTimeStamp();
        lead.radio->verify = "not done";
        lead.row_index.reset();
        lead.last_error.clear();
      }
      if (!live_ && rest != "identity") Plain(lead, StepText(rest));
      redraw_due_ = true;
      return;
    }
    if (!lead.radio) return;  // every other event belongs to a radio
    if (word == "radio") {
      lead.radio->serial = rest;
      std::string answer;
      if (stop_signal != 0) return;  // the worker stops by itself
      // The worker gets one line: "row", the roster line and the data file's path, such as row 7
      // and a path ending in ROW7.DPC, or "skip" and the reason.
      const fleet::RowBook::Pick pick = book_.Take(rest);
      if (pick.row) {
        lead.row_index = *pick.row;
        lead.radio->row = roster_.rows[*pick.row].line;
        answer = "row " + std::to_string(lead.radio->row) + " " + files_[*pick.row];
      } else {
        answer = "skip " + pick.why_not;
      }
      if (!live_) Plain(lead, "radio " + Serial(rest) + (pick.row ? ": row " + std::to_string(lead.radio->row) : ""));
      SendAnswer(lead, answer);
    } else if (word == "backup") {
      lead.radio->backup = rest;
    } else if (word == "done") {
      Finish(lead, Split(rest, '\t'));
    }
    redraw_due_ = true;
  }

  // Turns the open radio into a record. The fields are result, verify, sha256, backup and message;
  // with fewer than five only the result is used, and an unknown result counts as failed.
  void Finish(Lead& lead, const std::vector<std::string>& fields) {
    RadioRecord record = *lead.radio;
    const std::string result = fields[0];
    record.result = result == "programmed" ? Outcome::kProgrammed
                    : result == "skipped"  ? Outcome::kSkipped
                    : result == "stopped"  ? Outcome::kStopped
                                           : Outcome::kFailed;
    if (fields.size() >= 5) {
      record.verify = fields[1];
      record.sha256 = fields[2];
      if (!fields[3].empty()) record.backup = fields[3];
      record.message = fields[4];
    }
    if (record.message.empty() && record.result == Outcome::kFailed) record.message = lead.last_error;
    // Row 0 means that no row was given to this radio, so there was no data file to write.
    if (record.result == Outcome::kStopped && record.row == 0) record.message = "the radio is unchanged";
    record.end = fleet::LocalTimeStamp();
    // Must come before StillToDo below, which decides whether the watch is over.
    if (lead.row_index) book_.Finish(*lead.row_index, record.result == Outcome::kProgrammed);
    lead.radio.reset();
    lead.row_index.reset();
    lead.shown = Serial(record.serial) + "  " + std::string(fleet::OutcomeName(record.result)) +
                 (record.message.empty() ? "" : ": " + record.message);
    if (!live_) Plain(lead, lead.shown);
    records.push_back(std::move(record));
    // Watch mode ends when every row is programmed.
    if (o_.watch && book_.StillToDo().empty()) {
      for (Lead& l : leads) {
        if (l.answers >= 0) close(l.answers);
        l.answers = -1;
      }
    }
  }

  // A worker that has closed both pipes has ended.
  void Reap(Lead& lead) {
    // With both pipes closed the process is ending, so the blocking waitpid should be short; any
    // earlier it could hold up all the other leads.
    if (lead.pid <= 0 || lead.events >= 0 || lead.errors >= 0) return;
    int status = 0;
    while (waitpid(lead.pid, &status, 0) < 0 && errno == EINTR) {
    }
    lead.pid = -1;
    lead.status = status;
    if (lead.answers >= 0) close(lead.answers);
    lead.answers = -1;
    if (lead.radio) {
      // It ended in the middle of a radio without saying how it went.
      lead.radio->result = Outcome::kFailed;
      lead.radio->message = lead.last_error.empty() ? "the worker of this lead ended unexpectedly" : lead.last_error;
      lead.radio->end = fleet::LocalTimeStamp();
      if (lead.row_index) book_.Finish(*lead.row_index, false);
      records.push_back(*lead.radio);
      lead.radio.reset();
    }
    // A lead that failed before any radio (its port would not open) fails the run.
    if (!lead.had_radio && stop_signal == 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      RadioRecord failed;
      failed.lead = lead.device;
      failed.start = failed.end = fleet::LocalTimeStamp();
      failed.result = Outcome::kFailed;
      failed.verify = "not done";
      failed.message = lead.last_error.empty() ? "the worker of this lead failed" : lead.last_error;
      records.push_back(failed);
    }
    lead.step = "ended";
    redraw_due_ = true;
  }

  static std::string Serial(const std::string& s) { return s.empty() ? "(no serial)" : s; }

  static std::string StepText(const std::string& step) {
    if (step == "waiting") return "waiting for a radio";
    if (step == "remove") return "take the radio off the lead";
    return step;
  }

  void Plain(const Lead& lead, const std::string& text) { std::fprintf(out_, "%s: %s\n", lead.device.c_str(), text.c_str()); std::fflush(out_); }

  // A line above the live lines (or plainly on `to`).
  void Note(const std::string& text, std::FILE* to = nullptr) {
    if (!live_) {
      std::fprintf(to ? to : out_, "kvx40-cli: %s\n", text.c_str());
      return;
    }
    // Queued, not printed: a direct print would upset the count of lines that Redraw moves up. On
    // a terminal, to is not used.
    notes_.push_back(text);
    redraw_due_ = true;
  }

  std::string LiveLine(const Lead& lead) const {
    std::string line = lead.device + "  ";
    if (lead.radio) {
      line += Serial(lead.radio->serial) + (lead.radio->row ? " row " + std::to_string(lead.radio->row) : "") + "  " +
              StepText(lead.step);
      if (lead.percent >= 0) line += " " + std::to_string(lead.percent) + "%";
    } else if (!lead.shown.empty() && lead.step != "waiting") {
      line += lead.shown;
    } else {
      line += StepText(lead.step) + (lead.shown.empty() ? "" : " (last: " + lead.shown + ")");
    }
    // A line that wrapped on an 80-column terminal would take two rows, and Redraw's move up by
    // one row per lead would fall short.
    return line.substr(0, 79);
  }

  long MillisecondsSinceRedraw() const {
    // The monotonic clock does not jump when the time of day is set. The nanosecond part may be
    // negative and still adds up: from 11.9 s to 12.1 s it gives 1000 - 800 = 200.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - last_redraw_.tv_sec) * 1000 + (now.tv_nsec - last_redraw_.tv_nsec) / 1000000;
  }

  void Redraw() {
    // Cleared off the terminal too, or Run would go on waking every 250 ms for nothing.
    redraw_due_ = false;
    if (!live_) return;
    clock_gettime(CLOCK_MONOTONIC, &last_redraw_);
    std::string text;
    // Moves up over the lines drawn last time; the notes overwrite from there and the live lines
    // follow below. With 2 leads and 1 note it goes up 2 and writes 3 lines, so the note stays
    // above and is not drawn over next time.
    if (drawn_ > 0) text += "\x1b[" + std::to_string(drawn_) + "A";
    for (const std::string& n : notes_) text += "\r\x1b[K" + n + "\n";
    notes_.clear();
    for (const Lead& lead : leads) text += "\r\x1b[K" + LiveLine(lead) + "\n";
    drawn_ = static_cast<int>(leads.size());
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
  }

  const FleetOptions& o_;
  const fleet::Roster& roster_;
  const std::vector<std::string>& files_;
  fleet::RowBook book_;
  std::FILE* out_;
  std::FILE* err_;
  bool live_;
  bool redraw_due_ = false;
  timespec last_redraw_{};
  int drawn_ = 0;
  std::vector<std::string> notes_;
};

std::vector<std::string> OpenableLeads() {
  std::vector<std::string> devices;
  for (const SerialPortEntry& e : ListSerialPorts(DeviceRoots{}))
    if (e.exists && e.accessible) devices.push_back(e.path);
  return devices;
}

// The private directory of the rows' data files, removed with them.
class RowDirectory {
 public:
  RowDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is taken. mkdtemp fills in the six X in place and opens the
    // directory to its owner only.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kvx40-fleet-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RowDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  RowDirectory(const RowDirectory&) = delete;
  RowDirectory& operator=(const RowDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The service log's record of the whole run, beside the workers' record of
// each radio: the template, the leads, every radio's serial and the summary.
void LogFleetRun(const FleetOptions& o, const std::vector<fleet::RadioRecord>& records, const std::string& summary,
                 int status, std::chrono::steady_clock::time_point started) {
  servicelog::Record r;
  r.operation = "fleet-run";
  r.file_name = o.template_path;
  for (const std::string& port : o.ports) r.lead += (r.lead.empty() ? "" : ",") + (port.empty() ? RadioLead() : port);
  for (const fleet::RadioRecord& radio : records) {
    if (!radio.serial.empty()) r.serials += (r.serials.empty() ? "" : ",") + radio.serial;
  }
  r.result_code = status;
  r.result_text = summary.substr(0, summary.find('\n'));
  r.duration_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  servicelog::Append(r);
}

}  // namespace

// Builds the data files of all rows before the first worker starts, so a refused roster costs no
// radio. The row directory lives until this function returns, because the workers are given paths
// into it.
int RunFleet(std::span<const std::string_view> args, CliContext& context) {
  FleetOptions o;
  if (!ParseFleetOptions(args, o, context.err)) return Usage(context, kFleetCommand);
  // Before any worker starts, because Spawn asks servicelog::Enabled() whether to hand on
  // --no-log.
  if (o.no_log) ConfigureServiceLog("kvx40-cli", true);
  if (o.all_ports) {
    o.ports = OpenableLeads();
    if (o.ports.empty()) return FailText(context, "no lead that kvx40-cli ports lists can be opened");
  }
  if (o.ports.empty()) o.ports.push_back("");  // the setup's port
  // Must come before BuildRowFiles, whose validation uses the setup record.
  ReadSetupBesideProgram();

  // Everything is checked before a radio is touched.
  std::vector<std::uint8_t> bytes;
  if (const Result r = ReadWholeFile(o.roster_path, kMaxRosterBytes, bytes); r != ResultOk) {
    return Fail(context, r, o.roster_path);
  }
  std::vector<std::string> errors;
  const fleet::Roster roster =
      fleet::ParseRoster(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), errors);
  for (const std::string& e : errors) std::fprintf(context.err, "kvx40-cli: %s: %s\n", o.roster_path.c_str(), e.c_str());
  if (!errors.empty()) return FailText(context, "the roster is refused; no radio was touched");
  RowDirectory dir;
  if (dir.path().empty()) return FailText(context, std::string("no temporary directory: ") + std::strerror(errno));
  std::vector<std::string> files;
  if (!BuildRowFiles(o, roster, dir.path(), files, context.err)) {
    return FailText(context, "the roster is refused; no radio was touched");
  }

  const std::string self = SelfPath();
  // A worker that has gone gives EPIPE on its pipe, not the end of this process.
  signal(SIGPIPE, SIG_IGN);
  // Installed before the first fork; otherwise a Ctrl-C while workers are being started would end
  // this process with radios already under way.
  InstallStopSignals("kvx40-cli: ended at once by a second signal; the radios may hold incomplete data\n");
  Coordinator coordinator(o, roster, files, context.out, context.err);
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& port : o.ports) {
    Lead lead;
    lead.device = port.empty() ? "setup port" : port;
    if (!Spawn(lead, o, self)) {
      std::fprintf(context.err, "kvx40-cli: cannot start the worker of %s: %s\n", lead.device.c_str(),
                   std::strerror(errno));
      continue;
    }
    coordinator.leads.push_back(std::move(lead));
  }
  coordinator.Run();

  const std::vector<std::size_t> still_to_do = coordinator.Book().StillToDo();
  const std::string summary = fleet::SummaryText(coordinator.records, still_to_do);
  std::fprintf(context.out, "%s", summary.c_str());
  int status = fleet::ExitStatus(coordinator.records, coordinator.stop_signal);
  if (coordinator.records.empty() && status == 0) status = kExitFailure;  // no radio was reached
  LogFleetRun(o, coordinator.records, summary, status, started);
  if (o.report) {
    const std::string text = fleet::ReportText(coordinator.records, *fleet::ReportFormatOf(*o.report));
    const std::vector<std::uint8_t> report(text.begin(), text.end());
    if (const Result r = ReplaceFileContents(*o.report, report); r != ResultOk) {
      Fail(context, r, *o.report);
      // A failed report turns a good run into a failure but does not replace an earlier failure
      // status.
      if (status == 0) status = kExitFailure;
    }
  }
  RemoveStopSignals();
  return status;
}

int RunFleetWorker(std::span<const std::string_view> args) {
  // Its events go to descriptor 3, which the coordinator opened for it.
  if (fcntl(3, F_GETFD) < 0) {
    std::fputs("kvx40-cli: fleet-worker is run by kvx40-cli fleet, not by hand\n", stderr);
    return kExitUsage;
  }
  // A coordinator that has gone must not end the radio work under way.
  signal(SIGPIPE, SIG_IGN);
  return CliFleetWorker(std::vector<std::string>(args.begin(), args.end()), 3);
}

}  // namespace kvx::cli
