/*
 * Mirrors the player's Steam achievements and stats in global tables and sends changes back. The
 * tables get their built-in rows at program start. Constructing the object registers the callbacks
 * and asks Steam for the user's and the global figures, which arrive later and fill the tables.
 * Until the user's figures have arrived, SetAchievement and StoreStats refuse to write.
 */
#include "online/services/steam_ach_stats.h"

#include <cstring>

#include "platform/os/os.h"

// Row number = index = the argument of CSteamManager::UnlockAchievement.
CAchievementEntry g_Achievements[ACHIEVEMENT_COUNT];
// Row number = index = the argument of CSteamManager::UpdateStat and GetStat.
CStatEntry g_Stats[STAT_ROW_COUNT];
CGlobalStatEntry g_GlobalStats[GLOBAL_STAT_COUNT];

namespace {

// The position in the list becomes the row number, so inserting an entry in the middle renumbers
// those after it. A list shorter than ACHIEVEMENT_COUNT would compile and leave null names at the
// end.
struct CAchievementRow {
  const char* apiName;
  const char* displayName;
};

// clang-format off
const CAchievementRow kAchievementRows[ACHIEVEMENT_COUNT] = {
    {"ACH_VLMR",           "Vellamor!"},
    {"ACH_THROWGONKO",     "Who Threw the First Gonko?"},
    {"ACH_PHANTOMCARD",    "The Phantom Card"},
    {"ACH_MIX",            "Mix Us"},
    {"ACH_TRADER",         "Trader"},
    {"ACH_COLLECTOR",      "Collector"},
    {"ACH_HOARDER",        "Hoarder"},
    {"ACH_CHAINFUSION",    "Chain Fusion"},
    {"ACH_SHIELDCOUNTER",  "Shield Counter!"},
    {"ACH_FIRSTFRIEND",    "The First Friend"},
    {"ACH_FLYINGFRIEND",   "A Flying Friend"},
    {"ACH_COMEDYTRIO",     "Comedy Trio"},
    {"ACH_UNBREAKABLE",    "Unbreakable"},
    {"ACH_NEWWINDS",       "New Winds"},
    {"ACH_SANTA",          "Santa of Miracles"},
    {"ACH_FEATHERSFLIGHT", "Feather's Flight"},
    {"ACH_FULLYGROWN",     "Fully Grown"},
    {"ACH_MADEOFSTEEL",    "Made of Steel"},
    {"ACH_PARTYOFONE",     "Party of One"},
    {"ACH_PARITY",         "Parity"},
    {"ACH_REVERSAL",       "Reversal"},
    {"ACH_CHAMPION",       "Champion"},
    {"ACH_STRONGEST",      "Mark of the Strongest"},
};

const char* const kStatNames[STAT_ROW_COUNT] = {
    "STAT_LEVEL",       "STAT_EXP",        "STAT_ONLINE_GAMES", "STAT_ONLINE_GAMES_WINS", "STAT_ONLINE_GAMES_DRAWS",
    "STAT_GAMES",       "STAT_GAMES_WINS", "STAT_GAMES_DRAWS",  "STAT_UNIQUE_CHARACTERS", "STAT_HIGHEST_CARDS_OWNED",
};
// clang-format on

void CopyCut(char* dest, size_t capacity, const char* text) {
  // A missing text is treated as an empty one, so strlen never sees null.
  if (!text) text = "";
  size_t n = std::strlen(text);
  // One byte is kept for the terminator: a capacity of 128 takes 127 characters. The capacity must
  // be at least 1, or the subtraction wraps round.
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(dest, text, n);
  dest[n] = 0;
}

// Its constructor runs during static initialisation, so the tables are filled before main. The
// name arrays it reads are constant data and ready by then.
struct CTablesAtStart {
  CTablesAtStart() { ResetSteamTables(); }
} g_TablesAtStart;

}  // namespace

