// The text entry, the talk box and the avatar selection on the headless kit over the baked data
// tree: updates are driven with action states set directly, sounds are recorded, and the
// drawing of each overlay can be kept as a capture under build/captures/online/.
#pragma once

#include <gtest/gtest.h>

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

  // Clears the canvas to a dark blue, lets draw() paint, and keeps the image as
  // build/captures/online/<name>.png.
  template <typename F>
  void Capture(const char* name, F draw) {
    SelectDrawTarget(g_RenderTarget);
    SetClearColor(24, 32, 64);
    ClearDrawTarget();
    draw();
    const std::filesystem::path folder =
        std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(SaveImagePng(g_RenderTarget, (folder / (std::string(name) + ".png")).string().c_str()));
  }

  std::wstring previousProgramFolder_;
};
