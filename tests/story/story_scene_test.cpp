// The world map's queue and scene: actions started, finished and popped in order, the episode
// jumps, the stage openings, the place handlers by their flags, the map background's zoom, the
// battle encounter and its return, the menu, and the autosaves.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "story/conversation_player.h"
#include "story/map_background.h"
#include "story/notice_popup.h"
#include "story/story_overlays.h"
#include "story/story_actions.h"
#include "story/story_queue.h"
#include "story/story_stages.h"
#include "story/world_map_scene.h"
#include "shell/display.h"
#include "shell/fades_screenshots.h"
#include "story_fixture.h"

namespace {

using namespace story_test;
using Names = std::vector<std::wstring>;

// Each test here starts from the fixture's fresh tree and drives WorldMapScene update by update
// through the helpers below. Input is set with Press before an Update, and the outcome is read
// from the globals and from the file of slot 0.
class StoryScene : public StoryFixture {
 protected:
  // The base set-up comes first because the writes below go into the tree it prepares.
  void SetUp() override {
    StoryFixture::SetUp();
    // A picture for the maps, so that they have a graphic to grow and shrink.
    const std::vector<uint8_t> bmp = EncodeBmp(std::vector<uint32_t>(64 * 48, 0x336699), 64, 48);
    // No picture is written here for the other maps, such as マップ５話.bmp of map 14. Tests that check
    // a loaded or changing background therefore keep to these three.
    for (const char* name : {"マップ１話.bmp", "マップ２話.bmp", "マップ６話.bmp"})
      WriteBytes(std::string("texture/背景/マップ用/") + name, std::string(bmp.begin(), bmp.end()));
    // One side and one card are enough for the encounter to find a script it can begin a battle
    // from.
    WriteScript("script/バトル/01：オープニングバトル.txt",
                "背景\t= 通学路.bmp\nＢＧＭ\t= BGM157（雑魚戦）.mp3\n人数\t= [ 1 ]\nCHR_BODRIGO 1\n");
    // A single line of dialogue, so one Decide is enough to finish the conversation.
    WriteScript("script/1話/1：会話.txt", "<act>\ntype\t= 台詞\nside\t= 0\ntext\t= Hi.\n</act>\n[EOF]\n");
  }

  // One pass of the scene, then EndOfUpdate, which ages the input. A key set with Press is
  // therefore new for exactly one pass, and pressing it again takes another Press.
  static void Update(int times = 1) {
    for (int i = 0; i < times; ++i) WorldMapScene(), EndOfUpdate();
  }
  // Replaces the queue and starts its front action at once, without an Update. Actions pushed
  // afterwards wait behind it; if the list was empty, the caller has to call StartStoryAction
  // again after pushing one.
  static void Queue(std::initializer_list<CStoryAction> actions) {
    g_WorldMap.queue.clear();
    for (const CStoryAction& a : actions) AppendStoryAction(a);
    StartStoryAction();
  }
  // Lets a map that is the front action zoom in and become interactive.
  static void EnterMap() {
    // The cap of 60 leaves room for the 41 updates of the zoom. A map that never leaves
    // WMS_ENTERING ends the loop and fails the caller's next check instead of hanging the run.
    for (int i = 0; i < 60 && g_WorldMap.state == WMS_ENTERING && !g_WorldMap.queue.empty(); ++i) Update();
  }
  // Reads the stage straight from the file's bytes, so a test sees what was saved and not what is
  // in memory. The slot file must exist and reach four bytes past the stage's offset; memcpy
  // avoids an unaligned read.
  static int32_t SlotStage(const std::string& bytes) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + SlotOffset::storyStage, 4);
    return v;
  }
};

