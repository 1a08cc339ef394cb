/*
 * Runs the sound effect and music players against a fake device placed in g_SoundDevice, then
 * checks the volumes, play types and releases it recorded. A music request is noted by RequestBgm
 * and carried out by later UpdateBgm calls, so the tests count updates to land on exact fade
 * steps. Effects are instead started by the call itself and cleaned up by UpdateSoundEffects. The
 * players' state is global (g_Bgm, g_PlayingSounds, g_GameConfig), which is why the fixture sets
 * it up and puts the device back around each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/audio.h"
#include "shell/settings.h"

namespace {

// A sound device that records what the players ask of it.
struct FakeSound {
  std::wstring path;
  // -1 marks a sound whose volume was never set, which differs from a volume of 0.
  int volume = -1;
  bool playing = false;
  int playType = 0;
  bool released = false;
};
// Released sounds stay in the map, so a test can still look at them after the player has let go.
std::map<int, FakeSound> g_Fake;
// Not reset between tests, so handles keep rising; tests read them from the players rather than
// expect fixed numbers.
int g_NextFakeHandle = 100;

// A path that begins with "missing" plays the part of a failed load: it returns -1 and makes no
// entry, so the other fakes refuse that handle.
int FakeLoad(const wchar_t* path) {
  if (std::wstring(path).rfind(L"missing", 0) == 0) return -1;
  g_Fake[g_NextFakeHandle].path = path;
  return g_NextFakeHandle++;
}
int FakeVolume(int volume, int handle) {
  auto it = g_Fake.find(handle);
  if (it == g_Fake.end()) return -1;
  it->second.volume = volume;
  return 0;
}
int FakePlay(int handle, int playType, int) {
  auto it = g_Fake.find(handle);
  if (it == g_Fake.end()) return -1;
  it->second.playing = true;
  it->second.playType = playType;
  return 0;
}
// Checks released as well, because FakeRelease leaves the playing flag as it was.
int FakeIsPlaying(int handle) {
  auto it = g_Fake.find(handle);
  return it != g_Fake.end() && it->second.playing && !it->second.released ? 1 : 0;
}
int FakeStop(int handle) {
  auto it = g_Fake.find(handle);
  if (it == g_Fake.end()) return -1;
  it->second.playing = false;
  return 0;
}
int FakeRelease(int handle) {
  auto it = g_Fake.find(handle);
  if (it == g_Fake.end()) return -1;
  it->second.released = true;
  return 0;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Fake.clear();
    g_SoundDevice = {FakeLoad, FakeVolume, FakePlay, FakeIsPlaying, FakeStop, FakeRelease};
    g_PlayingSounds.clear();
    g_GameConfig.soundVolume = 5;
    g_GameConfig.bgmVolume = 5;
    InitBgm();
  }
  // The music is shut down while the fake device is still in place, since its handles mean nothing
  // to the real one.
  void TearDown() override {
    ShutdownBgm();
    g_PlayingSounds.clear();
    g_SoundDevice = g_KitSoundDevice;
  }
  static void Updates(int n) {
    for (int i = 0; i < n; ++i) UpdateBgm();
  }
  // The tune playing now and its volume.
  static const FakeSound& Tune() { return g_Fake.at(g_Bgm.handle); }
  // Counts started, unreleased sounds in the whole map, so it would include effects if a test
  // played both.
  static int LiveTunes() {
    int n = 0;
    for (auto& [h, s] : g_Fake) n += s.playing && !s.released;
    return n;
  }
};

// Levels are held to 0..10 and scaled by 255/10, rounded down: 9 gives 229.5, so 229. Level -4
// counts as 0, and 127 as 10.
TEST_F(AudioTest, EffectVolumeFollowsTheLevel) {
  const std::pair<int, int> levels[] = {{0, 0},    {1, 25}, {5, 127},  {9, 229},
                                        {10, 255}, {-4, 0}, {11, 255}, {127, 255}};
  for (auto [level, volume] : levels) {
    g_GameConfig.soundVolume = static_cast<int8_t>(level);
    PlaySoundEffect(L"se.wav", true, false);
    EXPECT_EQ(g_Fake.at(g_PlayingSounds.back().handle).volume, volume) << level;
  }
}

TEST_F(AudioTest, EffectsOverlapAndAreFreedWhenFinished) {
  PlaySoundEffect(L"hit.wav", true, false);
  PlaySoundEffect(L"hit.wav", true, false);
  PlaySoundEffect(L"missing.wav", true, false);
  // With the second argument false the sound is loaded but not started, so it must not be taken
  // for a finished one and freed.
  PlaySoundEffect(L"loaded-only.wav", false, false);
  ASSERT_EQ(g_PlayingSounds.size(), 4u);
  const int first = g_PlayingSounds[0].handle, second = g_PlayingSounds[1].handle;
  EXPECT_NE(first, second);
  EXPECT_TRUE(g_Fake.at(first).playing && g_Fake.at(second).playing);
  EXPECT_EQ(g_Fake.at(first).playType, 1);
  EXPECT_TRUE(IsAnySoundEffectPlaying());

  UpdateSoundEffects();  // the missing one is gone, the one never started stays
  ASSERT_EQ(g_PlayingSounds.size(), 3u);
  // Stands for the sound reaching its end on the device; the next update must free it and leave
  // the second copy alone.
  g_Fake.at(first).playing = false;
  UpdateSoundEffects();
  ASSERT_EQ(g_PlayingSounds.size(), 2u);
  EXPECT_TRUE(g_Fake.at(first).released);
  EXPECT_EQ(g_PlayingSounds[0].handle, second);
  g_Fake.at(second).playing = false;
  UpdateSoundEffects();
  EXPECT_FALSE(IsAnySoundEffectPlaying());
  EXPECT_EQ(g_PlayingSounds.size(), 1u);
  EXPECT_EQ(std::wstring(g_PlayingSounds[0].name), L"loaded-only.wav");
}

// The expected figures follow volume * (64 - updates) / 64, rounded down. At level 5 the tune
// starts at 125; after 32 updates it is 62, after 63 it is 1, and the 64th releases it and starts
// the next.
TEST_F(AudioTest, NextTuneAfterSixtyFourUpdatesOfFadeOut) {
  struct Case {
    int level;
    int at0, at32, at63, next;  // volume of the old tune after 0, 32, 63 updates; the new one's
  };
  const Case cases[] = {{5, 125, 62, 1, 125}, {10, 255, 127, 3, 255}, {0, 0, 0, 0, 0}, {3, 75, 37, 1, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    InitBgm();
    g_GameConfig.bgmVolume = static_cast<int8_t>(c.level);
    RequestBgm(L"a.mp3", BGM_LOOP);
    Updates(1);  // nothing was playing: starts at once
    const int a = g_Bgm.handle;
    EXPECT_EQ(Tune().volume, c.at0);
    EXPECT_EQ(Tune().playType, 3);

    RequestBgm(L"b.mp3", 0);
    // The request alone leaves the volume unchanged; the fade begins with the next update.
    EXPECT_EQ(g_Fake.at(a).volume, c.at0);
    Updates(32);
    EXPECT_EQ(g_Fake.at(a).volume, c.at32);
    EXPECT_EQ(g_Bgm.fadeCounter, 32);
    Updates(31);
    EXPECT_EQ(g_Fake.at(a).volume, c.at63);
    EXPECT_EQ(GetCurrentBgmPath(), L"a.mp3");
    Updates(1);
    EXPECT_TRUE(g_Fake.at(a).released);
    EXPECT_EQ(GetCurrentBgmPath(), L"b.mp3");
    EXPECT_EQ(Tune().path, L"b.mp3");
    EXPECT_EQ(Tune().volume, c.next);
    EXPECT_EQ(Tune().playType, 1);
    EXPECT_EQ(LiveTunes(), 1);
    ShutdownBgm();
  }
}

TEST_F(AudioTest, AskingAgainForAFadingTuneRestoresIt) {
  RequestBgm(L"a.mp3", BGM_LOOP);
  Updates(1);
  const int a = g_Bgm.handle;
  RequestBgm(L"b.mp3", 0);
  Updates(32);
  EXPECT_EQ(Tune().volume, 62);
  // Restores the full volume inside the request, before an update runs, and drops the wait for
  // b.mp3. The 100 updates below outlast a 64-update fade, so a leftover one would show.
  RequestBgm(L"a.mp3", BGM_LOOP);
  EXPECT_EQ(Tune().volume, 125);
  Updates(100);
  EXPECT_EQ(g_Bgm.handle, a);
  EXPECT_EQ(Tune().volume, 125);
  EXPECT_EQ(GetRequestedBgmPath(), L"a.mp3");

  FadeOutBgm();
  Updates(10);
  RequestBgm(L"a.mp3", BGM_LOOP);
  Updates(1);
  EXPECT_EQ(g_Bgm.handle, a);
  EXPECT_EQ(Tune().volume, 125);
}

TEST_F(AudioTest, RestartStopNowAndFadeOut) {
  RequestBgm(L"a.mp3", BGM_LOOP);
  Updates(1);
  const int first = g_Bgm.handle;
  RequestBgm(L"a.mp3", BGM_RESTART | BGM_LOOP);
  Updates(1);  // one fade step, then the tune starts again in the same update
  EXPECT_TRUE(g_Fake.at(first).released);
  EXPECT_NE(g_Bgm.handle, first);
  EXPECT_EQ(Tune().path, L"a.mp3");
  EXPECT_EQ(Tune().volume, 125);

  const int second = g_Bgm.handle;
  // The old tune is released inside the request itself, but the new one still waits for the next
  // update to start.
  RequestBgm(L"b.mp3", BGM_STOP_NOW);
  EXPECT_TRUE(g_Fake.at(second).released);  // at once, no fade
  EXPECT_EQ(g_Bgm.handle, -1);
  Updates(1);
  EXPECT_EQ(Tune().path, L"b.mp3");

  FadeOutBgm();
  Updates(64);
  EXPECT_EQ(g_Bgm.handle, -1);
  EXPECT_EQ(GetCurrentBgmPath(), L"");
  EXPECT_FALSE(IsBgmPlaying());
  RequestBgm(L"c.mp3", 0);
  Updates(1);  // the fade is over: one update later it plays
  EXPECT_EQ(Tune().path, L"c.mp3");
  EXPECT_TRUE(IsBgmPlaying());
  g_Fake.at(g_Bgm.handle).playing = false;  // played once to its end
  EXPECT_FALSE(IsBgmPlaying());
}

// Music levels give 25 per step, yet 10 gives 255 rather than 250; levels outside 0..10 are held
// to the nearer end.
TEST_F(AudioTest, ChangedMusicLevelIsHeardAtOnce) {
  RequestBgm(L"a.mp3", BGM_LOOP);
  Updates(1);
  for (auto [level, volume] :
       std::initializer_list<std::pair<int, int>>{{10, 255}, {0, 0}, {2, 50}, {-9, 0}, {99, 255}}) {
    g_GameConfig.bgmVolume = static_cast<int8_t>(level);
    Updates(1);
    EXPECT_EQ(Tune().volume, volume) << level;
  }
}

TEST_F(AudioTest, MissingTuneIsSilentAndNeverStuck) {
  RequestBgm(L"missing.mp3", BGM_LOOP);
  Updates(3);
  // The handle is read directly because Tune() would throw: -1 is never a key in g_Fake. The path
  // is still kept as the current tune, so the next request has a silent tune to fade out.
  EXPECT_EQ(g_Bgm.handle, -1);
  EXPECT_EQ(GetCurrentBgmPath(), L"missing.mp3");
  EXPECT_FALSE(IsBgmPlaying());
  // The silent tune fades out like any other before the next one starts.
  RequestBgm(L"a.mp3", 0);
  Updates(63);
  EXPECT_EQ(g_Bgm.handle, -1);
  Updates(1);
  EXPECT_EQ(Tune().path, L"a.mp3");
}

}  // namespace
