// Sounds: the handle operations of kit.h, played by the backend (kit_window_sound.cpp mixes
// them on the sound device; kit_headless.cpp keeps them silent on the virtual clock).
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kit/kit_asset_limits.h"
#include "platform/kit/kit_backend.h"
#include "platform/os/os.h"

namespace {

// A short sound is played again and again (a hit, a menu's confirm), each play loading a handle
// of its own: its file bytes are read from the data tree once and kept, so playing it again
// opens no file. Up to kKeptSoundBytes are kept in all, the one least recently loaded let go
// first; a file over kKeptSoundFileBytes (a tune, streamed) is read each time it starts. The
// kept bytes go with the sound's shutdown, and are kept apart by data tree.
constexpr size_t kKeptSoundFileBytes = size_t{1} << 20;
constexpr size_t kKeptSoundBytes = size_t{16} << 20;

struct KeptSound {
  std::string key;  // the data tree and the sound's path in it
  std::vector<uint8_t> bytes;
};

struct KeptSounds {
  std::mutex lock;
  std::list<KeptSound> latestFirst;
  size_t bytes = 0;
};

KeptSounds& Kept() {
  static KeptSounds kept;
  return kept;
}

std::string KeptKey(const wchar_t* path) {
  const std::string rel = NormaliseDataPath(path);
  return rel.empty() ? "" : WideToUtf8(OsGetProgramFolder()) + '\0' + rel;
}

// The kept bytes of the sound at key, made the latest; false where they are not kept.
bool FindKept(const std::string& key, std::vector<uint8_t>& bytes) {
  KeptSounds& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  for (auto it = kept.latestFirst.begin(); it != kept.latestFirst.end(); ++it) {
    if (it->key != key) continue;
    kept.latestFirst.splice(kept.latestFirst.begin(), kept.latestFirst, it);
    bytes = it->bytes;
    return true;
  }
  return false;
}

void Keep(std::string key, std::vector<uint8_t> bytes) {
  KeptSounds& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  kept.bytes += bytes.size();
  kept.latestFirst.push_front(KeptSound{std::move(key), std::move(bytes)});
  while (kept.bytes > kKeptSoundBytes && !kept.latestFirst.empty()) {
    kept.bytes -= kept.latestFirst.back().bytes.size();
    kept.latestFirst.pop_back();
  }
}

void ForgetKept() {
  KeptSounds& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  kept.latestFirst.clear();
  kept.bytes = 0;
}

}  // namespace

void KitSoundInit() {
  KitBackendNow().soundOpen();
}
void KitSoundShutdown() {
  KitBackendNow().soundClose();
  ForgetKept();
}
void KitSoundTick() {
  KitBackendNow().soundTick();
}
bool KitReleaseSound(int handle) {
  return KitBackendNow().soundRelease(handle);
}

int LoadSound(const wchar_t* path, int /*bufferCount*/, int /*unused*/) {
  if (!IsKitInitialised()) return -1;
  const std::string key = KeptKey(path);
  std::vector<uint8_t> bytes;
  // Kept bytes were read and their header passed when the sound first loaded.
  const bool wasKept = !key.empty() && FindKept(key, bytes);
  if (!wasKept) {
    if (!ReadDataFile(path, bytes, KIT_MAX_SOUND_FILE_BYTES) || bytes.empty()) return -1;
    const std::string refused = KitRefuseSoundHeader(bytes);
    if (!refused.empty()) {
      OsLog("kit: sound %s refused: %s", NormaliseDataPath(path).c_str(), refused.c_str());
      return -1;
    }
  }
  // The backend may take the bytes over: what is kept is a copy, kept once the sound loads.
  const bool keep = !wasKept && !key.empty() && bytes.size() <= kKeptSoundFileBytes;
  std::vector<uint8_t> copy = keep ? bytes : std::vector<uint8_t>();
  const int handle = KitBackendNow().soundLoad(bytes, path);
  if (keep && handle != -1) Keep(key, std::move(copy));
  return handle;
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
