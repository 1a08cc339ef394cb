/*
 * Fills a table of leaderboard names with Steam handles by a chain of asynchronous finds. The
 * constructor starts the first one, and each answer that matches a row starts the next, until no
 * row has handle 0.
 */
#include "online/services/steam_leaderboards.h"

#include <cstring>

#include "platform/os/os.h"

CLeaderboardEntry g_Leaderboards[LEADERBOARD_COUNT] = {
    {0, "LEADERBOARD_GAMES_PLAYED", 0},
};

CSteamLeaderboards::CSteamLeaderboards(CLeaderboardEntry* table, int count)
    : m_table(table), m_count(count), m_findInFlight(0) {
  // A handle of 0 marks a row still to be found, so leftovers from an earlier object must go
  // before the search starts.
  for (int i = 0; i < m_count; ++i) m_table[i].handle = 0;
  FindNextLeaderboard();
}

CSteamLeaderboards::~CSteamLeaderboards() {
  m_findCall.Cancel();
}

// Requests the first row without a handle and returns; the in-flight flag keeps a second call from
// replacing the pending one.
void CSteamLeaderboards::FindNextLeaderboard() {
  if (!SteamAPI_IsSteamRunning() || m_findInFlight) return;
  for (int i = 0; i < m_count; ++i) {
    if (m_table[i].handle != 0) continue;
    ISteamUserStats* stats = SteamUserStats();
    if (!stats) return;
    SteamAPICall_t call = stats->FindLeaderboard(m_table[i].name);
    if (call == k_uAPICallInvalid) {
      DebugLog("FindLeaderboard: %s not requested.", m_table[i].name);
      return;
    }
    m_findCall.Set(call, this, &CSteamLeaderboards::OnLeaderboardFound);
    m_findInFlight = 1;
    return;
  }
}

void CSteamLeaderboards::OnLeaderboardFound(LeaderboardFindResult_t* result, bool ioFailure) {
  if (!SteamAPI_IsSteamRunning()) return;
  // Cleared before the result is judged, so a failed find does not block a later attempt.
  m_findInFlight = 0;
  if (!result || !result->m_bLeaderboardFound || ioFailure) {
    DebugLog("OnLeaderboardFound: leaderboard not found.");
    return;
  }
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  const char* name = stats->GetLeaderboardName(result->m_hSteamLeaderboard);
  bool matched = false;
  for (int i = 0; i < m_count && !matched; ++i) {
    // The answer carries only a handle, so its row is found by comparing the name Steam gives for
    // it.
    if (std::strcmp(m_table[i].name, name) == 0) {
      m_table[i].handle = result->m_hSteamLeaderboard;
      matched = true;
    }
  }
  // An answer for no row of the table would only be asked for again.
  if (matched) FindNextLeaderboard();
}
