// The window backend's sounds on SDL2_mixer. A short sound is decoded into a chunk and played
// on a channel of its own; a long one (music) is streamed from its file bytes through the
// mixer's one music stream, so starting a tune never stalls a frame decoding minutes of audio.
// A long sound that finds the stream taken by another playing one is decoded and played as a
// chunk instead.
//
// The mixer library is opened when the window backend's sound opens, not linked into the
// program: it pulls some forty libraries of decoders and sound servers behind it, whose loading
// was most of the time from the program's start to its first frame, and a headless run never
// plays a sound through it.
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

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

// The mixer's functions this file calls, looked up in the library once.
struct MixerApi {
  void* library = nullptr;
  bool tried = false;
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
  decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&::Mix_GetChunk) GetChunk = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_VolumeChunk) VolumeChunk = nullptr;
  decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
};

MixerApi& Mix() {
  static MixerApi api;
  return api;
}

template <typename F>
bool Bind(void* library, F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Whether the mixer library could be opened with every function this file calls; told once.
bool LoadMixer() {
  MixerApi& m = Mix();
  if (m.library || m.tried) return m.library != nullptr;
  m.tried = true;
  void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    OsLog("kit: sound is off: the mixer library cannot be opened: %s", dlerror());
    return false;
  }
  const bool ok =
      Bind(library, m.Init, "Mix_Init") && Bind(library, m.Quit, "Mix_Quit") &&
      Bind(library, m.OpenAudioDevice, "Mix_OpenAudioDevice") &&
      Bind(library, m.CloseAudio, "Mix_CloseAudio") &&
      Bind(library, m.AllocateChannels, "Mix_AllocateChannels") &&
      Bind(library, m.LoadWAV_RW, "Mix_LoadWAV_RW") && Bind(library, m.LoadMUS_RW, "Mix_LoadMUS_RW") &&
      Bind(library, m.MusicDuration, "Mix_MusicDuration") && Bind(library, m.FreeChunk, "Mix_FreeChunk") &&
      Bind(library, m.FreeMusic, "Mix_FreeMusic") &&
      Bind(library, m.PlayChannelTimed, "Mix_PlayChannelTimed") &&
      Bind(library, m.PlayMusic, "Mix_PlayMusic") && Bind(library, m.Playing, "Mix_Playing") &&
      Bind(library, m.PlayingMusic, "Mix_PlayingMusic") && Bind(library, m.GetChunk, "Mix_GetChunk") &&
      Bind(library, m.HaltChannel, "Mix_HaltChannel") && Bind(library, m.HaltMusic, "Mix_HaltMusic") &&
      Bind(library, m.VolumeChunk, "Mix_VolumeChunk") && Bind(library, m.VolumeMusic, "Mix_VolumeMusic");
  if (!ok) {
    OsLog("kit: sound is off: the mixer library lacks a function: %s", dlerror());
    dlclose(library);
    return false;
  }
  m.library = library;
  return true;
}

SoundState& Sounds() {
  static SoundState state;
  return state;
}

Sound* FindSound(int handle) {
  auto found = Sounds().sounds.find(handle);
  return found == Sounds().sounds.end() ? nullptr : &found->second;
}

// Starts SDL's audio on driver (SDL's own choice when null) and opens the mixer's device on it;
// why not, when it cannot.
bool OpenDevice(const char* driver, std::string& why) {
  SoundState& s = Sounds();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
      why = SDL_GetError();
      return false;
    }
    s.ownsAudioSubsystem = true;
  }
  if (Mix().OpenAudioDevice(kMixRate, AUDIO_S16SYS, kMixChannels, 1024, nullptr, 0) != 0) {
    why = SDL_GetError();
    return false;
  }
  s.open = true;
  return true;
}

