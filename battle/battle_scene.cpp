// The battle scene: BeginBattle loads what the battle draws and plays and starts the rules,
// each update feeds the input, runs the battle step and then draws or ends the battle.
#include "battle/battle_scene.h"

#include <cwchar>
#include <string>

#include "battle/banners.h"
#include "battle/battle_field.h"
#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_results.h"
#include "battle/card_motions.h"
#include "battle/online_supervision.h"
#include "battle/popups.h"
#include "battle/tutorial_guide.h"
#include "data/network_profile.h"
#include "online/services/steam_manager.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"
#include "skills/effects/effect_services.h"

namespace {

void DefaultReturnToTitle() {
  FadeOutBgm();
  LeaveScene(SCENE_BATTLE, SCENE_TITLE);
}

BattleExitHandler g_ReturnToTitle = DefaultReturnToTitle;

int LoadBattleImage(const std::wstring& path) {
  return LoadImageFile(path.c_str());
}

void FreeImage(int& handle) {
  if (handle != -1) FreeGraphic(handle);
  handle = -1;
}

void LoadBattleResources() {
  CBattle& b = g_Battle;
  b.cardBackImage = LoadBattleImage(L".\\texture\\戦闘\\カード.bmp");
  for (int i = 0; i < DIE_FACES; ++i) {
    b.dieImages[i] = LoadBattleImage(L".\\texture\\戦闘\\サイコロ目0" + std::to_wstring(i) + L".bmp");
  }
  b.sphereImage = LoadBattleImage(L".\\texture\\戦闘\\スフィア.bmp");
  b.barImage = LoadBattleImage(L".\\texture\\戦闘\\バー.bmp");
  b.backgroundImage = LoadBattleImage(L".\\texture\\背景\\戦闘用\\" + g_BattleSetup.background);
  for (int i = 0; i < DIGIT_IMAGES; ++i) {
    b.damageDigitImages[i] =
        LoadBattleImage(L".\\texture\\戦闘\\数字：ダメージ\\" + std::to_wstring(i) + L".bmp");
    b.healDigitImages[i] = LoadBattleImage(L".\\texture\\戦闘\\数字：回復\\" + std::to_wstring(i) + L".bmp");
  }
  b.messageImage = LoadBattleImage(L".\\texture\\戦闘\\メッセージ.bmp");
  b.shadowModel = LoadModelFile(L".\\model\\戦闘\\影.mv1");
  SetModelDepthTest(b.shadowModel, 0);
  SetModelDepthWrite(b.shadowModel, 0);
  b.smallFont = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  b.mediumFont = MakeFont(L"PixelMplus12 Regular", 20, 2, 1);
  b.largeFont = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  InitFieldDisc(&b.fieldDisc, &b.sphereImage);
  BuildFieldDisc(&b.fieldDisc);
}

void ReleaseBattleResources() {
  CBattle& b = g_Battle;
  FreeImage(b.backgroundImage);
  ReleaseBattleBackdrop();
  FreeImage(b.cardBackImage);
  for (int& handle : b.dieImages) FreeImage(handle);
  FreeImage(b.sphereImage);
  FreeImage(b.barImage);
  FreeImage(b.messageImage);
  for (int& handle : b.damageDigitImages) FreeImage(handle);
  for (int& handle : b.healDigitImages) FreeImage(handle);
  if (b.guidePortrait != 0) FreeGraphic(b.guidePortrait);
  b.guidePortrait = 0;
  FreeModel(b.shadowModel);
  b.shadowModel = -1;
  ReleaseMirroredCardFaces();
  for (int* font : {&b.smallFont, &b.mediumFont, &b.largeFont}) {
    ReleaseHandle(*font);
    *font = -1;
  }
}

void ReadBattleInput() {
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, &g_Battle.actions[0], true);
  UpdateActionStates(&mask, &g_Battle.actions[1], true);
}

// A press the dialog took: neither side's state handler sees it.
void Consume(int32_t CActionStates::*action) {
  for (CActionStates& a : g_Battle.actions)
    if (a.*action == AS_PRESSED) a.*action = AS_HELD;
}

bool Pressed(int32_t CActionStates::*action) {
  return g_Battle.actions[0].*action == AS_PRESSED;
}

void CountNetworkGame() {
  const int category = g_BattleSetup.category;
  // Only the five game types have counters; a battle of any other category counts nowhere.
  if (category < 1 || category > 5) return;
  if (g_Battle.exitReason == 0) {
    if (g_Battle.winner == -1) {
      ++g_NetworkProfile.onlineDraws[category];
    } else if (g_Battle.sides[g_Battle.winner].kind == SIDE_KIND_LOCAL) {
      ++g_NetworkProfile.onlineWins[category];
    }
  }
  ++g_NetworkProfile.onlineGames[category];
  SaveNetworkProfile();
}

}  // namespace

CBattleEndLink g_BattleEndLink = {nullptr};

void SetReturnToTitleFromStory(BattleExitHandler handler) {
  g_ReturnToTitle = handler != nullptr ? handler : DefaultReturnToTitle;
}

