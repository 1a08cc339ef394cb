/*
 * Turns the queue's front action into running state: conversations and overlays are opened, while
 * maps and battles only set the state that the scene then advances frame by frame. PopStoryAction
 * drops a finished action and starts the one behind it. When nothing is left, AdvanceEpisodeStage
 * may queue the next episode, but its caller must still call StartStoryAction.
 */
#include "story/story_queue.h"

#include "data/save_data.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "story/conversation_player.h"
#include "story/map_background.h"
#include "story/story_actions.h"
#include "story/story_overlays.h"
#include "story/story_stages.h"

namespace {

CWorldMapState& M = g_WorldMap;

struct EpisodeJump {
  int32_t from, to;
};
// Each jump leaves from a map whose closing steps queue no further map, so the queue runs dry
// there.
const EpisodeJump kEpisodeJumps[] = {{3, 4}, {6, 7}, {9, 10}, {12, 13}, {15, 16}, {17, 21}};

}  // namespace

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
  // Tested again because erasing the last action leaves nothing to start.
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
