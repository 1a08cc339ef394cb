// The store of the in-process test hub: the same answers as the SQLite store, kept in memory.
#include "server/lobby_store.h"

namespace lobby {

namespace {

// Holds users, their stats and achievements, global totals and leaderboard handles in maps that
// last as long as the object. The constructor seeds the global totals and the handles from the
// schema. CreateUser has to add a user first: TouchUser, LoadStats and SaveStats return false for
// an unknown id.
class CMemoryStore : public ILobbyStore {
 public:
  explicit CMemoryStore(const AppSchema& schema) {
    // Handles start at 1 because the interface promises that a handle is never 0.
    uint64_t handle = 1;
    for (const std::string& name : schema.leaderboards) m_leaderboards[name] = handle++;
    for (const std::string& name : schema.globalStats) m_globals[name] = 0;
  }

  int FindUser(uint64_t user, std::string& digest) override {
    auto it = m_users.find(user);
    if (it == m_users.end()) return 0;
    digest = it->second.digest;
    return 1;
  }
  bool CreateUser(uint64_t user, const std::string& digest, const std::string& persona) override {
    // An existing id is refused, not overwritten, so the digest bound at first contact stays.
    if (m_users.count(user)) return false;
    m_users[user] = User{digest, persona, {}, {}};
    return true;
  }
  bool TouchUser(uint64_t user, const std::string& persona) override {
    auto it = m_users.find(user);
    if (it == m_users.end()) return false;
    it->second.persona = persona;
    return true;
  }
  bool LoadStats(uint64_t user, std::map<std::string, StoredStat>& stats,
                 std::map<std::string, uint32_t>& achievements) override {
    auto it = m_users.find(user);
    if (it == m_users.end()) return false;
    stats = it->second.stats;
    achievements = it->second.achievements;
    return true;
  }
  bool SaveStats(uint64_t user, const std::map<std::string, StoredStat>& changed,
                 const std::map<std::string, uint32_t>& unlocked,
                 const std::map<std::string, int64_t>& increments) override {
    auto it = m_users.find(user);
    // Checked before the first write, so a refused call changes nothing, the globals included.
    if (it == m_users.end()) return false;
    for (const auto& [name, v] : changed) it->second.stats[name] = v;
    // emplace leaves an existing entry alone: unlocked at 100 and sent again with 200, it stays
    // 100.
    for (const auto& [name, t] : unlocked) it->second.achievements.emplace(name, t);
    // A name not yet in the map starts at 0 and then takes the increment.
    for (const auto& [name, d] : increments) m_globals[name] += d;
    return true;
  }
  bool LoadGlobalStats(std::map<std::string, int64_t>& values) override {
    values = m_globals;
    return true;
  }
  bool FindLeaderboard(const std::string& name, uint64_t& handle, int& entries) override {
    auto it = m_leaderboards.find(name);
    if (it == m_leaderboards.end()) return false;
    handle = it->second;
    // No leaderboard entries are held here, so the count is 0 for every board.
    entries = 0;
    return true;
  }

 private:
  struct User {
    std::string digest;
    std::string persona;
    std::map<std::string, StoredStat> stats;
    std::map<std::string, uint32_t> achievements;
  };
  std::map<uint64_t, User> m_users;
  std::map<std::string, int64_t> m_globals;
  std::map<std::string, uint64_t> m_leaderboards;
};

}  // namespace

std::unique_ptr<ILobbyStore> MakeMemoryStore(const AppSchema& schema) {
  return std::make_unique<CMemoryStore>(schema);
}

}  // namespace lobby
