/*
 * Plays short sounds from a list of loaded handles and one background tune from a shared state
 * record, reaching the device through g_SoundDevice. RequestBgm and FadeOutBgm mainly record what
 * is wanted; UpdateBgm compares the request with the loaded tune and does the fading, stopping and
 * loading over successive calls. UpdateSoundEffects frees started sounds once they end. Both
 * update functions therefore have to be called regularly.
 */
#include "shell/audio.h"

#include <cwchar>

#include "platform/kit/kit.h"
#include "shell/settings.h"

std::vector<CSoundEntry> g_PlayingSounds;
CBgmState g_Bgm = {L"", L"", 0, BGM_FADE_UPDATES, -1, -1};
const float g_BgmVolumeTable[11] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 255};

namespace {
int KitLoadSound(const wchar_t* path) {
  return LoadSound(path, 1, -1);
}
}  // namespace

const CSoundDevice g_KitSoundDevice = {KitLoadSound,   SetSoundVolume,  PlaySoundHandle,
                                       IsSoundPlaying, StopSoundHandle, ReleaseHandle};
CSoundDevice g_SoundDevice = g_KitSoundDevice;

int ClampVolumeLevel(int level) {
  return level < 0 ? 0 : (level > 10 ? 10 : level);
}

// Scales linearly and cuts the fraction: level 7 gives 178.
int SoundEffectVolume(int soundLevel) {
  return static_cast<int>(ClampVolumeLevel(soundLevel) / 10.0 * 255);
}

// The fade scales the table value: counter 32 at level 8 gives 0.5 * 200 = 100.
int BgmVolume(int fadeCounter, int bgmLevel) {
  return static_cast<int>(fadeCounter / 64.0 * g_BgmVolumeTable[ClampVolumeLevel(bgmLevel)]);
}

// With play false the sound is only loaded and listed; autoDelete stays 0, so UpdateSoundEffects
// leaves it alone.
void PlaySoundEffect(const wchar_t* path, bool play, bool loop) {
  if (!path) return;
  CSoundEntry entry{};
  std::wcsncpy(entry.name, path, 255);
  entry.name[255] = L'\0';
  entry.handle = g_SoundDevice.load(path);
  entry.autoDelete = 0;
  g_SoundDevice.setVolume(SoundEffectVolume(g_GameConfig.soundVolume), entry.handle);
  if (play) {
    g_SoundDevice.play(entry.handle, loop ? KIT_PLAY_LOOP : KIT_PLAY_BACK, 1);
    entry.autoDelete = 1;
  }
  g_PlayingSounds.push_back(entry);
}

void UpdateSoundEffects() {
  for (size_t i = 0; i < g_PlayingSounds.size();) {
    CSoundEntry& e = g_PlayingSounds[i];
    if (e.autoDelete == 1 && g_SoundDevice.isPlaying(e.handle) == 0) {
      g_SoundDevice.release(e.handle);
      g_PlayingSounds.erase(g_PlayingSounds.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // Erasing moves the next entry into place i, so the index advances only when nothing was
      // erased.
      ++i;
    }
  }
}

bool IsAnySoundEffectPlaying() {
  for (const CSoundEntry& e : g_PlayingSounds) {
    if (g_SoundDevice.isPlaying(e.handle) == 1) return true;
  }
  return false;
}

void InitBgm() {
  g_Bgm.handle = -1;
  g_Bgm.fadeCounter = BGM_FADE_UPDATES;
  g_Bgm.currentPath.clear();
  g_Bgm.requestedPath.clear();
  g_Bgm.flags = 0;
  g_Bgm.appliedVolume = -1;
}

void RequestBgm(std::wstring path, int flags) {
  // Emptying currentPath makes the request differ from it, so the next UpdateBgm reloads the tune
  // without waiting for a fade.
  if ((flags & BGM_RESTART) && g_Bgm.currentPath == path) g_Bgm.currentPath.clear();
  if (flags & BGM_STOP_NOW) {
    StopBgmNow();
    g_Bgm.currentPath.clear();
  }
  // Asking again for the tune that is fading out takes the fade back: it plays on at its
  // full level instead of staying stuck at the level the fade had reached.
  if (!g_Bgm.currentPath.empty() && path == g_Bgm.currentPath && g_Bgm.fadeCounter < BGM_FADE_UPDATES) {
    g_Bgm.fadeCounter = BGM_FADE_UPDATES;
    if (g_Bgm.handle != -1) ApplyBgmVolume();
  }
  g_Bgm.requestedPath = std::move(path);
  g_Bgm.flags = flags;
}

void FadeOutBgm() {
  g_Bgm.requestedPath.clear();
  g_Bgm.flags = 0;
}

void UpdateBgm() {
  // A level changed on the settings page is heard at once, not only at the next fade step.
  if (g_Bgm.handle != -1 && BgmVolume(g_Bgm.fadeCounter, g_GameConfig.bgmVolume) != g_Bgm.appliedVolume) {
    ApplyBgmVolume();
  }
  if (g_Bgm.requestedPath == g_Bgm.currentPath) return;
  if (g_Bgm.fadeCounter > 0) {
    g_Bgm.fadeCounter -= 1;
    if (g_Bgm.handle != -1) ApplyBgmVolume();
  }
  // A tune at full level fades from 64 to 0, so its successor starts on the 64th call; with no
  // current tune there is nothing to wait for.
  if (g_Bgm.fadeCounter > 0 && !g_Bgm.currentPath.empty()) return;

  StopBgmNow();
  g_Bgm.currentPath = g_Bgm.requestedPath;
  if (g_Bgm.currentPath.empty()) return;
  g_Bgm.handle = g_SoundDevice.load(g_Bgm.currentPath.c_str());
  // Restored before the volume is applied, or the new tune would start at the faded level.
  g_Bgm.fadeCounter = BGM_FADE_UPDATES;
  ApplyBgmVolume();
  g_SoundDevice.play(g_Bgm.handle, (g_Bgm.flags & BGM_LOOP) ? KIT_PLAY_LOOP : KIT_PLAY_BACK, 0);
}

// Leaves currentPath as it is; UpdateBgm loads only when the two paths differ, so RequestBgm
// clears it after stopping.
void StopBgmNow() {
  if (g_Bgm.handle == -1) return;
  g_SoundDevice.stop(g_Bgm.handle);
  g_SoundDevice.release(g_Bgm.handle);
  g_Bgm.handle = -1;
  g_Bgm.appliedVolume = -1;
}

void ShutdownBgm() {
  StopBgmNow();
}

bool IsBgmPlaying() {
  return g_SoundDevice.isPlaying(g_Bgm.handle) == 1;
}

std::wstring GetCurrentBgmPath() {
  return g_Bgm.currentPath;
}
std::wstring GetRequestedBgmPath() {
  return g_Bgm.requestedPath;
}

void ApplyBgmVolume() {
  const int volume = BgmVolume(g_Bgm.fadeCounter, g_GameConfig.bgmVolume);
  g_SoundDevice.setVolume(volume, g_Bgm.handle);
  g_Bgm.appliedVolume = g_Bgm.handle != -1 ? volume : -1;
}
