// The player's profile for online play and its file "network.sav", plus the direct-connection
// settings read from "netcfg.ini".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t NETWORK_PROFILE_VERSION = 1105;
// Size of "network.sav": the Windows layout of the record (UTF-16 text, natural alignment).
constexpr size_t NETWORK_PROFILE_FILE_SIZE = 1080;
// A longer file is read as far as the record goes; one larger than this is no profile at all
// and is refused unread.
constexpr size_t NETWORK_PROFILE_MAX_FILE_BYTES = 64 * 1024;

struct CNetworkProfile {
  int32_t version;
  uint8_t exists;  // 0 until the multiplayer scene creates the profile
  wchar_t playerName[256];
  int32_t nameGlyphs[8];    // glyph codes of the name for the on-screen text entry
  int32_t onlineGames[10];  // by game type 1..5
  int32_t onlineWins[10];
  int32_t onlineDraws[10];
  uint8_t matchAddress[4];  // dotted order
  uint8_t serverAddress[4];
  uint8_t ownAddress[4];
  int32_t matchPort;
  int32_t serverPort;
  wchar_t avatarCardId[64];
  int32_t avatarLevel;
  wchar_t lobbyName[64];
  wchar_t lobbyPassword[64];  // empty = public lobby
};

extern CNetworkProfile g_NetworkProfile;

// Reads "network.sav" (a missing file leaves the profile marked as not existing) and then
// the direct-connection settings of "netcfg.ini". Always true.
bool LoadNetworkProfile();
// Writes the profile with version 1105; false (and a log line) when the file was not written.
bool SaveNetworkProfile();
// First visit of the multiplayer scene: the profile exists and its online counters are 0.
void CreateNetworkProfile();

// The 1,080-byte file image of a profile.
void SerializeNetworkProfile(const CNetworkProfile& profile, uint8_t out[NETWORK_PROFILE_FILE_SIZE]);
// Fills the profile from the bytes of a "network.sav" (any size: a short file reads as zeros,
// bytes past the record are ignored); every text field ends terminated.
void ApplyNetworkProfileBytes(const uint8_t* bytes, size_t size, CNetworkProfile& profile);
// Fills the direct-connection fields from the text of a "netcfg.ini" (null or empty: no file).
void ApplyNetcfgBytes(const uint8_t* bytes, size_t size, CNetworkProfile& profile);