// An action that ends stays at the front until the next update, which pops it and starts its
// successor. Hence the pairs of checks below: first the overlay goes inactive with the queue size
// unchanged, then the size drops by one.
TEST_F(StoryScene, ActionsRunFrontToBackAndUnknownTypesAreDropped) {
  g_SaveData.storyStage = 5;  // no episode jump when the queue runs empty
  Queue({MakeStoryAction(STORY_CONVERSATION, L"1話\\1：会話.txt"), MakeStoryAction(STORY_CARD_SHOP),
         MakeStoryAction(STORY_CARD_MIX), MakeStoryAction(STORY_RESERVED), MakeStoryAction(42),
         MakeStoryAction(STORY_CREDITS)});
  ASSERT_EQ(g_Conversation.active, 1);
  Update(3);
  EXPECT_EQ(g_WorldMap.queue.size(), 6u) << "the conversation waits for its line";
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_WorldMap.queue.size(), 6u) << "the conversation ends in this update, the action in the next";
  EXPECT_EQ(g_Conversation.active, 0);
  Update();
  ASSERT_EQ(g_WorldMap.queue.size(), 5u);
  EXPECT_EQ(g_WorldMap.state, WMS_OVERLAY);
  EXPECT_EQ(g_CardShop.active, 1) << "the shop stays until the player leaves it";
  // Pause leaves the shop, while the mixing screen further down is left with Cancel.
  Press(&CActionStates::pause);
  Update();
  EXPECT_EQ(g_CardShop.active, 0);
  // Mixing closes as it opens; the reserved and the unknown type are dropped.
  for (size_t left = 4; left >= 1; --left) {
    // Each pass pops one action: 4 left puts mixing in front, 3 the reserved type, 2 the unknown
    // type 42, and 1 the credits. The two dropped types still take one update each.
    Update();
    if (left == 4) {
      // Card mixing waits for the player, who leaves it with Cancel.
      ASSERT_EQ(g_WorldMap.queue.size(), left);
      EXPECT_EQ(g_MixScreen.active, 1);
      Press(&CActionStates::cancel);
      Update();
      EXPECT_EQ(g_MixScreen.active, 0);
    }
    ASSERT_EQ(g_WorldMap.queue.size(), left);
    EXPECT_EQ(g_WorldMap.state, WMS_OVERLAY);
  }
  EXPECT_EQ(g_Credits.active, 1);
  // The cap keeps credits that never end from hanging the test.
  for (int i = 0; i < 200 && g_Credits.active; ++i) Update();
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  // The credits ended in the loop with the scene still on the story. This update pops them, finds
  // the queue empty and leaves for the title.
  Update();
  EXPECT_TRUE(g_WorldMap.queue.empty());
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE) << "an empty queue on stage 5 ends the story";
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
}

TEST_F(StoryScene, TheEpisodeJumpsAtAnEmptyQueue) {
  // The range takes in 0 and 26, which lie outside the story, to show that they neither jump nor
  // queue anything.
  for (int32_t stage = 0; stage <= 26; ++stage) {
    g_WorldMap.queue.clear();
    g_SaveData.storyStage = stage;
    const bool jumps = stage == 3 || stage == 6 || stage == 9 || stage == 12 || stage == 15 || stage == 17;
    // An episode's last stage leads to the next number, as 3 to 4, except that 17 skips to 21.
    const int32_t next = stage == 17 ? 21 : stage + 1;
    ASSERT_EQ(AdvanceEpisodeStage(), jumps) << stage;
    if (!jumps) {
      EXPECT_EQ(g_SaveData.storyStage, stage);
      EXPECT_TRUE(g_WorldMap.queue.empty()) << stage;
      continue;
    }
    EXPECT_EQ(g_SaveData.storyStage, next);
    // The file is read back after each jump, so a stage changed in memory but not saved would fail
    // here.
    EXPECT_EQ(SlotStage(ReadSlotBytes(0)), next) << "the new stage is saved as it starts";
    EXPECT_EQ(g_WorldMap.queue.size(), StageOpeningSteps(next).size()) << stage;
  }
}

TEST_F(StoryScene, AfterTheCreditsOfStage17TheSlotHoldsStage21) {
  g_SaveData.storyStage = 17;
  Queue({MakeStoryAction(STORY_CREDITS)});
  for (int i = 0; i < 200 && g_Credits.active; ++i) Update();  // without their tune, 100 updates
  // Pops the finished credits. The queue is then empty on stage 17, so the jump to 21 and its save
  // happen within this same update.
  Update();
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_SaveData.storyStage, 21);
  EXPECT_EQ(SlotStage(ReadSlotBytes(0)), 21);
  // The opening of stage 21 ends with map 22, just as that of stage 1 ends with map 2: the stage
  // moves on when that map is entered.
  EXPECT_EQ(QueueNames(), (Names{L"C .\\7話\\7：世界の間.txt", L"C .\\7話\\7：ラストマップ.txt", L"map 22"}));
}

