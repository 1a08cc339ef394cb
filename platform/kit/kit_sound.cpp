// Sounds: the handle operations of kit.h, played by the backend (kit_window_sound.cpp mixes
// them on the sound device; kit_headless.cpp keeps them silent on the virtual clock).
#include <cstdint>

#include "platform/kit/kit_asset_limits.h"
#include "platform/kit/kit_backend.h"
#include "platform/os/os.h"

void KitSoundInit() {
  KitBackendNow().soundOpen();
}
void KitSoundShutdown() {
  KitBackendNow().soundClose();
}
void KitSoundTick() {
  KitBackendNow().soundTick();
}
bool KitReleaseSound(int handle) {
  return KitBackendNow().soundRelease(handle);
}

int LoadSound(const wchar_t* path, int /*bufferCount*/, int /*unused*/) {
  if (!IsKitInitialised()) return -1;
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(path, bytes, KIT_MAX_SOUND_FILE_BYTES) || bytes.empty()) return -1;
  const std::string refused = KitRefuseSoundHeader(bytes);
  if (!refused.empty()) {
    OsLog("kit: sound %s refused: %s", NormaliseDataPath(path).c_str(), refused.c_str());
    return -1;
  }
  return KitBackendNow().soundLoad(bytes, path);
}

int SetSoundVolume(int volume, int handle) {
  return KitBackendNow().soundVolume(handle, volume);
}

int PlaySoundHandle(int handle, int playType, int fromStart) {
  return KitBackendNow().soundPlay(handle, playType == KIT_PLAY_LOOP, fromStart != 0);
}

int IsSoundPlaying(int handle) {
  return KitBackendNow().soundPlaying(handle);
}
int StopSoundHandle(int handle) {
  return KitBackendNow().soundStop(handle);
}
