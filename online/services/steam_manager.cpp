/*
 * Starts and stops the Steam API, drives its callbacks and passes the player's progress on to it.
 * Reports enter through UnlockAchievement and UpdateStat, which act at once and, as long as
 * Steam's stats are missing, also queue a copy in m_earlyReports. RunCallbacks, called regularly,
 * replays that queue once the stats are valid and until then asks for them again. CheckSteamStatus
 * is the gate for online play: it retries a start that has not succeeded and puts the first
 * obstacle it meets into words.
 */
#include "online/services/steam_manager.h"

#include "online/services/steam_ach_stats.h"
#include "online/services/steam_leaderboards.h"
#include "platform/os/os.h"
#include "platform/steam/steam_api.h"
#include "platform/steam/steam_client.h"
#include "platform/wire/lobby_protocol.h"

CSteamManager* g_SteamManager = nullptr;

namespace {

// How often the stats are asked for again while logged on without them.
constexpr uint32_t STATS_REQUEST_INTERVAL_MS = 5000;
// A bound on what waits for the stats; the oldest reports beyond it are dropped.
constexpr size_t MAX_EARLY_REPORTS = 256;

}  // namespace

CSteamManager::CSteamManager() {}

CSteamManager::~CSteamManager() {
  Shutdown();
}

bool CSteamManager::Initialize() {
  if (!SteamAPI_IsSteamRunning() || !SteamAPI_Init()) {
    DebugLog("CSteamManager::Initialize: Steam is not running or did not start.");
    // Objects of an earlier start are given up, never left dangling.
    delete m_achStats;
    delete m_leaderboards;
    m_achStats = nullptr;
    m_leaderboards = nullptr;
    return false;
  }
  delete m_achStats;
  delete m_leaderboards;
  m_achStats = new CSteamAchStats(g_Achievements, ACHIEVEMENT_COUNT, g_Stats, STAT_ROW_COUNT, g_GlobalStats,
                                  GLOBAL_STAT_COUNT);
  m_leaderboards = new CSteamLeaderboards(g_Leaderboards, LEADERBOARD_COUNT);
  // The interval counts from the start, so RequestStatsWhileMissing waits at least 5 seconds
  // before its first request.
  m_lastStatsRequest = OsGetTickCount();
  m_initialized = 1;
  return true;
}

bool CSteamManager::IsInitialized() const {
  return m_initialized != 0;
}

bool CSteamManager::IsReady() const {
  return m_initialized != 0 && SteamAPI_IsSteamRunning();
}

bool CSteamManager::IsLoggedOn() const {
  ISteamUser* user = SteamUser();
  return user && user->BLoggedOn();
}

void CSteamManager::RunCallbacks() {
  if (!SteamAPI_IsSteamRunning()) return;
  SteamAPI_RunCallbacks();
  if (!m_initialized || !m_achStats) return;
  if (m_achStats->StatsValid()) {
    ApplyEarlyReports();
  } else {
    RequestStatsWhileMissing();
  }
}

void CSteamManager::RequestStatsWhileMissing() {
  if (!IsLoggedOn()) return;
  uint32_t now = OsGetTickCount();
  // Unsigned subtraction keeps the age right when the 32-bit tick count wraps: from 0xFFFFF000 to
  // 0x00000400 it gives 5120 ms, which is past the interval.
  if (now - m_lastStatsRequest < STATS_REQUEST_INTERVAL_MS) return;
  m_lastStatsRequest = now;
  DebugLog("CSteamManager: user stats not received yet, asking again.");
  m_achStats->RequestUserStats();
}

void CSteamManager::ApplyEarlyReports() {
  if (m_earlyReports.empty()) return;
  std::vector<CEarlyReport> reports;
  // The queue is emptied before the replay, since UnlockAchievement and UpdateStat can append to
  // m_earlyReports, which would invalidate a loop running over it.
  reports.swap(m_earlyReports);
  bool store = false;
  for (const CEarlyReport& r : reports) {
    if (r.unlock) {
      UnlockAchievement(r.index);
    } else {
      // The report's own storeNow is held back and gathered in store, so a long queue costs one
      // StoreStats call.
      UpdateStat(r.index, r.value, r.progressFlag, false);
      store = store || r.storeNow;
    }
  }
  if (store) m_achStats->StoreStats();
}

void CSteamManager::Shutdown() {
  if (SteamAPI_IsSteamRunning()) SteamAPI_Shutdown();
  if (m_initialized) {
    delete m_achStats;
    delete m_leaderboards;
    // Nulling keeps a second call, such as the destructor's after an explicit Shutdown, from
    // deleting twice, and lets the m_achStats tests in the other methods stop early.
    m_achStats = nullptr;
    m_leaderboards = nullptr;
  }
}