// An opening that begins an episode clears the place flags, while a resumed map has to keep them,
// or a reloaded game would forget which places were visited. Flag 3 is planted before both halves
// to tell the two apart.
TEST_F(StoryScene, StageOpeningsQueueTheirScriptsAndClearThePlaceFlags) {
  GetPlaceFlags()[3] = 1;
  g_SaveData.storyStage = 1;
  ASSERT_TRUE(StartStoryStage());
  EXPECT_EQ(QueueNames(), (Names{L"C 0話\\0：球体の浮かんでる謎の空間.txt", L"C 1話\\1：自室.txt",
                                 L"C 1話\\1：通学路１.txt", L"C 1話\\1：通学路２.txt",
                                 L"B 01：オープニングバトル.txt", L"C 1話\\1：通学路２（戦闘後）.txt",
                                 L"C 1話\\1：校門.txt", L"C 1話\\1：教室.txt", L"map 2"}));
  EXPECT_EQ(GetPlaceFlags()[3], 0);
  EXPECT_EQ(SlotStage(ReadSlotBytes(0)), 1);

  // A stage in the middle of an episode resumes with its map and keeps the flags.
  g_WorldMap.queue.clear();
  GetPlaceFlags()[3] = 1;
  g_SaveData.storyStage = 14;
  ASSERT_TRUE(StartStoryStage());
  EXPECT_EQ(QueueNames(), (Names{L"map 14"}));
  EXPECT_EQ(GetPlaceFlags()[3], 1);
  // Six places give the indices 0 to 5, so the next check reads the last name.
  EXPECT_EQ(g_WorldMap.queue[0].placeCount, 6);
  EXPECT_STREQ(g_WorldMap.queue[0].placeNames[5], L"Bushes");
  EXPECT_STREQ(g_WorldMap.queue[0].path, L"マップ用\\マップ５話.bmp");
}

TEST_F(StoryScene, AStageOutsideTheStoryTakesTheSceneBackToTheTitleWithoutSaving) {
  for (int32_t stage : {0, 26, -7}) {
    // Removed in every round, so that a file found after the update could only have been written
    // by that update.
    std::filesystem::remove(SlotPath(0));
    g_SaveData.storyStage = stage;
    // Makes the next update enter the scene anew, which is when the stage is looked at.
    g_AppState.sceneInitPending = 1;
    Update();
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0))) << stage << ": the slot is never overwritten";
    EXPECT_EQ(g_AppState.scene, SCENE_TITLE) << stage;
    // The round ended on the title; the next one needs the story scene again.
    g_AppState.scene = SCENE_STORY;
  }
}

TEST_F(StoryScene, FirstHalfPlacesByTheirVisitFlags) {
  // First visit of First Floor: its first-visit scripts, its flag set, the map again.
  SelectStagePlace(2, 1);
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：１階（初回／前）.txt", L"B 01：１階（１回目）.txt",
                                 L"C 1話\\1：１階（初回／後）.txt", L"map 2"}));
  // The whole array is compared, not just flag 1, so a visit that touched another place's flag
  // would show.
  uint8_t expected[PLACE_FLAG_BYTES] = {};
  expected[1] = 1;
  EXPECT_EQ(std::memcmp(GetPlaceFlags(), expected, PLACE_FLAG_BYTES), 0);
  // A later visit: the later scripts, the flags as they were.
  g_WorldMap.queue.clear();
  SelectStagePlace(2, 1);
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：１階（２回目／前）.txt", L"B 01：１階（２回目以降）.txt",
                                 L"C 1話\\1：１階（２回目／後）.txt", L"map 2"}));
  EXPECT_EQ(std::memcmp(GetPlaceFlags(), expected, PLACE_FLAG_BYTES), 0);

  // One visit to a place: the map, the place's index, whether its flag is already set, and the
  // names expected in the queue. An empty list means that the choice queues nothing.
  struct Case {
    int32_t map, place;
    bool visited;
    Names names;
  };
  const std::vector<Case> cases = {
      {2,
       0,
       false,
       {L"C 1話\\1：購買部（初回／前）.txt", L"shop", L"C 1話\\1：購買部（初回／後）.txt", L"map 2"}},
      {2, 0, true, {L"C 1話\\1：購買部（２回目）.txt", L"shop", L"map 2"}},
      {5, 0, false, {L"C 2話\\2：商店（１回目）.txt", L"shop", L"map 5"}},
      {5,
       2,
       false,
       {L"C 2話\\2：ギルド（１回目／前）.txt", L"B 02：ギルド.txt", L"C 2話\\2：ギルド（１回目／後）.txt",
        L"map 5"}},
      {5, 2, true, {L"C 2話\\2：ギルド（２回目）.txt", L"map 5"}},
      {11, 0, false, {L"C 4話\\4：商店.txt", L"shop", L"map 11"}},
      {14, 1, false, {L"C 5話\\5：基地（１回目）.txt", L"mix", L"map 14"}},
      {14, 1, true, {L"C 5話\\5：基地（２回目）.txt", L"mix", L"map 14"}},
      {14,
       5,
       false,
       {L"C 5話\\5：茂み（１回目／前）.txt", L"B 05：街外れ（１回目）.txt",
        L"C 5話\\5：茂み（１回目／後）.txt", L"map 14"}},
      {14,
       5,
       true,
       {L"C 5話\\5：茂み（２回目／前）.txt", L"B 05：街外れ（２回目）.txt",
        L"C 5話\\5：茂み（２回目／後）.txt", L"map 14"}},
      {2, 5, false, {}},  // beyond the map's places
  };
  for (const Case& c : cases) {
    g_WorldMap.queue.clear();
    // The cases rely on this leaving no flag set, since the visit made in one case would otherwise
    // turn a later first visit into a second.
    SetPlaceFlags(nullptr);
    // A place's index is also the index of its flag.
    GetPlaceFlags()[c.place] = c.visited ? 1 : 0;
    SelectStagePlace(c.map, c.place);
    EXPECT_EQ(QueueNames(), c.names) << c.map << " place " << c.place;
  }
  // The shop without a flag never counts as a visit.
  SetPlaceFlags(nullptr);
  // Map 11's shop has the same scripts on every visit, so it keeps no flag and flag 0 must stay 0.
  SelectStagePlace(11, 0);
  EXPECT_EQ(GetPlaceFlags()[0], 0);
}

