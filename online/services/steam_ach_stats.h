// CSteamAchStats: the player's Steam stats and achievements, cached in the game's tables and
// written back to Steam. Used only by CSteamManager.
#pragma once

#include <cstdint>

#include "platform/steam/steam_api.h"

// StatType of a CStatEntry.
enum StatType { STAT_TYPE_INTEGER = 0, STAT_TYPE_FLOATING = 1, STAT_TYPE_AVERAGE_RATE = 2 };

// One achievement as cached here. The texts are copied into the row, cut to fit, while apiName
// points to a string constant and is the key for Steam calls.
struct CAchievementEntry {
  int index;
  const char* apiName;
  char displayName[128];
  char description[256];
  bool achieved;
  int icon;
};

// The type decides which fields count: integers use value, floating stats use floatValue. An
// average rate sends numerator and denominator and gets its result in floatValue.
struct CStatEntry {
  int index;
  int type;  // StatType
  const char* apiName;
  int value;
  float floatValue;
  float avgRateNumerator;
  float avgRateDenominator;
};

struct CGlobalStatEntry {
  int index;
  int type;
  const char* apiName;
  // 64 bits wide, as it is a total over all players and is read through Steam's 64-bit call.
  int64_t value;
};

constexpr int ACHIEVEMENT_COUNT = 23;
constexpr int STAT_ROW_COUNT = 10;
constexpr int GLOBAL_STAT_COUNT = 1;

extern CAchievementEntry g_Achievements[ACHIEVEMENT_COUNT];
extern CStatEntry g_Stats[STAT_ROW_COUNT];
extern CGlobalStatEntry g_GlobalStats[GLOBAL_STAT_COUNT];

// Puts the three tables back to their built-in state (names, nothing achieved, values 0).
void ResetSteamTables();

// Works on tables owned by the caller and keeps only pointers and counts, so it cannot be copied
// and the tables must outlive it.
class CSteamAchStats {
 public:
  CSteamAchStats(CAchievementEntry* achievements, int achievementCount, CStatEntry* stats, int statCount,
                 CGlobalStatEntry* globalStats, int globalStatCount);
  virtual ~CSteamAchStats();
  CSteamAchStats(const CSteamAchStats&) = delete;
  CSteamAchStats& operator=(const CSteamAchStats&) = delete;

  bool RequestUserStats();
  bool RequestGlobalStats();
  bool SetAchievement(const char* apiName, int row);
  bool StoreStats();
  bool StatsValid() const { return m_statsValid != 0; }
  bool GlobalStatsValid() const { return m_globalStatsValid != 0; }

  void OnUserStatsReceived(UserStatsReceived_t* callback);
  void OnUserStatsStored(UserStatsStored_t* callback);
  void OnUserAchievementStored(UserAchievementStored_t* callback);
  void OnGlobalStatsReceived(GlobalStatsReceived_t* result, bool ioFailure);

 private:
  uint64_t m_gameId;
  int m_achievementCount;
  int m_statCount;
  int m_globalStatCount;
  // Set by the first good answer and not cleared again by this class.
  uint8_t m_statsValid;
  // Cleared at the start of each RequestGlobalStats and set again by its answer.
  uint8_t m_globalStatsValid;
  CStatEntry* m_stats;
  CAchievementEntry* m_achievements;
  CGlobalStatEntry* m_globalStats;
  // Bound to one particular request, unlike the callbacks below, which hear every event of their
  // type.
  CCallResult<CSteamAchStats, GlobalStatsReceived_t> m_globalStatsCall;
  CCallback<CSteamAchStats, UserStatsReceived_t> m_userStatsReceived;
  CCallback<CSteamAchStats, UserStatsStored_t> m_userStatsStored;
  CCallback<CSteamAchStats, UserAchievementStored_t> m_userAchievementStored;
};
