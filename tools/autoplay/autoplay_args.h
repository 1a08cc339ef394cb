// The command line and the input script of vellamor-autoplay.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

struct CAutoplayOptions {
  std::string dataHome;  // becomes XDG_DATA_HOME; empty: left as it is
  int frames = -1;       // frame limit; -1: until the game ends
  std::string inputFile;
  std::multimap<int, std::string> captures;  // frame -> PNG path
  int captureEvery = 0;                      // 0: off
  std::string captureDir;
  std::string localBattle;  // "LIST vs LIST": straight into a local battle after start-up
  std::string storyBattle;  // a battle script name: straight into that story battle
  int scene = 0;  // 6 or 7: straight into the script-test or battle-test scene; 0: the game's own start
  bool reportEffects = false;         // print the skills the battle plays and the animations it shows
  std::string battleLog;              // JSON Lines records of every battle played; empty: none
  bool checkCovered = false;          // print each covered word, badge and cursor the frames show
  bool reportTurns = false;           // print when each online turn's local command and resolution came
  int paceMs = 0;                     // > 0: frame k is presented no earlier than k * paceMs after the start
  bool window = false;                // shown in a real window; captures read back from what was presented
  int present = KIT_PRESENT_BY_COST;  // how the window presents (--present)
};

struct CAutoplayCard {
  std::wstring id;
  int level;
};

// "CHR_ID:LEVEL[,CHR_ID:LEVEL...]", 1 to 6 cards of levels 1..30.
bool ParsePartyList(const std::string& text, std::vector<CAutoplayCard>& party, std::string& error);
// "LIST vs LIST".
bool ParseLocalBattleSpec(const std::string& text, std::vector<CAutoplayCard>& side0,
                          std::vector<CAutoplayCard>& side1, std::string& error);

// False with a message for the user when the arguments are not understood.
bool ParseAutoplayArguments(const std::vector<std::string>& args, CAutoplayOptions& options,
                            std::string& error);
// One event a line: "FRAME key NAME down|up", "FRAME pad BUTTON down|up", "FRAME text UTF8",
// "FRAME close". Blank lines and lines starting with '#' are skipped. A line "after battle"
// starts the next section, whose frames count from the frame a battle next hands over to
// another scene; a line "after party" one whose frames count from the frame the online party
// selection next opens. The sections come out in order, the first counting from the run's start.
enum AutoplaySectionStart { SECTION_AT_START, SECTION_AFTER_BATTLE, SECTION_AFTER_PARTY };
struct CInputSection {
  AutoplaySectionStart start = SECTION_AT_START;
  std::vector<KitScriptEvent> events;
};
bool ParseInputScript(const std::string& text, std::vector<CInputSection>& sections, std::string& error);