// EnterStageMap returns false while the map is to be played, and true once its flagged places are
// done and it has queued the steps that follow. The cases give the first and last flag that count:
// on maps 11 and 14 they start at 1, so place 0 is not needed to finish.
TEST_F(StoryScene, AFirstHalfEndsWhenItsFlaggedPlacesAreVisited) {
  struct Case {
    int32_t map, first, last;
    Names end;
  };
  const std::vector<Case> cases = {
      {2, 0, 4, {L"C 1話\\1：廊下.txt", L"map 3"}},
      {11, 1, 4, {L"C 4話\\4：表通り.txt", L"C 4話\\4：曇り空（中）.txt", L"map 12"}},
      {14, 1, 5, {L"C 5話\\5：屋上（１回目）.txt", L"map 15"}},
  };
  for (const Case& c : cases) {
    SetPlaceFlags(nullptr);
    // Stops one short of the last flag: for map 2 it sets 0 to 3 and leaves 4, which must be
    // enough to keep the map open.
    for (int32_t i = c.first; i < c.last; ++i) GetPlaceFlags()[i] = 1;
    g_WorldMap.queue.clear();
    EXPECT_FALSE(EnterStageMap(c.map)) << c.map << ": one place is left";
    // Entering sets the stage and asks for the map's tune even though nothing is queued.
    EXPECT_EQ(g_SaveData.storyStage, c.map);
    EXPECT_EQ(GetRequestedBgmPath(), StageMapTune(c.map));
    EXPECT_TRUE(g_WorldMap.queue.empty());
    GetPlaceFlags()[c.last] = 1;
    EXPECT_TRUE(EnterStageMap(c.map)) << c.map;
    EXPECT_EQ(QueueNames(), c.end) << c.map;
    // Cleared because the second half that follows uses the same array with a meaning of its own.
    EXPECT_EQ(GetPlaceFlags()[c.last], 0) << "the flags are cleared";
  }
}

// A second half does not count visits. Its final place, 5 on map 3, sets flag 0 as a mark that it
// was played, and the next entry to the map reads that mark, clears it and queues the ending.
TEST_F(StoryScene, ASecondHalfEndsAfterItsFinalPlace) {
  SelectStagePlace(3, 1);
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：１階（２回目／前）.txt", L"B 01：１階（２回目以降）.txt",
                                 L"C 1話\\1：１階（２回目／後）.txt", L"map 3"}));
  EXPECT_EQ(GetPlaceFlags()[1], 0) << "second-half places touch no flag";
  g_WorldMap.queue.clear();
  EXPECT_FALSE(EnterStageMap(3));
  SelectStagePlace(3, 5);
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：体育館（前）.txt", L"B 01：体育館.txt",
                                 L"C 1話\\1：体育館（後）.txt", L"map 3"}));
  EXPECT_EQ(GetPlaceFlags()[0], 1);
  g_WorldMap.queue.clear();
  EXPECT_TRUE(EnterStageMap(3));
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：屋上.txt", L"C 1話\\1：曇り空.txt", L"C 1話\\1：森の中.txt"}));
  EXPECT_EQ(GetPlaceFlags()[0], 0);
  // The stage stays 3 while the ending plays. When those three conversations have emptied the
  // queue, the episode jump takes 3 to 4.
  EXPECT_EQ(g_SaveData.storyStage, 3);
}

