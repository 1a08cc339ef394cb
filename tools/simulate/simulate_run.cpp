/*
 * Parses parties, loads the tables and plays CPU battles on a virtual clock, adding up their
 * results. PrepareSimulation has to run first, because parsing a party looks its cards up in the
 * character table. Battles then run between BeginSimulatedBattles and EndSimulatedBattles, which
 * install and remove the clock and the log observer. RunSimulation does this for a series of
 * battles, while the story run calls the same pieces itself. The clock and the log file are
 * globals here, shared by the callbacks and the battle loop, so only one run can be active at a
 * time.
 */
#include "tools/simulate/simulate_run.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/battle_log.h"
#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/os/os.h"
#include "skills/effects/effect_output.h"
#include "skills/effects/effect_services.h"
#include "skills/skill_scripts.h"

namespace {

// ---- the virtual clock ----

int g_SimMs = 0;
int SimClock() {
  return g_SimMs;
}

std::FILE* g_Log = nullptr;

// Needs g_Log set: it is registered only when a log was given, and the observer is stopped before
// g_Log is cleared.
void WriteLogLine(const std::string& line) {
  std::fputs(line.c_str(), g_Log);
  std::fputc('\n', g_Log);
}

std::string Int(long long value) {
  return std::to_string(value);
}

void FillParty(const std::vector<CSimCard>& cards, CBattleParty* party) {
  *party = CBattleParty{};
  party->cardCount = static_cast<int>(cards.size());
  for (size_t i = 0; i < cards.size() && i < 6; ++i) {
    // For an id of 63 characters wcsncpy writes no terminator; the zeroed party supplies it.
    // ParseSimParty refuses longer ids, so none is cut short.
    std::wcsncpy(party->characterIds[i], cards[i].id.c_str(), 63);
    party->levels[i] = cards[i].level;
    party->cardKeys[i] = 0;
  }
}

}  // namespace

bool ParseSimParty(const std::string& text, std::vector<CSimCard>* out, std::string* error) {
  out->clear();
  size_t start = 0;
  // The test is <= so that a trailing comma is caught: for "A:5," start becomes 4, the text's
  // length, and the empty item fails for want of a colon. Empty text fails the same way.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t colon = item.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= item.size()) {
      *error = "a card is written CHR_ID:LEVEL, not '" + item + "'";
      return false;
    }
    char* end = nullptr;
    const long level = std::strtol(item.c_str() + colon + 1, &end, 10);
    // The item is known to have text after its colon, so a stop before the terminator means
    // something other than a number, as in "A:5x".
    if (*end != '\0' || level < 1 || level > 30) {
      *error = "the level of '" + item + "' is not 1..30";
      return false;
    }
    CSimCard card;
    card.id = Utf8ToWide(item.substr(0, colon));
    card.level = static_cast<int>(level);
    if (card.id.size() > 63 || !IsKnownCharacter(card.id.c_str())) {
      *error = "no card is called '" + item.substr(0, colon) + "'";
      return false;
    }
    out->push_back(card);
    // Checked after the push, so the seventh card is what fails. On any failure *out may still
    // hold the cards read so far.
    if (out->size() > 6) {
      *error = "a party holds at most 6 cards";
      return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out->empty();
}

bool LoadSimRandomTable(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read leaves the current table and cursor as they were.
  if (!OsReadNativeFile(path, bytes)) return false;
  std::vector<uint16_t> units(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    // Joins the bytes low one first whatever the machine's own order: 0x41 0x00 gives 0x0041. An
    // odd last byte is dropped by the halved size.
    units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  const std::wstring text = Utf16ToWide(units.data(), units.size());
  std::vector<std::wstring> lines;
  // Skips a byte order mark, which would otherwise become part of the first line.
  size_t pos = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
  while (pos < text.size() && lines.size() <= RANDOM_TABLE_SIZE) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    // Moves past the line break. After a final '\n' this equals the text's size, so no extra empty
    // line is added.
    pos = end + 1;
  }
  FillRandomTable(g_RandomTable, lines, true);
  g_RandomCursor = 0;
  return true;
}

void PrepareSimulation() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  InstallSkillScripts();
  SetBattlePresentationOff(true);
  // Nothing is drawn, so the effect objects' pictures are not read at all.
  g_EffectOutput.LoadImageFile = [](const wchar_t*, int) { return -1; };
}

CSimBattleEnd RunPreparedBattle(int logBattle, int startMs, int maxTurns) {
  SetBattleLogNumber(logBattle);
  // Set before the rules begin, so whatever reads the clock there already sees this battle's start
  // time.
  g_SimMs = startMs;
  BeginBattleRules();

  CSimBattleEnd end;
  for (;;) {
    const int state = g_Battle.flow.state;
    // Tested before the update and only in an entered turn start, so the limit never cuts a battle
    // off in another state.
    if (state == BATTLE_STATE_TURN_START && g_Battle.flow.entered && g_Battle.turn >= maxTurns) {
      end.winner = -1;  // undecided after the last allowed turn: a draw
      break;
    }
    StepBattle();
    ++end.updates;
    // Moves on after the update: the first runs at startMs, the second at startMs + 16.
    g_SimMs += 16;
    // Leaves as soon as a result state is current, before its first update. The story run depends
    // on this: it changes side 0's kind and then calls StepBattle itself.
    if (g_Battle.flow.state == BATTLE_STATE_OFFLINE_RESULT ||
        g_Battle.flow.state == BATTLE_STATE_ONLINE_RESULT) {
      end.winner = g_Battle.winner;
      break;
    }
  }
  EndBattleLogBattle(end.winner);  // a draw by the turn limit; a result has ended it already
  end.turns = g_Battle.turn;
  // The battle's effects end with it, as the scene's battle end ends them in play.
  ReleaseEffectObjects();
  ReleaseEffectAnimations();
  return end;
}

void BeginSimulatedBattles(std::FILE* log) {
  g_Log = log;
  if (log) StartBattleLog(WriteLogLine);
  SetBattleClock(SimClock);
}

void EndSimulatedBattles() {
  if (g_Log) StopBattleLog();
  SetBattleClock(nullptr);
  g_Log = nullptr;
}

CSimTotals RunSimulation(const CSimOptions& options, std::FILE* log) {
  CSimTotals totals;
  BeginSimulatedBattles(log);

  CBattleParty parties[2];
  FillParty(options.party[0], &parties[0]);
  FillParty(options.party[1], &parties[1]);

  for (int b = 0; b < options.battles; ++b) {
    SetupLocalBattle(1, &parties[0], &parties[1]);
    // Has to follow SetupLocalBattle, so that the CPU setting is the last one written for side 0.
    g_BattleSetup.sideKind[0] = SIDE_KIND_CPU;
    // Spaces the starts 37 ms apart: from 1000, battle 2 begins at 1074. Battle b's start depends
    // only on its index, not on how long earlier battles took.
    const CSimBattleEnd end = RunPreparedBattle(b, options.startMs + 37 * b, options.maxTurns);
    ++totals.battles;
    if (end.winner == 0 || end.winner == 1) {
      ++totals.wins[end.winner];
    } else {
      ++totals.draws;
    }
    totals.turns += end.turns;
    totals.updates += end.updates;
  }
  EndSimulatedBattles();
  return totals;
}

std::string FormatSimTotals(const CSimTotals& t) {
  return "battles=" + Int(t.battles) + " wins0=" + Int(t.wins[0]) + " wins1=" + Int(t.wins[1]) +
         " draws=" + Int(t.draws) + " turns=" + Int(t.turns) + " updates=" + Int(t.updates);
}
