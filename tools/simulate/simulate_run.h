// Whole battles run headless: both sides played by the CPU routines, through the battle's own
// update with drawing and sound off, on a virtual clock of 16 ms per update.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct CSimCard {
  std::wstring id;
  int level = 0;
};

struct CSimOptions {
  std::vector<CSimCard> party[2];
  int battles = 1;
  int startMs = 0;         // the virtual clock at the first update of battle 0
  int maxTurns = 99;       // a battle still undecided after this many turns is a draw
  std::string randomFile;  // empty: the data tree's table
  std::string logFile;     // empty: no log
};

struct CSimTotals {
  int battles = 0;
  int wins[2] = {0, 0};
  int draws = 0;
  long long turns = 0;
  long long updates = 0;
};

// "CHR_ID:LEVEL[,CHR_ID:LEVEL...]" with 1 to 6 known cards at levels 1..30; false with a reason.
bool ParseSimParty(const std::string& text, std::vector<CSimCard>* out, std::string* error);

// Reads a random table in the data tree's format (UTF-16LE lines); false when it cannot be read.
bool LoadSimRandomTable(const std::string& path);

// Builds the tables the battle reads and installs the skill scripts; once per process.
void PrepareSimulation();

// Runs the battles; the log (JSON Lines) goes to `log` when it is not null.
CSimTotals RunSimulation(const CSimOptions& options, std::FILE* log);

// One battle of the set-up in g_BattleSetup, both sides played by the CPU, from its start to the
// update that enters its result state (not run) or to the end of turn maxTurns (a draw).
struct CSimBattleEnd {
  int winner = -1;  // 0, 1, or -1 for a draw
  int turns = 0;
  long long updates = 0;
};
// Battles run between these two calls: the virtual clock and the log's observer are in place.
void BeginSimulatedBattles(std::FILE* log);
void EndSimulatedBattles();
// The set-up's side kinds are the caller's: a side must be SIDE_KIND_CPU to be played.
CSimBattleEnd RunPreparedBattle(int logBattle, int startMs, int maxTurns);

// "battles=N wins0=A wins1=B draws=D turns=T updates=U"
std::string FormatSimTotals(const CSimTotals& totals);
