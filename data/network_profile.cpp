// The network profile and "network.sav".
#include "data/network_profile.h"

#include <cstring>

CNetworkProfile g_NetworkProfile;

bool LoadNetworkProfile() {
  g_NetworkProfile.exists = 0;
  return true;
}

bool SaveNetworkProfile() { return false; }

void CreateNetworkProfile() {
  g_NetworkProfile.exists = 1;
  for (int type = 1; type <= 5; ++type) {
    g_NetworkProfile.onlineGames[type] = 0;
    g_NetworkProfile.onlineWins[type] = 0;
    g_NetworkProfile.onlineDraws[type] = 0;
  }
}

void SerializeNetworkProfile(const CNetworkProfile&, uint8_t out[NETWORK_PROFILE_FILE_SIZE]) {
  std::memset(out, 0, NETWORK_PROFILE_FILE_SIZE);
}

void ApplyNetworkProfileBytes(const uint8_t*, size_t, CNetworkProfile&) {}

void ApplyNetcfgBytes(const uint8_t*, size_t, CNetworkProfile&) {}
