// kvx40-cli fleet as a workshop runs it: several kvx40-radio on pseudo-
// terminals, each with its own serial number, a template and a roster in a
// directory; what each radio holds afterwards, read back and compared with
// kvx40-cli diff, and the report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "custdata/customer_data_image.h"
#include "platform/sha256.h"
#include "servicelog/service_log.h"
#include "sim/radio_state.h"
#include "child_program.h"
#include "sim_radio.h"
#include "temp_dir.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;
using test::SimRadio;

struct CliRun {
  int status = -1;
  std::string out, err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report's CSV rows by serial number (the fields hold no commas here).
std::map<std::string, std::vector<std::string>> ReportBySerial(const std::string& path) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(ReadText(path));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream in(lines[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    if (lines[i].back() == ',') fields.emplace_back();
    if (!fields.empty()) rows[fields[0]] = fields;
  }
  return rows;
}

// What every download leaves in a radio besides the file's data: the
// radio's own hardware code and this programmer's identity (the header's
// description and notes are not sent at all).
bool DownloadStamp(const std::string& line) {
  return line.starts_with("description: ") || line.starts_with("notes: ") ||
         line.starts_with("hardware code field 12 ") || line.starts_with("parameter 205 (0, 0, 0) programmer serial");
}

class FleetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"work", "data", "home"}) fs::create_directories(dir_ / d);
    fs::copy_file(std::string(KVX_BIN_DIR) + "/SAMPLE.DPC", Work("TEMPLATE.DPC"));
  }

  std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

  // A radio holding the image model's data for its code, with its own serial.
  sim::RadioState RadioState(const std::string& serial) const {
    sim::RadioState state = sim::DefaultRadioState();
    state.customer_data = MakeDefaultImage(state.hardware_code).TransferStream();
    EXPECT_TRUE(sim::SetRadioSerialNumber(state, serial));
    return state;
  }

  // Radios FLT00001 .. FLT0000n, radio k with extra[k] as its arguments.
  void StartRadios(int n, const std::map<int, std::vector<std::string>>& extra = {}) {
    for (int k = 0; k < n; ++k) {
      radios_.push_back(std::make_unique<SimRadio>());
      const auto args = extra.count(k) ? extra.at(k) : std::vector<std::string>{};
      ASSERT_TRUE(radios_.back()->Start(RadioState(Serial(k)), args)) << radios_.back()->Error();
    }
  }
  static std::string Serial(int k) { return "FLT0000" + std::to_string(k + 1); }

  std::vector<std::string> Leads() const {
    std::vector<std::string> args;
    for (const auto& r : radios_) args.insert(args.end(), {"--port", r->Device()});
    return args;
  }

  using Running = test::ChildProgram;

  Running Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(KVX_BIN_DIR) + "/kvx40-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::StartChild(argv, dir_ / "work", {{"XDG_DATA_HOME", dir_ / "data"}, {"HOME", dir_ / "home"}});
  }

  // Reads the program's output until its standard output holds `text`
  // (after `from`) or `seconds` pass; true when it came.
  static bool ReadUntil(Running& r, const std::string& text, double seconds, std::size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (r.out_text.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !test::PumpChild(r, static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  static CliRun Finish(Running& r) {
    const int status = test::FinishChild(r);
    return {status, r.out_text, r.err_text};
  }
  CliRun Cli(const std::vector<std::string>& args) {
    Running r = Start(args);
    return Finish(r);
  }

  // What radio k must hold: the template with `values` written by set.
  void ExpectRadioHolds(int k, const std::vector<std::pair<std::vector<std::string>, std::string>>& values) {
    const std::string expected = Work("expect" + std::to_string(k) + ".DPC");
    fs::copy_file(Work("TEMPLATE.DPC"), expected, fs::copy_options::overwrite_existing);
    for (const auto& [element, value] : values) {
      std::vector<std::string> args = {"set", expected};
      args.insert(args.end(), element.begin(), element.end());
      args.push_back(value);
      ASSERT_EQ(Cli(args).status, 0) << value;
    }
    const std::string back = Work("back" + std::to_string(k) + ".DPC");
    const CliRun read = Cli({"read", back, "--yes", "--port", radios_[static_cast<std::size_t>(k)]->Device()});
    ASSERT_EQ(read.status, 0) << read.err;
    const CliRun diff = Cli({"diff", expected, back});
    for (const std::string& line : Lines(diff.out))
      EXPECT_TRUE(DownloadStamp(line)) << Serial(k) << " holds another value: " << line;
    // ... and the row's values are there: the template differs by them.
    const CliRun from_template = Cli({"diff", Work("TEMPLATE.DPC"), back});
    std::size_t own = 0;
    for (const std::string& line : Lines(from_template.out)) own += !DownloadStamp(line);
    EXPECT_EQ(own, values.size()) << from_template.out;
  }

  std::vector<fs::path> Backups() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "data/kvx40dp/backups", ec)) found.push_back(e.path());
    return found;
  }

  test::TempDir dir_;
  std::vector<std::unique_ptr<SimRadio>> radios_;
};

