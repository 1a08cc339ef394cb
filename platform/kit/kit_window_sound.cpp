// The window backend's sounds on SDL2_mixer. A short sound is decoded into a chunk and played
// on a channel of its own; a long one (music) is streamed from its file bytes through the
// mixer's one music stream, so starting a tune never stalls a frame decoding minutes of audio.
// A long sound that finds the stream taken by another playing one is decoded and played as a
// chunk instead.
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/kit/kit_backend.h"
#include "platform/os/os.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr int kFirstChannelCount = 32;
constexpr int kMaxChannelCount = 1024;
constexpr size_t kStreamFromBytes = 1u << 20;  // files this large are streamed

struct Sound {
  Mix_Chunk* chunk = nullptr;  // decoded samples, or null while the sound is streamed
  Mix_Music* music = nullptr;  // the stream over `bytes`
  std::shared_ptr<std::vector<uint8_t>> bytes;
  int volume = 255;
  int channel = -1;  // the channel its chunk was last started on
};

struct SoundState {
  bool open = false;
  bool ownsAudioSubsystem = false;
  int channelCount = 0;
  int streamOwner = -1;  // the sound last started on the music stream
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

int MixVolume(int volume) { return volume * MIX_MAX_VOLUME / 255; }

bool OnStream(int handle) { return Sounds().streamOwner == handle && handle != -1; }

bool IsPlaying(int handle, const Sound& sound) {
  if (sound.chunk && sound.channel >= 0) {
    return Mix_Playing(sound.channel) && Mix_GetChunk(sound.channel) == sound.chunk;
  }
  return OnStream(handle) && Mix_PlayingMusic();
}

// A free channel, allocating more when every channel is busy.
int PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
  SoundState& s = Sounds();
  for (;;) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel >= 0 || s.channelCount >= kMaxChannelCount) return channel;
    s.channelCount = Mix_AllocateChannels(std::min(s.channelCount * 2, kMaxChannelCount));
  }
}

Mix_Chunk* DecodeChunk(const std::vector<uint8_t>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

// A long sound whose stream is taken: its samples are decoded once, now that it must play.
bool DecodeStreamedSound(Sound& sound) {
  if (sound.chunk) return true;
  if (!sound.bytes) return false;
  sound.chunk = DecodeChunk(*sound.bytes);
  if (!sound.chunk) return false;
  Mix_VolumeChunk(sound.chunk, MixVolume(sound.volume));
  return true;
}

void Halt(int handle, Sound& sound) {
  if (sound.chunk && sound.channel >= 0 && Mix_Playing(sound.channel) && Mix_GetChunk(sound.channel) == sound.chunk) {
    Mix_HaltChannel(sound.channel);
  }
  sound.channel = -1;
  if (OnStream(handle)) {
    Mix_HaltMusic();
    Sounds().streamOwner = -1;
  }
}

void FreeSound(Sound& sound) {
  if (sound.chunk) Mix_FreeChunk(sound.chunk);
  if (sound.music) Mix_FreeMusic(sound.music);
  sound.chunk = nullptr;
  sound.music = nullptr;
}

}  // namespace

void KitWindowSoundOpen() {
  SoundState& s = Sounds();
  if (s.open) return;
  bool ok = InitAudio(nullptr) && OpenMixer();
  if (!ok) {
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
  s.channelCount = Mix_AllocateChannels(kFirstChannelCount);
  s.streamOwner = -1;
  s.open = true;
}

void KitWindowSoundClose() {
  SoundState& s = Sounds();
  if (s.open) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [handle, sound] : s.sounds) FreeSound(sound);
  s.sounds.clear();
  s.streamOwner = -1;
  CloseAudio();
  Mix_Quit();
}

void KitWindowSoundTick() {}

bool KitWindowSoundRelease(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return false;
  Halt(handle, *sound);
  FreeSound(*sound);
  Sounds().sounds.erase(handle);
  return true;
}

int KitWindowSoundLoad(std::vector<uint8_t>& bytes, const wchar_t* path) {
  SoundState& s = Sounds();
  if (!s.open) return -1;
  auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  Sound sound;
  if (shared->size() >= kStreamFromBytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(shared->data(), static_cast<int>(shared->size()));
    sound.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (sound.music && Mix_MusicDuration(sound.music) > 0) {
      sound.bytes = shared;
    } else if (sound.music) {
      // A stream that cannot tell its length is decoded like a short sound.
      Mix_FreeMusic(sound.music);
      sound.music = nullptr;
    }
  }
  if (!sound.music) {
    sound.chunk = DecodeChunk(*shared);
    if (!sound.chunk) {
      OsLog("kit: sound %s cannot be decoded: %s", NormaliseDataPath(path).c_str(), Mix_GetError());
      return -1;
    }
    Mix_VolumeChunk(sound.chunk, MIX_MAX_VOLUME);
  }
  const int handle = KitNewHandle();
  s.sounds[handle] = std::move(sound);
  return handle;
}

int KitWindowSoundVolume(int handle, int volume) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  sound->volume = std::clamp(volume, 0, 255);
  // Each sound owns its chunk, so the chunk's volume is the sound's: it holds from the first
  // sample, whatever channel the sound lands on.
  if (sound->chunk) Mix_VolumeChunk(sound->chunk, MixVolume(sound->volume));
  if (OnStream(handle)) Mix_VolumeMusic(MixVolume(sound->volume));
  return 0;
}

int KitWindowSoundPlay(int handle, bool loop, bool fromStart) {
  SoundState& s = Sounds();
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  // Without fromStart a sound that is still playing goes on where it is.
  if (IsPlaying(handle, *sound)) {
    if (!fromStart) return 0;
    Halt(handle, *sound);
  }
  if (sound->music && !sound->chunk) {
    Sound* owner = FindSound(s.streamOwner);
    if (!owner || !IsPlaying(s.streamOwner, *owner)) {
      Mix_VolumeMusic(MixVolume(sound->volume));
      if (Mix_PlayMusic(sound->music, loop ? -1 : 0) != 0) return -1;
      s.streamOwner = handle;
      return 0;
    }
    if (!DecodeStreamedSound(*sound)) return -1;
  }
  sound->channel = PlayOnFreeChannel(sound->chunk, loop ? -1 : 0);
  return sound->channel < 0 ? -1 : 0;
}

int KitWindowSoundPlaying(int handle) {
  Sound* sound = FindSound(handle);
  return sound && IsPlaying(handle, *sound) ? 1 : 0;
}

int KitWindowSoundStop(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  Halt(handle, *sound);
  return 0;
}