// Hub places mostly return to their own map, but some lead to another one: place 3 of map 17 opens
// map 19, whose place 6 leads back to 17. Place 5 of map 17 queues the credits and no map, so the
// queue runs empty there and the story can jump to stage 21.
TEST_F(StoryScene, HubAndRevisitPlaces) {
  struct Case {
    int32_t map, place;
    Names names;
  };
  const std::vector<Case> cases = {
      {17, 0, {L"C .\\6話\\6：ドルバッズ.txt", L"shop", L"map 17"}},
      {22, 1, {L"C .\\6話\\6：カードミックス.txt", L"mix", L"map 22"}},
      {17, 3, {L"C .\\6話\\6：ズメット編マップ.txt", L"map 19"}},
      {22, 4, {L"C .\\6話\\6：ジュベッサ編マップ.txt", L"map 25"}},
      {17,
       5,
       {L"C .\\6話\\6：世界の間２.txt", L"B 06：世界の間.txt", L"C .\\6話\\6：世界の間２（戦闘後）.txt",
        L"B 06：世界の間２.txt", L"C .\\6話\\6：エンディング.txt", L"credits"}},
      {22, 5, {L"B 07：世界の間.txt", L"map 22"}},
      {19, 0, {L"B 06：街.txt", L"map 19"}},
      {24, 0, {L"B 06：路地裏.txt", L"map 24"}},
      {20, 4, {L"B 06：基地屋上.txt", L"map 20"}},
      {19, 6, {L"map 17"}},
      {25, 5, {L"map 22"}},
  };
  for (const Case& c : cases) {
    g_WorldMap.queue.clear();
    SelectStagePlace(c.map, c.place);
    EXPECT_EQ(QueueNames(), c.names) << c.map << " place " << c.place;
  }
  for (int32_t map : {17, 18, 19, 20, 22, 23, 24, 25}) {
    // Flag 0 would end a second half such as map 3. Hubs and revisit maps have to ignore it and
    // stay open.
    GetPlaceFlags()[0] = 1;
    EXPECT_FALSE(EnterStageMap(map)) << map;
    EXPECT_EQ(g_SaveData.storyStage, map);
  }
}

TEST_F(StoryScene, TheStagesNameEveryScriptOfTheStory) {
  std::vector<std::wstring> conversations, battles;
  ListStoryScripts(conversations, battles);
  // Both totals have to be changed along with the stage tables when a script is added or dropped.
  EXPECT_EQ(conversations.size(), 135u);
  EXPECT_EQ(battles.size(), 63u);
  for (const std::wstring& name : conversations) EXPECT_LE(name.size(), 255u);
}

// zoomState is 100 while a picture grows, 200 while it shrinks and 0 at rest. Changing maps takes
// two runs of 41 updates: the old picture shrinks away first, and the new one is loaded only when
// that ends.
TEST_F(StoryScene, TheMapBackgroundGrowsAndShrinksIn41Updates) {
  SetMapBackground(L"マップ用\\マップ１話.bmp");
  ASSERT_NE(g_WorldMap.background, -1);
  EXPECT_EQ(g_WorldMap.zoomState, 100);
  int updates = 0;
  while (g_WorldMap.zoomState != 0 && updates < 100) UpdateMapBackground(), ++updates;
  EXPECT_EQ(updates, 41);
  EXPECT_EQ(g_WorldMap.zoomScale, 1.0f);

  const int first = g_WorldMap.background;
  SetMapBackground(L"マップ用\\マップ２話.bmp");
  EXPECT_EQ(g_WorldMap.zoomState, 200);
  EXPECT_EQ(g_WorldMap.background, first) << "the old picture shrinks first";
  updates = 0;
  while (g_WorldMap.background == first && updates < 100) UpdateMapBackground(), ++updates;
  EXPECT_EQ(updates, 41);
  EXPECT_NE(g_WorldMap.background, -1);
  // The new picture begins growing from scale 0 in the very update that replaced the old one.
  EXPECT_EQ(g_WorldMap.zoomState, 100);
  EXPECT_EQ(g_WorldMap.zoomScale, 0.0f);

  // A missing picture still zooms, and nothing is drawn.
  ResetMapBackground();
  // After the reset there is no old picture to shrink, so this goes straight to growing. The count
  // stays 41 without a graphic, which keeps a map with a missing file from getting stuck before
  // its menu.
  SetMapBackground(L"マップ用\\none.bmp");
  EXPECT_EQ(g_WorldMap.background, -1);
  updates = 0;
  while (g_WorldMap.zoomState != 0 && updates < 100) UpdateMapBackground(), ++updates;
  EXPECT_EQ(updates, 41);
}

