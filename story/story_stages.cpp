/*
 * Turns the tables of openings, episodes and maps into queued actions. StartStoryStage saves, then
 * queues a stage's opening or its map; PushStageMap gives each map action two callbacks, which the
 * scene calls on entry and when a place is confirmed. SelectStagePlace updates the place flags and
 * queues the place's steps, which end in a map again except for the hub's ending, so EnterStageMap
 * can check the flags anew and queue the closing steps once a half is done. The saved stage number
 * and the place flags carry the progress between these calls.
 */
#include "story/story_stages.h"

#include <algorithm>
#include <cwchar>

#include "data/save_data.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "story/story_actions.h"
#include "story/story_hooks.h"

namespace {

// ---- the actions, written as the tables below name them ----------------------------------

CStoryStep C(const std::wstring& name) {
  return {STORY_CONVERSATION, name};
}
CStoryStep B(const std::wstring& name) {
  return {STORY_BATTLE, name};
}
CStoryStep Shop() {
  return {STORY_CARD_SHOP, L""};
}
CStoryStep Mixing() {
  return {STORY_CARD_MIX, L""};
}
CStoryStep Credits() {
  return {STORY_CREDITS, L""};
}
CStoryStep Map(int32_t map) {
  return {STORY_WORLD_MAP, L"", map};
}

// ---- the stage openings -------------------------------------------------------------------

struct StageOpening {
  int32_t stage;
  std::vector<CStoryStep> steps;  // the opening and its map; the place flags are then cleared
};

// Built on the first call and kept for the whole run, so the pointers FindOpening returns stay
// valid; Episodes() and Maps() work the same way.
const std::vector<StageOpening>& Openings() {
  static const std::vector<StageOpening> openings = {
      {1,
       {C(L"0話\\0：球体の浮かんでる謎の空間.txt"), C(L"1話\\1：自室.txt"), C(L"1話\\1：通学路１.txt"),
        C(L"1話\\1：通学路２.txt"), B(L"01：オープニングバトル.txt"), C(L"1話\\1：通学路２（戦闘後）.txt"),
        C(L"1話\\1：校門.txt"), C(L"1話\\1：教室.txt"), Map(2)}},
      {4, {C(L".\\2話\\2：街.txt"), B(L"02：街.txt"), C(L".\\2話\\2：街（戦闘後）.txt"), Map(5)}},
      {7, {C(L"3話\\3：基地.txt"), Map(8)}},
      {10, {C(L"4話\\4：街.txt"), Map(11)}},
      {13,
       {C(L"5話\\5：曇り空.txt"), C(L"5話\\5：学校廊下（前）.txt"), B(L"05：学校廊下.txt"),
        C(L"5話\\5：学校廊下（後）.txt"), Map(14)}},
      {16, {C(L".\\6話\\6：世界の間１.txt"), C(L".\\6話\\6：道路.txt"), Map(17)}},
      {21, {C(L".\\7話\\7：世界の間.txt"), C(L".\\7話\\7：ラストマップ.txt"), Map(22)}},
  };
  return openings;
}

// Within 1 to 25, null means the stage is itself a map: the openings cover 1, 4, 7, 10, 13, 16 and
// 21, the maps the other numbers.
const StageOpening* FindOpening(int32_t stage) {
  for (const StageOpening& o : Openings())
    if (o.stage == stage) return &o;
  return nullptr;
}

// ---- the places of episodes 1 to 5 --------------------------------------------------------

enum PlaceKind {
  PLACE_TWO_BATTLES,   // a battle before and after each visit's talk, another on later visits
  PLACE_ONE_BATTLE,    // a battle on the first visit, a talk on later ones
  PLACE_SHOP,          // a talk and the card shop
  PLACE_SHOP_NO_FLAG,  // the shop, never counted as a visit
  PLACE_MIXING,        // a talk and card mixing
};

// A place's position in its list is the index the map's cursor passes in, so it must match the
// order of the names in Maps().
struct EpisodePlace {
  PlaceKind kind;
  const wchar_t* word;        // the place's word in its file names
  const wchar_t* battleWord;  // the word of its battle scripts when it differs
};

struct Episode {
  int32_t number;
  const wchar_t* firstMark;    // F of the first visit's talks
  const wchar_t* laterBattle;  // the later battle's mark
  std::vector<EpisodePlace> places;
  std::vector<CStoryStep> climax;  // the final place of the second half
};

// Episode 2 gives the folder 2話, a backslash and then 2：, which starts the file name.
std::wstring ConversationPrefix(int32_t episode) {
  const std::wstring n = std::to_wstring(episode);
  return n + L"話\\" + n + L"：";
}
std::wstring BattlePrefix(int32_t episode) {
  return L"0" + std::to_wstring(episode) + L"：";
}

// EpisodeOf indexes this list with the number less one, so the episodes must stay in order from 1
// without a gap.
const std::vector<Episode>& Episodes() {
  static const std::vector<Episode> episodes = {
      {1,
       L"初回",
       L"２回目以降",
       {{PLACE_SHOP, L"購買部", nullptr},
        {PLACE_TWO_BATTLES, L"１階", nullptr},
        {PLACE_TWO_BATTLES, L"２階", nullptr},
        {PLACE_TWO_BATTLES, L"３階", nullptr},
        {PLACE_TWO_BATTLES, L"屋上", nullptr}},
       {C(L"1話\\1：体育館（前）.txt"), B(L"01：体育館.txt"), C(L"1話\\1：体育館（後）.txt")}},
      {2,
       L"１回目",
       L"２回目",
       {{PLACE_SHOP, L"商店", nullptr},
        {PLACE_TWO_BATTLES, L"路地裏", nullptr},
        {PLACE_ONE_BATTLE, L"ギルド", nullptr},
        {PLACE_ONE_BATTLE, L"表通り", nullptr},
        {PLACE_TWO_BATTLES, L"街外れ", nullptr}},
       {C(L"2話\\2：街角.txt"), B(L"02：街角.txt"), C(L"2話\\2：街角（１回戦後）.txt"),
        B(L"02：夕方の空.txt"), C(L"2話\\2：街角（２回戦後）.txt")}},
      {3,
       L"１回目",
       L"２回目",
       {{PLACE_SHOP, L"基地", nullptr},
        {PLACE_TWO_BATTLES, L"ドック", nullptr},
        {PLACE_ONE_BATTLE, L"機械部屋", nullptr},
        {PLACE_TWO_BATTLES, L"廊下", nullptr},
        {PLACE_ONE_BATTLE, L"食堂", nullptr}},
       {C(L"3話\\3：屋上.txt"), B(L"03：屋上.txt")}},
      {4,
       L"１回目",
       L"２回目",
       {{PLACE_SHOP_NO_FLAG, L"商店", nullptr},
        {PLACE_TWO_BATTLES, L"路地裏", nullptr},
        {PLACE_TWO_BATTLES, L"ギルド", nullptr},
        {PLACE_ONE_BATTLE, L"表通り", nullptr},
        {PLACE_TWO_BATTLES, L"街外れ", nullptr}},
       {C(L"4話\\4：曇り空１.txt"), B(L"04：曇り空１.txt"), C(L"4話\\4：曇り空２.txt"),
        B(L"04：曇り空２.txt")}},
      {5,
       L"１回目",
       L"２回目",
       {{PLACE_SHOP_NO_FLAG, L"商店", nullptr},
        {PLACE_MIXING, L"基地", nullptr},
        {PLACE_TWO_BATTLES, L"路地裏", nullptr},
        {PLACE_TWO_BATTLES, L"ドック", nullptr},
        {PLACE_ONE_BATTLE, L"道路", nullptr},
        {PLACE_TWO_BATTLES, L"茂み", L"街外れ"}},
       {C(L"5話\\5：屋上（２回目）.txt"), B(L"05：屋上.txt")}},
  };
  return episodes;
}

// Builds the script names from prefix, place word and visit mark. For １階 in episode 1 a first
// visit gives 1話\1：１階（初回／前）.txt, the battle 01：１階（１回目）.txt and a second talk marked 後; a later
// visit uses ２回目 for the talks and ２回目以降 for the battle. The names must match the script files
// exactly, as nothing here checks that they exist.
std::vector<CStoryStep> EpisodePlaceSteps(const Episode& e, const EpisodePlace& p, bool first) {
  const std::wstring c = ConversationPrefix(e.number), b = BattlePrefix(e.number);
  // 茂み of episode 5 shows the split: its talks are named 茂み but its battles 街外れ, as in
  // 05：街外れ（１回目）.txt.
  const std::wstring w = p.word, bw = p.battleWord ? p.battleWord : p.word;
  const std::wstring F = e.firstMark, L = L"２回目";
  switch (p.kind) {
    case PLACE_TWO_BATTLES:
      if (first)
        return {C(c + w + L"（" + F + L"／前）.txt"), B(b + bw + L"（１回目）.txt"),
                C(c + w + L"（" + F + L"／後）.txt")};
      return {C(c + w + L"（" + L + L"／前）.txt"), B(b + bw + L"（" + e.laterBattle + L"）.txt"),
              C(c + w + L"（" + L + L"／後）.txt")};
    // The visit marks are fixed here and the battle name carries none, so 表通り in episode 2 fights
    // 02：表通り.txt.
    case PLACE_ONE_BATTLE:
      if (first)
        return {C(c + w + L"（１回目／前）.txt"), B(b + bw + L".txt"), C(c + w + L"（１回目／後）.txt")};
      return {C(c + w + L"（２回目）.txt")};
    case PLACE_SHOP:
      if (first && e.number == 1)
        return {C(c + w + L"（初回／前）.txt"), Shop(), C(c + w + L"（初回／後）.txt")};
      if (first) return {C(c + w + L"（" + F + L"）.txt"), Shop()};
      return {C(c + w + L"（２回目）.txt"), Shop()};
    case PLACE_SHOP_NO_FLAG:
      return {C(c + w + L".txt"), Shop()};
    case PLACE_MIXING:
      return {C(c + w + (first ? L"（１回目）.txt" : L"（２回目）.txt")), Mixing()};
  }
  return {};
}

// ---- the world maps -----------------------------------------------------------------------

enum MapKind { MAP_FIRST_HALF, MAP_SECOND_HALF, MAP_HUB, MAP_REVISIT };

// In the halves, places follows the episode's own list, and a second half adds one more name at
// the end for the climax. Revisits also treat their last place apart: it leads back to the hub and
// has no battle word.
struct StageMap {
  int32_t number;
  MapKind kind;
  const wchar_t* bitmap;  // under ".\texture\背景\"
  const wchar_t* music;
  std::vector<const wchar_t*> places;
  int32_t episode;                    // halves: the episode; revisits: the hub they return to
  int32_t flagFirst, flagLast;        // first halves: the places that count as visits
  std::vector<CStoryStep> endSteps;   // first half: transition and next map; second half: closing
  std::vector<const wchar_t*> words;  // revisits: the battle word of each place but the last
};

const wchar_t* const kMap1 = L"マップ用\\マップ１話.bmp";
const wchar_t* const kMap2 = L"マップ用\\マップ２話.bmp";
const wchar_t* const kMap3 = L"マップ用\\マップ３話.bmp";
const wchar_t* const kMap3Late = L"マップ用\\マップ３話後半.bmp";
const wchar_t* const kMap4 = L"マップ用\\マップ４話.bmp";
const wchar_t* const kMap5 = L"マップ用\\マップ５話.bmp";
const wchar_t* const kMap6 = L"マップ用\\マップ６話.bmp";

#define EP1_PLACES L"School Store", L"First Floor", L"Second Floor", L"Third Floor", L"Roof"
#define EP2_PLACES L"Shop", L"Back Street", L"Guild", L"Main Street", L"Outskirts"
#define EP3_PLACES L"Base", L"Dock", L"Operator Room", L"Passage", L"Canteen"
#define EP5_PLACES L"Shop", L"Base", L"Back Street", L"Dock", L"Road", L"Bushes"
#define HUB_PLACES                                                                             \
  L"Dorvazz", L"Character Mixer", L"Map of School", L"Map of Ossic Zummet", L"Map of Juvessa", \
      L"Between Worlds"
#define SCHOOL_REVISIT \
  L"First Floor", L"Second Floor", L"Third Floor", L"Roof", L"Gymnasium", L"Travel the Worlds"
#define SCHOOL_WORDS L"１階", L"２階", L"３階", L"屋上", L"体育館"
#define BASE_REVISIT \
  L"Dock", L"Operator Room", L"Passage", L"Canteen", L"Roof of the Base", L"Travel the Worlds"
#define BASE_WORDS L"ドック", L"機械部屋", L"廊下", L"食堂", L"基地屋上"

// A new map needs an entry here and in STORY_MAP_LIST, which supplies its callbacks. Maps 11 and
// 14 start their flags at 1 because place 0 there is a shop that is never counted.
const std::vector<StageMap>& Maps() {
  static const std::vector<StageMap> maps = {
      {2,
       MAP_FIRST_HALF,
       kMap1,
       kBgmZubbiChapterTravel,
       {EP1_PLACES},
       1,
       0,
       4,
       {C(L"1話\\1：廊下.txt"), Map(3)},
       {}},
      {3,
       MAP_SECOND_HALF,
       kMap1,
       kBgmZubbiChapterTravel,
       {EP1_PLACES, L"Gymnasium"},
       1,
       0,
       0,
       {C(L"1話\\1：屋上.txt"), C(L"1話\\1：曇り空.txt"), C(L"1話\\1：森の中.txt")},
       {}},
      {5,
       MAP_FIRST_HALF,
       kMap2,
       kBgmZummetChapter2,
       {EP2_PLACES},
       2,
       0,
       4,
       {C(L"2話\\2：表通り.txt"), Map(6)},
       {}},
      {6,
       MAP_SECOND_HALF,
       kMap2,
       kBgmZummetChapter2,
       {EP2_PLACES, L"Street Corner"},
       2,
       0,
       0,
       {C(L"2話\\2：曇り空.txt")},
       {}},
      {8,
       MAP_FIRST_HALF,
       kMap3,
       kBgmJuvessaChapter,
       {EP3_PLACES},
       3,
       0,
       4,
       {C(L"3話\\3：廊下.txt"), Map(9)},
       {}},
      {9,
       MAP_SECOND_HALF,
       kMap3Late,
       kBgmJuvessaChapter,
       {EP3_PLACES, L"Roof"},
       3,
       0,
       0,
       {C(L"3話\\3：戦闘後.txt"), C(L"3話\\3：廃屋.txt")},
       {}},
      {11,
       MAP_FIRST_HALF,
       kMap4,
       kBgmZummetChapter2,
       {EP2_PLACES},
       4,
       1,
       4,
       {C(L"4話\\4：表通り.txt"), C(L"4話\\4：曇り空（中）.txt"), Map(12)},
       {}},
      {12,
       MAP_SECOND_HALF,
       kMap4,
       kBgmZummetChapter2,
       {EP2_PLACES, L"Cloudy Sky"},
       4,
       0,
       0,
       {C(L"4話\\4：曇り空（後）.txt")},
       {}},
      {14,
       MAP_FIRST_HALF,
       kMap5,
       kBgmMixedWorld,
       {EP5_PLACES},
       5,
       1,
       5,
       {C(L"5話\\5：屋上（１回目）.txt"), Map(15)},
       {}},
      {15,
       MAP_SECOND_HALF,
       kMap5,
       kBgmMixedWorld,
       {EP5_PLACES, L"Roof"},
       5,
       0,
       0,
       {C(L"5話\\5：屋上（戦闘後）.txt"), C(L"5話\\5：夜空.txt")},
       {}},
      {17, MAP_HUB, kMap6, kBgmOpening, {HUB_PLACES}, 0, 0, 0, {}, {}},
      {18, MAP_REVISIT, kMap1, kBgmZubbiChapterTravel, {SCHOOL_REVISIT}, 17, 0, 0, {}, {SCHOOL_WORDS}},
      {19,
       MAP_REVISIT,
       kMap2,
       kBgmZummetChapter2,
       {L"Town", L"Back Street", L"Guild", L"Main Street", L"Outskirts", L"Twilight Sky",
        L"Travel the Worlds"},
       17,
       0,
       0,
       {},
       {L"街", L"路地裏", L"ギルド", L"表通り", L"街外れ", L"夕方の空"}},
      {20, MAP_REVISIT, kMap3, kBgmJuvessaChapter, {BASE_REVISIT}, 17, 0, 0, {}, {BASE_WORDS}},
      {22, MAP_HUB, kMap6, kBgmOpening, {HUB_PLACES}, 0, 0, 0, {}, {}},
      {23, MAP_REVISIT, kMap1, kBgmZubbiChapterTravel, {SCHOOL_REVISIT}, 22, 0, 0, {}, {SCHOOL_WORDS}},
      {24,
       MAP_REVISIT,
       kMap2,
       kBgmZummetChapter2,
       {L"Back Street", L"Guild", L"Main Street", L"Outskirts", L"Twilight Sky", L"Travel the Worlds"},
       22,
       0,
       0,
       {},
       {L"路地裏", L"ギルド", L"表通り", L"街外れ", L"夕方の空"}},
      {25, MAP_REVISIT, kMap3, kBgmJuvessaChapter, {BASE_REVISIT}, 22, 0, 0, {}, {BASE_WORDS}},
  };
  return maps;
}

const StageMap* FindMap(int32_t number) {
  for (const StageMap& m : Maps())
    if (m.number == number) return &m;
  return nullptr;
}

// Valid for the two half kinds only: a hub holds 0 here, which would index before the list, and a
// revisit holds the number of its hub.
const Episode& EpisodeOf(const StageMap& m) {
  return Episodes()[static_cast<size_t>(m.episode - 1)];
}

// The kind is tested first, so EpisodeOf is reached for first halves alone. Place 0 of map 2
// counts, but place 0 of map 11 lies outside its range of 1 to 4.
bool IsFlaggedPlace(const StageMap& m, int32_t place) {
  return m.kind == MAP_FIRST_HALF && place >= m.flagFirst && place <= m.flagLast &&
         EpisodeOf(m).places[static_cast<size_t>(place)].kind != PLACE_SHOP_NO_FLAG;
}

std::vector<CStoryStep> HubPlaceSteps(const StageMap& m, int32_t place) {
  const int32_t revisitBase = m.number + 1;  // 18..20 from 17, 23..25 from 22
  switch (place) {
    case 0:
      return {C(L".\\6話\\6：ドルバッズ.txt"), Shop(), Map(m.number)};
    case 1:
      return {C(L".\\6話\\6：カードミックス.txt"), Mixing(), Map(m.number)};
    case 2:
      return {C(L".\\6話\\6：学校編マップ.txt"), Map(revisitBase)};
    case 3:
      return {C(L".\\6話\\6：ズメット編マップ.txt"), Map(revisitBase + 1)};
    case 4:
      return {C(L".\\6話\\6：ジュベッサ編マップ.txt"), Map(revisitBase + 2)};
    case 5:
      // From map 17 the steps end with the credits and no map, so the queue runs empty and the
      // episode jump from 17 to 21 applies. From map 22 the battle leads back to the same map.
      if (m.number == 17)
        return {C(L".\\6話\\6：世界の間２.txt"),           B(L"06：世界の間.txt"),
                C(L".\\6話\\6：世界の間２（戦闘後）.txt"), B(L"06：世界の間２.txt"),
                C(L".\\6話\\6：エンディング.txt"),         Credits()};
      return {B(L"07：世界の間.txt"), Map(m.number)};
    default:
      return {};
  }
}

// Map steps go through PushStageMap because a plain action would lack the place names and
// callbacks.
void AppendSteps(const std::vector<CStoryStep>& steps) {
  for (const CStoryStep& s : steps) {
    if (s.type == STORY_WORLD_MAP)
      PushStageMap(s.map);
    else
      AppendStoryAction(MakeStoryAction(s.type, s.name.c_str()));
  }
}

// An opening clears the place flags for the episode ahead, while a stage that is itself a map
// leaves them alone, so visits already made still count.
void StartStage(int32_t stage) {
  if (const StageOpening* opening = FindOpening(stage)) {
    AppendSteps(opening->steps);
    SetPlaceFlags(nullptr);
  } else {
    PushStageMap(stage);
  }
}

}  // namespace

