#include "tools/simulate/simulate_run.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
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
#include "skills/skill_scripts.h"

namespace {

// ---- the virtual clock ----

int g_SimMs = 0;
int SimClock() {
  return g_SimMs;
}

// ---- JSON text ----

std::string Quote(const std::wstring& text) {
  const std::string utf8 = WideToUtf8(text);
  std::string out = "\"";
  for (const char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Int(long long value) {
  return std::to_string(value);
}

const char* ResultWord(int result) {
  switch (result) {
    case ACTION_RESULT_SUCCESS:
      return "SUCCESS";
    case ACTION_RESULT_FAILURE:
      return "FAILURE";
    case ACTION_RESULT_HIT:
      return "HIT";
    case ACTION_RESULT_MISS:
      return "MISS";
    case ACTION_RESULT_FUMBLE:
      return "FUMBLE";
    default:
      return "NONE";
  }
}

std::string StatsObject(const wchar_t* id, int level, const std::vector<CStatusEffect>* statuses) {
  return "\"atk\":" + Int(GetCharacterAttack(id, level, statuses)) +
         ",\"def\":" + Int(GetCharacterDefense(id, level, statuses)) +
         ",\"spd\":" + Int(GetCharacterSpeed(id, level, statuses)) +
         ",\"dex\":" + Int(GetCharacterDexterity(id, level, statuses)) +
         ",\"luck\":" + Int(GetCharacterLuck(id, level, statuses));
}

// The name of the script that runs for an identifier; null when none is installed for it, so
// that the placeholder runs.
const wchar_t* ScriptNameOf(const wchar_t* skillId) {
  if (!FindSkillScript(skillId)) return nullptr;
  for (const CSkillScriptBinding& binding : g_SkillScriptBindings) {
    if (std::wcscmp(binding.skillId, skillId) == 0) return binding.scriptName;
  }
  return nullptr;
}

// ---- the log of one run ----

struct CPendingAction {
  std::string head;   // the fields known when the action settles, up to "cursor_before"
  std::string stats;  // "power" .. "defender"
  std::vector<int> draws;
};

std::FILE* g_Log = nullptr;
int g_LogBattle = 0;
std::map<int, CPendingAction> g_Pending;

void WriteLine(const std::string& line) {
  if (!g_Log) return;
  std::fputs(line.c_str(), g_Log);
  std::fputc('\n', g_Log);
}

void OnSettling(int serial, const CActionContext& action) {
  if (!g_Log) return;
  const int side = action.side;
  const int foeSide = (side + 1) % 2;
  const CBattleCard* card = GetActiveCard(side);
  const CBattleCard* foe = GetActiveCard(foeSide);
  const CSkillRecord* skill = FindSkill(action.skillId);
  CPendingAction p;
  p.head = "{\"ev\":\"action\",\"battle\":" + Int(g_LogBattle) + ",\"turn\":" + Int(g_Battle.turn) +
           ",\"side\":" + Int(side) + ",\"card\":" + Quote(card ? card->characterId : L"") +
           ",\"level\":" + Int(card ? card->level : 0) + ",\"skill\":" + Quote(action.skillId) +
           ",\"kind\":" + Int(skill->kind) + ",\"priority\":" + Int(action.priority) +
           ",\"cursor_before\":" + Int(g_RandomCursor);
  p.stats = ",\"power\":" + Int(skill->power) + ",\"accuracy\":" + Int(skill->accuracy) +
            ",\"critical_chance\":" + Int(skill->critical) + ",\"attacker\":{" +
            (card ? StatsObject(card->characterId, card->level, &g_Battle.sides[side].statuses)
                  : StatsObject(L"", 0, nullptr)) +
            "},\"defender\":";
  if (foe) {
    const std::vector<CStatusEffect>& statuses = g_Battle.sides[foeSide].statuses;
    std::string names;
    for (const CStatusEffect& s : statuses) names += (names.empty() ? "" : ",") + Quote(s.name);
    p.stats += "{\"card\":" + Quote(foe->characterId) + ",\"level\":" + Int(foe->level) +
               ",\"type\":" + Int(GetCharacterType(foe->characterId, &statuses)) + "," +
               StatsObject(foe->characterId, foe->level, &statuses) + ",\"statuses\":[" + names + "]}";
  } else {
    p.stats += "null";
  }
  g_Pending[serial] = std::move(p);
}

void OnStepped(int serial, const CActionContext&, int cursorBefore, int cursorAfter) {
  const auto found = g_Pending.find(serial);
  if (found == g_Pending.end()) return;
  for (int c = cursorBefore; c != cursorAfter; c = (c + 1) % RANDOM_TABLE_SIZE) {
    found->second.draws.push_back(g_RandomTable[c]);
  }
}

void OnFinished(int serial, const CActionContext& action) {
  const auto found = g_Pending.find(serial);
  if (found == g_Pending.end()) return;
  const CPendingAction& p = found->second;
  std::string draws;
  for (const int d : p.draws) draws += (draws.empty() ? "" : ",") + Int(d);
  std::string damage;
  const int hits = action.hitCount < 0 ? 0 : (action.hitCount > 100 ? 100 : action.hitCount);
  for (int i = 0; i < hits; ++i) damage += (i ? "," : "") + Int(action.damage[i]);
  const wchar_t* script =
      action.result == ACTION_RESULT_FUMBLE ? L"SkillScript_CMN_FUMBLE" : ScriptNameOf(action.skillId);
  std::string hp;
  for (int side = 0; side < 2; ++side) {
    const CBattleSide& s = g_Battle.sides[side];
    hp += side ? ",[" : "[";
    for (int i = 0; i < s.cardCount; ++i) hp += (i ? "," : "") + Int(s.cards[i].hp);
    hp += "]";
  }
  WriteLine(p.head + ",\"draws\":[" + draws + "],\"script\":" + (script ? Quote(script) : "null") +
            ",\"result\":\"" + ResultWord(action.result) + "\",\"critical\":" + Int(action.critical ? 1 : 0) +
            ",\"amount\":" + Int(action.amount) + ",\"hits\":" + Int(action.hitCount) + ",\"damage\":[" +
            damage + "]" + p.stats + ",\"hp\":[" + hp + "],\"sp_after\":[" + Int(g_Battle.sides[0].sp) + "," +
            Int(g_Battle.sides[1].sp) + "]}");
  g_Pending.erase(found);
}

void WriteTurn(int battle, int cursor) {
  const CCommandPhase& c = g_Battle.flow.command;
  std::string commands;
  for (int side = 0; side < 2; ++side) {
    commands += std::string(side ? "," : "") + "{\"skill\":" + Quote(c.commands[side].skillId) +
                ",\"target\":" + Int(c.commands[side].target) + "}";
  }
  WriteLine("{\"ev\":\"turn\",\"battle\":" + Int(battle) + ",\"turn\":" + Int(g_Battle.turn) +
            ",\"cursor\":" + Int(cursor) + ",\"dice\":[" + Int(g_Battle.flow.dice.face[0]) + "," +
            Int(g_Battle.flow.dice.face[1]) + "],\"sp\":[" + Int(g_Battle.sides[0].sp) + "," +
            Int(g_Battle.sides[1].sp) + "],\"commands\":[" + commands + "]}");
}

void FillParty(const std::vector<CSimCard>& cards, CBattleParty* party) {
  *party = CBattleParty{};
  party->cardCount = static_cast<int>(cards.size());
  for (size_t i = 0; i < cards.size() && i < 6; ++i) {
    std::wcsncpy(party->characterIds[i], cards[i].id.c_str(), 63);
    party->levels[i] = cards[i].level;
    party->cardKeys[i] = 0;
  }
}

}  // namespace

bool ParseSimParty(const std::string& text, std::vector<CSimCard>* out, std::string* error) {
  out->clear();
  size_t start = 0;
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
  if (!OsReadNativeFile(path, bytes)) return false;
  std::vector<uint16_t> units(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  const std::wstring text = Utf16ToWide(units.data(), units.size());
  std::vector<std::wstring> lines;
  size_t pos = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
  while (pos < text.size() && lines.size() <= RANDOM_TABLE_SIZE) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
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
}

CSimBattleEnd RunPreparedBattle(int logBattle, int startMs, int maxTurns) {
  g_LogBattle = logBattle;
  g_Pending.clear();
  g_SimMs = startMs;
  BeginBattleRules();

  CSimBattleEnd end;
  int turnCursor = 0;
  for (;;) {
    const int state = g_Battle.flow.state;
    if (state == BATTLE_STATE_TURN_START && g_Battle.flow.entered && g_Battle.turn >= maxTurns) {
      end.winner = -1;  // undecided after the last allowed turn: a draw
      break;
    }
    const bool turnBegins = state == BATTLE_STATE_TURN_START && g_Battle.flow.entered;
    StepBattle();
    ++end.updates;
    g_SimMs += 16;
    if (turnBegins) turnCursor = g_RandomCursor;
    if (state == BATTLE_STATE_COMMAND && g_Battle.flow.state == BATTLE_STATE_RESOLUTION)
      WriteTurn(logBattle, turnCursor);
    if (g_Battle.flow.state == BATTLE_STATE_OFFLINE_RESULT || g_Battle.flow.state == BATTLE_STATE_ONLINE_RESULT) {
      end.winner = g_Battle.winner;
      break;
    }
  }
  end.turns = g_Battle.turn;
  WriteLine("{\"ev\":\"end\",\"battle\":" + Int(logBattle) + ",\"winner\":" + Int(end.winner) +
            ",\"turns\":" + Int(end.turns) + ",\"updates\":" + Int(end.updates) + "}");
  return end;
}

void BeginSimulatedBattles(std::FILE* log) {
  g_Log = log;
  g_ActionObserver = {OnSettling, OnStepped, OnFinished};
  SetBattleClock(SimClock);
}

void EndSimulatedBattles() {
  g_ActionObserver = {nullptr, nullptr, nullptr};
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
    g_BattleSetup.sideKind[0] = SIDE_KIND_CPU;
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
