// game.cfg of any length and content: read without harm, rewritten as a valid 268-byte file
// that reads back to the same settings, and never breaks the readers of its values.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/display.h"
#include "shell/input_actions.h"
#include "shell/settings.h"

namespace {

std::wstring FuzzSaveFolder() {
  static std::wstring folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/vellamor-settings-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = Utf8ToWide(pattern);
  }
  return folder;
}

void Image(const CGameConfig& config, uint8_t out[GAME_CONFIG_FILE_SIZE]) { SerializeGameConfig(config, out); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring folder = FuzzSaveFolder();
  std::wcsncpy(g_AppState.saveFolder, folder.c_str(), SAVE_FOLDER_CHARS - 1);

  // The reader on the bytes as they stand, over a record as start-up has it.
  std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  if (!OsWriteFileAtomic(folder + L"/game.cfg", data, size)) std::abort();
  const bool firstStart = LoadConfig();

  std::vector<uint8_t> file;
  if (!OsReadFile(folder + L"/game.cfg", file) || file.size() != GAME_CONFIG_FILE_SIZE) std::abort();
  if (file[0] != 0x51 || file[1] != 0x04 || file[2] != 0 || file[3] != 0) std::abort();  // 1105
  if (file[CFG_OFS_PADDING251] != 0) std::abort();
  if (size >= 4) {
    const int32_t version = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    if (firstStart != (version <= 1101)) std::abort();  // old versions take the defaults, others are kept
  }

  // The rewritten file reads back to the same record.
  uint8_t before[GAME_CONFIG_FILE_SIZE], after[GAME_CONFIG_FILE_SIZE];
  Image(g_GameConfig, before);
  if (std::memcmp(before, file.data(), GAME_CONFIG_FILE_SIZE) != 0) std::abort();
  if (LoadConfig()) std::abort();
  Image(g_GameConfig, after);
  if (std::memcmp(before, after, GAME_CONFIG_FILE_SIZE) != 0) std::abort();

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
