#include "shell/settings.h"

#include <cstring>
#include <vector>

#include "platform/os/byte_fields.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/input_actions.h"

CGameConfig g_GameConfig;
int32_t g_ScreenshotsPerPress;
uint8_t g_DebugBattleLog;

void SerializeGameConfig(const CGameConfig& config, uint8_t out[GAME_CONFIG_FILE_SIZE]) {
  std::memset(out, 0, GAME_CONFIG_FILE_SIZE);
  PutInt32(out + CFG_OFS_VERSION, config.version);
  for (int p = 0; p < GAME_CONFIG_PLAYERS; ++p) {
    for (int a = 0; a < GAME_CONFIG_ACTIONS; ++a) {
      PutInt32(out + CFG_OFS_PAD_BINDINGS + 4 * (p * GAME_CONFIG_ACTIONS + a), config.padBindings[p][a]);
      PutInt32(out + CFG_OFS_KEY_BINDINGS + 4 * (p * GAME_CONFIG_ACTIONS + a), config.keyBindings[p][a]);
    }
  }
  out[CFG_OFS_FULL_SCREEN] = config.fullScreen;
  out[CFG_OFS_RESERVED245] = config.reserved245;
  out[CFG_OFS_RESERVED246] = config.reserved246;
  out[CFG_OFS_SHOW_FPS] = config.showFps;
  out[CFG_OFS_BGM_VOLUME] = static_cast<uint8_t>(config.bgmVolume);
  out[CFG_OFS_SOUND_VOLUME] = static_cast<uint8_t>(config.soundVolume);
  out[CFG_OFS_RESERVED250] = config.reserved250;
  PutInt32(out + CFG_OFS_SCREEN_MODE, config.screenMode);
  PutInt32(out + CFG_OFS_ASPECT_MODE, config.aspectMode);
  PutInt32(out + CFG_OFS_WIDTH, config.width);
  PutInt32(out + CFG_OFS_HEIGHT, config.height);
}

void DeserializeGameConfig(const uint8_t* bytes, size_t size, CGameConfig& config) {
  // The record's own image with the file's bytes laid over it: a short file changes exactly
  // the bytes it covers, as reading it straight into the record would.
  uint8_t image[GAME_CONFIG_FILE_SIZE];
  SerializeGameConfig(config, image);
  if (size > GAME_CONFIG_FILE_SIZE) size = GAME_CONFIG_FILE_SIZE;
  if (size > 0) std::memcpy(image, bytes, size);

  config.version = GetInt32(image + CFG_OFS_VERSION);
  for (int p = 0; p < GAME_CONFIG_PLAYERS; ++p) {
    for (int a = 0; a < GAME_CONFIG_ACTIONS; ++a) {
      config.padBindings[p][a] = GetInt32(image + CFG_OFS_PAD_BINDINGS + 4 * (p * GAME_CONFIG_ACTIONS + a));
      config.keyBindings[p][a] = GetInt32(image + CFG_OFS_KEY_BINDINGS + 4 * (p * GAME_CONFIG_ACTIONS + a));
    }
  }
  config.fullScreen = image[CFG_OFS_FULL_SCREEN];
  config.reserved245 = image[CFG_OFS_RESERVED245];
  config.reserved246 = image[CFG_OFS_RESERVED246];
  config.showFps = image[CFG_OFS_SHOW_FPS];
  config.bgmVolume = static_cast<int8_t>(image[CFG_OFS_BGM_VOLUME]);
  config.soundVolume = static_cast<int8_t>(image[CFG_OFS_SOUND_VOLUME]);
  config.reserved250 = image[CFG_OFS_RESERVED250];
  config.screenMode = GetInt32(image + CFG_OFS_SCREEN_MODE);
  config.aspectMode = GetInt32(image + CFG_OFS_ASPECT_MODE);
  config.width = GetInt32(image + CFG_OFS_WIDTH);
  config.height = GetInt32(image + CFG_OFS_HEIGHT);
}

