// "network.sav" and "netcfg.ini" of any size and content load into terminated values.
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "data/network_profile.h"

namespace {

void CheckTerminated(const wchar_t* text, size_t chars) {
  if (wcsnlen(text, chars) >= chars) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CNetworkProfile profile;
  ApplyNetworkProfileBytes(data, size, profile);
  CheckTerminated(profile.playerName, 256);
  CheckTerminated(profile.avatarCardId, 64);
  CheckTerminated(profile.lobbyName, 64);
  CheckTerminated(profile.lobbyPassword, 64);

  // The same bytes as a netcfg.ini.
  ApplyNetcfgBytes(data, size, profile);

  // Saving what was loaded and loading it again gives the same record.
  uint8_t bytes[NETWORK_PROFILE_FILE_SIZE];
  SerializeNetworkProfile(profile, bytes);
  CNetworkProfile again;
  ApplyNetworkProfileBytes(bytes, sizeof bytes, again);
  uint8_t twice[NETWORK_PROFILE_FILE_SIZE];
  SerializeNetworkProfile(again, twice);
  for (size_t i = 0; i < sizeof bytes; ++i)
    if (bytes[i] != twice[i]) std::abort();
  return 0;
}
