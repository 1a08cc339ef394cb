// What the lobby service knows of the game it serves: its application id, the stats and
// achievements a user may store, the global stats and the leaderboards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lobby {

struct StatSchema {
  const char* name;
  uint8_t type;  // StatType
  int32_t defaultValue;
  int32_t minValue;
  int32_t maxValue;
  bool incrementOnly;     // a store that lowers it is refused
  const char* aggregate;  // global stat that sums its increases, or null
  int32_t maxChange;      // the largest change one store may make
};

struct AchievementSchema {
  const char* name;
  const char* displayName;
  const char* description;
};

struct AppSchema {
  uint32_t appId;
  std::vector<StatSchema> stats;
  std::vector<AchievementSchema> achievements;
  std::vector<std::string> globalStats;
  std::vector<std::string> leaderboards;
  // The lobby keys a lobby list carries: the ones the game's lobby browser reads.
  std::vector<std::string> listKeys;
};

const AppSchema& GameSchema();
const StatSchema* FindStatSchema(const AppSchema& schema, const std::string& name);
const AchievementSchema* FindAchievementSchema(const AppSchema& schema, const std::string& name);

}  // namespace lobby
