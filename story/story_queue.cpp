#include "story/story_queue.h"

#include <cwchar>

#include "data/save_data.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "story/conversation_player.h"
#include "story/map_background.h"
#include "story/story_overlays.h"
#include "story/story_stages.h"

CWorldMapState g_WorldMap;

namespace {

CWorldMapState& M = g_WorldMap;

struct EpisodeJump {
  int32_t from, to;
};
const EpisodeJump kEpisodeJumps[] = {{3, 4}, {6, 7}, {9, 10}, {12, 13}, {15, 16}, {17, 21}};

}  // namespace

void ReadStoryInput(CActionStates* states) {
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, states, true);
}

void (*g_StoryInput)(CActionStates* states) = ReadStoryInput;

void ReleaseFont(int32_t& font) {
  if (font != -1) ReleaseHandle(font);
  font = -1;
}

void AppendStoryAction(const CStoryAction& action) {
  M.queue.push_back(action);
}

CStoryAction MakeStoryAction(int32_t type, const wchar_t* path) {
  CStoryAction action{};
  action.type = type;
  if (path) {
    std::wcsncpy(action.path, path, 255);
    action.path[255] = 0;
  }
  return action;
}

void StartStoryAction() {
  if (M.queue.empty()) return;
  const CStoryAction& action = M.queue.front();
  switch (action.type) {
    case STORY_CONVERSATION:
      StartConversation(action.path);
      break;
    case STORY_WORLD_MAP:
      SetMapBackground(action.path);
      M.state = WMS_ENTERING;
      M.stateTimer = 0;
      M.placeCursor = 0;
      M.menuCursor = 0;
      break;
    case STORY_CARD_SHOP:
      OpenCardShop(true);
      M.state = WMS_OVERLAY;
      M.stateTimer = 0;
      break;
    case STORY_CARD_MIX:
      OpenMixScreen();
      M.state = WMS_OVERLAY;
      M.stateTimer = 0;
      break;
    case STORY_BATTLE:
      M.state = WMS_FLASH;
      M.stateTimer = 0;
      FadeOutBgm();
      PlaySoundEffect(kSoundEncounter, true, false);
      break;
    case STORY_CREDITS:
      OpenCredits();
      M.state = WMS_OVERLAY;
      M.stateTimer = 0;
      ResetMapBackground();
      break;
    default:
      break;
  }
}

bool PopStoryAction() {
  if (M.queue.empty()) return false;
  M.queue.erase(M.queue.begin());
  if (M.queue.empty()) return false;
  StartStoryAction();
  return true;
}

bool AdvanceEpisodeStage() {
  for (const EpisodeJump& jump : kEpisodeJumps) {
    if (g_SaveData.storyStage == jump.from) {
      g_SaveData.storyStage = jump.to;
      StartStoryStage();
      return true;
    }
  }
  return false;
}

void RefreshMultiplayerUnlock() {
  int32_t common = 0;
  ScanCardCollection(&common);
  M.multiplayerUnlocked = common >= 3 ? 1 : 0;
}
