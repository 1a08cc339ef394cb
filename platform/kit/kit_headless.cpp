// The headless backend: SDL's dummy video (no window), a virtual clock that advances 16 ms per
// frame, pad 1 and the keys fed from the input script, and virtual silent audio. No sound
// device is opened: a sound is only its length, and counts as playing for that long on the
// virtual clock, so a headless run waits on sounds exactly as long as a player would.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/kit/kit_asset_limits.h"
#include "platform/kit/kit_backend.h"
#include "platform/os/os.h"

namespace {

constexpr int kVirtualFrameMs = 16;
// The window backend mixes at 44100 Hz, 16-bit stereo and streams files this large; a sound's
// length is measured here the way the mixer measures it there.
constexpr int kMixRate = 44100;
constexpr int64_t kMixBytesPerSecond = int64_t{kMixRate} * 2 * 2;
constexpr size_t kStreamFromBytes = 1u << 20;

struct VirtualSound {
  int lengthMs = 0;
  int startMs = -1;  // virtual start time, -1 when stopped
  bool looping = false;
};

struct HeadlessState {
  int64_t virtualMs = 0;
  std::map<int, VirtualSound> sounds;
};

HeadlessState g_Headless;

// ---- start-up, frames and time ----

void PrepareVideo() {
  // Nothing may open a window, whatever the environment asks for: an SDL_VIDEODRIVER of the
  // environment outranks an ordinary hint, so the dummy driver is set with override priority.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

bool Open(const char*, int, int, bool, int) {
  g_Headless.virtualMs = 0;
  return true;
}

void Close() {}
uint64_t RandomSeed() {
  return 0x5EEDu;
}

void BeginFrame(int frame) {
  g_Headless.virtualMs += kVirtualFrameMs;
  KitInputBeginFrame(frame);
}

void WaitWhileAway(bool) {}
int NowMs() {
  return static_cast<int>(g_Headless.virtualMs);
}
void SleepMs(int) {}

// ---- display and the output ----

bool DisplayModes(std::vector<KitDisplayMode>&) {
  return true;
}

void DesktopSize(int* width, int* height) {
  *width = 1920;
  *height = 1080;
}

bool SetOutputSize(int, int) {
  return true;
}
bool SetFullScreen(bool, int, int) {
  return true;
}
void SetBordered(bool) {}
void SetCaption(const char*) {}
void ApplyIcon() {}
void* Window() {
  return nullptr;
}
void Show(const KitImage&) {}
bool GpuPresent() {
  return false;
}
void Redraw() {}

// ---- input ----

void InputOpen() {}
void InputClose() {}

KitPadState ReadPad(int n) {
  KitPadState pad;
  if (n != 1) return pad;
  pad.present = true;
  pad.buttons = KitScriptPadButtons();
  return pad;
}

int PadCount() {
  return 1;
}
void DeviceEvent(const SDL_Event&) {}

// ---- sound lengths ----

// A WAV file: decoded by SDL, as the mixer decodes it. Short files are converted to the mix
// format (the length of the converted samples); long ones are timed from their own format.
bool WaveLengthMs(const std::vector<uint8_t>& bytes, int* ms) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec wav;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &wav, &samples, &length)) return false;
  const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  bool ok = frameBytes > 0 && wav.freq > 0;
  if (ok && bytes.size() >= kStreamFromBytes) {
    const double seconds = static_cast<double>(length / frameBytes) / wav.freq;
    *ms = static_cast<int>(seconds * 1000.0);
  } else if (ok) {
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, 2, kMixRate);
    ok = built >= 0;
    int64_t converted = length;
    // A data chunk shorter than one frame leaves no samples (and no buffer) to convert.
    if (ok && built > 0 && length > 0) {
      std::vector<Uint8> buffer(static_cast<size_t>(length) * cvt.len_mult);
      std::memcpy(buffer.data(), samples, length);
      cvt.buf = buffer.data();
      cvt.len = static_cast<int>(length);
      ok = SDL_ConvertAudio(&cvt) == 0;
      converted = cvt.len_cvt;
    }
    if (ok) *ms = static_cast<int>(converted * 1000 / kMixBytesPerSecond);
  }
  SDL_FreeWAV(samples);
  return ok;
}

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  off_t at;
};

ssize_t ReadMemory(void* handle, void* out, size_t count) {
  MemoryReader& r = *static_cast<MemoryReader*>(handle);
  const size_t left = r.bytes->size() - static_cast<size_t>(r.at);
  const size_t n = std::min(count, left);
  std::memcpy(out, r.bytes->data() + r.at, n);
  r.at += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  MemoryReader& r = *static_cast<MemoryReader*>(handle);
  const off_t size = static_cast<off_t>(r.bytes->size());
  const off_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r.at + offset : size + offset;
  if (to < 0 || to > size) return -1;
  r.at = to;
  return to;
}

