// The service log on real SQLite files: records and their changes as
// written, the filters, the operation under way, a log that cannot be
// written, and several processes appending at once.
#include "servicelog/service_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "temp_dir.h"

namespace kvx::servicelog {
namespace {

using test::TempDir;

Record Sample(std::string time, std::string serials, std::string operation = "download") {
  Record r;
  r.time = std::move(time);
  r.program = "kvx40-cli";
  r.operation = std::move(operation);
  r.lead = "/dev/ttyUSB0";
  r.serials = std::move(serials);
  r.hardware_code = "01H1111SA91AZ001";
  r.software_part = "KVX40-0412B";
  r.build_label = "KVX40STD:01:00412";
  r.result_code = 0;
  r.result_text = "done";
  r.file_name = "/work/FLEET.DPC";
  r.sha256 = std::string(64, 'a');
  r.backup_file = "/data/backups/X.DPC";
  r.duration_seconds = 12.5;
  return r;
}

std::vector<Record> Read(const std::string& path, Filter filter = {}) {
  std::vector<Record> records;
  EXPECT_EQ(ReadRecords(path, filter, records), "");
  return records;
}

// Counts what the log says, as a program's reporter would.
class CountingReporter final : public Reporter {
 public:
  void ReportLogFailure(const std::string& text) override {
    ++reports;
    last = text;
  }
  int reports = 0;
  std::string last;
};

class ServiceLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Configure({});
    SetReporter(nullptr);
  }
  std::string Path() const { return dir_.path() + "/data/kvx40dp/service.db"; }
  TempDir dir_;
};

TEST_F(ServiceLogTest, ARecordReadsBackAsWrittenWithItsChanges) {
  Record r = Sample("2027-01-04T10:00:00Z", "RB000017,CB000042", "alignment-restore");
  r.result_code = 0x80F3;
  r.result_text = "no response; it's \"quoted\", with commas";
  r.changes = {{"23", "120", "125"}, {"46.4", "80", "82"}};
  ASSERT_EQ(AppendTo(Path(), r), "") << "the directories are made";
  const std::vector<Record> back = Read(Path());
  ASSERT_EQ(back.size(), 1u);
  const Record& b = back[0];
  EXPECT_EQ(b.time, r.time);
  EXPECT_EQ(b.program, r.program);
  EXPECT_EQ(b.operation, r.operation);
  EXPECT_EQ(b.lead, r.lead);
  EXPECT_EQ(b.serials, r.serials);
  EXPECT_EQ(b.hardware_code, r.hardware_code);
  EXPECT_EQ(b.software_part, r.software_part);
  EXPECT_EQ(b.build_label, r.build_label);
  EXPECT_EQ(b.result_code, r.result_code);
  EXPECT_EQ(b.result_text, r.result_text);
  EXPECT_EQ(b.file_name, r.file_name);
  EXPECT_EQ(b.sha256, r.sha256);
  EXPECT_EQ(b.backup_file, r.backup_file);
  EXPECT_DOUBLE_EQ(b.duration_seconds, r.duration_seconds);
  ASSERT_EQ(b.changes.size(), 2u);
  EXPECT_EQ(b.changes[1].parameter, "46.4");
  EXPECT_EQ(b.changes[1].old_value, "80");
  EXPECT_EQ(b.changes[1].new_value, "82");
}

