#include "battle/battle_log.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <vector>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "platform/os/os.h"

namespace {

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

// ---- the records ----

struct CPendingAction {
  std::string head;   // the fields known when the action settles, up to "cursor_before"
  std::string stats;  // "power" .. "defender"
  std::vector<int> draws;
};

BattleLogSink g_Sink = nullptr;
bool g_Open = false;      // a battle has been stepped and has not ended
int g_NextBattle = 0;     // the number the next battle opened gets
int g_LogBattle = 0;      // the open battle's number
long long g_Updates = 0;  // updates of the open battle
int g_TurnCursor = 0;     // the random cursor the current turn's start set
std::map<int, CPendingAction> g_Pending;

void WriteLine(const std::string& line) {
  if (g_Sink) g_Sink(line);
}

void OnSettling(int serial, const CActionContext& action) {
  if (!g_Sink) return;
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

void OpenBattle() {
  g_Open = true;
  g_LogBattle = g_NextBattle;
  g_Updates = 0;
  g_TurnCursor = 0;
  g_Pending.clear();
}

void CloseBattle() {
  g_Open = false;
  g_NextBattle = g_LogBattle + 1;
  g_Pending.clear();
}

bool IsResultState(int state) {
  return state == BATTLE_STATE_OFFLINE_RESULT || state == BATTLE_STATE_ONLINE_RESULT;
}

// A battle opens on its first update; the updates of the results screen that follow its end
// belong to no battle.
void OnBattleStepStarting() {
  if (!g_Open && !IsResultState(g_Battle.flow.state)) OpenBattle();
}

// After every update of the battle: notes the cursor a turn's start set, writes the turn when
// its command phase ends and the end at the result.
void OnBattleStepped(int stateBefore, bool /*turnBegan*/) {
  if (!g_Open) return;
  ++g_Updates;
  // The cursor the turn start set: read as the turn start ends, since the machine that does not
  // draw it waits there for the other machine's.
  if (stateBefore == BATTLE_STATE_TURN_START && g_Battle.flow.state != BATTLE_STATE_TURN_START)
    g_TurnCursor = g_RandomCursor;
  if (stateBefore == BATTLE_STATE_COMMAND && g_Battle.flow.state == BATTLE_STATE_RESOLUTION)
    WriteTurn(g_LogBattle, g_TurnCursor);
  if (IsResultState(g_Battle.flow.state)) EndBattleLogBattle(g_Battle.winner);
}

}  // namespace

void StartBattleLog(BattleLogSink sink) {
  g_Sink = sink;
  g_Open = false;
  g_NextBattle = 0;
  g_Pending.clear();
  g_ActionObserver = {OnSettling, OnStepped, OnFinished};
  g_BattleStepObserver = {OnBattleStepStarting, OnBattleStepped};
}

void StopBattleLog() {
  g_ActionObserver = {nullptr, nullptr, nullptr};
  g_BattleStepObserver = {nullptr, nullptr};
  g_Sink = nullptr;
  g_Open = false;
  g_Pending.clear();
}

void SetBattleLogNumber(int battle) {
  g_NextBattle = battle;
  if (g_Open) g_LogBattle = battle;
}

void EndBattleLogBattle(int winner) {
  if (!g_Open) return;
  // An online battle's update count is each machine's own, its waits for the other included:
  // the record leaves it out, so both machines write the same end.
  const std::string updates =
      g_Battle.mode == BATTLE_MODE_ONLINE ? std::string() : ",\"updates\":" + Int(g_Updates);
  WriteLine("{\"ev\":\"end\",\"battle\":" + Int(g_LogBattle) + ",\"winner\":" + Int(winner) +
            ",\"turns\":" + Int(g_Battle.turn) + updates + "}");
  CloseBattle();
}

void AbandonBattleLogBattle() {
  if (g_Open) CloseBattle();
}

bool IsBattleLogBattleOpen() {
  return g_Open;
}
