// CSteamManager: starts and stops the Steam services, pumps their callbacks once per frame and
// keeps the player's stats and achievements (CSteamAchStats) and the leaderboard handle
// (CSteamLeaderboards).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/steam/steam_identity.h"

class CSteamAchStats;
class CSteamLeaderboards;

// Row numbers of the achievement table (the argument of UnlockAchievement).
enum AchievementIndex {
  ACH_INDEX_VLMR = 0,
  ACH_INDEX_THROWGONKO = 1,
  ACH_INDEX_PHANTOMCARD = 2,
  ACH_INDEX_MIX = 3,
  ACH_INDEX_TRADER = 4,
  ACH_INDEX_COLLECTOR = 5,
  ACH_INDEX_HOARDER = 6,
  ACH_INDEX_CHAINFUSION = 7,
  ACH_INDEX_SHIELDCOUNTER = 8,
  ACH_INDEX_FIRSTFRIEND = 9,
  ACH_INDEX_FLYINGFRIEND = 10,
  ACH_INDEX_COMEDYTRIO = 11,
  ACH_INDEX_UNBREAKABLE = 12,
  ACH_INDEX_NEWWINDS = 13,
  ACH_INDEX_SANTA = 14,
  ACH_INDEX_FEATHERSFLIGHT = 15,
  ACH_INDEX_FULLYGROWN = 16,
  ACH_INDEX_MADEOFSTEEL = 17,
  ACH_INDEX_PARTYOFONE = 18,
  ACH_INDEX_PARITY = 19,
  ACH_INDEX_REVERSAL = 20,
  ACH_INDEX_CHAMPION = 21,
  ACH_INDEX_STRONGEST = 22,
  ACH_COUNT = 23,
};

// Row numbers of the stat table (the argument of UpdateStat and GetStat).
enum StatIndex {
  STAT_INDEX_LEVEL = 0,
  STAT_INDEX_EXP = 1,
  STAT_INDEX_ONLINE_GAMES = 2,
  STAT_INDEX_ONLINE_GAMES_WINS = 3,
  STAT_INDEX_ONLINE_GAMES_DRAWS = 4,
  STAT_INDEX_GAMES = 5,
  STAT_INDEX_GAMES_WINS = 6,
  STAT_INDEX_GAMES_DRAWS = 7,
  STAT_INDEX_UNIQUE_CHARACTERS = 8,
  STAT_INDEX_HIGHEST_CARDS_OWNED = 9,
  STAT_COUNT = 10,
};

// Progress flag of UpdateStat: the collection scan passes 1 (show) or 0 (don't); every other
// caller passes -1.
enum { STAT_PROGRESS_SHOW = 1, STAT_PROGRESS_HIDE = 0, STAT_PROGRESS_NONE = -1 };

class CSteamManager {
 public:
  CSteamManager();
  ~CSteamManager();  // Shutdown
  CSteamManager(const CSteamManager&) = delete;
  CSteamManager& operator=(const CSteamManager&) = delete;

  bool Initialize();
  bool IsInitialized() const;
  bool IsReady() const;  // initialised and Steam running
  bool IsLoggedOn() const;
  void RunCallbacks();
  void Shutdown();

  void UnlockAchievement(int index);  // 1..22; row 0 follows when 1..22 are all set
  void UpdateStat(int stat, int value, int progressFlag, bool storeNow);
  int GetStat(int index) const;  // -1 when not ready, not logged on or out of range
  int GetRequiredExp(int level) const;

  CSteamAchStats* GetAchStats() const { return m_achStats; }
  CSteamLeaderboards* GetLeaderboards() const { return m_leaderboards; }

 private:
  // What the game reported before Steam's copy of the stats arrived: applied again on top of
  // Steam's values once they are there, so nothing the player earned meanwhile is lost.
  struct CEarlyReport {
    bool unlock;
    int index;
    int value;
    int progressFlag;
    bool storeNow;
  };
  void ApplyEarlyReports();
  void RequestStatsWhileMissing();

  uint8_t m_initialized = 0;
  CSteamAchStats* m_achStats = nullptr;
  CSteamLeaderboards* m_leaderboards = nullptr;
  std::vector<CEarlyReport> m_earlyReports;
  uint32_t m_lastStatsRequest = 0;
  bool m_inUpdateStat = false;
};

extern CSteamManager* g_SteamManager;

// Whether the lobby service can be used now: it answers, the manager is started (a start is
// tried again while it is not, so a player whose service comes up after the game can still go
// online) and the user is logged on. Otherwise false with the reason in message (the
// unreachable text below, "Couldn't log on to the lobby service." or "Not logged on to the
// lobby service."); on success message is unchanged.
bool CheckSteamStatus(std::wstring& message);
// The service's address from the identity file, "host:port" ("[v6]:port"), the default port
// when the file names none.
std::wstring LobbyServiceAddressText(const CSteamIdentity& identity);
// "Can't reach the lobby service at <address>." with the current user's address.
std::wstring UnreachableServiceText();
