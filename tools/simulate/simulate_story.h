// The story's balance run: a new game walked from the first stage to the closing of the ending
// credits through the story's own stage functions, place handlers and conversation loader,
// every story battle fought by the CPU on both sides.
#pragma once

#include <string>
#include <vector>

#include "tools/simulate/simulate_run.h"

struct CStoryRunOptions {
  int tries = 100;    // tries of each battle that its win rate counts
  int startMs = 0;    // the virtual clock of the first try
  int maxTurns = 99;  // a try still undecided after this many turns is lost
};

// One story battle as the walk met it.
struct CStoryBattleLine {
  std::wstring name;            // the battle script's name
  std::vector<CSimCard> party;  // the player's party as it entered the battle
  std::vector<CSimCard> foes;
  int tries = 0;
  int wins = 0;         // of the counted tries
  long long turns = 0;  // over the counted tries
};

struct CStoryRun {
  std::vector<CStoryBattleLine> battles;
  bool finished = false;  // the ending credits closed
  std::string error;      // why the walk stopped before them
};

// Walks the story. Each place of a map is chosen in index order, the map coming back until it
// ends; conversations give their cards; the shop and mixing are passed by. Each battle is tried
// `tries` times from the same collection; the story goes on from its first won try with that
// try's experience and stars (a lost battle is tried again, as a player would, up to ten times
// `tries` before the walk gives up). Battles print through `onBattle` as they are done.
CStoryRun RunStory(const CStoryRunOptions& options, void (*onBattle)(const CStoryBattleLine& line));

// "<name> party=ID:L,... foes=ID:L,... win=NN% turns=T.T"
std::string FormatStoryBattleLine(const CStoryBattleLine& line);