void BeginBattle() {
  LoadBattleResources();
  BeginBattleRules();
  StartScreenFade(FADE_IN_FAST);
  RequestBgm(kBgmBattleFolder + g_BattleSetup.bgm, BGM_LOOP);
  g_Battle.guidePortrait = 0;
  // The portrait is there whenever a lesson can start in this battle.
  if (CanStartTutorialLesson()) {
    const int portrait = LoadImageFile(L".\\texture\\会話\\ナビ.bmp");
    g_Battle.guidePortrait = portrait > 0 ? portrait : 0;
  }
  if (g_Battle.mode == BATTLE_MODE_ONLINE) {
    WatchLobbyMembers(true);
    // An online game counts as played once both machines are in it, however it ends.
    g_Battle.onlineGameCounted = 0;
    WatchBattleStart();
  }
  g_AppState.sceneInitPending = 0;
}

void UpdateExitDialog() {
  CBattle& b = g_Battle;
  const int state = b.flow.state;
  if (!b.exitDialogOpen) {
    if (Pressed(&CActionStates::pause) && state != BATTLE_STATE_OFFLINE_RESULT &&
        state != BATTLE_STATE_ONLINE_RESULT) {
      b.exitDialogOpen = 1;
      b.exitDialogChoice = 0;
      b.exitDialogFrames = 0;
      PlaySoundEffect(kSoundSaveConfirm);
      // The press that opened the dialog is the dialog's: the battle state does not see it.
      Consume(&CActionStates::pause);
    }
    return;
  }
  ++b.exitDialogFrames;
  if (Pressed(&CActionStates::left)) {
    b.exitDialogChoice = b.exitDialogChoice == 0 ? 1 : b.exitDialogChoice - 1;
    b.exitDialogFrames = 0;
    Consume(&CActionStates::left);
  }
  if (Pressed(&CActionStates::right)) {
    b.exitDialogChoice = b.exitDialogChoice == 1 ? 0 : b.exitDialogChoice + 1;
    b.exitDialogFrames = 0;
    Consume(&CActionStates::right);
  }
  for (CActionStates& a : b.actions) {
    if (a.up == AS_PRESSED) a.up = AS_HELD;
    if (a.down == AS_PRESSED) a.down = AS_HELD;
  }
  if (Pressed(&CActionStates::decide)) {
    PlaySoundEffect(kSoundDecideSmall);
    if (b.exitDialogChoice == 1) {
      b.exitDialogOpen = 0;
      Consume(&CActionStates::decide);
    } else if (b.mode == BATTLE_MODE_STORY || b.mode == BATTLE_MODE_LOCAL) {
      // Story and local battles alike leave for the scene they came from.
      b.exitReason = 1;
      b.finished = 1;
      Consume(&CActionStates::decide);
    } else if (b.mode == BATTLE_MODE_ONLINE) {
      StartQuit();
      Consume(&CActionStates::decide);
    }
  }
  if (Pressed(&CActionStates::cancel) || Pressed(&CActionStates::pause)) {
    b.exitDialogOpen = 0;
    Consume(&CActionStates::cancel);
    Consume(&CActionStates::pause);
  }
}

void UpdateBattleScene() {
  if (g_AppState.sceneInitPending) BeginBattle();
  const bool online = g_Battle.mode == BATTLE_MODE_ONLINE;
  // A versus test from the battle-test screen runs over its own direct connection, not over the
  // lobby service, so it does not need the service to stay usable.
  const bool direct = g_AppState.previousScene == SCENE_BATTLE_TEST;
  if (online) WatchBattleStart();
  if (online && !direct && !g_Battle.quitPending) CheckSteamDuringBattle();
  if (online && !g_Battle.finished) AnswerQuitRequest();
  ReadBattleInput();
  if (g_Battle.quitPending) PollQuitConfirmation();
  UpdateExitDialog();
  StepBattle();
  ScrollFieldDisc(&g_Battle.fieldDisc);
  if (g_Battle.finished) {
    EndBattle();
  } else {
    DrawBattleScene();
  }
}

void EndBattle() {
  ReleaseBattleResources();
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  ClearBattlePopups();
  FadeOutBgm();
  // Whatever scene comes next, the lobby no longer tells this battle of its members.
  if (g_Battle.mode == BATTLE_MODE_ONLINE) {
    WatchLobbyMembers(false);
    if (g_BattleEndLink.closeDirectConnection) g_BattleEndLink.closeDirectConnection();
  }
  const int from = g_AppState.previousScene;
  if (from == SCENE_STORY) {
    if (g_Battle.exitReason == 0) {
      LeaveScene(SCENE_BATTLE, SCENE_STORY, false);
    } else {
      g_ReturnToTitle();
    }
  } else if (from == SCENE_MULTIPLAYER) {
    if (g_Battle.exitReason != 0) g_AppState.battleExitKind = g_Battle.exitReason;
    if (g_Battle.exitReason == 2) g_AppState.battleExitMessage = g_Battle.exitMessage;
    // A battle whose start the other player called off was no game; any other was, even one
    // left before the other machine's first message came.
    if (g_Battle.exitReason != 3) {
      CountOnlineGame();
      CountNetworkGame();
    }
    LeaveScene(SCENE_BATTLE, SCENE_MULTIPLAYER);
  } else {
    LeaveScene(SCENE_BATTLE, SCENE_BATTLE_TEST);
  }
}