// Four leads, four radios, the rows in another order than the leads: each
// radio takes the row of its own serial number.
TEST_F(FleetTest, EveryRadioHoldsTheTemplateWithItsOwnRow) {
  StartRadios(4);
  std::ofstream(Work("roster.csv")) << "serial,1.0.0,254.0,1.0.1\n"
                                       "FLT00003,UNIT 3,12*/001,\n"
                                       "FLT00001,UNIT 1,4000,\"\"\"ONE B\"\"\"\n"
                                       "FLT00004,UNIT 4,,\n"
                                       "FLT00002,UNIT 2,0x3008f8,RESCUE 2\n";
  std::vector<std::string> args = {"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--report", "run.csv"};
  const auto leads = Leads();
  args.insert(args.end(), leads.begin(), leads.end());
  const CliRun run = Cli(args);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("programmed 4, failed 0, skipped 0; every row of the roster is programmed\n"),
            std::string::npos)
      << run.out;
  ExpectRadioHolds(0, {{{"1", "0", "0", "0"}, "\"UNIT 1\""}, {{"254", "0", "0", "0"}, "4000"},
                       {{"1", "0", "1", "0"}, "\"ONE B\""}});
  ExpectRadioHolds(1, {{{"1", "0", "0", "0"}, "\"UNIT 2\""}, {{"254", "0", "0", "0"}, "0x3008f8"},
                       {{"1", "0", "1", "0"}, "\"RESCUE 2\""}});
  ExpectRadioHolds(2, {{{"1", "0", "0", "0"}, "\"UNIT 3\""}, {{"254", "0", "0", "0"}, "12*/001"}});
  ExpectRadioHolds(3, {{{"1", "0", "0", "0"}, "\"UNIT 4\""}});

  const auto report = ReportBySerial(Work("run.csv"));
  ASSERT_EQ(report.size(), 4u) << ReadText(Work("run.csv"));
  const std::map<std::string, std::string> row_of = {
      {"FLT00001", "3"}, {"FLT00002", "5"}, {"FLT00003", "2"}, {"FLT00004", "4"}};
  for (int k = 0; k < 4; ++k) {
    const std::vector<std::string>& r = report.at(Serial(k));
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[1], radios_[static_cast<std::size_t>(k)]->Device());
    EXPECT_EQ(r[2], row_of.at(Serial(k)));
    EXPECT_EQ(r[5], "programmed");
    EXPECT_TRUE(fs::exists(r[8])) << "the backup " << r[8];
    EXPECT_EQ(r[9], "ok");
    const sim::RadioState held = radios_[static_cast<std::size_t>(k)]->Stop();
    EXPECT_EQ(r[7], Sha256Hex(held.customer_data)) << "the digest of the data written";
  }
  EXPECT_EQ(Backups().size(), 4u);

  // The service log: each worker's record of its radio, and the run's.
  std::vector<servicelog::Record> records;
  ASSERT_EQ(servicelog::ReadRecords(dir_ / "data/kvx40dp/service.db", {}, records), "");
  std::map<std::string, const servicelog::Record*> download_of;
  const servicelog::Record* run_record = nullptr;
  for (const servicelog::Record& r : records) {
    if (r.operation == "download") download_of[r.serials.substr(0, r.serials.find(','))] = &r;
    if (r.operation == "fleet-run") run_record = &r;
  }
  ASSERT_EQ(download_of.size(), 4u) << records.size() << " records";
  for (int k = 0; k < 4; ++k) {
    const servicelog::Record& r = *download_of.at(Serial(k));
    EXPECT_EQ(r.lead, radios_[static_cast<std::size_t>(k)]->Device());
    EXPECT_EQ(r.result_code, 0) << r.result_text;
    EXPECT_EQ(r.sha256, report.at(Serial(k))[7]);
    EXPECT_EQ(r.backup_file, report.at(Serial(k))[8]);
  }
  ASSERT_NE(run_record, nullptr);
  EXPECT_EQ(run_record->result_code, 0);
  EXPECT_EQ(run_record->file_name, "TEMPLATE.DPC");
  for (int k = 0; k < 4; ++k) EXPECT_NE(run_record->serials.find(Serial(k)), std::string::npos) << run_record->serials;
  for (const auto& [serial, r] : download_of) EXPECT_GE(run_record->time, r->time) << "the run ends after its radios";
}

