// The network profile, its file "network.sav" and the direct-connection settings of
// "netcfg.ini".
#include "data/network_profile.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "data/match_codes.h"
#include "data/save_slots.h"
#include "platform/os/byte_fields.h"
#include "platform/os/ini_file.h"
#include "platform/os/os.h"
#include "shell/app_state.h"

CNetworkProfile g_NetworkProfile;

namespace {

// Byte offsets of "network.sav" (the Windows layout of the record).
namespace ProfileOffset {
// Each offset follows from the size of the field before it, plus padding. The name starts at 6 and
// its 256 two-byte units end at 518, so the next integer moves up to 520. The last text starts at
// 952 and takes 128 bytes, which ends at 1080, the file size. Changing one offset makes existing
// files unreadable.
constexpr size_t version = 0;
constexpr size_t exists = 4;
constexpr size_t playerName = 6;
constexpr size_t nameGlyphs = 520;
constexpr size_t onlineGames = 552;
constexpr size_t onlineWins = 592;
constexpr size_t onlineDraws = 632;
constexpr size_t matchAddress = 672;
constexpr size_t serverAddress = 676;
constexpr size_t ownAddress = 680;
constexpr size_t matchPort = 684;
constexpr size_t serverPort = 688;
constexpr size_t avatarCardId = 692;
constexpr size_t avatarLevel = 820;
constexpr size_t lobbyName = 824;
constexpr size_t lobbyPassword = 952;
}  // namespace ProfileOffset

// These two counts are passed for both the file side and the record side of each text, so they
// must match the array lengths in CNetworkProfile.
constexpr size_t kNameUnits = 256;
constexpr size_t kShortTextUnits = 64;

std::wstring ProfilePath(const wchar_t* name) {
  // The length search stops after SAVE_FOLDER_CHARS characters even if no terminator was met.
  return std::wstring(g_AppState.saveFolder, wcsnlen(g_AppState.saveFolder, SAVE_FOLDER_CHARS)) + L"/" + name;
}

// Reads a match code: its first six characters, a shorter one padded with 0.
void ReadCode(const CIniFile& ini, const wchar_t* key, uint8_t address[4]) {
  const std::wstring value = IniGetString(ini, L"BODY", key, L"");
  wchar_t code[6] = {};
  for (size_t i = 0; i < 6 && i < value.size(); ++i) code[i] = value[i];
  // Zeroed because MatchCodeToIndices leaves the entry of an unknown character untouched; such a
  // character then counts as index 0, like "a".
  int32_t indices[6] = {};
  MatchCodeToIndices(code, indices);
  wchar_t text[16];
  std::memset(text, 0, sizeof text);
  // Going through dotted text puts the most significant byte into address[0]. FormatIPv4 writes
  // four parts each time, so ParseIPv4 replaces all four bytes.
  DecodeMatchCode(indices, text);
  ParseIPv4(address, text);
}

}  // namespace

// Places every field at its fixed offset instead of copying the structure, whose own layout
// changes with the size of wchar_t.
void SerializeNetworkProfile(const CNetworkProfile& p, uint8_t out[NETWORK_PROFILE_FILE_SIZE]) {
  using namespace ProfileOffset;
  // SaveNetworkProfile passes an uninitialised buffer, so this keeps stray memory out of the
  // padding bytes in the file.
  std::memset(out, 0, NETWORK_PROFILE_FILE_SIZE);
  PutInt32(out + version, p.version);
  out[exists] = p.exists;
  PutUtf16Text(out + playerName, kNameUnits, p.playerName, kNameUnits);
  for (int i = 0; i < 8; ++i) PutInt32(out + nameGlyphs + 4 * i, p.nameGlyphs[i]);
  // All ten entries are stored, although game types use only 1 to 5, because the file layout
  // reserves 40 bytes for each counter array.
  for (int i = 0; i < 10; ++i) {
    PutInt32(out + onlineGames + 4 * i, p.onlineGames[i]);
    PutInt32(out + onlineWins + 4 * i, p.onlineWins[i]);
    PutInt32(out + onlineDraws + 4 * i, p.onlineDraws[i]);
  }
  std::memcpy(out + matchAddress, p.matchAddress, 4);
  std::memcpy(out + serverAddress, p.serverAddress, 4);
  std::memcpy(out + ownAddress, p.ownAddress, 4);
  PutInt32(out + matchPort, p.matchPort);
  PutInt32(out + serverPort, p.serverPort);
  PutUtf16Text(out + avatarCardId, kShortTextUnits, p.avatarCardId, kShortTextUnits);
  PutInt32(out + avatarLevel, p.avatarLevel);
  PutUtf16Text(out + lobbyName, kShortTextUnits, p.lobbyName, kShortTextUnits);
  PutUtf16Text(out + lobbyPassword, kShortTextUnits, p.lobbyPassword, kShortTextUnits);
}