TEST_F(StoryScene, AMapSavesWhenItBecomesInteractiveAndRunsItsMenu) {
  g_SaveData.storyStage = 1;
  Queue({MakeStoryAction(STORY_CONVERSATION, L"none.txt")});
  // Pushed behind the conversation, so the map starts when that action is popped and needs no
  // StartStoryAction of its own.
  PushStageMap(2);
  Update();  // the missing conversation is over: the map starts
  ASSERT_EQ(QueueNames(), (Names{L"map 2"}));
  EXPECT_FALSE(std::filesystem::exists(SlotPath(0)));
  EnterMap();
  EXPECT_EQ(g_WorldMap.state, WMS_MENU);
  // Stage 1 was in memory before. Entering map 2 made it 2, and the file appears only once the
  // zoom is over.
  EXPECT_EQ(SlotStage(ReadSlotBytes(0)), 2) << "the entry set the stage and the map saved it";

  // Locked Multiplayer: Decide does nothing and plays nothing.
  Press(&CActionStates::down);
  Update();
  Press(&CActionStates::down);
  Update();
  ASSERT_EQ(g_WorldMap.menuCursor, WMM_MULTIPLAYER);
  // Drops the sounds heard so far, so that the check below hears Decide alone.
  PlayedSounds().clear();
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_WorldMap.state, WMS_MENU);
  EXPECT_TRUE(PlayedSounds().empty());
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);

  // Cancel and Decide together: the cursor goes to Exit and the question opens; No goes back.
  Press(&CActionStates::cancel);
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_WorldMap.state, WMS_CONFIRM_TITLE);
  EXPECT_EQ(g_WorldMap.menuCursor, WMM_EXIT);
  // The question opens on Yes; Right moves to No.
  Press(&CActionStates::right);
  Update();
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_WorldMap.state, WMS_MENU);

  // Move, down to First Floor, Decide: the place's actions replace the map in this update.
  Press(&CActionStates::down);
  Update();
  Press(&CActionStates::decide);
  Update();
  ASSERT_EQ(g_WorldMap.state, WMS_PLACES);
  Press(&CActionStates::down);
  Update();
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：１階（初回／前）.txt", L"B 01：１階（１回目）.txt",
                                 L"C 1話\\1：１階（初回／後）.txt", L"map 2"}));
  EXPECT_EQ(GetPlaceFlags()[1], 1);
}

TEST_F(StoryScene, UnlockedMultiplayerHandsOverWithTheMapAndItsTune) {
  // These three characters are what unlocks multiplayer. RefreshMultiplayerUnlock works it out
  // from the collection, so it has to run after the cards are added.
  for (const wchar_t* id : {L"CHR_ZUBBI", L"CHR_FENNORY", L"CHR_WIBBO"})
    ASSERT_TRUE(AddCard(id, false, 1, 0));
  RefreshMultiplayerUnlock();
  ASSERT_EQ(g_WorldMap.multiplayerUnlocked, 1);
  Queue({});
  PushStageMap(2);
  StartStoryAction();
  EnterMap();
  g_WorldMap.menuCursor = WMM_MULTIPLAYER;
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_AppState.scene, SCENE_MULTIPLAYER);
  EXPECT_EQ(g_AppState.previousScene, SCENE_STORY);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_AppState.returnToStory, 1);
  EXPECT_EQ(g_AppState.storyBackdrop, g_WorldMap.background);
  // The map stays in its menu at the front of the queue, and its picture is lent as the backdrop,
  // so neither may be released on the way out.
  EXPECT_EQ(g_WorldMap.state, WMS_MENU);
  EXPECT_EQ(g_WorldMap.queue.size(), 1u);
}

TEST_F(StoryScene, AConversationsCardsUnlockMultiplayerOnTheMapAtOnce) {
  WriteScript(
      "script/cards.txt",
      "<act>\ntype\t= カード\ncard\t= CHR_ZUBBI\n</act>\n<act>\ntype\t= カード\ncard\t= CHR_FENNORY\n</act>\n"
      "<act>\ntype\t= カード\ncard\t= CHR_WIBBO\n</act>\n[EOF]\n");
  Queue({MakeStoryAction(STORY_CONVERSATION, L"cards.txt")});
  PushStageMap(2);
  // The card acts pass without any key. The map queued behind the conversation keeps front() valid
  // when the conversation is popped, and the cap bounds the wait.
  for (int i = 0; i < 2000 && g_WorldMap.queue.front().type == STORY_CONVERSATION; ++i) Update();
  EXPECT_EQ(g_WorldMap.multiplayerUnlocked, 1) << "recomputed when the conversation ended";
}

