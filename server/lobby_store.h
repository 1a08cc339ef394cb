// Where the lobby service keeps what outlives a connection: users bound to their secrets,
// stats, achievements, global stats and leaderboards. SQLite for the service; memory for the
// in-process test hub.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "server/lobby_schema.h"

namespace lobby {

struct StoredStat {
  int32_t ivalue = 0;
  float fvalue = 0.0f;
};

class ILobbyStore {
 public:
  virtual ~ILobbyStore() = default;
  // 1 with the secret's digest when the user exists, 0 when not, -1 on a failure.
  virtual int FindUser(uint64_t user, std::string& secretDigest) = 0;
  virtual bool CreateUser(uint64_t user, const std::string& secretDigest, const std::string& persona) = 0;
  virtual bool TouchUser(uint64_t user, const std::string& persona) = 0;
  virtual bool LoadStats(uint64_t user, std::map<std::string, StoredStat>& stats,
                         std::map<std::string, uint32_t>& achievements) = 0;
  // One transaction: all of it is kept or none.
  virtual bool SaveStats(uint64_t user, const std::map<std::string, StoredStat>& changed,
                         const std::map<std::string, uint32_t>& unlocked,
                         const std::map<std::string, int64_t>& globalIncrements) = 0;
  virtual bool LoadGlobalStats(std::map<std::string, int64_t>& values) = 0;
  // The handle (never 0) and entry count of a leaderboard the schema names.
  virtual bool FindLeaderboard(const std::string& name, uint64_t& handle, int& entries) = 0;
};

// In memory, for the test hub.
std::unique_ptr<ILobbyStore> MakeMemoryStore(const AppSchema& schema);
// In an SQLite file (made when missing); null with a message when it cannot be opened.
std::unique_ptr<ILobbyStore> OpenSqliteStore(const std::string& path, const AppSchema& schema,
                                             std::string& error);

}  // namespace lobby