void ResetSteamTables() {
  for (int i = 0; i < ACHIEVEMENT_COUNT; ++i) {
    CAchievementEntry& row = g_Achievements[i];
    row.index = i;
    row.apiName = kAchievementRows[i].apiName;
    // The built-in name serves until OnUserStatsReceived replaces it with the one Steam returns.
    CopyCut(row.displayName, sizeof row.displayName, kAchievementRows[i].displayName);
    row.description[0] = 0;
    row.achieved = false;
    row.icon = 0;
  }
  for (int i = 0; i < STAT_ROW_COUNT; ++i)
    g_Stats[i] = CStatEntry{i, STAT_TYPE_INTEGER, kStatNames[i], 0, 0.0f, 0.0f, 0.0f};
  // The index field is 10 although the row is at position 0; this class reaches global stats by
  // position.
  g_GlobalStats[0] = CGlobalStatEntry{10, STAT_TYPE_INTEGER, "GSTAT_ONLINE_GAMES_TOTAL", 0};
}

// The tables are borrowed and must outlive the object. The callbacks are registered in the
// initialiser list, before the requests in the body can be answered. Without SteamUtils the game
// id is 0, and answers for a real game id are then ignored.
CSteamAchStats::CSteamAchStats(CAchievementEntry* achievements, int achievementCount, CStatEntry* stats,
                               int statCount, CGlobalStatEntry* globalStats, int globalStatCount)
    : m_gameId(SteamUtils() ? SteamUtils()->GetAppID() : 0),
      m_achievementCount(achievementCount),
      m_statCount(statCount),
      m_globalStatCount(globalStatCount),
      m_statsValid(0),
      m_globalStatsValid(0),
      m_stats(stats),
      m_achievements(achievements),
      m_globalStats(globalStats),
      m_userStatsReceived(this, &CSteamAchStats::OnUserStatsReceived),
      m_userStatsStored(this, &CSteamAchStats::OnUserStatsStored),
      m_userAchievementStored(this, &CSteamAchStats::OnUserAchievementStored) {
  RequestUserStats();
  RequestGlobalStats();
}

// Ends the callbacks and the pending global request so that no answer is delivered to a destroyed
// object.
CSteamAchStats::~CSteamAchStats() {
  m_userStatsReceived.Unregister();
  m_userStatsStored.Unregister();
  m_userAchievementStored.Unregister();
  m_globalStatsCall.Cancel();
}

// True means only that the request went out; the tables are filled when OnUserStatsReceived runs.
bool CSteamAchStats::RequestUserStats() {
  if (!SteamAPI_IsSteamRunning() || !SteamUserStats() || !SteamUser() || !SteamUser()->BLoggedOn()) {
    DebugLog("RequestUserStats: Steam is not ready.");
    return false;
  }
  return SteamUserStats()->RequestCurrentStats();
}

bool CSteamAchStats::RequestGlobalStats() {
  // Cleared before the checks, so after a failed request the older global values no longer count
  // as valid.
  m_globalStatsValid = 0;
  if (!SteamAPI_IsSteamRunning() || !SteamUserStats() || !SteamUser() || !SteamUser()->BLoggedOn()) {
    DebugLog("RequestGlobalStats: Steam is not ready.");
    return false;
  }
  // The argument is the number of days of history wanted; 0 asks for the totals alone.
  SteamAPICall_t call = SteamUserStats()->RequestGlobalStats(0);
  m_globalStatsCall.Set(call, this, &CSteamAchStats::OnGlobalStatsReceived);
  return true;
}

// True only when this call newly set the achievement and the store was accepted; one already
// achieved gives false. The name and the row are not compared, so the caller must pass a matching
// pair.
bool CSteamAchStats::SetAchievement(const char* apiName, int row) {
  if (!SteamAPI_IsSteamRunning() || row < 0 || row >= m_achievementCount) return false;
  bool result = false;
  if (m_statsValid && !m_achievements[row].achieved && SteamUserStats()) {
    // This changes only Steam's local copy; StoreStats sends it. The row is marked achieved only
    // after that succeeds, so a failed attempt can be repeated.
    SteamUserStats()->SetAchievement(apiName);
    result = SteamUserStats()->StoreStats();
  }
  if (result)
    m_achievements[row].achieved = true;
  else
    DebugLog("SetAchievement: %s not stored.", apiName);
  return result;
}