TEST_F(StoryScene, TheEncounterHandsOverToTheBattleAndAWinGoesOn) {
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 1, 0));
  g_SaveData.storyStage = 2;
  Queue({MakeStoryAction(STORY_BATTLE, L"01：オープニングバトル.txt"),
         MakeStoryAction(STORY_CONVERSATION, L"1話\\1：会話.txt")});
  EXPECT_EQ(g_WorldMap.state, WMS_FLASH);
  // The encounter's sound is the latest one played, before any update has run.
  EXPECT_EQ(PlayedSounds().back(), L".\\sound\\システム用\\A5_06174（エンカウント）.WAV");
  int updates = 0;
  while (g_AppState.scene == SCENE_STORY && updates < 200) Update(), ++updates;
  // The 50 flashes and 50 steps of the box leave one more update, in which the scene is handed
  // over.
  EXPECT_EQ(updates, 101) << "50 updates of flashes, 50 of the closing box";
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE);
  EXPECT_EQ(g_AppState.previousScene, SCENE_STORY);
  EXPECT_EQ(g_AppState.sceneInitPending, 0) << "the battle was begun directly";
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_STORY);
  // The battle scene hands back without a new entry; a win lets the story go on.
  g_AppState.scene = SCENE_STORY;
  // Side 0 is the player's, so this is a win. The next update reads it, pops the battle and starts
  // the conversation.
  g_Battle.winner = 0;
  Update();
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：会話.txt"}));
  EXPECT_EQ(g_Conversation.active, 1);
}

TEST_F(StoryScene, ALostOrDrawnBattleReturnsToTheTitleUnsaved) {
  for (int32_t winner : {1, -1}) {
    // Saved anew in each round, giving known bytes to compare with after the defeat.
    ASSERT_TRUE(SaveSlot(0));
    const std::string saved = ReadSlotBytes(0);
    g_AppState.scene = SCENE_STORY;
    Queue({MakeStoryAction(STORY_BATTLE, L"01：オープニングバトル.txt"),
           MakeStoryAction(STORY_CONVERSATION, L"1話\\1：会話.txt")});
    PushStageMap(2);
    while (g_AppState.scene == SCENE_STORY) Update();
    g_AppState.scene = SCENE_STORY;
    // Anything but 0 counts as not won: the remaining conversation and map are discarded with the
    // queue, and the player goes on from the last save.
    g_Battle.winner = winner;
    GetPlaceFlags()[1] = 1;  // changed since the save: must not reach the file
    Update();
    EXPECT_EQ(g_AppState.scene, SCENE_TITLE) << winner;
    EXPECT_TRUE(g_WorldMap.queue.empty());
    EXPECT_EQ(ReadSlotBytes(0), saved) << winner;
  }
}

TEST_F(StoryScene, ABattleWhoseScriptIsMissingIsSkipped) {
  // Set beforehand so that a battle begun by mistake would show as a changed mode.
  g_BattleSetup.mode = BATTLE_MODE_NONE;
  Queue({MakeStoryAction(STORY_BATTLE, L"no such battle.txt"),
         MakeStoryAction(STORY_CONVERSATION, L"1話\\1：会話.txt")});
  // The same 101 updates as a real encounter: the flashes and the box still play, and the missing
  // script is passed over at the moment of the hand-over.
  Update(101);
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_NONE) << "no battle against an old set-up";
  EXPECT_EQ(QueueNames(), (Names{L"C 1話\\1：会話.txt"}));
  EXPECT_EQ(g_Conversation.active, 1);
}

TEST_F(StoryScene, AFailedAutosaveIsShown) {
  // Points the saves at a folder two levels down that the test never creates, so writing the slot
  // fails. The notice must appear while the map still becomes interactive.
  std::wcsncpy(g_AppState.saveFolder, Utf8ToWide((saves_ / "gone" / "deeper").string()).c_str(),
               SAVE_FOLDER_CHARS - 1);
  Queue({});
  PushStageMap(2);
  StartStoryAction();
  EnterMap();
  ASSERT_EQ(g_WorldMap.state, WMS_MENU);
  EXPECT_EQ(g_Notice.visible, 1);
  EXPECT_STREQ(g_Notice.text, L"The game could not be saved.");
}

