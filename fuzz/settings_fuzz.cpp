// game.cfg of any length and content, in memory through the reader the file goes through: read
// without harm, written as a valid 268-byte image that reads back to the same settings, and
// never breaks the readers of its values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/display.h"
#include "shell/input_actions.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader on the bytes as they stand, over a record as start-up has it; what LoadConfig
  // would write follows, as it would on the disk.
  if (size > GAME_CONFIG_MAX_FILE_BYTES) return 0;  // refused unread
  std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  const bool firstStart = !ApplyConfigBytes(data, size);
  StartConfig(firstStart);
  uint8_t file[GAME_CONFIG_FILE_SIZE];
  MakeConfigImage(file);

  if (file[0] != 0x51 || file[1] != 0x04 || file[2] != 0 || file[3] != 0) std::abort();  // 1105
  if (file[CFG_OFS_PADDING251] != 0) std::abort();
  if (size >= 4) {
    const int32_t version =
        static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    if (firstStart != (version <= 1101)) std::abort();  // old versions take the defaults, others are kept
  }

  // Every action has a key of its own.
  for (int player = 0; player < GAME_CONFIG_PLAYERS; ++player) {
    int32_t keys[ACTION_COUNT];
    std::memcpy(keys, g_GameConfig.keyBindings[player], sizeof keys);
    if (RepairKeyBindings(keys)) std::abort();
  }

  // The written image reads back to the same record.
  CGameConfig kept = g_GameConfig;
  if (!ApplyConfigBytes(file, sizeof file)) std::abort();
  uint8_t before[GAME_CONFIG_FILE_SIZE], after[GAME_CONFIG_FILE_SIZE];
  SerializeGameConfig(kept, before);
  SerializeGameConfig(g_GameConfig, after);
  if (std::memcmp(before, after, GAME_CONFIG_FILE_SIZE) != 0 ||
      std::memcmp(before, file, GAME_CONFIG_FILE_SIZE) != 0)
    std::abort();

  // Whatever the values, the code that reads them stays inside its tables.
  CPadInput pad{0x7FFFFFFF, 1, -1, -1, 1};
  char keys[256];
  std::memset(keys, 1, sizeof keys);
  for (int player = 0; player < GAME_CONFIG_PLAYERS; ++player) {
    BuildActionMask(g_GameConfig.padBindings[player], g_GameConfig.keyBindings[player], pad, keys);
    std::wstring names[ACTION_COUNT];
    BuildPadBindingNames(g_GameConfig.padBindings[player], names);
    BuildKeyBindingNames(g_GameConfig.keyBindings[player], names, ACTION_COUNT);
  }
  int32_t width = g_GameConfig.width, height = g_GameConfig.height;
  const std::vector<CDisplayMode> modes = {{640, 480}, {1280, 720}, {1920, 1080}};
  ValidateResolution(modes, width, height);
  const CPresentLayout layout = ComputePresentLayout(g_GameConfig.screenMode, g_GameConfig.aspectMode, width,
                                                     height, static_cast<double>(width) / height, 1920, 1080);
  if (layout.x2 < layout.x1 || layout.y2 < layout.y1) std::abort();
  return 0;
}