// A radio that refuses the download fails alone; its data stay as they were.
TEST_F(FleetTest, AFaultyRadioFailsAlone) {
  StartRadios(4, {{2, {"--refuse-command", "0x9A"}}});
  std::ofstream(Work("roster.csv")) << "1.0.0\nUNIT A\nUNIT B\nUNIT C\nUNIT D\n";
  std::vector<std::string> args = {"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--report", "run.json"};
  const auto leads = Leads();
  args.insert(args.end(), leads.begin(), leads.end());
  const CliRun run = Cli(args);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("programmed 3, failed 1, skipped 0; still to do: row "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  " + radios_[2]->Device() + ": radio FLT00003, row "), std::string::npos) << run.out;
  const std::string json = ReadText(Work("run.json"));
  EXPECT_EQ(json.find("\"result\": \"failed\""), json.rfind("\"result\": \"failed\"")) << json;
  EXPECT_NE(json.find("\"serial\": \"FLT00003\""), std::string::npos) << json;
  for (int k = 0; k < 4; ++k) {
    const sim::RadioState held = radios_[static_cast<std::size_t>(k)]->Stop();
    EXPECT_EQ(held.customer_data == RadioState(Serial(k)).customer_data, k == 2) << Serial(k);
  }
}

// A lead whose port does not open fails the run, and the other lead's radio
// is programmed all the same.
TEST_F(FleetTest, ALeadThatDoesNotOpenFailsTheRun) {
  StartRadios(1);
  std::ofstream(Work("roster.csv")) << "1.0.0\nUNIT A\nUNIT B\n";
  const CliRun run = Cli({"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--port", radios_[0]->Device(), "--port",
                          Work("no-such-lead")});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("programmed 1, failed 1, skipped 0; still to do: row 3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(Work("no-such-lead") + ": radio (serial unknown): failed: cannot open the radio port"),
            std::string::npos)
      << run.out;
}

// The workshop bench: one lead, radios put on and taken off in turn. Each
// takes the next row; the run ends when the roster is used up.
TEST_F(FleetTest, WatchProgramsEachRadioPutOnTheLead) {
  StartRadios(1);
  SimRadio& radio = *radios_[0];
  std::ofstream(Work("roster.csv")) << "1.0.0\nFIRST\nSECOND\n";
  Running fleet = Start({"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--watch", "--report", "run.csv", "--port",
                         radio.Device()});
  ASSERT_TRUE(ReadUntil(fleet, "take the radio off the lead", 30)) << fleet.out_text << fleet.err_text;
  ASSERT_TRUE(radio.Signal(SIGUSR1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the state is saved
  sim::RadioState first;
  std::string error;
  ASSERT_TRUE(sim::LoadRadioState(radio.StateFile(), first, error)) << error;
  sim::RadioState second = RadioState("FLT00009");
  ASSERT_TRUE(sim::SaveRadioState(radio.StateFile(), second, error)) << error;
  const std::size_t mark = fleet.out_text.size();
  ASSERT_TRUE(ReadUntil(fleet, "waiting for a radio", 30, mark)) << fleet.out_text << fleet.err_text;
  ASSERT_TRUE(radio.Signal(SIGUSR2));
  const CliRun run = Finish(fleet);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("programmed 2, failed 0, skipped 0; every row of the roster is programmed"),
            std::string::npos)
      << run.out;
  const auto report = ReportBySerial(Work("run.csv"));
  ASSERT_EQ(report.size(), 2u) << ReadText(Work("run.csv"));
  EXPECT_EQ(report.at("FLT00001")[2], "2");
  EXPECT_EQ(report.at("FLT00009")[2], "3");
  EXPECT_EQ(report.at("FLT00001")[7], Sha256Hex(first.customer_data));
  ExpectRadioHolds(0, {{{"1", "0", "0", "0"}, "\"SECOND\""}});
}

// Ctrl-C in the middle: every lead stops as one write stops (the download's
// end frame is sent), the radios keep their old data, the summary says so.
TEST_F(FleetTest, StopInTheMiddleStopsEveryLeadSafely) {
  StartRadios(2, {{0, {"--baud", "9600"}}, {1, {"--baud", "9600"}}});
  std::ofstream(Work("roster.csv")) << "1.0.0\nUNIT A\nUNIT B\n";
  std::vector<std::string> args = {"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--baud", "9600", "--no-such-thing"};
  EXPECT_EQ(Cli(args).status, 2) << "an unknown option is a bad command line";
  args.pop_back();
  const auto leads = Leads();
  args.insert(args.end(), leads.begin(), leads.end());
  Running fleet = Start(args);
  // Both downloads under way: a block has reached each radio.
  for (const auto& radio : radios_) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto in_blocks = [&] {
      for (const test::LoggedCommand& c : radio->Commands(0x9A))
        if (c.param >= 1) return true;
      return false;
    };
    while (!in_blocks() && std::chrono::steady_clock::now() < end) test::PumpChild(fleet, 20);
    ASSERT_TRUE(in_blocks()) << fleet.out_text << fleet.err_text;
  }
  kill(fleet.pid, SIGINT);
  const CliRun run = Finish(fleet);
  EXPECT_EQ(run.status, 130) << run.out << run.err;
  EXPECT_NE(run.out.find("programmed 0, failed 0, skipped 0, stopped 2; still to do: rows 2, 3"), std::string::npos)
      << run.out;
  for (int k = 0; k < 2; ++k) {
    SimRadio& radio = *radios_[static_cast<std::size_t>(k)];
    EXPECT_NE(run.out.find(radio.Device() + ": radio " + Serial(k)), std::string::npos);
    const std::vector<test::LoggedCommand> sent = radio.Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().code, 0x9A);
    EXPECT_EQ(sent.back().param, 0);
    EXPECT_TRUE(sent.back().data.empty()) << "the last frame is the download's end frame";
    EXPECT_EQ(radio.Stop().customer_data, RadioState(Serial(k)).customer_data);
  }
  EXPECT_NE(run.out.find("the download was stopped before its end"), std::string::npos) << run.out;
}

