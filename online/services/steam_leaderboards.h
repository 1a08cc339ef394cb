// CSteamLeaderboards: looks up the game's leaderboard handles, one find at a time. The game
// uploads and downloads no scores. Used only by CSteamManager.
#pragma once

#include <cstdint>

#include "platform/steam/steam_api.h"

struct CLeaderboardEntry {
  int index;
  const char* name;
  uint64_t handle;  // 0 until found
};

constexpr int LEADERBOARD_COUNT = 1;
extern CLeaderboardEntry g_Leaderboards[LEADERBOARD_COUNT];

class CSteamLeaderboards {
 public:
  CSteamLeaderboards(CLeaderboardEntry* table, int count);
  virtual ~CSteamLeaderboards();
  CSteamLeaderboards(const CSteamLeaderboards&) = delete;
  CSteamLeaderboards& operator=(const CSteamLeaderboards&) = delete;

  void FindNextLeaderboard();
  void OnLeaderboardFound(LeaderboardFindResult_t* result, bool ioFailure);
  bool FindInFlight() const { return m_findInFlight != 0; }

 private:
  CLeaderboardEntry* m_table;
  int m_count;
  uint8_t m_findInFlight;
  CCallResult<CSteamLeaderboards, LeaderboardFindResult_t> m_findCall;
};