std::vector<CStoryStep> StageOpeningSteps(int32_t stage) {
  if (const StageOpening* opening = FindOpening(stage)) return opening->steps;
  if (FindMap(stage)) return {Map(stage)};
  return {};
}

// Works from the tables alone and touches no flag, so ListStoryScripts can call it without
// changing the game's progress. Unknown maps and places out of range give an empty list.
std::vector<CStoryStep> PlaceSteps(int32_t map, int32_t place, bool first) {
  const StageMap* m = FindMap(map);
  if (!m || place < 0 || place >= static_cast<int32_t>(m->places.size())) return {};
  const int32_t last = static_cast<int32_t>(m->places.size()) - 1;
  std::vector<CStoryStep> steps;
  switch (m->kind) {
    case MAP_FIRST_HALF: {
      const Episode& e = EpisodeOf(*m);
      // The first-visit form is passed on only for counted places; the shop of map 14 gets false
      // whatever the caller says.
      steps = EpisodePlaceSteps(e, e.places[static_cast<size_t>(place)], first && IsFlaggedPlace(*m, place));
      steps.push_back(Map(map));
      break;
    }
    case MAP_SECOND_HALF: {
      const Episode& e = EpisodeOf(*m);
      // The last place must take the climax: on map 3 it is place 5, one past the end of episode
      // 1's five places.
      steps = place == last ? e.climax : EpisodePlaceSteps(e, e.places[static_cast<size_t>(place)], false);
      steps.push_back(Map(map));
      break;
    }
    case MAP_HUB:
      steps = HubPlaceSteps(*m, place);
      break;
    // Place 0 of map 18 gives the battle 06：１階.txt and map 18 again; its last place, 5, gives only
    // map 17, since episode holds the hub here.
    case MAP_REVISIT:
      if (place == last)
        steps = {Map(m->episode)};
      else
        steps = {B(std::wstring(L"06：") + m->words[static_cast<size_t>(place)] + L".txt"), Map(map)};
      break;
  }
  return steps;
}

