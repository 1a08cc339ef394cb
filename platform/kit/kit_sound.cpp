// Sounds on SDL2_mixer: every sound is a decoded chunk played on a channel of its own. On the
// headless backend nothing is played: a sound counts as playing for its decoded length on the
// virtual clock, so a headless run waits on sounds exactly as long as a player would.
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr int kFirstChannelCount = 32;
constexpr int kMaxChannelCount = 1024;

struct Sound {
  Mix_Chunk* chunk = nullptr;
  int volume = 255;
  int lengthMs = 0;
  int channel = -1;      // window: the channel it was last started on
  int startMs = -1;      // headless: virtual start time, -1 when stopped
  bool looping = false;  // headless
};

struct SoundState {
  bool open = false;
  bool ownsAudioSubsystem = false;
  bool headless = false;
  int channelCount = 0;
  int64_t bytesPerSecond = 0;
  std::map<int, Sound> sounds;
};

SoundState& Sounds() {
  static SoundState state;
  return state;
}

Sound* FindSound(int handle) {
  auto found = Sounds().sounds.find(handle);
  return found == Sounds().sounds.end() ? nullptr : &found->second;
}

bool InitAudio(const char* driver) {
  SoundState& s = Sounds();
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!ok) {
    OsLog("kit: audio unavailable (%s): %s", driver ? driver : "default", SDL_GetError());
    return false;
  }
  s.ownsAudioSubsystem = true;
  return true;
}

bool OpenMixer() {
  return Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, kMixChannels, 1024, nullptr, 0) == 0;
}

void CloseAudio() {
  SoundState& s = Sounds();
  if (s.open) Mix_CloseAudio();
  s.open = false;
  if (s.ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.ownsAudioSubsystem = false;
}

bool IsPlaying(const Sound& sound) {
  if (Sounds().headless) {
    if (sound.startMs < 0) return false;
    return sound.looping || KitNowMs() - sound.startMs < sound.lengthMs;
  }
  return sound.channel >= 0 && Mix_Playing(sound.channel) && Mix_GetChunk(sound.channel) == sound.chunk;
}

int MixVolume(int volume) { return volume * MIX_MAX_VOLUME / 255; }

// A free channel, allocating more when every channel is busy.
int PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
  SoundState& s = Sounds();
  for (;;) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel >= 0 || s.channelCount >= kMaxChannelCount) return channel;
    s.channelCount = Mix_AllocateChannels(std::min(s.channelCount * 2, kMaxChannelCount));
  }
}

}  // namespace

void KitSoundInit() {
  SoundState& s = Sounds();
  if (s.open) return;
  s.headless = KitIsHeadless();
  // The headless backend never plays a sample: it opens the silent driver only to decode.
  bool ok = InitAudio(s.headless ? "dummy" : nullptr) && OpenMixer();
  if (!ok && !s.headless) {
    // No usable sound device: go on silently rather than losing every sound handle.
    CloseAudio();
    ok = InitAudio("dummy") && OpenMixer();
  }
  if (!ok) {
    OsLog("kit: sound is off: %s", Mix_GetError());
    CloseAudio();
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  int rate = kMixRate, channels = kMixChannels;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  s.bytesPerSecond = std::max<int64_t>(1, int64_t{rate} * channels * (SDL_AUDIO_BITSIZE(format) / 8));
  s.channelCount = Mix_AllocateChannels(kFirstChannelCount);
  s.open = true;
}

void KitSoundShutdown() {
  SoundState& s = Sounds();
  if (s.open) Mix_HaltChannel(-1);
  for (auto& [handle, sound] : s.sounds) Mix_FreeChunk(sound.chunk);
  s.sounds.clear();
  CloseAudio();
  Mix_Quit();
}

void KitSoundTick() {
  // Headless sounds end by the clock; a finished one lets go of its start time so that a
  // later replay starts cleanly.
  SoundState& s = Sounds();
  if (!s.headless) return;
  for (auto& [handle, sound] : s.sounds) {
    if (sound.startMs >= 0 && !IsPlaying(sound)) sound.startMs = -1;
  }
}

bool KitReleaseSound(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return false;
  if (!Sounds().headless && IsPlaying(*sound)) Mix_HaltChannel(sound->channel);
  Mix_FreeChunk(sound->chunk);
  Sounds().sounds.erase(handle);
  return true;
}

int LoadSound(const wchar_t* path, int /*bufferCount*/, int /*unused*/) {
  SoundState& s = Sounds();
  if (!s.open) return -1;
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(path, bytes) || bytes.empty()) return -1;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return -1;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) {
    OsLog("kit: sound %s cannot be decoded: %s", NormaliseDataPath(path).c_str(), Mix_GetError());
    return -1;
  }
  Sound sound;
  sound.chunk = chunk;
  Mix_VolumeChunk(chunk, MIX_MAX_VOLUME);
  sound.lengthMs = static_cast<int>(int64_t{chunk->alen} * 1000 / s.bytesPerSecond);
  const int handle = KitNewHandle();
  s.sounds[handle] = sound;
  return handle;
}

int SetSoundVolume(int volume, int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  sound->volume = std::clamp(volume, 0, 255);
  // Each sound owns its chunk, so the chunk's volume is the sound's: it holds from the first
  // sample, whatever channel the sound lands on.
  Mix_VolumeChunk(sound->chunk, MixVolume(sound->volume));
  return 0;
}

int PlaySoundHandle(int handle, int playType, int fromStart) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  const bool loop = playType == KIT_PLAY_LOOP;
  // Without fromStart a sound that is still playing goes on where it is.
  if (IsPlaying(*sound)) {
    if (!fromStart) return 0;
    StopSoundHandle(handle);
  }
  if (Sounds().headless) {
    sound->startMs = KitNowMs();
    sound->looping = loop;
    return 0;
  }
  sound->channel = PlayOnFreeChannel(sound->chunk, loop ? -1 : 0);
  return sound->channel < 0 ? -1 : 0;
}

int IsSoundPlaying(int handle) {
  Sound* sound = FindSound(handle);
  return sound && IsPlaying(*sound) ? 1 : 0;
}

int StopSoundHandle(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  if (Sounds().headless) {
    sound->startMs = -1;
  } else if (IsPlaying(*sound)) {
    Mix_HaltChannel(sound->channel);
  }
  sound->channel = -1;
  return 0;
}
