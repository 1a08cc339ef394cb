// The multiplayer scene on the hub (Alice plays the game, with a running Steam manager) and on the
// headless kit over the baked data tree, with a temporary save folder for "network.sav". Updates
// are driven with the scene's action states set directly; sounds are recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "data/network_profile.h"
#include "data/save_data.h"
#include "online/lobby_join.h"
#include "online/multiplayer_scene.h"
#include "online/multiplayer_state.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_queries.h"
#include "online/talk_box.h"
#include "online/text_entry.h"
#include "online_fixture.h"
#include "platform/kit/kit.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "story/card_shop.h"
#include "story/card_windows.h"
#include "support/battle_support.h"

namespace mp_test {

inline const wchar_t* const kDecideSound = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";

}  // namespace mp_test

class MultiplayerTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() / ("vellamor_mp_" + std::string(info->test_suite_name()) +
                                                       "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::memset(g_AppState.saveFolder, 0, sizeof g_AppState.saveFolder);
    std::wcsncpy(g_AppState.saveFolder, folder.wstring().c_str(), SAVE_FOLDER_CHARS - 1);

    previousProgramFolder = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    SetKitInputScript({});
    g_SoundDevice = test_support::RecordingSoundDevice(test_support::RecordLoad);
    g_PlayingSounds.clear();
    test_support::LoadedSounds().clear();
    g_KnownCharacterLookup = IsKnownCharacter;
    CreateRenderTarget();
    SelectDrawTarget(g_RenderTarget);
    LoadFrameSheet();
    LoadSystemImages();

    g_SteamQueries = &queries;
    g_SteamManager = &manager;
    ASSERT_TRUE(manager.Initialize());

    g_SaveData = CSaveData{};
    Own({{L"CHR_ZUBBI", 4}, {L"CHR_WIBBO", 2}, {L"CHR_HAZZELIND", 7}});
    g_NetworkProfile = CNetworkProfile{};
    g_TextEntry.active = 0;
    g_LobbyTalk = CLobbyTalkState{};
    g_Multiplayer = CMultiplayerState{};
    g_AppState.scene = SCENE_MULTIPLAYER;
    g_AppState.previousScene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    g_AppState.returnToStory = 0;
    g_AppState.storyBackdrop = 0;
    g_AppState.storyBgm.clear();
    g_AppState.battleExitKind = 0;
    g_AppState.battleExitMessage.clear();
  }

  void TearDown() override {
    if (g_TextEntry.active) {
      g_TextEntry.cancelled = 1;
      CloseTextEntry();
    }
    if (g_CardShop.active) CloseCardShop();
    if (g_CardListWindow.open) CloseCardListWindow();
    CloseLobbyTalk();
    for (int32_t* font : {&g_Multiplayer.menuFont, &g_Multiplayer.smallFont, &g_Multiplayer.chatFont}) {
      ReleaseHandle(*font);
      *font = -1;
    }
    if (g_Multiplayer.backgroundImage != -1) FreeGraphic(g_Multiplayer.backgroundImage);
    g_Multiplayer.backgroundImage = -1;
    g_Multiplayer.avatar = CAvatarSelectFields{};
    SetJoinPasswordEntryOpener(nullptr);  // the entry connected the scene's own
    g_SaveData = CSaveData{};
    g_SteamManager = nullptr;
    g_SteamQueries = nullptr;
    ReleaseCharacterTextures();
    ReleaseSystemImages();
    ReleaseFrameSheet();
    ReleaseRenderTarget();
    ShutdownKit();
    g_PlayingSounds.clear();
    g_SoundDevice = g_KitSoundDevice;
    g_KnownCharacterLookup = nullptr;
    g_AppState.returnToStory = 0;
    g_AppState.storyBgm.clear();
    OsSetProgramFolder(previousProgramFolder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    OnlineTest::TearDown();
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
  // A profile on disk, as a first visit leaves it.
  static void SaveProfile(const wchar_t* name) {
    g_NetworkProfile = CNetworkProfile{};
    std::wcscpy(g_NetworkProfile.playerName, name);
    std::wcscpy(g_NetworkProfile.lobbyName, name);
    std::wcscpy(g_NetworkProfile.avatarCardId, L"CHR_ZUBBI");
    CreateNetworkProfile();
    ASSERT_TRUE(SaveNetworkProfile());
    g_NetworkProfile = CNetworkProfile{};
  }

  // One update of the scene with these actions pressed (everything else up).
  static void Step(std::initializer_list<int32_t CActionStates::*> pressed = {}) {
    g_Multiplayer.actions = CActionStates{};
    for (auto action : pressed) g_Multiplayer.actions.*action = AS_PRESSED;
    StepMultiplayerScene();
  }
  // The entry and the updates of the zoom; how many it took.
  static int EnterAndZoom() {
    g_AppState.sceneInitPending = 1;
    EnterMultiplayerScene();
    int updates = 0;
    while (g_Multiplayer.subState == MP_SUBSTATE_ENTRY && updates < 100) {
      Step();
      ++updates;
    }
    return updates;
  }
  // Alice hosted Bob, who was ready, in a lobby closed for the battle; the scene entered after the
  // battle, which ended as exitKind says. The lobby.
  CSteamID EnterAfterABattle(int exitKind) {
    SaveProfile(L"Alice");
    const CSteamID lobby = AliceCreates();
    EXPECT_EQ(Joins(BOB, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));
    Run(ALICE);
    Accept(BOB, ALICE);
    AliceHosts(lobby, BOB);
    g_LobbySession.slots[1].readyStatus = STATUS_READY;
    EXPECT_TRUE(g_Network->SetLobbyJoinable(lobby, false));
    g_AppState.previousScene = SCENE_BATTLE;
    g_AppState.battleExitKind = exitKind;
    EnterAndZoom();
    return lobby;
  }
  // Into the menu of a later visit.
  void EnterMenu() {
    SaveProfile(L"Mira");
    EnterAndZoom();
    ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  }
  // Updates until the scene has been left (the leave's own init flag is cleared first); how many.
  static int StepUntilLeft() {
    g_AppState.sceneInitPending = 0;
    int updates = 0;
    while (g_AppState.scene == SCENE_MULTIPLAYER && updates < 100) {
      Step();
      ++updates;
    }
    return updates;
  }
  static void MoveCursorTo(int entry) {
    while (g_Multiplayer.menuCursor != entry) Step({&CActionStates::down});
  }
  // Closes the open text entry, saving the text when one is given.
  static void CloseEntry(const wchar_t* text) {
    ASSERT_TRUE(g_TextEntry.active);
    if (text) {
      TextToGlyphCodes(g_TextEntry.codes, g_TextEntry.glyphCount, text);
      g_TextEntry.cancelled = 0;
    } else {
      g_TextEntry.cancelled = 1;
    }
    CloseTextEntry();
    ASSERT_FALSE(g_TextEntry.active);
  }
  static int CountLoaded(const wchar_t* path) {
    int n = 0;
    for (const std::wstring& s : test_support::LoadedSounds()) n += s == path;
    return n;
  }
  // The profile as "network.sav" holds it.
  static CNetworkProfile ProfileOnDisk() {
    const CNetworkProfile inMemory = g_NetworkProfile;
    LoadNetworkProfile();
    const CNetworkProfile onDisk = g_NetworkProfile;
    g_NetworkProfile = inMemory;
    return onDisk;
  }

  std::filesystem::path folder;
  std::wstring previousProgramFolder;
  CSteamQueries queries;
  CSteamManager manager;
};
