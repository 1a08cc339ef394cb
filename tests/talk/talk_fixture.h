// The text entry, the talk box and the avatar selection on the headless kit over the baked data
// tree: updates are driven with action states set directly, sounds are recorded, and the
// drawing of each overlay is kept as a capture under build/captures/online/ and read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/save_data.h"
#include "data/value_table.h"
#include "online/talk_box.h"
#include "online/text_entry.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "support/battle_support.h"

namespace talk_test {

using test_support::LoadedSounds;

inline const wchar_t* kDecideSound = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";

}  // namespace talk_test

class TalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousProgramFolder_ = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    SetKitInputScript({});
    g_SoundDevice = test_support::RecordingSoundDevice(test_support::RecordLoad);
    g_PlayingSounds.clear();
    talk_test::LoadedSounds().clear();
    if (!g_KeyBuffer) g_KeyBuffer = new CKeyBuffer();
    g_KeyBuffer->Disable();
    g_KeyBuffer->Clear();
    BuildValueTable();
    BuildCharacterTable();
    g_KnownCharacterLookup = IsKnownCharacter;
    CreateRenderTarget();
    SelectDrawTarget(g_RenderTarget);
    LoadFrameSheet();
    LoadSystemImages();
    g_SaveData = CSaveData{};
    g_NetworkProfile = CNetworkProfile{};
    g_TextEntry.active = 0;
    g_LobbyTalk = CLobbyTalkState{};
    *g_AvatarSelectHost.fields = CAvatarSelectFields{};
    *g_AvatarSelectHost.actions = CActionStates{};
  }

  void TearDown() override {
    if (g_TextEntry.active) {
      g_TextEntry.cancelled = 1;
      CloseTextEntry();
    }
    if (g_LobbyTalk.visible) CloseLobbyTalk();
    ReleaseCharacterTextures();
    ReleaseSystemImages();
    ReleaseFrameSheet();
    ReleaseRenderTarget();
    ShutdownKit();
    g_PlayingSounds.clear();
    g_SoundDevice = g_KitSoundDevice;
    g_KnownCharacterLookup = nullptr;
    ClearCharacterTable();
    ClearValueTable();
    OsSetProgramFolder(previousProgramFolder_);
  }

  // One update of the text entry with these actions pressed.
  static void Entry(std::initializer_list<int32_t CActionStates::*> pressed = {}) {
    g_TextEntry.actions = CActionStates{};
    for (auto action : pressed) g_TextEntry.actions.*action = AS_PRESSED;
    StepTextEntry();
  }
  // Updates with nothing pressed, past the entry's first ten.
  static void Settle() {
    while (g_TextEntry.active && g_TextEntry.frames <= 9) Entry();
  }
  static void Type(const std::wstring& text) {
    for (wchar_t c : text) g_KeyBuffer->AppendChar(c);
    Entry();
  }
  static void Own(std::initializer_list<std::pair<const wchar_t*, int>> cards) {
    for (const auto& [id, level] : cards) {
      CCard card{};
      std::wcsncpy(card.id, id, 63);
      card.level = level;
      card.key = static_cast<int32_t>(g_SaveData.cards.size()) + 101;
      g_SaveData.cards.push_back(card);
    }
  }

  // Clears the canvas to the ground colour, lets draw() paint, and keeps the image as
  // build/captures/online/<name>.png; its pixels as 0xRRGGBB.
  template <typename F>
  std::vector<uint32_t> Capture(const char* name, F draw) {
    SelectDrawTarget(g_RenderTarget);
    SetClearColor(kGround >> 16, kGround >> 8 & 255, kGround & 255);
    ClearDrawTarget();
    draw();
    const std::filesystem::path folder =
        std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(SaveImagePng(g_RenderTarget, (folder / (std::string(name) + ".png")).string().c_str()));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadImagePixels(g_RenderTarget, pixels, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    return pixels;
  }

  // What the tests read of a capture.
 public:
  // The colour a capture is drawn over: a dark blue.
  static constexpr uint32_t kGround = 0x182040;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  // A box of the screen, end-exclusive.
  struct CBox {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  };
  static CBox BoxOf(const COverlayBox& b) { return {b.x, b.y, b.x + b.w, b.y + b.h}; }
  static uint32_t At(const std::vector<uint32_t>& p, int x, int y) {
    return p[static_cast<size_t>(y) * 640 + x];
  }
  // Whether some pixel of the box has the colour.
  static bool Has(const std::vector<uint32_t>& p, uint32_t colour, const CBox& b) {
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, 480); ++y)
      for (int x = std::max(b.x0, 0); x < std::min(b.x1, 640); ++x)
        if (At(p, x, y) == colour) return true;
    return false;
  }
  // The pixels outside every one of the boxes that are not the ground: what was drawn where
  // nothing should be.
  static int DrawnOutside(const std::vector<uint32_t>& p, std::initializer_list<CBox> boxes) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool inside = false;
        for (const CBox& b : boxes) inside = inside || b.Holds(x, y);
        n += !inside && At(p, x, y) != kGround;
      }
    return n;
  }
  // The smallest box that holds every pixel where two captures differ (empty when none does).
  static CBox Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    CBox d{640, 480, 0, 0};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(a, x, y) != At(b, x, y))
          d = {std::min(d.x0, x), std::min(d.y0, y), std::max(d.x1, x + 1), std::max(d.y1, y + 1)};
    return d;
  }
  static bool Within(const CBox& inner, const CBox& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
  }

 protected:
  std::wstring previousProgramFolder_;
};
