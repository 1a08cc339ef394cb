// The 25 story stages: what each stage queues when it starts, the 18 world maps with their
// places, and the handlers that decide from the place flags what a place queues and when an
// episode half ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One action a stage, place or map entry appends: a conversation or battle with its script
// name, a shop, mixing or credits action, or the world map of a stage (map).
struct CStoryStep {
  int32_t type;
  std::wstring name;
  int32_t map = 0;
};

// Saves the slot and queues the actions of g_SaveData.storyStage. A stage outside 1..25 saves
// and queues nothing (false), so the scene goes back to the title.
bool StartStoryStage();

// The actions a stage start appends (its opening and its map).
std::vector<CStoryStep> StageOpeningSteps(int32_t stage);
// Appends the world map of a stage (2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17..20, 22..25).
void PushStageMap(int32_t map);
// The map's entry: sets the stage and its music; true when the map action finishes at once.
bool EnterStageMap(int32_t map);
// A confirmed place of a map, the place cursor of the world map.
void SelectStagePlace(int32_t map, int32_t place);

// What a place appends on its first visit (first true) or a later one; empty for places
// without.
std::vector<CStoryStep> PlaceSteps(int32_t map, int32_t place, bool first);
// The maps of the story, in stage order.
std::vector<int32_t> StoryMaps();
std::wstring StageMapPicture(int32_t map);  // under ".\texture\背景\"
std::wstring StageMapTune(int32_t map);
// Every conversation and battle script the stages can queue, each once.
void ListStoryScripts(std::vector<std::wstring>& conversations, std::vector<std::wstring>& battles);

// The named functions of the stages and maps, as the queue's callbacks need them.
// The formatter does not settle on one layout of this list, so it is left as written.
// clang-format off
#define STORY_STAGE_LIST(X) \
  X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) \
  X(19) X(20) X(21) X(22) X(23) X(24) X(25)
// clang-format on
#define STORY_MAP_LIST(X) \
  X(02) X(03) X(05) X(06) X(08) X(09) X(11) X(12) X(14) X(15) X(17) X(18) X(19) X(20) X(22) X(23) X(24) X(25)

#define STORY_DECLARE_STAGE(NN) void StartStoryStage##NN();
#define STORY_DECLARE_MAP(NN) \
  void PushStageMap##NN();    \
  bool OnStageMapEnter##NN(); \
  void OnStagePlaceSelected##NN();
STORY_STAGE_LIST(STORY_DECLARE_STAGE)
STORY_MAP_LIST(STORY_DECLARE_MAP)
#undef STORY_DECLARE_STAGE
#undef STORY_DECLARE_MAP
