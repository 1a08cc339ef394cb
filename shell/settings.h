// The settings record and its file "game.cfg" in the save folder.
//
// The file is the 268-byte little-endian image of CGameConfig with no header: written and read
// through an explicit serializer (byte offsets below), replaced atomically on every save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t GAME_CONFIG_FILE_SIZE = 268;
// A longer file is read as far as the record goes; one larger than this is no settings file
// and is refused unread.
constexpr size_t GAME_CONFIG_MAX_FILE_BYTES = 64 * 1024;
constexpr int32_t GAME_CONFIG_VERSION = 1105;
constexpr int GAME_CONFIG_ACTIONS = 15;
constexpr int GAME_CONFIG_PLAYERS = 2;

enum ScreenMode {
  SCREEN_WINDOWED = 0,        // a window of width x height
  SCREEN_FULLSCREEN = 1,      // exclusive full screen at 640x480
  SCREEN_DESKTOP_WINDOW = 2,  // a borderless window of the desktop size
};

enum AspectMode {
  ASPECT_KEEP = 0,     // 4:3 between dark bars
  ASPECT_STRETCH = 1,  // the whole window
};

// Byte offsets of the file image.
enum GameConfigOffset {
  CFG_OFS_VERSION = 0,
  CFG_OFS_PAD_BINDINGS = 4,
  CFG_OFS_KEY_BINDINGS = 124,
  CFG_OFS_FULL_SCREEN = 244,
  CFG_OFS_RESERVED245 = 245,
  CFG_OFS_RESERVED246 = 246,
  CFG_OFS_SHOW_FPS = 247,
  CFG_OFS_BGM_VOLUME = 248,
  CFG_OFS_SOUND_VOLUME = 249,
  CFG_OFS_RESERVED250 = 250,
  CFG_OFS_PADDING251 = 251,  // always written as 0
  CFG_OFS_SCREEN_MODE = 252,
  CFG_OFS_ASPECT_MODE = 256,
  CFG_OFS_WIDTH = 260,
  CFG_OFS_HEIGHT = 264,
};

struct CGameConfig {
  int32_t version;
  int32_t padBindings[GAME_CONFIG_PLAYERS][GAME_CONFIG_ACTIONS];
  int32_t keyBindings[GAME_CONFIG_PLAYERS][GAME_CONFIG_ACTIONS];
  uint8_t fullScreen;
  uint8_t reserved245;
  uint8_t reserved246;
  uint8_t showFps;
  int8_t bgmVolume;    // 0..10; other values count as the nearest end where used
  int8_t soundVolume;  // 0..10
  uint8_t reserved250;
  int32_t screenMode;  // ScreenMode; other values: the library's default mode at start-up
  int32_t aspectMode;  // AspectMode; other values count as ASPECT_KEEP
  int32_t width;
  int32_t height;
};

extern CGameConfig g_GameConfig;
// Kept beside the record, never stored: screenshots per Print Screen press.
extern int32_t g_ScreenshotsPerPress;
// Battle debug trace switch; nothing turns it on.
extern uint8_t g_DebugBattleLog;

// The file image of a record, and a record from (part of) an image. A short image changes only
// the bytes it covers; bytes past 268 are ignored.
void SerializeGameConfig(const CGameConfig& config, uint8_t out[GAME_CONFIG_FILE_SIZE]);
void DeserializeGameConfig(const uint8_t* bytes, size_t size, CGameConfig& config);
// The version rules on a record just read: false for versions up to 1101 (the caller sets the
// defaults); 1102..1104 lose their display fields; 1105 and later are kept.
bool ApplyConfigVersionRules(CGameConfig& config);
// The fields that have defaults, set as on a first start (showFps is kept).
void SetConfigDefaults(CGameConfig& config);

std::wstring GetConfigPath();                      // <save folder>/game.cfg
bool ReadConfigFile();                             // false: missing, unreadable or too old
bool ReadConfigFile(std::vector<uint8_t>& bytes);  // the same, keeping the bytes read
// The reader itself, on a file's bytes in memory: the record from the bytes, the version rules
// and the bindings' repair. False when the bytes are too old to keep.
bool ApplyConfigBytes(const uint8_t* bytes, size_t size);
// After the read: the defaults on a first start (LoadConfig then writes the file).
void StartConfig(bool firstStart);
// The file image SaveConfig writes (the record's version becomes the current one).
void MakeConfigImage(uint8_t out[GAME_CONFIG_FILE_SIZE]);
bool LoadConfig();  // true on a first start (defaults were set); rewrites the file unless it holds that image
bool SaveConfig();  // false (and a log line) when the file could not be written
void InitScreenshotsPerPress();