bool ApplyConfigVersionRules(CGameConfig& config) {
  if (config.version <= 1101) return false;
  if (config.version <= 1104) {
    // Older versions stored display fields this version no longer understands.
    config.screenMode = SCREEN_WINDOWED;
    config.aspectMode = ASPECT_KEEP;
    config.width = 640;
    config.height = 480;
  }
  return true;
}

void SetConfigDefaults(CGameConfig& config) {
  config.version = GAME_CONFIG_VERSION;
  config.reserved245 = 1;
  config.reserved246 = 1;
  config.reserved250 = 1;
  config.fullScreen = 0;
  config.soundVolume = 5;
  config.bgmVolume = 5;
  // The pad defaults are the ones the Controls screen's "Defaults" and a first start use, so
  // the file written now holds exactly the bindings the player plays with.
  for (int p = 0; p < GAME_CONFIG_PLAYERS; ++p) {
    SetDefaultPadBindings(config.padBindings[p], true);
    SetDefaultKeyBindings(config.keyBindings[p]);
  }
  config.screenMode = SCREEN_WINDOWED;
  config.aspectMode = ASPECT_KEEP;
  config.width = 640;
  config.height = 480;
}

namespace {
// Empty when start-up refused the save folder: then nothing is read or written.
bool HaveSaveFolder() {
  return g_AppState.saveFolder[0] != 0;
}
}  // namespace

std::wstring GetConfigPath() {
  return std::wstring(g_AppState.saveFolder) + L"/game.cfg";
}

bool ReadConfigFile() {
  std::vector<uint8_t> bytes;
  return ReadConfigFile(bytes);
}

bool ReadConfigFile(std::vector<uint8_t>& bytes) {
  if (!HaveSaveFolder() || !OsReadFile(GetConfigPath(), bytes, GAME_CONFIG_MAX_FILE_BYTES)) return false;
  if (bytes.size() != GAME_CONFIG_FILE_SIZE) {
    OsLog("game.cfg: %zu bytes instead of %zu; read as far as it goes", bytes.size(), GAME_CONFIG_FILE_SIZE);
  }
  return ApplyConfigBytes(bytes.data(), bytes.size());
}

bool ApplyConfigBytes(const uint8_t* bytes, size_t size) {
  DeserializeGameConfig(bytes, size, g_GameConfig);
  if (!ApplyConfigVersionRules(g_GameConfig)) return false;
  // Damaged bindings must not lock the player out, nor be written back as they are.
  for (int p = 0; p < GAME_CONFIG_PLAYERS; ++p) {
    if (RepairKeyBindings(g_GameConfig.keyBindings[p]))
      OsLog("game.cfg: player %d's key bindings left actions without a key; those have their defaults",
            p + 1);
  }
  return true;
}

bool LoadConfig() {
  std::vector<uint8_t> stored;
  const bool firstStart = !ReadConfigFile(stored);
  StartConfig(firstStart);
  // A file that already holds what would be written is left alone: the rewrite at every start
  // only brings an older or damaged file up to date, and an unchanged one would cost two flushes.
  uint8_t image[GAME_CONFIG_FILE_SIZE];
  MakeConfigImage(image);
  if (!firstStart && stored.size() == sizeof image && std::memcmp(stored.data(), image, sizeof image) == 0)
    return firstStart;
  SaveConfig();
  return firstStart;
}

void StartConfig(bool firstStart) {
  if (firstStart) SetConfigDefaults(g_GameConfig);
}

void MakeConfigImage(uint8_t out[GAME_CONFIG_FILE_SIZE]) {
  g_GameConfig.version = GAME_CONFIG_VERSION;
  SerializeGameConfig(g_GameConfig, out);
}

bool SaveConfig() {
  uint8_t image[GAME_CONFIG_FILE_SIZE];
  MakeConfigImage(image);
  if (!HaveSaveFolder()) return false;
  if (!OsWriteFileAtomic(GetConfigPath(), image, sizeof image)) {
    OsLog("game.cfg could not be written; the settings stay in memory");
    return false;
  }
  return true;
}

void InitScreenshotsPerPress() {
  g_ScreenshotsPerPress = 1;
}
