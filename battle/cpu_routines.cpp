/*
 * Picks a CPU side's command by narrowing the active card's skills in stages. The list is cut to
 * selectable skills the side has SP for, then goes to the routine registered for the character and
 * on to the default one. Either routine may erase candidates from the shared list, or write the
 * command and return true, which ends the choice. A random draw settles what remains, and guard
 * stands in when there is no card or no candidate.
 */
#include "battle/cpu_routines.h"

#include <cwchar>

#include "battle/battle_records.h"
#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "platform/os/os.h"

std::map<std::wstring, CpuRoutine> g_CpuRoutines;
int g_DebugCpuLog = 0;

namespace {

void SetCommand(int side, const std::wstring& id) {
  wchar_t* out = g_Battle.flow.command.commands[side].skillId;
  // wcsncpy adds no terminator when the id fills all 63 characters, so the last cell is set by
  // hand.
  std::wcsncpy(out, id.c_str(), 63);
  out[63] = L'\0';
}

int MaxHp(const CBattleCard* card) {
  return GetCharacterHp(card->characterId, card->level);
}

}  // namespace

void RegisterCpuRoutines() {
  g_CpuRoutines.clear();
  g_CpuRoutines[L"ID_NONE"] = DefaultCpuRoutine;
  g_CpuRoutines[L"CHR_HAZZELIND_BOSS"] = BossCpuRoutine;
}

void ChooseCpuCommand(int side) {
  const CBattleCard* card = GetActiveCard(side);
  if (!card) {
    SetCommand(side, L"SKL_CMN_GUARD");
    return;
  }
  std::vector<std::wstring> candidates;
  GetCharacterSkills(card->characterId, card->level, &candidates);
  for (size_t i = 0; i < candidates.size();) {
    const CSkillRecord* record = GetSkillRecord(candidates[i]);
    if (!record->selectable || record->spCost > g_Battle.sides[side].sp) {
      // The next skill slides into this index, so i moves on only when nothing was erased.
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (candidates.empty()) {
    SetCommand(side, L"SKL_CMN_GUARD");
    return;
  }
  const auto own = g_CpuRoutines.find(card->characterId);
  // A false return falls through to the default routine, which sees the list as already thinned
  // here.
  if (own != g_CpuRoutines.end() && own->second && own->second(side, &candidates)) return;
  if (DefaultCpuRoutine(side, &candidates)) return;
  if (candidates.empty()) {
    SetCommand(side, L"SKL_CMN_GUARD");
    return;
  }
  SetCommand(side, candidates[static_cast<size_t>(NextRandom()) % candidates.size()]);
}

bool DefaultCpuRoutine(int side, std::vector<std::wstring>* candidates) {
  const int foeSide = (side + 1) % 2;
  const CBattleCard* own = GetActiveCard(side);
  const CBattleCard* foe = GetActiveCard(foeSide);
  if (!own) return false;
  const int ownHp = own->hp;
  const int ownMax = MaxHp(own);
  const int foeHp = foe ? foe->hp : 0;
  const int foeMax = foe ? MaxHp(foe) : 0;
  const int turns = g_Battle.sides[side].turnsInPlay;
  const int foeType =
      foe ? GetCharacterType(foe->characterId, &g_Battle.sides[foeSide].statuses) : CTYPE_NONE;

  for (size_t i = 0; i < candidates->size();) {
    const std::wstring& id = (*candidates)[i];
    const CSkillRecord* record = GetSkillRecord(id);
    bool keep = true;
    switch (record->kind) {
      case SKILL_KIND_RECOVER:
        // Integer halves: with a maximum of 101 the limit is 50, so recovery stays from 49 HP
        // down.
        keep = ownHp < ownMax / 2;
        break;
      case SKILL_KIND_BOOST:
      case SKILL_KIND_SUPPORT:
        // Holds on turns 1, 4, 7 and so on. With maxima of 100, both cards need at least 34 HP.
        // Without a foe both foe values are 0, so the test fails.
        keep = turns % 3 == 1 && ownHp > ownMax / 3 && foeHp > foeMax / 3;
        break;
      case SKILL_KIND_DEBUFF:
        keep = turns % 3 == 1 && foeHp > foeMax / 3;
        break;
      case SKILL_KIND_DISRUPT:
        keep = turns % 2 == 1 && foeHp > foeMax / 3;
        break;
      default:
        break;
    }
    if (!keep) {
      candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The first fitting skill in list order ends the choice at once. With a foe maximum of 100 the
    // limit is 33 * 2 = 66 HP.
    if (foe && GetTypeAffinity(record->kind, foeType) == AFFINITY_STRONG && record->spCost >= 3 &&
        foeHp <= (foeMax / 3) * 2) {
      if (g_DebugCpuLog == 1) DebugLog("ＣＰＵルーチン：弱点攻撃！\n");
      SetCommand(side, id);
      return true;
    }
    ++i;
  }
  return false;
}

bool BossCpuRoutine(int side, std::vector<std::wstring>* candidates) {
  for (size_t i = 0; i < candidates->size();) {
    const CSkillHooks& hooks = SkillHooksOf((*candidates)[i].c_str());
    // A skill with this hook is either taken now or erased, so it never reaches the random draw;
    // skills without one stay for the default routine.
    if (hooks.bossTakes) {
      if (hooks.bossTakes(side)) {
        SetCommand(side, (*candidates)[i]);
        return true;
      }
      candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return false;
}
