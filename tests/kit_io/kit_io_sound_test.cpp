// Sounds on the headless backend: decoded for real, "playing" for their length on the virtual
// clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kit_io_fixture.h"
#include <SDL.h>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "support/stderr_of.h"

namespace {

// A mono 16-bit PCM WAV file of `ms` milliseconds of a quiet square wave.
std::vector<uint8_t> MakeWav(int ms, int rate = 22050) {
  const uint32_t samples = static_cast<uint32_t>(rate) * static_cast<uint32_t>(ms) / 1000u;
  const uint32_t dataBytes = samples * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 2000 : -2000));
  return out;
}

// An MPEG-1 Layer III file of `frames` silent mono frames at 128 kbit/s and 44.1 kHz: each frame
// is its 4-byte header and zeros (empty side information decodes as silence), 1152 samples.
std::vector<uint8_t> MakeMp3(int frames) {
  constexpr size_t kFrameBytes = 144 * 128000 / 44100;  // 417, without padding
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC4};
    out.insert(out.end(), header, header + 4);
    out.resize(out.size() + kFrameBytes - 4, 0);
  }
  return out;
}

// Frames, counting the current one, during which the sound reads as playing.
int FramesPlaying(int handle, int limit = 500) {
  int frames = 0;
  while (frames < limit && IsSoundPlaying(handle)) {
    ++frames;
    PumpMessages();
  }
  return frames;
}

class KitSound : public HeadlessKit {
 protected:
  void SetUp() override {
    tree_.Write("sound/se/half.wav", MakeWav(500));
    tree_.Write("sound/se/short.WAV", MakeWav(100, 44100));
    tree_.Write("sound/se/broken.wav", std::string("RIFF....WAVEnot really"));
    tree_.Write("bgm/long.wav", MakeWav(12000, 44100));  // over 1 MB: streamed
    tree_.Write("bgm/tune.mp3", MakeMp3(40));
    HeadlessKit::SetUp();
  }
};

}  // namespace

TEST_F(KitSound, MissingOrBrokenSoundsGiveNoHandle) {
  for (const wchar_t* path :
       {L".\\sound\\se\\missing.wav", L".\\sound\\se\\broken.wav", L"..\\sound\\se\\half.wav", L""}) {
    EXPECT_EQ(LoadSound(path), -1) << WideToUtf8(path);
  }
  // Every call on a handle that is not a sound does nothing.
  for (int handle : {-1, 0, 123456}) {
    EXPECT_EQ(IsSoundPlaying(handle), 0);
    EXPECT_EQ(PlaySoundHandle(handle, KIT_PLAY_BACK), -1);
    EXPECT_EQ(SetSoundVolume(128, handle), -1);
    EXPECT_EQ(StopSoundHandle(handle), -1);
  }
}

// The headless backend's audio is virtual: loading and playing opens no device, so nothing
// waits for an audio thread at shutdown.
TEST_F(KitSound, NoAudioDeviceIsOpened) {
  const int half = LoadSound(L".\\sound\\se\\half.wav");
  const int tune = LoadSound(L".\\bgm\\tune.mp3");
  ASSERT_NE(half, -1);
  ASSERT_NE(tune, -1);
  ASSERT_EQ(PlaySoundHandle(half, KIT_PLAY_BACK), 0);
  ASSERT_EQ(PlaySoundHandle(tune, KIT_PLAY_LOOP), 0);
  PumpMessages();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
}

