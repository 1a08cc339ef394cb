// The service's store in SQLite. Every statement is prepared once and bound with values, never
// built from text that came over the network.
#include <sqlite3.h>

#include <ctime>

#include "server/lobby_store.h"

namespace lobby {

namespace {

// Keeps users, stats, achievements, global totals and leaderboards in an SQLite file. Open must
// succeed before any other method is called: it runs this script, prepares the member statements
// against the tables and seeds the schema's names. After that each method takes a statement
// through Get, binds its values and steps it, and SaveStats wraps its writes in one transaction.
// The script runs at every start, so the tables are made only when missing and existing rows stay.
const char* const kSchemaSql =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS users("
    "  id INTEGER PRIMARY KEY, secret_digest TEXT NOT NULL, persona TEXT NOT NULL,"
    "  created INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS stats("
    "  user INTEGER NOT NULL, name TEXT NOT NULL, ivalue INTEGER NOT NULL, fvalue REAL NOT NULL,"
    "  PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS achievements("
    "  user INTEGER NOT NULL, name TEXT NOT NULL, unlocked INTEGER NOT NULL, PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS global_stats(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS leaderboards(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT "
    "NULL);"
    "CREATE TABLE IF NOT EXISTS leaderboard_entries("
    "  leaderboard INTEGER NOT NULL, user INTEGER NOT NULL, score INTEGER NOT NULL,"
    "  PRIMARY KEY(leaderboard, user));";

// Owns one prepared statement and finalises it at the end; finalising null does nothing, so one
// that was never prepared, after an Open that stopped early, is harmless.
class CStatement {
 public:
  CStatement() = default;
  ~CStatement() { sqlite3_finalize(m_stmt); }
  // Meant to be called once per object: a second call would replace the pointer without finalising
  // the first statement.
  bool Prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
  }
  // Readies the statement for another run. SQLite refuses to bind to a statement that is still
  // mid-run, hence the reset; a reset keeps the old bindings, so they are cleared too and no value
  // of an earlier call can slip into this one. The pointer stays owned by this object.
  sqlite3_stmt* Get() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return m_stmt;
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the call. The explicit
  // length keeps any zero bytes inside the text.
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const unsigned char* p = sqlite3_column_text(s, i);
  // Asked after the text: sqlite3_column_text may convert the value, and the size must be that of
  // the converted form. The bytes are then copied, as the next step or reset invalidates the
  // pointer.
  int n = sqlite3_column_bytes(s, i);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

class CSqliteStore : public ILobbyStore {
 public:
  bool Open(const std::string& path, const AppSchema& schema, std::string& error) {
    // NOMUTEX leaves out SQLite's own lock on the connection, so the caller must not use one store
    // from two threads at once.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle that carries the message; m_database closes
      // it.
      error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
      return false;
    }
    // A lock held by another connection is waited for up to 2000 ms, and the calling thread blocks
    // meanwhile.
    sqlite3_busy_timeout(m_db, 2000);
    char* message = nullptr;
    if (sqlite3_exec(m_db, kSchemaSql, nullptr, nullptr, &message) != SQLITE_OK) {
      error = message ? message : "cannot make the tables";
      sqlite3_free(message);
      return false;
    }
    // Has to follow the script, since preparing fails when a table is missing. The chain stops at
    // the first failure, so sqlite3_errmsg still describes that one.
    bool ok = m_findUser.Prepare(m_db, "SELECT secret_digest FROM users WHERE id=?1") &&
              m_createUser.Prepare(m_db,
                                   "INSERT INTO users(id, secret_digest, persona, created, last_seen) "
                                   "VALUES(?1, ?2, ?3, ?4, ?4)") &&
              m_touchUser.Prepare(m_db, "UPDATE users SET persona=?2, last_seen=?3 WHERE id=?1") &&
              m_loadStats.Prepare(m_db, "SELECT name, ivalue, fvalue FROM stats WHERE user=?1") &&
              m_loadAchievements.Prepare(m_db, "SELECT name, unlocked FROM achievements WHERE user=?1") &&
              m_saveStat.Prepare(
                  m_db,
                  "INSERT INTO stats(user, name, ivalue, fvalue) VALUES(?1, ?2, ?3, ?4) "
                  "ON CONFLICT(user, name) DO UPDATE SET ivalue=excluded.ivalue, fvalue=excluded.fvalue") &&
              m_saveAchievement.Prepare(
                  m_db, "INSERT OR IGNORE INTO achievements(user, name, unlocked) VALUES(?1, ?2, ?3)") &&
              m_addGlobal.Prepare(m_db,
                                  "INSERT INTO global_stats(name, value) VALUES(?1, ?2) "
                                  "ON CONFLICT(name) DO UPDATE SET value=value+excluded.value") &&
              m_loadGlobals.Prepare(m_db, "SELECT name, value FROM global_stats") &&
              m_findBoard.Prepare(m_db, "SELECT id FROM leaderboards WHERE name=?1") &&
              m_countBoard.Prepare(m_db, "SELECT COUNT(*) FROM leaderboard_entries WHERE leaderboard=?1") &&
              m_begin.Prepare(m_db, "BEGIN IMMEDIATE") && m_commit.Prepare(m_db, "COMMIT") &&
              m_rollback.Prepare(m_db, "ROLLBACK");
    if (!ok) {
      error = sqlite3_errmsg(m_db);
      return false;
    }
    // OR IGNORE makes seeding repeatable: a global total at 500 stays 500 after a restart and a
    // board keeps its handle, while a newly named stat starts at 0.
    CStatement seedBoard, seedGlobal;
    if (!seedBoard.Prepare(m_db, "INSERT OR IGNORE INTO leaderboards(name) VALUES(?1)") ||
        !seedGlobal.Prepare(m_db, "INSERT OR IGNORE INTO global_stats(name, value) VALUES(?1, 0)")) {
      error = sqlite3_errmsg(m_db);
      return false;
    }
    for (const std::string& name : schema.leaderboards) {
      sqlite3_stmt* s = seedBoard.Get();
      BindText(s, 1, name);
      if (sqlite3_step(s) != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        return false;
      }
    }
    for (const std::string& name : schema.globalStats) {
      sqlite3_stmt* s = seedGlobal.Get();
      BindText(s, 1, name);
      if (sqlite3_step(s) != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        return false;
      }
    }
    return true;
  }

  int FindUser(uint64_t user, std::string& digest) override {
    sqlite3_stmt* s = m_findUser.Get();
    // SQLite integers are signed, so ids are cast on the way in. An id of 2^63 or more is stored
    // as a negative number and found again through the same cast.
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      digest = ColumnText(s, 0);
      return 1;
    }
    // Done without a row means no such user; any other code is a failure, kept apart so that it is
    // not taken for a new user.
    return rc == SQLITE_DONE ? 0 : -1;
  }

