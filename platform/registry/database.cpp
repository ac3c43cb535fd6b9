/*
 * Keeps one SQLite connection per process for the registry and runs each registry call on it as
 * one transaction. Transact opens the connection on first use or when the state folder changes,
 * and sets up WAL and the tables. It then begins a transaction and hands a Database to the work.
 * Statements prepared from that Database share its failed flag, so any failed prepare, bind or
 * step makes Transact roll back and answer ERROR_REGISTRY_IO_FAILED. The connection mutex is held
 * for the whole transaction.
 */
#include "registry/database.h"

#include <chrono>
#include <mutex>

#include "ce/registry.h"
#include "core/environment.h"
#include "text/convert.h"

namespace ce::registry {
namespace {

// Used both as the busy handler's wait and as the deadline for retrying set-up.
constexpr int kBusyMilliseconds = 10000;

// UNIQUE(root, folded) keeps one row per case-folded path, so a lookup finds at most one key.
// INSERT OR IGNORE creates the three root rows with empty paths and never duplicates them on later
// opens.
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    root INTEGER NOT NULL,
    folded BLOB NOT NULL,
    path BLOB NOT NULL,
    UNIQUE(root, folded));
  CREATE TABLE IF NOT EXISTS vals(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    folded BLOB NOT NULL,
    name BLOB NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
  INSERT OR IGNORE INTO keys(root, folded, path) VALUES (0, x'', x''), (1, x'', x''), (2, x'', x'');
)";

// The process's connection, reopened when the state folder changes (tests point CE_STATE
// elsewhere). Calls from all threads take turns on it.
struct Connection {
  std::mutex mutex;
  sqlite3* db = nullptr;
  std::string folder;
} connection;

// True only for SQLITE_OK; callers read the error afterwards with sqlite3_errcode.
bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The journal mode and the tables. Two processes that create the database at once can meet
// in the change to WAL, where SQLite answers SQLITE_BUSY at once rather than call the busy
// handler (waiting there could deadlock), so a busy set-up is tried again until the busy
// timeout has passed.
bool SetUp(sqlite3* db) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
  for (;;) {
    int failure = SQLITE_OK;
    if (!Execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
      failure = sqlite3_errcode(db);
    } else if (!(Execute(db, "BEGIN IMMEDIATE") && Execute(db, kSchema) && Execute(db, "COMMIT"))) {
      failure = sqlite3_errcode(db);
      // A half-done schema transaction is rolled back, so the next try starts clean.
      Execute(db, "ROLLBACK");
    }
    if (failure == SQLITE_OK) return true;
    // Extended result codes keep their primary code in the low byte, so every busy variant is
    // retried while other errors fail at once.
    if ((failure & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) return false;
    sqlite3_sleep(1);
  }
}

sqlite3* Open(const std::string& folder) {
  sqlite3* db = nullptr;
  const std::string path = folder + "/registry.db";
  // NOMUTEX leaves serialisation to connection.mutex.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const bool ready = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK &&
                     sqlite3_busy_timeout(db, kBusyMilliseconds) == SQLITE_OK && SetUp(db);
  if (!ready) {
    // The handle is closed even when opening failed, since sqlite3_open_v2 may still hand one
    // back; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

Statement::Statement(sqlite3* db, const char* sql, bool& failed) : failed_(failed) {
  // A failed prepare leaves statement_ null, which turns later binds and steps into no-ops.
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) failed_ = true;
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int64_t value) {
  // next_ numbers parameters from 1 in call order, so Bind(root).Bind(folded) fills the first and
  // second '?'.
  if (statement_ && sqlite3_bind_int64(statement_, next_++, value) != SQLITE_OK) failed_ = true;
  return *this;
}

Statement& Statement::Bind(std::u16string_view text) {
  return Bind(text::BytesOf(text));
}

// Empty bytes are bound as a zero-length blob, never as NULL.
Statement& Statement::Bind(std::string_view bytes) {
  if (!statement_) return *this;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as a FoldCase result may end
  // before the step.
  const int rc = bytes.empty() ? sqlite3_bind_zeroblob(statement_, next_++, 0)
                               : sqlite3_bind_blob64(statement_, next_++, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) failed_ = true;
  return *this;
}

bool Statement::Step() {
  // Once anything has failed, Step does nothing. false means either no more rows or a failure;
  // Database::Failed tells the two apart.
  if (!statement_ || failed_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

int64_t Statement::Integer(int column) {
  return sqlite3_column_int64(statement_, column);
}

std::string Statement::Bytes(int column) {
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A zero-length blob comes back as null data, so an empty value reads as an empty string.
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

std::u16string Statement::Text(int column) {
  return text::WideFromBytes(Bytes(column));
}

LONG Transact(bool write, const std::function<LONG(Database&)>& work) {
  const std::string folder = StateFolder();
  std::lock_guard lock(connection.mutex);
  // A change of state folder closes the old connection, so the new folder's database is opened
  // below.
  if (connection.db && connection.folder != folder) {
    sqlite3_close(connection.db);
    connection.db = nullptr;
  }
  if (!connection.db) {
    connection.db = Open(folder);
    if (!connection.db) return ERROR_REGISTRY_IO_FAILED;
    connection.folder = folder;
  }
  sqlite3* db = connection.db;
  // BEGIN IMMEDIATE takes the write lock at once, waiting through the busy timeout, instead of
  // failing later when a read transaction tries to write.
  if (!Execute(db, write ? "BEGIN IMMEDIATE" : "BEGIN")) return ERROR_REGISTRY_IO_FAILED;
  Database database(db);
  LONG result = work(database);
  // A failed statement overrides the work's own answer, even ERROR_SUCCESS.
  if (database.Failed()) result = ERROR_REGISTRY_IO_FAILED;
  if (result == ERROR_SUCCESS && !Execute(db, "COMMIT")) result = ERROR_REGISTRY_IO_FAILED;
  // Any answer other than success rolls back, including ordinary ones such as
  // ERROR_FILE_NOT_FOUND.
  if (result != ERROR_SUCCESS) Execute(db, "ROLLBACK");
  return result;
}

}  // namespace ce::registry