TEST_F(KitSound, PlayingTimeFollowsTheVirtualClock) {
  const int half = LoadSound(L".\\sound\\se\\half.wav");
  const int shortOne = LoadSound(L".\\sound\\se\\short.wav");  // found ignoring letter case
  ASSERT_NE(half, -1);
  ASSERT_NE(shortOne, -1);
  EXPECT_EQ(IsSoundPlaying(half), 0);  // loaded, not started
  EXPECT_EQ(SetSoundVolume(127, half), 0);

  // 16 ms frames: a 500 ms sound plays in the frames starting at 0, 16, ... 496 ms after it began.
  ASSERT_EQ(PlaySoundHandle(half, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(half), 32);
  EXPECT_EQ(IsSoundPlaying(half), 0);
  ASSERT_EQ(PlaySoundHandle(shortOne, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(shortOne), 7);

  // A finished sound plays again from its start.
  ASSERT_EQ(PlaySoundHandle(shortOne, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(shortOne), 7);
}

TEST_F(KitSound, RestartLoopStopAndRelease) {
  const int half = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(half, -1);

  // Without fromStart a playing sound goes on; with it the sound starts over.
  PlaySoundHandle(half, KIT_PLAY_BACK);
  for (int i = 0; i < 10; ++i) PumpMessages();
  PlaySoundHandle(half, KIT_PLAY_BACK, 0);
  EXPECT_EQ(FramesPlaying(half), 22);
  PlaySoundHandle(half, KIT_PLAY_BACK);
  for (int i = 0; i < 10; ++i) PumpMessages();
  PlaySoundHandle(half, KIT_PLAY_BACK, 1);
  EXPECT_EQ(FramesPlaying(half), 32);

  // A loop plays until it is stopped.
  PlaySoundHandle(half, KIT_PLAY_LOOP);
  EXPECT_EQ(FramesPlaying(half, 200), 200);
  EXPECT_EQ(StopSoundHandle(half), 0);
  EXPECT_EQ(IsSoundPlaying(half), 0);

  PlaySoundHandle(half, KIT_PLAY_LOOP);
  EXPECT_EQ(ReleaseHandle(half), 0);
  EXPECT_EQ(IsSoundPlaying(half), 0);
  EXPECT_EQ(PlaySoundHandle(half, KIT_PLAY_BACK), -1);
  EXPECT_EQ(ReleaseHandle(half), -1);

  // Every load is a sound of its own: two copies of one file play side by side.
  const int a = LoadSound(L".\\sound\\se\\half.wav"), b = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(a, b);
  PlaySoundHandle(a, KIT_PLAY_BACK);
  for (int i = 0; i < 5; ++i) PumpMessages();
  PlaySoundHandle(b, KIT_PLAY_BACK);
  EXPECT_EQ(FramesPlaying(a), 27);
  EXPECT_EQ(FramesPlaying(b), 5);
}

TEST_F(KitSound, LongSoundsAreStreamedAndTimedLikeShortOnes) {
  const int tune = LoadSound(L".\\bgm\\long.wav");
  ASSERT_NE(tune, -1);
  PlaySoundHandle(tune, KIT_PLAY_BACK);
  EXPECT_EQ(FramesPlaying(tune, 1000), 750);  // 12 s in 16 ms frames
  PlaySoundHandle(tune, KIT_PLAY_LOOP);
  EXPECT_EQ(FramesPlaying(tune, 1000), 1000);
  ReleaseHandle(tune);
}

// A short sound is read from its file once: loaded again (each play loads a handle of its own)
// it needs no file. A tune is read each time it starts, a file that failed is tried again,
// another data tree's file of the same name is its own, and the kit started again reads every
// file afresh.
TEST_F(KitSound, ShortSoundsAreReadOnce) {
  const int first = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(first, -1);
  ASSERT_NE(LoadSound(L".\\bgm\\long.wav"), -1);
  EXPECT_EQ(LoadSound(L".\\sound\\se\\late.wav"), -1);
  std::filesystem::remove(tree_.Root() + "/sound/se/half.wav");
  std::filesystem::remove(tree_.Root() + "/bgm/long.wav");
  tree_.Write("sound/se/late.wav", MakeWav(100, 44100));

  const int again = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(again, -1);
  EXPECT_NE(again, first);
  ASSERT_EQ(PlaySoundHandle(again, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(again), 32);
  EXPECT_EQ(LoadSound(L".\\bgm\\long.wav"), -1);
  EXPECT_NE(LoadSound(L".\\sound\\se\\late.wav"), -1);

  TempDataTree other;  // the data root while it lives
  other.Write("sound/se/half.wav", MakeWav(100, 44100));
  const int theirs = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(theirs, -1);
  ASSERT_EQ(PlaySoundHandle(theirs, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(theirs), 7);

  // Kept, those bytes would play for 7 frames; after the kit's end the file's new ones play.
  other.Write("sound/se/half.wav", MakeWav(300, 44100));
  ShutdownKit();
  ASSERT_EQ(InitKit(), 0);
  const int afresh = LoadSound(L".\\sound\\se\\half.wav");
  ASSERT_NE(afresh, -1);
  ASSERT_EQ(PlaySoundHandle(afresh, KIT_PLAY_BACK), 0);
  EXPECT_EQ(FramesPlaying(afresh), 19);
}

TEST_F(KitSound, Mp3SoundsDecodeAndPlayForTheirLength) {
  const int tune = LoadSound(L".\\bgm\\tune.mp3");
  ASSERT_NE(tune, -1);
  EXPECT_EQ(SetSoundVolume(200, tune), 0);
  ASSERT_EQ(PlaySoundHandle(tune, KIT_PLAY_BACK), 0);
  // 40 frames of 1152 samples are 1045 ms, about 65 frames of 16 ms; decoders differ a little
  // in the samples they hold back at the start.
  const int frames = FramesPlaying(tune);
  EXPECT_GT(frames, 55);
  EXPECT_LT(frames, 75);
  EXPECT_EQ(IsSoundPlaying(tune), 0);
  EXPECT_EQ(ReleaseHandle(tune), 0);
}

// The window backend plays for real (on the silent driver in tests): only what holds right
// after each call is checked, never how long anything lasts.
class KitSoundWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("bgm/a.wav", MakeWav(12000, 44100));
    tree_.Write("bgm/b.wav", MakeWav(12000, 44100));
    tree_.Write("sound/se/long_effect.wav", MakeWav(8000));
    SetKitBackend(KIT_BACKEND_WINDOW);
    started_ = InitKit() == 0;
  }
  void TearDown() override {
    if (started_) ShutdownKit();
    SetKitBackend(KIT_BACKEND_HEADLESS);
  }
  TempDataTree tree_;
  bool started_ = false;
};

TEST_F(KitSoundWindow, TwoTunesAndAnEffectPlayTogether) {
  if (!started_) GTEST_SKIP() << "no window backend here";
  const int a = LoadSound(L"bgm\\a.wav"), b = LoadSound(L"bgm\\b.wav");
  const int effect = LoadSound(L"sound\\se\\long_effect.wav");
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  ASSERT_NE(effect, -1);
  EXPECT_EQ(PlaySoundHandle(a, KIT_PLAY_LOOP), 0);
  EXPECT_EQ(PlaySoundHandle(b, KIT_PLAY_LOOP), 0);  // the stream is taken: b plays decoded
  EXPECT_EQ(PlaySoundHandle(effect, KIT_PLAY_BACK), 0);
  EXPECT_EQ(IsSoundPlaying(a), 1);
  EXPECT_EQ(IsSoundPlaying(b), 1);
  EXPECT_EQ(IsSoundPlaying(effect), 1);
  EXPECT_EQ(SetSoundVolume(100, a), 0);
  EXPECT_EQ(StopSoundHandle(a), 0);
  EXPECT_EQ(IsSoundPlaying(a), 0);
  EXPECT_EQ(IsSoundPlaying(b), 1);
  // With a free stream again a tune starts on it; the others play on.
  EXPECT_EQ(PlaySoundHandle(a, KIT_PLAY_BACK), 0);
  EXPECT_EQ(IsSoundPlaying(a), 1);
  EXPECT_EQ(IsSoundPlaying(b), 1);
  EXPECT_EQ(ReleaseHandle(b), 0);
  EXPECT_EQ(IsSoundPlaying(a), 1);
  EXPECT_EQ(IsSoundPlaying(effect), 1);
  EXPECT_EQ(StopSoundHandle(effect), 0);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  EXPECT_EQ(ReleaseHandle(a), 0);
  EXPECT_EQ(IsSoundPlaying(a), 0);
}

// Without a sound device the window backend plays on silent, and the log says so once, with
// SDL's reason: a driver that does not exist, and one whose device cannot be opened (the
// disk-writing driver, given a file in a missing folder).
TEST(KitSoundOff, NoSoundDeviceIsToldOnceInTheLog) {
  TempDataTree tree;
  tree.Write("sound/se/a.wav", MakeWav(100));
  const struct {
    const char* name;
    const char* driver;
    const char* reason;  // part of SDL's words for it
  } cases[] = {
      {"a driver that does not exist", "no-such-driver", "no-such-driver"},
      {"a device that cannot be opened", "disk", "/no/such/folder/vellamor.raw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = StderrOf([&] {
      setenv("SDL_AUDIODRIVER", c.driver, 1);
      setenv("SDL_DISKAUDIOFILE", "/no/such/folder/vellamor.raw", 1);
      SetKitBackend(KIT_BACKEND_WINDOW);
      if (InitKit() != 0) {
        std::fputs("no window backend here\n", stderr);
        std::exit(0);
      }
      const int a = LoadSound(L"sound\\se\\a.wav");
      std::fputs(a != -1 && PlaySoundHandle(a, KIT_PLAY_BACK) == 0 ? "the sound plays\n" : "no sound\n",
                 stderr);
      ShutdownKit();
      std::exit(0);
    });
    if (out.find("no window backend here") != std::string::npos) GTEST_SKIP() << out;
    EXPECT_EQ(Count(out, "sound is off"), 1u) << out;
    const size_t line = out.find("sound is off");
    const std::string said = line == std::string::npos ? "" : out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(out.find("the sound plays"), std::string::npos)
        << "sounds are still given and played, silently";
  }
}