std::vector<int32_t> StoryMaps() {
  std::vector<int32_t> out;
  for (const StageMap& m : Maps()) out.push_back(m.number);
  return out;
}

std::wstring StageMapPicture(int32_t map) {
  const StageMap* m = FindMap(map);
  return m ? m->bitmap : L"";
}

std::wstring StageMapTune(int32_t map) {
  const StageMap* m = FindMap(map);
  return m ? m->music : L"";
}

bool StartStoryStage() {
  const int32_t stage = g_SaveData.storyStage;
  if (stage < 1 || stage > 25) {
    OsLog("Story: stage %d is not a story stage; nothing is saved and the title comes back", stage);
    return false;
  }
  // The slot is saved before the opening is queued, and the stage starts even if the save fails.
  RequestStoryAutosave();
  StartStage(stage);
  return true;
}

void PushStageMap(int32_t map) {
  const StageMap* m = FindMap(map);
  if (!m) return;
  CStoryAction action = MakeStoryAction(STORY_WORLD_MAP, m->bitmap);
  action.placeCount = static_cast<int32_t>(std::min<size_t>(m->places.size(), STORY_PLACE_MAX));
  for (int32_t i = 0; i < action.placeCount; ++i) {
    // No terminator is written here: the action was zeroed when made, and copying at most 255 of
    // 256 characters leaves the last one zero.
    std::wcsncpy(action.placeNames[i], m->places[static_cast<size_t>(i)], STORY_PLACE_NAME_CHARS - 1);
  }
  switch (map) {
// The callbacks take no arguments, so each map has its own named pair. The leading 1 avoids octal:
// 08 is no valid literal, but 108 - 100 gives 8.
#define STORY_MAP_CALLBACKS(NN)                        \
  case 1##NN - 100:                                    \
    action.onPlaceSelected = OnStagePlaceSelected##NN; \
    action.onMapEnter = OnStageMapEnter##NN;           \
    break;
    STORY_MAP_LIST(STORY_MAP_CALLBACKS)
#undef STORY_MAP_CALLBACKS
  }
  AppendStoryAction(action);
}

