/*
 * Pumps Steam callbacks while the client runs and otherwise gives fixed answers: initialization
 * and logon report false, achievement and stat writes do nothing, and stat reads return -1.
 */
#include "online/steam_manager.h"

#include "platform/steam/steam_api.h"

CSteamManager* g_SteamManager = nullptr;

CSteamManager::CSteamManager() {}
CSteamManager::~CSteamManager() { Shutdown(); }
bool CSteamManager::Initialize() { return false; }
bool CSteamManager::IsInitialized() const { return m_initialized != 0; }
// The flag alone is not enough, because the client can quit later.
bool CSteamManager::IsReady() const { return m_initialized != 0 && SteamAPI_IsSteamRunning(); }
bool CSteamManager::IsLoggedOn() const { return false; }
void CSteamManager::RunCallbacks() {
  if (SteamAPI_IsSteamRunning()) SteamAPI_RunCallbacks();
}
void CSteamManager::Shutdown() {}
void CSteamManager::UnlockAchievement(int) {}
void CSteamManager::UpdateStat(int, int, int, bool) {}
int CSteamManager::GetStat(int) const { return -1; }
int CSteamManager::GetRequiredExp(int) const { return -1; }
