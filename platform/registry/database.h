// The registry database: one SQLite file, registry.db in the state folder, in WAL mode so
// that programs read while another writes; writers wait for each other (busy time-out).
//
//   keys(id, root, folded, path)            a key's path below its root, as UTF-16 bytes:
//                                           case-folded for lookups and as first spelled
//   vals(id, key, folded, name, type, data) values in the order they were first set
//
// Each root has a key row with the empty path. Deleting a key deletes its values.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ce/types.h"

namespace ce::registry {

// One prepared statement. A failed step marks the database failed, and the whole
// transaction is then rolled back and reported as ERROR_REGISTRY_IO_FAILED.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, bool& failed);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int64_t value);
  Statement& Bind(std::u16string_view text);  // as UTF-16 bytes
  Statement& Bind(std::string_view bytes);
  // Answers true while a row is available.
  bool Step();
  int64_t Integer(int column);
  std::string Bytes(int column);
  std::u16string Text(int column);

 private:
  sqlite3_stmt* statement_ = nullptr;
  int next_ = 1;
  bool& failed_;
};

class Database {
 public:
  explicit Database(sqlite3* db) : db_(db) {}
  Statement Prepare(const char* sql) { return Statement(db_, sql, failed_); }
  int64_t LastInsertId() { return sqlite3_last_insert_rowid(db_); }
  int Changes() { return sqlite3_changes(db_); }
  bool Failed() const { return failed_; }

 private:
  sqlite3* db_;
  bool failed_ = false;
};

// Runs `work` as one transaction on the registry of the current state folder and answers
// its result. The transaction commits only when `work` answers ERROR_SUCCESS; a database
// failure answers ERROR_REGISTRY_IO_FAILED. Writers take the write lock at the start.
LONG Transact(bool write, const std::function<LONG(Database&)>& work);

}  // namespace ce::registry
