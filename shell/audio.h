// Sound effects (fire and forget) and the music player (one tune, 64-update fades).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CSoundEntry {
  wchar_t name[256];  // the file path
  int32_t handle;
  int32_t autoDelete;  // 1 once started: freed when it has stopped
};

extern std::vector<CSoundEntry> g_PlayingSounds;

enum BgmFlag {
  BGM_RESTART = 2,   // the requested tune is the one playing: start it again
  BGM_LOOP = 4,      // play the new tune in a loop
  BGM_STOP_NOW = 8,  // stop the current tune at once, without fading
};

constexpr int BGM_FADE_UPDATES = 64;

struct CBgmState {
  std::wstring currentPath;    // tune now loaded, empty = none
  std::wstring requestedPath;  // tune last requested, empty = silence
  int32_t flags;               // BgmFlag bits of the last request
  int32_t fadeCounter;         // volume factor in 64ths
  int32_t handle;              // -1 none
  int32_t appliedVolume;       // the volume last given to the tune, -1 none
};

extern CBgmState g_Bgm;
extern const float g_BgmVolumeTable[11];

// The sound calls of both players (tests put recorders in their place).
struct CSoundDevice {
  int (*load)(const wchar_t* path);
  int (*setVolume)(int volume, int handle);
  int (*play)(int handle, int playType, int fromStart);
  int (*isPlaying)(int handle);
  int (*stop)(int handle);
  int (*release)(int handle);
};
extern CSoundDevice g_SoundDevice;
extern const CSoundDevice g_KitSoundDevice;

int ClampVolumeLevel(int level);        // 0..10
int SoundEffectVolume(int soundLevel);  // 0..255 for a sound-effect level
int BgmVolume(int fadeCounter, int bgmLevel);

void PlaySoundEffect(const wchar_t* path, bool play = true, bool loop = false);
void UpdateSoundEffects();
bool IsAnySoundEffectPlaying();

void InitBgm();
void RequestBgm(std::wstring path, int flags);
void FadeOutBgm();
void UpdateBgm();
void StopBgmNow();
void ShutdownBgm();
bool IsBgmPlaying();
std::wstring GetCurrentBgmPath();
std::wstring GetRequestedBgmPath();
void ApplyBgmVolume();