  bool CreateUser(uint64_t user, const std::string& digest, const std::string& persona) override {
    sqlite3_stmt* s = m_createUser.Get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
    BindText(s, 2, digest);
    BindText(s, 3, persona);
    // Parameter 4 fills both created and last_seen.
    sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
    // An id already in the table breaks the primary key, so the step fails and the stored digest
    // stays.
    return sqlite3_step(s) == SQLITE_DONE;
  }

  bool TouchUser(uint64_t user, const std::string& persona) override {
    sqlite3_stmt* s = m_touchUser.Get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
    BindText(s, 2, persona);
    sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(std::time(nullptr)));
    return sqlite3_step(s) == SQLITE_DONE;
  }

  bool LoadStats(uint64_t user, std::map<std::string, StoredStat>& stats,
                 std::map<std::string, uint32_t>& achievements) override {
    stats.clear();
    achievements.clear();
    sqlite3_stmt* s = m_loadStats.Get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      StoredStat v;
      v.ivalue = static_cast<int32_t>(sqlite3_column_int64(s, 1));
      v.fvalue = static_cast<float>(sqlite3_column_double(s, 2));
      stats[ColumnText(s, 0)] = v;
    }
    // The loop ends on an error as well as at the last row. On false the maps may be partly
    // filled; a user without rows gets empty maps and true.
    if (rc != SQLITE_DONE) return false;
    s = m_loadAchievements.Get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      achievements[ColumnText(s, 0)] = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
    return rc == SQLITE_DONE;
  }

  bool SaveStats(uint64_t user, const std::map<std::string, StoredStat>& changed,
                 const std::map<std::string, uint32_t>& unlocked,
                 const std::map<std::string, int64_t>& increments) override {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy database shows here, before there is
    // anything to roll back.
    if (sqlite3_step(m_begin.Get()) != SQLITE_DONE) return false;
    bool ok = true;
    for (const auto& [name, v] : changed) {
      sqlite3_stmt* s = m_saveStat.Get();
      sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
      BindText(s, 2, name);
      sqlite3_bind_int64(s, 3, v.ivalue);
      sqlite3_bind_double(s, 4, v.fvalue);
      // Once one step has failed, ok keeps the later ones from running, and the whole call ends in
      // the rollback below.
      ok = ok && sqlite3_step(s) == SQLITE_DONE;
    }
    // OR IGNORE keeps the first unlock time when an achievement is sent again.
    for (const auto& [name, t] : unlocked) {
      sqlite3_stmt* s = m_saveAchievement.Get();
      sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(user));
      BindText(s, 2, name);
      sqlite3_bind_int64(s, 3, t);
      ok = ok && sqlite3_step(s) == SQLITE_DONE;
    }
    // Increments are added to the stored total, not written over it: 40 with an increment of 3
    // becomes 43.
    for (const auto& [name, d] : increments) {
      sqlite3_stmt* s = m_addGlobal.Get();
      BindText(s, 1, name);
      sqlite3_bind_int64(s, 2, d);
      ok = ok && sqlite3_step(s) == SQLITE_DONE;
    }
    if (!ok) {
      sqlite3_step(m_rollback.Get());
      return false;
    }
    if (sqlite3_step(m_commit.Get()) != SQLITE_DONE) {
      // A commit that fails, for instance on a busy database, can leave the transaction open, and
      // the next BEGIN would then fail.
      sqlite3_step(m_rollback.Get());
      return false;
    }
    return true;
  }

  bool LoadGlobalStats(std::map<std::string, int64_t>& values) override {
    values.clear();
    sqlite3_stmt* s = m_loadGlobals.Get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) values[ColumnText(s, 0)] = sqlite3_column_int64(s, 1);
    return rc == SQLITE_DONE;
  }

  bool FindLeaderboard(const std::string& name, uint64_t& handle, int& entries) override {
    sqlite3_stmt* s = m_findBoard.Get();
    BindText(s, 1, name);
    if (sqlite3_step(s) != SQLITE_ROW) return false;
    handle = static_cast<uint64_t>(sqlite3_column_int64(s, 0));
    s = m_countBoard.Get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(handle));
    // A failed count reads as 0 entries and does not fail the lookup, as the handle is already
    // known.
    entries = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    return handle != 0;
  }

 private:
  // Declared first, so it is closed after every statement is finalised.
  struct CDatabase {
    sqlite3* db = nullptr;
    ~CDatabase() {
      // sqlite3_close refuses to close while statements are unfinalised, which is why the member
      // order matters.
      if (db) sqlite3_close(db);
    }
  } m_database;
  // An alias for the handle inside m_database, so what Open writes here is what gets closed.
  sqlite3*& m_db = m_database.db;
  CStatement m_findUser, m_createUser, m_touchUser, m_loadStats, m_loadAchievements, m_saveStat,
      m_saveAchievement, m_addGlobal, m_loadGlobals, m_findBoard, m_countBoard, m_begin, m_commit, m_rollback;
};

}  // namespace

std::unique_ptr<ILobbyStore> OpenSqliteStore(const std::string& path, const AppSchema& schema,
                                             std::string& error) {
  auto store = std::make_unique<CSqliteStore>();
  // On failure the store is destroyed on return, closing the handle; error is already a copy of
  // the message.
  if (!store->Open(path, schema, error)) return nullptr;
  return store;
}

}  // namespace lobby