void CSteamManager::UnlockAchievement(int index) {
  if (!IsReady() || !IsLoggedOn() || !m_achStats) {
    DebugLog("UnlockAchievement(%d): Steam is not ready.", index);
    return;
  }
  if (index < 1 || index >= ACHIEVEMENT_COUNT) return;
  // Unlocks that follow from a stat are derived again when the early stat report is applied.
  if (!m_achStats->StatsValid() && !m_inUpdateStat && m_earlyReports.size() < MAX_EARLY_REPORTS)
    m_earlyReports.push_back(CEarlyReport{true, index, 0, 0, false});
  m_achStats->SetAchievement(g_Achievements[index].apiName, index);
  if (!g_Achievements[0].achieved) {
    int count = 0;
    // The loop stops at the first row not achieved, so count reaches the full number only when
    // every row from 1 up is set.
    for (int i = 1; i < ACHIEVEMENT_COUNT && g_Achievements[i].achieved; ++i) ++count;
    if (count == ACHIEVEMENT_COUNT - 1) m_achStats->SetAchievement(g_Achievements[0].apiName, 0);
  }
}

void CSteamManager::UpdateStat(int stat, int value, int progressFlag, bool storeNow) {
  if (!IsReady() || !IsLoggedOn() || !m_achStats || stat < 0 || stat >= STAT_ROW_COUNT) return;
  if (!m_achStats->StatsValid() && m_earlyReports.size() < MAX_EARLY_REPORTS)
    m_earlyReports.push_back(CEarlyReport{false, stat, value, progressFlag, storeNow});
  // What value means depends on the row: for unique characters and highest cards owned it is a
  // current count, and only a higher one replaces the record; for the others it is an amount to
  // add.
  CStatEntry& row = g_Stats[stat];
  ISteamUserStats* stats = SteamUserStats();
  m_inUpdateStat = true;
  switch (stat) {
    case STAT_INDEX_GAMES_WINS:
      row.value += value;
      if (row.value >= 100) {
        UnlockAchievement(ACH_INDEX_CHAMPION);
      } else if ((row.value == 25 || row.value == 50 || row.value == 75) && stats) {
        stats->IndicateAchievementProgress("ACH_CHAMPION", static_cast<uint32_t>(row.value), 100);
      }
      break;
    case STAT_INDEX_UNIQUE_CHARACTERS: {
      if (value > row.value) row.value = value;
      // Each threshold is tested on its own, so a first report of 50 or more also earns the
      // smaller achievement.
      if (value >= 50) UnlockAchievement(ACH_INDEX_COLLECTOR);
      if (value == 25 && row.value <= 25 && progressFlag == STAT_PROGRESS_SHOW && stats) {
        stats->IndicateAchievementProgress("ACH_COLLECTOR", 25, 50);
      } else if (value >= 10) {
        UnlockAchievement(ACH_INDEX_TRADER);
      }
      break;
    }
    case STAT_INDEX_HIGHEST_CARDS_OWNED:
      if (value > row.value) row.value = value;
      if (value >= 100) {
        UnlockAchievement(ACH_INDEX_HOARDER);
      } else if (value == 50 && row.value <= 50 && progressFlag == STAT_PROGRESS_SHOW && stats) {
        // row.value was raised to at least value above, so the test for at most 50 passes only if
        // 50 is the best count so far: with a record of 80, a report of 50 shows nothing.
        stats->IndicateAchievementProgress("ACH_HOARDER", 50, 100);
      }
      break;
    default:
      row.value += value;
      break;
  }
  m_inUpdateStat = false;
  if (storeNow) m_achStats->StoreStats();
}

int CSteamManager::GetStat(int index) const {
  if (!IsReady() || !IsLoggedOn() || index < 0 || index >= STAT_ROW_COUNT) return -1;
  return g_Stats[index].value;
}

int CSteamManager::GetRequiredExp(int level) const {
  if (!IsReady() || !IsLoggedOn()) return -1;
  // A level outside 1 to 998 stands for the player's own level; -2 is returned only if that stored
  // level is out of range too.
  if (level <= 0 || level >= 999) level = g_Stats[STAT_INDEX_LEVEL].value;
  if (level < 1 || level > 998) return -2;
  int sum = 0;
  // Totals all levels up to the given one: level 2 gives 70 + 85 = 155. The highest, 998, gives
  // 7532405, well within int.
  for (int i = 1; i <= level; ++i) sum += 15 * i + 55;
  return sum;
}

std::wstring LobbyServiceAddressText(const CSteamIdentity& identity) {
  const std::string& host = identity.serviceHost;
  const uint16_t port = identity.servicePort != 0 ? identity.servicePort : lobby::kDefaultPort;
  // The port is kept apart from the host, so a colon in the host marks an IPv6 address, which
  // needs brackets to keep its colons distinct from the port's.
  const bool v6 = host.find(':') != std::string::npos;
  return Utf8ToWide((v6 ? "[" + host + "]" : host) + ":" + std::to_string(port));
}

std::wstring UnreachableServiceText() {
  return L"Can't reach the lobby service at " + LobbyServiceAddressText(SteamClient_Current()->Identity()) +
         L".";
}

bool CheckSteamStatus(std::wstring& message) {
  if (!SteamAPI_IsSteamRunning()) {
    message = UnreachableServiceText();
    return false;
  }
  if (!g_SteamManager || (!g_SteamManager->IsInitialized() && !g_SteamManager->Initialize())) {
    message = L"Couldn't log on to the lobby service.";
    return false;
  }
  if (!g_SteamManager->IsLoggedOn()) {
    message = L"Not logged on to the lobby service.";
    return false;
  }
  return true;
}