TEST_F(ServiceLogTest, NewestFirstAndTheFilters) {
  // Written out of time order: the list is by time, then by arrival.
  ASSERT_EQ(AppendTo(Path(), Sample("2027-01-03T09:00:00Z", "RB1,CB1", "upload")), "");
  ASSERT_EQ(AppendTo(Path(), Sample("2027-01-04T08:30:00Z", "RB2")), "");
  ASSERT_EQ(AppendTo(Path(), Sample("2027-01-02T17:00:00Z", "RB1", "download")), "");
  ASSERT_EQ(AppendTo(Path(), Sample("2027-01-04T08:30:00Z", "RB11", "verify")), "");
  struct Case {
    Filter filter;
    std::vector<std::string> times_and_serials;
  };
  const Case cases[] = {
      {{}, {"2027-01-04T08:30:00Z RB11", "2027-01-04T08:30:00Z RB2", "2027-01-03T09:00:00Z RB1,CB1",
            "2027-01-02T17:00:00Z RB1"}},
      // One of a record's serials, whole: RB1 is not RB11.
      {{"RB1", ""}, {"2027-01-03T09:00:00Z RB1,CB1", "2027-01-02T17:00:00Z RB1"}},
      {{"CB1", ""}, {"2027-01-03T09:00:00Z RB1,CB1"}},
      {{"RB", ""}, {}},
      {{"", "2027-01-03"}, {"2027-01-04T08:30:00Z RB11", "2027-01-04T08:30:00Z RB2", "2027-01-03T09:00:00Z RB1,CB1"}},
      {{"", "2027-01-04T08:30"}, {"2027-01-04T08:30:00Z RB11", "2027-01-04T08:30:00Z RB2"}},
      {{"", "2027-01-04T08:30:01Z"}, {}},
      {{"RB1", "2027-01-03T09:00:00"}, {"2027-01-03T09:00:00Z RB1,CB1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Record& r : Read(Path(), c.filter)) got.push_back(r.time + " " + r.serials);
    EXPECT_EQ(got, c.times_and_serials) << "serial '" << c.filter.serial << "' since '" << c.filter.since << "'";
  }
}

TEST_F(ServiceLogTest, ALogNotThereYetHoldsNoRecords) {
  EXPECT_TRUE(Read(Path()).empty());
  EXPECT_FALSE(std::filesystem::exists(Path())) << "reading makes no log";
}

TEST_F(ServiceLogTest, SinceTexts) {
  for (const char* good : {"2027-01-04", "2027-01-04Z", "2027-01-04T08:30", "2027-01-04T23:59:59", "2027-01-04T08:30:00Z"})
    EXPECT_TRUE(ValidSinceText(good)) << good;
  for (const char* bad : {"", "yesterday", "2027-1-4", "2027-13-01", "2027-01-32", "2027-01-04 08:30",
                          "2027-01-04T24:00", "2027-01-04T08:60", "2027-01-04T08:30:5", "2027-01-04'; DROP TABLE"})
    EXPECT_FALSE(ValidSinceText(bad)) << bad;
}

TEST_F(ServiceLogTest, WhereTheLogIs) {
  const std::string program = dir_.path() + "/bin/";
  std::filesystem::create_directories(program);
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/srv/data", "/home/tech", "/srv/data/kvx40dp/service.db"},
      {nullptr, "/home/tech", "/home/tech/.local/share/kvx40dp/service.db"},
      {"relative/data", "/home/tech", "/home/tech/.local/share/kvx40dp/service.db"},  // ignored, as XDG says
      {nullptr, nullptr, program + "service.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogPathFor(program, c.xdg, c.home), c.path) << (c.xdg ? c.xdg : "-");
  // A log standing beside the program is that program's (a portable copy).
  std::ofstream(program + "service.db").put('\0');
  EXPECT_EQ(LogPathFor(program, "/srv/data", "/home/tech"), program + "service.db");
}

TEST_F(ServiceLogTest, TheOperationUnderWayTakesTheNotesAndIsAppendedAtItsEnd) {
  Configure({Path(), "kvx40dp", true});
  NoteRadioBoardSerial("lost");  // no operation open: nothing
  {
    Operation outer("alignment-entry", "/dev/ttyS0");
    NoteHardwareCode(std::string("01H1111SA91AZ001\0", 17));
    NoteRadioBoardSerial(std::string("RB000017\0\0", 10));
    NoteControlBoardSerial("CB\x01" "42   ");
    const std::vector<std::uint8_t> read{1, 2, 3}, written{4, 5};
    NoteDataRead(read);
    NoteDataWritten(written);
    NoteDataRead(read);  // the read-back check does not replace the data written
    NoteFailure(0x80F6, "refused");
    NoteFailure(0x80F3, "a later failure");
    {
      Operation inner("universal-cal", "/dev/ttyS0");
      NoteChange({"23", "1", "2"});
    }
    NoteFile("relative.DPC");
  }
  {
    Operation cancelled("upload", "/dev/ttyS0");
    cancelled.Cancel();
  }
  const std::vector<Record> records = Read(Path());
  ASSERT_EQ(records.size(), 2u);
  const Record& outer = records[1].operation == "alignment-entry" ? records[1] : records[0];
  const Record& inner = records[1].operation == "alignment-entry" ? records[0] : records[1];
  EXPECT_EQ(inner.operation, "universal-cal");
  ASSERT_EQ(inner.changes.size(), 1u);
  EXPECT_EQ(inner.result_text, "done");
  EXPECT_EQ(outer.program, "kvx40dp");
  EXPECT_EQ(outer.lead, "/dev/ttyS0");
  EXPECT_EQ(outer.serials, "RB000017,CB?42") << "radio board first, trailing NULs and blanks dropped";
  EXPECT_EQ(outer.hardware_code, "01H1111SA91AZ001");
  EXPECT_EQ(outer.sha256, "2fa1b377bf67309f65e5e7bc9d924345ca648dec4e601a398a9cb497dcba3765") << "of the data written";
  EXPECT_EQ(outer.result_code, 0x80F6) << "the first failure is the result";
  EXPECT_EQ(outer.result_text, "refused");
  EXPECT_TRUE(outer.changes.empty());
  EXPECT_EQ(outer.file_name, std::filesystem::current_path().string() + "/relative.DPC");
  EXPECT_EQ(outer.time.size(), 20u);
  EXPECT_EQ(CurrentOperation(), nullptr);
}

TEST_F(ServiceLogTest, NothingIsLoggedWhileTheLogIsOff) {
  Configure({Path(), "kvx40-cli", false});
  { Operation op("download", "/dev/ttyS0"); }
  EXPECT_FALSE(Append(Sample("", "RB1")));
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(ServiceLogTest, ALogThatCannotBeWrittenIsSaidOnceAndNothingElseHappens) {
  // A directory nobody but its owner may write, as an ordinary user (root
  // writes anywhere).
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_exec);
  const std::string locked = dir_.path() + "/locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
  const int status = test::RunUnprivileged([&] {
    CountingReporter reporter;
    SetReporter(&reporter);
    Configure({locked + "/service.db", "kvx40-cli", true});
    for (int i = 0; i < 3; ++i) {
      Operation op("download", "/dev/ttyS0");
    }
    if (Append(Sample("", "RB1"))) return 2;
    if (reporter.reports != 1) return 3;
    if (reporter.last.find("the service log " + locked + "/service.db cannot be written") != 0) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(locked + "/service.db"));
}

// Eight processes append 200 records each at the same moment, into a log
// none of them has created yet: every record arrives, once.
TEST_F(ServiceLogTest, EightProcessesAppendingAtOnceLoseNoRecord) {
  constexpr int kWorkers = 8;
  constexpr int kRecords = 200;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> workers;
  for (int w = 0; w < kWorkers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start together
      CountingReporter reporter;
      SetReporter(&reporter);
      Configure({Path(), "kvx40-cli", true});
      for (int i = 0; i < kRecords; ++i) {
        Record r = Sample("", "W" + std::to_string(w) + "-" + std::to_string(i));
        r.changes = {{"23", std::to_string(i), std::to_string(w)}};
        if (!Append(r)) {
          std::fprintf(stderr, "worker %d record %d: %s\n", w, i, reporter.last.c_str());
          _exit(1);
        }
      }
      _exit(reporter.reports == 0 ? 0 : 2);
    }
    workers.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // end of file: go
  for (const pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a worker failed to append";
  }
  const std::vector<Record> records = Read(Path());
  std::set<std::string> serials;
  for (const Record& r : records) {
    serials.insert(r.serials);
    ASSERT_EQ(r.changes.size(), 1u) << r.serials;
    EXPECT_EQ(r.serials, "W" + r.changes[0].new_value + "-" + r.changes[0].old_value) << "changes with their record";
  }
  EXPECT_EQ(records.size(), static_cast<std::size_t>(kWorkers * kRecords));
  EXPECT_EQ(serials.size(), static_cast<std::size_t>(kWorkers * kRecords));
}

}  // namespace
}  // namespace kvx::servicelog