// The mirror image of SerializeNetworkProfile: a field added or moved in one has to change in the
// other too.
void ApplyNetworkProfileBytes(const uint8_t* bytes, size_t size, CNetworkProfile& p) {
  using namespace ProfileOffset;
  // A short file reads as zeros past its end rather than keeping whatever was in memory.
  uint8_t image[NETWORK_PROFILE_FILE_SIZE] = {};
  // Copies the smaller of the two sizes. A file of 600 bytes, for example, fills the profile up to
  // the first two onlineWins entries and leaves the rest 0.
  if (bytes) std::memcpy(image, bytes, size < sizeof image ? size : sizeof image);
  std::memset(&p, 0, sizeof p);
  p.version = GetInt32(image + version);
  p.exists = image[exists];
  GetUtf16Text(image + playerName, kNameUnits, p.playerName, kNameUnits);
  for (int i = 0; i < 8; ++i) p.nameGlyphs[i] = GetInt32(image + nameGlyphs + 4 * i);
  for (int i = 0; i < 10; ++i) {
    p.onlineGames[i] = GetInt32(image + onlineGames + 4 * i);
    p.onlineWins[i] = GetInt32(image + onlineWins + 4 * i);
    p.onlineDraws[i] = GetInt32(image + onlineDraws + 4 * i);
  }
  std::memcpy(p.matchAddress, image + matchAddress, 4);
  std::memcpy(p.serverAddress, image + serverAddress, 4);
  std::memcpy(p.ownAddress, image + ownAddress, 4);
  p.matchPort = GetInt32(image + matchPort);
  p.serverPort = GetInt32(image + serverPort);
  GetUtf16Text(image + avatarCardId, kShortTextUnits, p.avatarCardId, kShortTextUnits);
  p.avatarLevel = GetInt32(image + avatarLevel);
  GetUtf16Text(image + lobbyName, kShortTextUnits, p.lobbyName, kShortTextUnits);
  GetUtf16Text(image + lobbyPassword, kShortTextUnits, p.lobbyPassword, kShortTextUnits);
}

// LoadNetworkProfile calls this after the saved profile was applied, so the addresses and ports
// given here win over those from "network.sav".
void ApplyNetcfgBytes(const uint8_t* bytes, size_t size, CNetworkProfile& p) {
  CIniFile ini;
  IniParse(bytes, size, ini);
  // The temporary string lives until the end of this statement, which is long enough because
  // ParseIPv4 keeps no pointer to it.
  ParseIPv4(p.ownAddress, IniGetString(ini, L"BODY", L"MY IP", L"").c_str());
  ReadCode(ini, L"MATCH CODE", p.matchAddress);
  ReadCode(ini, L"SERVER CODE", p.serverAddress);
  p.matchPort = IniGetInt(ini, L"BODY", L"MATCH PORT", 0);
  p.serverPort = IniGetInt(ini, L"BODY", L"SERVER PORT", 0);
}

bool LoadNetworkProfile() {
  std::vector<uint8_t> bytes;
  // Without a folder the path would begin at "/", so neither file is tried.
  const bool haveFolder = g_AppState.saveFolder[0] != 0;
  if (haveFolder && OsReadFile(ProfilePath(L"network.sav"), bytes, NETWORK_PROFILE_MAX_FILE_BYTES)) {
    if (bytes.size() != NETWORK_PROFILE_FILE_SIZE)
      OsLog("LoadNetworkProfile: network.sav has %zu bytes instead of %zu", bytes.size(),
            NETWORK_PROFILE_FILE_SIZE);
    ApplyNetworkProfileBytes(bytes.data(), bytes.size(), g_NetworkProfile);
  } else {
    // Only the mark is cleared; the name, counters and other fields keep what they held in memory.
    g_NetworkProfile.exists = 0;
  }
  std::vector<uint8_t> ini;
  // Cleared after a failed read as well, so that no partial content reaches the parser.
  if (!haveFolder || !OsReadFile(ProfilePath(L"netcfg.ini"), ini, INI_FILE_MAX_BYTES)) ini.clear();
  ApplyNetcfgBytes(ini.data(), ini.size(), g_NetworkProfile);
  return true;
}

bool SaveNetworkProfile() {
  // Set before the folder is checked, so the version in memory changes even when the save fails.
  g_NetworkProfile.version = NETWORK_PROFILE_VERSION;
  if (g_AppState.saveFolder[0] == 0) {
    OsLog("SaveNetworkProfile: no save folder");
    return false;
  }
  uint8_t bytes[NETWORK_PROFILE_FILE_SIZE];
  SerializeNetworkProfile(g_NetworkProfile, bytes);
  // The file holds the default lobby password: readable by its owner only.
  if (!OsWriteFileAtomic(ProfilePath(L"network.sav"), bytes, sizeof bytes)) {
    OsLog("SaveNetworkProfile: network.sav was not saved");
    return false;
  }
  return true;
}

// Changes the profile in memory only; SaveNetworkProfile has to follow for it to last. Counter
// entries 0 and 6 to 9 are left alone.
void CreateNetworkProfile() {
  g_NetworkProfile.exists = 1;
  for (int type = 1; type <= 5; ++type) {
    g_NetworkProfile.onlineGames[type] = 0;
    g_NetworkProfile.onlineWins[type] = 0;
    g_NetworkProfile.onlineDraws[type] = 0;
  }
}
