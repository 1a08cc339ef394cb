#include "tools/simulate/simulate_story.h"

#include <cstdio>
#include <map>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/os/os.h"
#include "story/conversation_player.h"
#include "story/conversation_script.h"
#include "story/story_actions.h"
#include "story/story_queue.h"
#include "story/story_stages.h"

namespace {

// The whole story queues a few hundred actions; a walk past this many goes round in a circle.
constexpr long kMaxStoryActions = 100000;
// A battle that no try wins within this many times its counted tries stops the walk.
constexpr int kRetryFactor = 10;

std::vector<CSimCard> SideCards(const CBattleSetup& setup, int side) {
  std::vector<CSimCard> cards;
  for (int i = 0; i < setup.cardCount[side]; ++i)
    cards.push_back({setup.cards[side][i].characterId, setup.cards[side][i].level});
  return cards;
}

std::string CardList(const std::vector<CSimCard>& cards) {
  std::string text;
  for (const CSimCard& c : cards)
    text += (text.empty() ? "" : ",") + WideToUtf8(c.id) + ":" + std::to_string(c.level);
  return text.empty() ? "-" : text;
}

void PopFront() {
  if (!g_WorldMap.queue.empty()) g_WorldMap.queue.erase(g_WorldMap.queue.begin());
}

// The cards a conversation gives, in its order; the rest of it is for the player's eyes.
void GiveConversationCards(const std::wstring& name) {
  std::vector<CConversationCommand> commands;
  if (!LoadConversationScript(name, commands)) return;
  for (const CConversationCommand& c : commands)
    if (c.type == CONV_CARD) GrantStoryCard(c.card);
}

void RunTry(const CBattleSetup& setup, int startMs, int maxTurns, CSimBattleEnd* end) {
  g_BattleSetup = setup;
  g_BattleSetup.sideKind[0] = SIDE_KIND_CPU;  // the player's side, played by the CPU too
  *end = RunPreparedBattle(0, startMs, maxTurns);
}

bool FightStoryBattle(const std::wstring& name, int index, const CStoryRunOptions& options,
                      CStoryBattleLine* line, std::string* error) {
  line->name = name;
  if (!SetupStoryBattle(name.c_str())) {
    *error = "the battle script " + WideToUtf8(name) + " cannot be set up";
    return false;
  }
  const CBattleSetup setup = g_BattleSetup;
  line->party = SideCards(setup, 0);
  line->foes = SideCards(setup, 1);
  // Every try of the story has a clock of its own, so no two tries share their dice.
  const int base = options.startMs + 37 * index * options.tries;
  int firstWin = -1;
  CSimBattleEnd end;
  for (int t = 0; t < options.tries * kRetryFactor && (t < options.tries || firstWin < 0); ++t) {
    RunTry(setup, base + 37 * t, options.maxTurns, &end);
    if (t < options.tries) {
      ++line->tries;
      line->turns += end.turns;
      if (end.winner == 0) ++line->wins;
    }
    if (end.winner == 0 && firstWin < 0) firstWin = t;
  }
  if (firstWin < 0) {
    *error = "no try of " + WideToUtf8(name) + " was won in " + std::to_string(options.tries * kRetryFactor);
    if (line->party.empty())
      *error += " (the party is empty: no conversation has given a character card yet)";
    return false;
  }
  // The story goes on from the first won try: it is fought again and its result state takes its
  // first update with the player's side handed back, which grants the experience and the stars.
  RunTry(setup, base + 37 * firstWin, options.maxTurns, &end);
  g_Battle.sides[0].kind = SIDE_KIND_LOCAL;
  StepBattle();
  return true;
}

}  // namespace

CStoryRun RunStory(const CStoryRunOptions& options, void (*onBattle)(const CStoryBattleLine& line)) {
  CStoryRun run;
  NewGameData(1);
  SetPlaceFlags(nullptr);
  // The guide's lessons wait for the player's keys; they teach and change nothing of a battle.
  g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
  g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE] = 1;
  g_WorldMap.queue.clear();
  BeginSimulatedBattles(nullptr);
  StartStoryStage();

  std::map<int32_t, int32_t> nextPlace;  // by map: the place to choose when it next comes up
  for (long steps = 0;; ++steps) {
    if (steps >= kMaxStoryActions) {
      run.error = "the story does not end: " + std::to_string(kMaxStoryActions) + " actions walked";
      break;
    }
    if (g_WorldMap.queue.empty()) {
      if (AdvanceEpisodeStage()) continue;
      run.error = "nothing is queued at stage " + std::to_string(g_SaveData.storyStage);
      break;
    }
    const CStoryAction action = g_WorldMap.queue.front();
    bool stop = false;
    switch (action.type) {
      case STORY_CONVERSATION:
        GiveConversationCards(action.path);
        PopFront();
        break;
      case STORY_WORLD_MAP: {
        if (action.onMapEnter && action.onMapEnter()) {
          PopFront();
          break;
        }
        const int32_t map = g_SaveData.storyStage;
        const int32_t place = nextPlace[map]++;
        if (place >= action.placeCount || !action.onPlaceSelected) {
          run.error =
              "every place of map " + std::to_string(map) + " has been chosen and the map does not end";
          stop = true;
          break;
        }
        g_WorldMap.placeCursor = place;
        action.onPlaceSelected();
        PopFront();
        break;
      }
      case STORY_BATTLE: {
        CStoryBattleLine line;
        stop =
            !FightStoryBattle(action.path, static_cast<int>(run.battles.size()), options, &line, &run.error);
        run.battles.push_back(line);
        if (onBattle) onBattle(line);
        PopFront();
        break;
      }
      case STORY_CREDITS:
        PopFront();
        if (g_SaveData.storyStage == 17) {
          run.finished = true;
          stop = true;
        }
        break;
      default:  // the shop and mixing: nothing bought, nothing mixed
        PopFront();
        break;
    }
    if (stop) break;
  }
  EndSimulatedBattles();
  g_WorldMap.queue.clear();
  return run;
}

std::string FormatStoryBattleLine(const CStoryBattleLine& line) {
  const int percent = line.tries > 0 ? (line.wins * 100 + line.tries / 2) / line.tries : 0;
  char turns[32];
  std::snprintf(turns, sizeof turns, "%.1f",
                line.tries > 0 ? static_cast<double>(line.turns) / line.tries : 0.0);
  return WideToUtf8(line.name) + " party=" + CardList(line.party) + " foes=" + CardList(line.foes) +
         " win=" + std::to_string(percent) + "% turns=" + turns;
}
