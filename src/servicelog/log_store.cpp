// The service log's storage: SQLite, bound parameters only, one transaction
// per record, WAL so that readers and the writers of several processes do
// not wait on each other for long.
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/file_places.h"
#include "servicelog/service_log.h"

namespace kvx::servicelog {
namespace {

// Long enough for eight workers appending at once, short against a radio
// operation; a lock held longer than this is a fault to be said.
constexpr int kBusyMilliseconds = 10000;
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS operations ("
    " id INTEGER PRIMARY KEY,"
    " time TEXT NOT NULL, program TEXT NOT NULL, operation TEXT NOT NULL,"
    " lead TEXT NOT NULL, serials TEXT NOT NULL,"
    " hardware_code TEXT NOT NULL, software_part TEXT NOT NULL, build_label TEXT NOT NULL,"
    " result_code INTEGER NOT NULL, result_text TEXT NOT NULL,"
    " file_name TEXT NOT NULL, sha256 TEXT NOT NULL, backup_file TEXT NOT NULL,"
    " duration_seconds REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS operations_by_time ON operations (time);"
    "CREATE TABLE IF NOT EXISTS parameter_changes ("
    " operation_id INTEGER NOT NULL REFERENCES operations (id),"
    " parameter TEXT NOT NULL, old_value TEXT NOT NULL, new_value TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS changes_by_operation ON parameter_changes (operation_id);";

class Database {
 public:
  ~Database() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
  }
  // "" or why it cannot be opened.
  std::string Open(const std::string& path, bool write) {
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Error();
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    return {};
  }
  sqlite3* Handle() const { return db_; }
  bool Busy() const;
  std::string Error() const {
    if (db_ == nullptr) return "out of memory";
    return sqlite3_errmsg(db_);
  }
  // "" or the failure of one statement without results.
  std::string Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message != nullptr ? message : Error();
    sqlite3_free(message);
    return text;
  }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ready() const { return stmt_ != nullptr; }
  void Text(int at, const std::string& value) {
    sqlite3_bind_text(stmt_, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  void Integer(int at, sqlite3_int64 value) { sqlite3_bind_int64(stmt_, at, value); }
  void Real(int at, double value) { sqlite3_bind_double(stmt_, at, value); }
  int Step() { return sqlite3_step(stmt_); }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string Column(int at) {
    const unsigned char* text = sqlite3_column_text(stmt_, at);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_int64 ColumnInteger(int at) { return sqlite3_column_int64(stmt_, at); }
  double ColumnReal(int at) { return sqlite3_column_double(stmt_, at); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Busy(int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }

bool Database::Busy() const { return db_ != nullptr && kvx::servicelog::Busy(sqlite3_extended_errcode(db_)); }

// Turning a new log to WAL takes the database for a moment; another
// process doing the same gets SQLITE_BUSY without the busy handler, so
// that step waits here, in poll(), up to the busy time.
std::string UseWal(Database& db) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  for (;;) {
    Statement mode(db.Handle(), "PRAGMA journal_mode=WAL");
    if (!mode.Ready()) return db.Error();
    const int step = mode.Step();
    if (step == SQLITE_ROW) return {};
    if (!Busy(step) || std::chrono::steady_clock::now() > deadline) return db.Error();
    ::poll(nullptr, 0, 10);
  }
}

std::string Prepare(Database& db) {
  if (std::string e = UseWal(db); !e.empty()) return e;
  sqlite3_int64 found = 0;
  {
    // Finished before the write below: a read left open would hold its
    // lock against the writer it then waits for.
    Statement version(db.Handle(), "PRAGMA user_version");
    if (!version.Ready() || version.Step() != SQLITE_ROW) return db.Error();
    found = version.ColumnInteger(0);
  }
  if (found == kSchemaVersion) return {};
  if (found > kSchemaVersion) return "made by a newer programmer (schema " + std::to_string(found) + ")";
  // Immediate: the writer's lock is taken at once, so the busy handler
  // waits for another process creating the tables at the same moment.
  if (std::string e = db.Execute("BEGIN IMMEDIATE"); !e.empty()) return e;
  std::string e = db.Execute(kSchema);
  if (e.empty()) e = db.Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
  if (e.empty()) e = db.Execute("COMMIT");
  if (!e.empty()) db.Execute("ROLLBACK");
  return e;
}

std::string Insert(Database& db, const Record& r) {
  Statement insert(db.Handle(),
                   "INSERT INTO operations (time, program, operation, lead, serials, hardware_code, software_part,"
                   " build_label, result_code, result_text, file_name, sha256, backup_file, duration_seconds)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  if (!insert.Ready()) return db.Error();
  const std::string* texts[] = {&r.time,          &r.program,       &r.operation,  &r.lead,
                                &r.serials,       &r.hardware_code, &r.software_part, &r.build_label};
  int at = 1;
  for (const std::string* t : texts) insert.Text(at++, *t);
  insert.Integer(at++, r.result_code);
  insert.Text(at++, r.result_text);
  insert.Text(at++, r.file_name);
  insert.Text(at++, r.sha256);
  insert.Text(at++, r.backup_file);
  insert.Real(at, r.duration_seconds);
  if (insert.Step() != SQLITE_DONE) return db.Error();
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db.Handle());
  for (const ParameterChange& c : r.changes) {
    Statement change(db.Handle(),
                     "INSERT INTO parameter_changes (operation_id, parameter, old_value, new_value)"
                     " VALUES (?1, ?2, ?3, ?4)");
    if (!change.Ready()) return db.Error();
    change.Integer(1, id);
    change.Text(2, c.parameter);
    change.Text(3, c.old_value);
    change.Text(4, c.new_value);
    if (change.Step() != SQLITE_DONE) return db.Error();
  }
  return {};
}

std::string AppendOnce(Database& db, const std::string& path, const Record& record) {
  if (std::string e = db.Open(path, true); !e.empty()) return e;
  if (std::string e = Prepare(db); !e.empty()) return e;
  if (std::string e = db.Execute("BEGIN IMMEDIATE"); !e.empty()) return e;
  std::string e = Insert(db, record);
  if (e.empty()) e = db.Execute("COMMIT");
  if (!e.empty()) db.Execute("ROLLBACK");
  return e;
}

}  // namespace

std::string AppendTo(const std::string& path, const Record& record) {
  if (!MakeParentDirectories(path)) return std::strerror(errno);
  // A lock SQLite does not wait for (a new log turned to WAL by another
  // process at the same moment) is waited for here, in poll(), up to the
  // same time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  for (int attempt = 1;; ++attempt) {
    Database db;
    const std::string e = AppendOnce(db, path, record);
    if (e.empty() || !db.Busy() || std::chrono::steady_clock::now() > deadline) return e;
    ::poll(nullptr, 0, 5 + (::getpid() + attempt) % 20);
  }
}


std::string ReadRecords(const std::string& path, const Filter& filter, std::vector<Record>& records) {
  records.clear();
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  Database db;
  if (std::string e = db.Open(path, false); !e.empty()) return e;
  {
    Statement version(db.Handle(), "PRAGMA user_version");
    if (!version.Ready() || version.Step() != SQLITE_ROW) return db.Error();
    if (version.ColumnInteger(0) == 0) return {};  // created, never written
    if (version.ColumnInteger(0) != kSchemaVersion) return "not a service log this programmer reads";
  }
  // One read transaction: the changes belong to the operations listed.
  if (std::string e = db.Execute("BEGIN"); !e.empty()) return e;
  Statement select(db.Handle(),
                   "SELECT id, time, program, operation, lead, serials, hardware_code, software_part, build_label,"
                   " result_code, result_text, file_name, sha256, backup_file, duration_seconds FROM operations"
                   " WHERE (?1 = '' OR instr(',' || serials || ',', ',' || ?1 || ',') > 0)"
                   " AND (?2 = '' OR time >= ?2) ORDER BY time DESC, id DESC");
  Statement changes(db.Handle(),
                    "SELECT parameter, old_value, new_value FROM parameter_changes WHERE operation_id = ?1"
                    " ORDER BY rowid");
  if (!select.Ready() || !changes.Ready()) return db.Error();
  select.Text(1, filter.serial);
  // Stored times end "...:SSZ": a date, or a time without its seconds or
  // zone letter, is the earliest time it names.
  std::string since = filter.since;
  if (!since.empty() && since.back() == 'Z') since.pop_back();
  if (since.size() == 16) since += ":00";
  select.Text(2, since);
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    Record r;
    int at = 1;
    for (std::string* t : {&r.time, &r.program, &r.operation, &r.lead, &r.serials, &r.hardware_code,
                           &r.software_part, &r.build_label})
      *t = select.Column(at++);
    r.result_code = static_cast<int>(select.ColumnInteger(at++));
    r.result_text = select.Column(at++);
    r.file_name = select.Column(at++);
    r.sha256 = select.Column(at++);
    r.backup_file = select.Column(at++);
    r.duration_seconds = select.ColumnReal(at);
    changes.Integer(1, select.ColumnInteger(0));
    int c;
    while ((c = changes.Step()) == SQLITE_ROW) r.changes.push_back({changes.Column(0), changes.Column(1), changes.Column(2)});
    if (c != SQLITE_DONE) return db.Error();
    changes.Reset();
    records.push_back(std::move(r));
  }
  if (step != SQLITE_DONE) return db.Error();
  db.Execute("COMMIT");
  return {};
}

}  // namespace kvx::servicelog