// An MP3 file: its length as libmpg123 (the mixer's decoder) reports it. A length past the
// longest sound (a frame count in a tag can say anything) sets *tooLong.
bool Mp3LengthMs(const std::vector<uint8_t>& bytes, int* ms, bool* tooLong) {
  static const bool ready = mpg123_init() == MPG123_OK;
  if (!ready) return false;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return false;
  MemoryReader reader{&bytes, 0};
  bool ok = false;
  long rate = 0;
  int channels = 0, encoding = 0;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  if (mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr) == MPG123_OK &&
      mpg123_open_handle(handle, &reader) == MPG123_OK &&
      mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
    const off_t samples = mpg123_length(handle);
    *tooLong = samples > 0 && samples / rate > KIT_MAX_SOUND_SECONDS;
    if (samples > 0 && !*tooLong) {
      if (bytes.size() >= kStreamFromBytes) {
        *ms = static_cast<int>(static_cast<double>(samples) / rate * 1000.0);
      } else {
        const int64_t mixFrames = static_cast<int64_t>(samples) * kMixRate / rate;
        *ms = static_cast<int>(mixFrames * 4 * 1000 / kMixBytesPerSecond);
      }
      ok = true;
    }
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return ok;
}

VirtualSound* FindSound(int handle) {
  auto found = g_Headless.sounds.find(handle);
  return found == g_Headless.sounds.end() ? nullptr : &found->second;
}

bool IsPlaying(const VirtualSound& sound) {
  if (sound.startMs < 0) return false;
  return sound.looping || KitNowMs() - sound.startMs < sound.lengthMs;
}

// ---- sound ----

void SoundOpen() {}
void SoundClose() {
  g_Headless.sounds.clear();
}

void SoundTick() {
  // Sounds end by the clock; a finished one lets go of its start time so that a later replay
  // starts cleanly.
  for (auto& [handle, sound] : g_Headless.sounds) {
    if (sound.startMs >= 0 && !IsPlaying(sound)) sound.startMs = -1;
  }
}

int SoundLoad(std::vector<uint8_t>& bytes, const wchar_t* path) {
  VirtualSound sound;
  bool tooLong = false;
  const bool ok = KitLooksLikeWave(bytes)  ? WaveLengthMs(bytes, &sound.lengthMs)
                  : KitLooksLikeMp3(bytes) ? Mp3LengthMs(bytes, &sound.lengthMs, &tooLong)
                                           : false;
  if (tooLong) {
    OsLog("kit: sound %s refused: would last past the longest sound of %d s", NormaliseDataPath(path).c_str(),
          KIT_MAX_SOUND_SECONDS);
    return -1;
  }
  if (!ok) {
    OsLog("kit: sound %s cannot be decoded", NormaliseDataPath(path).c_str());
    return -1;
  }
  const int handle = KitNewHandle();
  g_Headless.sounds[handle] = sound;
  return handle;
}

bool SoundRelease(int handle) {
  return g_Headless.sounds.erase(handle) > 0;
}

int SoundVolume(int handle, int) {
  return FindSound(handle) ? 0 : -1;
}

int SoundPlay(int handle, bool loop, bool fromStart) {
  VirtualSound* sound = FindSound(handle);
  if (!sound) return -1;
  // Without fromStart a sound that is still playing goes on where it is.
  if (IsPlaying(*sound) && !fromStart) return 0;
  sound->startMs = KitNowMs();
  sound->looping = loop;
  return 0;
}

int SoundPlaying(int handle) {
  VirtualSound* sound = FindSound(handle);
  return sound && IsPlaying(*sound) ? 1 : 0;
}

int SoundStop(int handle) {
  VirtualSound* sound = FindSound(handle);
  if (!sound) return -1;
  sound->startMs = -1;
  return 0;
}

}  // namespace

const KitBackendCalls kKitHeadlessBackend = {
    PrepareVideo, Open,       Close,        RandomSeed,  BeginFrame,    WaitWhileAway, NowMs,
    SleepMs,      true,       DisplayModes, DesktopSize, SetOutputSize, SetFullScreen, SetBordered,
    SetCaption,   ApplyIcon,  Window,       Show,        GpuPresent,    nullptr,       Redraw,
    InputOpen,    InputClose, ReadPad,      PadCount,    DeviceEvent,   SoundOpen,     SoundClose,
    SoundTick,    SoundLoad,  SoundRelease, SoundVolume, SoundPlay,     SoundPlaying,  SoundStop,
};