bool CSteamAchStats::StoreStats() {
  // Before the first answer the table still holds its built-in zeros, and sending those would
  // overwrite the player's real figures.
  if (!SteamAPI_IsSteamRunning() || !m_statsValid || !SteamUserStats()) return false;
  ISteamUserStats* stats = SteamUserStats();
  for (int i = 0; i < m_statCount; ++i) {
    CStatEntry& row = m_stats[i];
    switch (row.type) {
      case STAT_TYPE_INTEGER:
        stats->SetStat(row.apiName, static_cast<int32_t>(row.value));
        break;
      case STAT_TYPE_FLOATING:
        stats->SetStat(row.apiName, row.floatValue);
        break;
      case STAT_TYPE_AVERAGE_RATE:
        // Steam works out the average from the amount and the time passed in, so the result is
        // read back into floatValue.
        stats->UpdateAvgRateStat(row.apiName, row.avgRateNumerator,
                                 static_cast<double>(row.avgRateDenominator));
        stats->GetStat(row.apiName, &row.floatValue);
        break;
      default:
        break;
    }
  }
  // True means that the upload was started; its outcome arrives in OnUserStatsStored.
  return stats->StoreStats();
}

void CSteamAchStats::OnUserStatsReceived(UserStatsReceived_t* callback) {
  // Stats callbacks can concern another game, so the id is compared first.
  if (!SteamAPI_IsSteamRunning() || !callback || callback->m_nGameID != m_gameId) return;
  if (callback->m_eResult != k_EResultOK) {
    DebugLog("OnUserStatsReceived: result %d.", static_cast<int>(callback->m_eResult));
    return;
  }
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  m_statsValid = 1;
  for (int i = 0; i < m_achievementCount; ++i) {
    CAchievementEntry& row = m_achievements[i];
    stats->GetAchievement(row.apiName, &row.achieved);
    CopyCut(row.displayName, sizeof row.displayName,
            stats->GetAchievementDisplayAttribute(row.apiName, "name"));
    CopyCut(row.description, sizeof row.description,
            stats->GetAchievementDisplayAttribute(row.apiName, "desc"));
  }
  for (int i = 0; i < m_statCount; ++i) {
    CStatEntry& row = m_stats[i];
    if (row.type == STAT_TYPE_INTEGER) {
      int32_t v = 0;
      // Read through a local, so a failed read leaves the former value in the table.
      if (stats->GetStat(row.apiName, &v)) row.value = v;
    } else if (row.type == STAT_TYPE_FLOATING || row.type == STAT_TYPE_AVERAGE_RATE) {
      stats->GetStat(row.apiName, &row.floatValue);
    }
  }
}

void CSteamAchStats::OnUserStatsStored(UserStatsStored_t* callback) {
  if (!callback || callback->m_nGameID != m_gameId) return;
  if (callback->m_eResult == k_EResultInvalidParam) {
    // Steam reverted the stats that broke a constraint: follow its values.
    UserStatsReceived_t received{};
    // The made-up answer needs this game's id and an OK result, or OnUserStatsReceived would
    // return before reading anything.
    received.m_nGameID = m_gameId;
    received.m_eResult = k_EResultOK;
    if (SteamUser()) received.m_steamIDUser = SteamUser()->GetSteamID();
    OnUserStatsReceived(&received);
  }
}

void CSteamAchStats::OnUserAchievementStored(UserAchievementStored_t*) {}

void CSteamAchStats::OnGlobalStatsReceived(GlobalStatsReceived_t* result, bool) {
  if (!result || result->m_nGameID != m_gameId || result->m_eResult != k_EResultOK) {
    DebugLog("OnGlobalStatsReceived: no global stats.");
    return;
  }
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  m_globalStatsValid = 1;
  for (int i = 0; i < m_globalStatCount; ++i) {
    int64_t v = 0;
    // A stat that cannot be read keeps its former value, although the whole set is already marked
    // valid.
    if (stats->GetGlobalStat(m_globalStats[i].apiName, &v)) m_globalStats[i].value = v;
  }
}