// True tells the scene to drop the map action, after which the closing steps queued here start.
// Appending them can move the queue's storage, so references into it must not be used afterwards.
bool EnterStageMap(int32_t map) {
  const StageMap* m = FindMap(map);
  if (!m) return false;
  // Set even when the half is done, because the episode jump at the empty queue looks at this
  // number.
  g_SaveData.storyStage = map;
  RequestBgm(m->music, BGM_LOOP);
  const uint8_t* flags = GetPlaceFlags();
  bool done = false;
  if (m->kind == MAP_FIRST_HALF) {
    // Starts true and one missing visit turns it off: map 2 needs flags 0 to 4, map 11 only 1 to
    // 4.
    done = true;
    for (int32_t i = m->flagFirst; i <= m->flagLast; ++i)
      if (IsFlaggedPlace(*m, i) && flags[i] != 1) done = false;
  } else if (m->kind == MAP_SECOND_HALF) {
    // A second half counts no visits, so flag 0 serves here as the mark that the final place was
    // chosen.
    done = flags[0] == 1;
  }
  if (!done) return false;
  AppendSteps(m->endSteps);
  // Without this, flag 0 left from the shop visit on map 2 would end map 3 the moment it is
  // entered.
  SetPlaceFlags(nullptr);
  return true;
}