void CloseAudio() {
  SoundState& s = Sounds();
  if (s.open) Mix().CloseAudio();
  s.open = false;
  if (s.ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.ownsAudioSubsystem = false;
}

int MixVolume(int volume) {
  return volume * MIX_MAX_VOLUME / 255;
}

bool OnStream(int handle) {
  return Sounds().streamOwner == handle && handle != -1;
}

bool IsPlaying(int handle, const Sound& sound) {
  if (sound.chunk && sound.channel >= 0) {
    return Mix().Playing(sound.channel) && Mix().GetChunk(sound.channel) == sound.chunk;
  }
  return OnStream(handle) && Mix().PlayingMusic();
}

// A free channel, allocating more when every channel is busy.
int PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
  SoundState& s = Sounds();
  for (;;) {
    int channel = Mix().PlayChannelTimed(-1, chunk, loops, -1);
    if (channel >= 0 || s.channelCount >= kMaxChannelCount) return channel;
    s.channelCount = Mix().AllocateChannels(std::min(s.channelCount * 2, kMaxChannelCount));
  }
}

Mix_Chunk* DecodeChunk(const std::vector<uint8_t>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw ? Mix().LoadWAV_RW(rw, 1) : nullptr;
}

// A long sound whose stream is taken: its samples are decoded once, now that it must play.
bool DecodeStreamedSound(Sound& sound) {
  if (sound.chunk) return true;
  if (!sound.bytes) return false;
  sound.chunk = DecodeChunk(*sound.bytes);
  if (!sound.chunk) return false;
  Mix().VolumeChunk(sound.chunk, MixVolume(sound.volume));
  return true;
}

void Halt(int handle, Sound& sound) {
  if (sound.chunk && sound.channel >= 0 && Mix().Playing(sound.channel) &&
      Mix().GetChunk(sound.channel) == sound.chunk) {
    Mix().HaltChannel(sound.channel);
  }
  sound.channel = -1;
  if (OnStream(handle)) {
    Mix().HaltMusic();
    Sounds().streamOwner = -1;
  }
}

void FreeSound(Sound& sound) {
  if (sound.chunk) Mix().FreeChunk(sound.chunk);
  if (sound.music) Mix().FreeMusic(sound.music);
  sound.chunk = nullptr;
  sound.music = nullptr;
}

}  // namespace

void KitWindowSoundOpen() {
  SoundState& s = Sounds();
  if (s.open || !LoadMixer()) return;
  std::string why;
  if (!OpenDevice(nullptr, why)) {
    // No usable sound device: go on silently rather than losing every sound handle, and say so
    // once, since all a player would see otherwise is a silent game and the sound libraries'
    // own lines.
    CloseAudio();
    std::string silentWhy;
    if (!OpenDevice("dummy", silentWhy)) {
      OsLog("kit: sound is off: no sound device can be opened (%s), nor a silent one (%s)", why.c_str(),
            silentWhy.c_str());
      CloseAudio();
      return;
    }
    OsLog("kit: sound is off: no sound device can be opened (%s); the game plays on silent", why.c_str());
  }
  Mix().Init(MIX_INIT_MP3);
  s.channelCount = Mix().AllocateChannels(kFirstChannelCount);
  s.streamOwner = -1;
}

void KitWindowSoundClose() {
  SoundState& s = Sounds();
  if (s.open) {
    Mix().HaltChannel(-1);
    Mix().HaltMusic();
  }
  for (auto& [handle, sound] : s.sounds) FreeSound(sound);
  s.sounds.clear();
  s.streamOwner = -1;
  CloseAudio();
  if (Mix().library) Mix().Quit();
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
    sound.music = rw ? Mix().LoadMUS_RW(rw, 1) : nullptr;
    if (sound.music && Mix().MusicDuration(sound.music) > 0) {
      sound.bytes = shared;
    } else if (sound.music) {
      // A stream that cannot tell its length is decoded like a short sound.
      Mix().FreeMusic(sound.music);
      sound.music = nullptr;
    }
  }
  if (!sound.music) {
    sound.chunk = DecodeChunk(*shared);
    if (!sound.chunk) {
      OsLog("kit: sound %s cannot be decoded: %s", NormaliseDataPath(path).c_str(), SDL_GetError());
      return -1;
    }
    Mix().VolumeChunk(sound.chunk, MIX_MAX_VOLUME);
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
  if (sound->chunk) Mix().VolumeChunk(sound->chunk, MixVolume(sound->volume));
  if (OnStream(handle)) Mix().VolumeMusic(MixVolume(sound->volume));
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
      Mix().VolumeMusic(MixVolume(sound->volume));
      if (Mix().PlayMusic(sound->music, loop ? -1 : 0) != 0) return -1;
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