// The stages and the conversation player reach the scene through the hooks it sets as it enters:
// the stage's autosave shows its failure, and a conversation's Yes to the exit dialog frees the
// map's picture and empties the queue as the scene's own return does.
TEST_F(StoryScene, OnceEnteredTheSceneAnswersTheStagesAutosaveAndTheConversationsExit) {
  std::wcsncpy(g_AppState.saveFolder, Utf8ToWide((saves_ / "gone" / "deeper").string()).c_str(),
               SAVE_FOLDER_CHARS - 1);
  g_SaveData.storyStage = 2;  // the stage's map alone
  // Entering the scene is what sets the hooks, so this test cannot start from Queue alone as the
  // others do.
  g_AppState.sceneInitPending = 1;
  Update();
  ASSERT_EQ(QueueNames(), (Names{L"map 2"}));
  EXPECT_EQ(g_Notice.visible, 1) << "the stage's autosave failed";
  EXPECT_STREQ(g_Notice.text, L"The game could not be saved.");
  ASSERT_NE(g_WorldMap.background, -1);

  // Puts away the autosave's notice before the conversation is played.
  HideNotice();
  Queue({MakeStoryAction(STORY_CONVERSATION, L"1話\\1：会話.txt"), MakeStoryAction(STORY_WORLD_MAP)});
  ASSERT_EQ(g_Conversation.active, 1);
  Update();
  Press(&CActionStates::pause);
  Update();
  ASSERT_EQ(g_Conversation.exitDialogOpen, 1);
  Press(&CActionStates::decide);  // on Yes
  Update();
  EXPECT_EQ(g_Conversation.active, 0);
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
  EXPECT_EQ(g_WorldMap.background, -1) << "the map's picture is freed";
  EXPECT_TRUE(g_WorldMap.queue.empty());
}

// With the handles at -1 the story holds nothing, as when it is left from the battle scene. The
// return has to cope with that and still ask for the title's own entry.
TEST_F(StoryScene, ReturningToTheTitleFreesOnlyWhatTheStoryHolds) {
  g_WorldMap.titleFont = -1;
  g_WorldMap.hintFont = -1;
  g_WorldMap.background = -1;
  g_AppState.scene = SCENE_BATTLE;
  ReturnToTitleFromStory();  // as the battle scene calls it after a quit
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_WorldMap.titleFont, -1);
  EXPECT_EQ(g_WorldMap.background, -1);
}

}  // namespace

namespace {

using namespace story_test;

// These tests draw with the real fonts and frame and set the scene's state by hand, so they need
// none of the pictures and scripts that StoryScene writes.
class StoryMenuDrawing : public StoryFixture {};

// Bright pixels of the hint's box area after drawing the map menu.
int HintPixels() {
  SelectDrawTarget(g_RenderTarget);
  DrawWorldMapScene();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadImagePixels(g_RenderTarget, pixels, &w, &h)) return -1;
  int n = 0;
  for (int y = 104; y < 176; ++y)
    for (int x = 256; x < 580; ++x)
      if ((pixels[static_cast<size_t>(y) * w + x] & 0xFF) > 200) ++n;
  return n;
}

TEST_F(StoryMenuDrawing, TheMultiplayerHintShowsOnlyWhileMultiplayerIsLocked) {
  // Comes before the fonts and the frame sheet are loaded, as they are looked up in the program
  // folder.
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));  // the game's fonts and frame
  CreateRenderTarget();
  LoadFrameSheet();
  g_WorldMap.titleFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  g_WorldMap.hintFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
  // The map is queued but never started. No update runs in this test, so the state and the cursor
  // set by hand stay as they are.
  PushStageMap(2);
  g_WorldMap.menuCursor = WMM_MULTIPLAYER;
  // In the menu and behind the return-to-title question (where the entry is grey either way).
  for (int32_t state : {WMS_MENU, WMS_CONFIRM_TITLE}) {
    g_WorldMap.state = state;
    g_WorldMap.multiplayerUnlocked = 0;
    // The checks in this loop are EXPECT and not ASSERT, so the test runs on after a failure and
    // still releases the fonts, the sheet and the target.
    EXPECT_GT(HintPixels(), 200) << state << ": locked, the hint says how to unlock it";
    g_WorldMap.multiplayerUnlocked = 1;
    EXPECT_EQ(HintPixels(), 0) << state << ": unlocked, no hint";
  }
  ReleaseFont(g_WorldMap.titleFont);
  ReleaseFont(g_WorldMap.hintFont);
  ReleaseFrameSheet();
  ReleaseRenderTarget();
}

}  // namespace