void SelectStagePlace(int32_t map, int32_t place) {
  const StageMap* m = FindMap(map);
  if (!m || place < 0 || place >= static_cast<int32_t>(m->places.size())) return;
  uint8_t* flags = GetPlaceFlags();
  bool first = false;
  if (IsFlaggedPlace(*m, place)) {
    // Read before the flag is set, or the first visit would be taken for a later one.
    first = flags[place] == 0;
    flags[place] = 1;
  } else if (m->kind == MAP_SECOND_HALF && place == static_cast<int32_t>(m->places.size()) - 1) {
    // Set as the place is chosen; it takes effect when the map queued behind the climax is
    // entered.
    flags[0] = 1;
  }
  AppendSteps(PlaceSteps(map, place, first));
}

// Asks for each place's steps both as a first and as a later visit, since the two can use
// different files. Shop, mixing, credits and map steps belong to neither list and are skipped. The
// lists are appended to, not cleared.
void ListStoryScripts(std::vector<std::wstring>& conversations, std::vector<std::wstring>& battles) {
  auto add = [&](const std::vector<CStoryStep>& steps) {
    for (const CStoryStep& s : steps) {
      std::vector<std::wstring>* list = s.type == STORY_CONVERSATION ? &conversations
                                        : s.type == STORY_BATTLE     ? &battles
                                                                     : nullptr;
      if (list && std::find(list->begin(), list->end(), s.name) == list->end()) list->push_back(s.name);
    }
  };
  for (int32_t stage = 1; stage <= 25; ++stage) add(StageOpeningSteps(stage));
  for (const StageMap& m : Maps()) {
    add(m.endSteps);
    for (int32_t place = 0; place < static_cast<int32_t>(m.places.size()); ++place) {
      add(PlaceSteps(m.number, place, true));
      add(PlaceSteps(m.number, place, false));
    }
  }
}

#define STORY_DEFINE_STAGE(NN) \
  void StartStoryStage##NN() { \
    StartStage(1##NN - 100);   \
  }
// The map number is fixed in each function while the place comes from the shared cursor, which
// must still hold the confirmed row when the callback runs.
#define STORY_DEFINE_MAP(NN)                               \
  void PushStageMap##NN() {                                \
    PushStageMap(1##NN - 100);                             \
  }                                                        \
  bool OnStageMapEnter##NN() {                             \
    return EnterStageMap(1##NN - 100);                     \
  }                                                        \
  void OnStagePlaceSelected##NN() {                        \
    SelectStagePlace(1##NN - 100, g_WorldMap.placeCursor); \
  }
STORY_STAGE_LIST(STORY_DEFINE_STAGE)
STORY_MAP_LIST(STORY_DEFINE_MAP)