// A roster that cannot be used touches no radio: each fault is told by row
// and column.
TEST_F(FleetTest, BadRostersTouchNoRadio) {
  StartRadios(1);
  const struct {
    const char* roster;
    const char* says;
  } cases[] = {
      {"serial,colour\nFLT00001,red\n", "roster.csv: row 1, column 2 (colour): unknown column"},
      {"serial,1.0.0\nFLT00001,THIRTEEN CHAR\n",
       "roster.csv: row 2, column 2 (1.0.0): the text is longer than 12 characters"},
      {"serial,254\nFLT00001,12X\n",
       "roster.csv: row 2, column 2 (254): parameter 254 (0, 0, 0) \"12X\": A character of the identity is not a selcall tone"},
      {"serial,52\nFLT00001,256\n", "roster.csv: row 2, column 2 (52): 256 is above 255"},
      {"serial,1.0.0\nFLT00001,A\nFLT00001,B\n", "roster.csv: row 3, column 1 (serial): serial number FLT00001 is in an earlier row too"},
      {"serial,1.0.7\nFLT00001,A\n", "roster.csv: row 2, column 2 (1.0.7): parameter 1 (0, 7, 0) is not in this customer data"},
  };
  for (const auto& c : cases) {
    std::ofstream(Work("roster.csv")) << c.roster;
    const CliRun run = Cli({"fleet", "TEMPLATE.DPC", "roster.csv", "--yes", "--port", radios_[0]->Device()});
    EXPECT_EQ(run.status, 1) << c.roster;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.roster << run.err;
    EXPECT_NE(run.err.find("the roster is refused; no radio was touched"), std::string::npos) << run.err;
  }
  const CliRun missing = Cli({"fleet", "NONE.DPC", "roster.csv", "--port", radios_[0]->Device()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("NONE.DPC"), std::string::npos) << missing.err;
  EXPECT_TRUE(radios_[0]->Commands().empty()) << "not one frame reached the radio";
}

// A row whose values fail validation is told before any radio is written;
// its radio is not written, the others are.
TEST_F(FleetTest, ARowThatFailsValidationIsNotWritten) {
  StartRadios(2);
  std::ofstream(Work("roster.csv")) << "serial,111\nFLT00001,0\nFLT00002,\n";
  std::vector<std::string> args = {"fleet", "TEMPLATE.DPC", "roster.csv", "--yes"};
  const auto leads = Leads();
  args.insert(args.end(), leads.begin(), leads.end());
  const CliRun run = Cli(args);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const std::size_t told = run.err.find("roster.csv: row 2: the data fail validation: 0x8132");
  EXPECT_NE(told, std::string::npos) << run.err;
  EXPECT_LT(told, run.err.find("backup")) << "told before any radio is touched";
  EXPECT_NE(run.out.find("programmed 1, failed 1, skipped 0; still to do: row 2\n"), std::string::npos) << run.out;
  EXPECT_EQ(radios_[0]->Stop().customer_data, RadioState(Serial(0)).customer_data);
  EXPECT_NE(radios_[1]->Stop().customer_data, RadioState(Serial(1)).customer_data);
}

}  // namespace
}  // namespace kvx::testing
