// Experience and stars of a finished battle and the achievements of a win.
#include "battle/battle_results.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "battle/battle_records.h"
#include "data/character_table.h"
#include "data/save_data.h"
#include "data/value_table.h"
#include "online/services/steam_manager.h"

namespace {

// Indexed directly by the rarity number, as is kStarValues, so the entries must stay in the order
// of the RARITY_ constants. Slot 0 is null and must not reach GetValue, which is why RarityValue
// range-checks before it indexes.
const wchar_t* const kExpValues[6] = {nullptr,      L"VLE_EXP_C",  L"VLE_EXP_UC",
                                      L"VLE_EXP_R", L"VLE_EXP_SR", L"VLE_EXP_UR"};
const wchar_t* const kStarValues[6] = {nullptr,       L"VLE_STAR_C",  L"VLE_STAR_UC",
                                       L"VLE_STAR_R", L"VLE_STAR_SR", L"VLE_STAR_UR"};

bool IsRarity(int rarity) {
  return rarity >= RARITY_C && rarity <= RARITY_UR;
}

// The rarity's tuning value; 0 for a card whose rarity is not one of the five.
float RarityValue(const wchar_t* const* table, const wchar_t* id) {
  const int rarity = GetCharacterRarity(id);
  return IsRarity(rarity) ? GetValue(table[rarity]) : 0.0f;
}

// Both the identifier and the level must match exactly; the same character one level higher does
// not count.
bool Is(const CBattleCard& card, const wchar_t* id, int level) {
  return std::wcscmp(card.characterId, id) == 0 && card.level == level;
}

// Stops at the first card with HP left. A side with no cards counts as all down, because the loop
// finds nothing standing.
bool FoeAllDown(const CBattleSide& foe) {
  for (int i = 0; i < foe.cardCount; ++i)
    if (foe.cards[i].hp > 0) return false;
  return true;
}

// Sorts copies of both lists, so party order does not matter but repeats do: B, A, C matches A, B,
// C, while A, A, B does not. It reads cards 0 to 2 without looking at cardCount, so the caller
// must first make sure the side has exactly three cards.
bool IsExactSet(const CBattleSide& side, const wchar_t* const set[3]) {
  std::wstring ids[3], wanted[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = side.cards[i].characterId;
    wanted[i] = set[i];
  }
  std::sort(ids, ids + 3);
  std::sort(wanted, wanted + 3);
  return std::equal(ids, ids + 3, wanted);
}

// Compared as whole identifiers, so a variant such as the _PK one needs its own entry to count.
const wchar_t* const kPairCards[] = {
    L"CHR_PELGO_TABBEL",
    L"CHR_MASTER_NEVKAR",
    L"CHR_HEVELIN_WIBBO",
    L"CHR_ODEK_GORVATH",
    L"CHR_ROBO",
    L"CHR_FENNORY_ULMINA",
    L"CHR_JUVESSA_KIVVA",
    L"CHR_IVRAVONDREL_OSSENA",
    L"CHR_ZANDOVAR_PLENNA",
    L"CHR_ZANDOVAR_PLENNA_PK",
    L"CHR_VROXA_YELBIN",
    L"CHR_YEMM_TULVIGONKO",
    L"CHR_OXAMBER_DOLBERN",
    L"CHR_VENDOL_KASBO",
    L"CHR_BODRIGO_NUBBO",
};

bool IsPairCard(const wchar_t* id) {
  for (const wchar_t* pair : kPairCards)
    if (std::wcscmp(pair, id) == 0) return true;
  return false;
}

}  // namespace

void ReportBattleStat(int stat, int value) {
  if (g_SteamManager != nullptr) g_SteamManager->UpdateStat(stat, value, STAT_PROGRESS_NONE, true);
}

void UnlockBattleAchievement(int index) {
  if (g_SteamManager != nullptr) g_SteamManager->UnlockAchievement(index);
}

int GetRarityWeight(int rarity) {
  static const int kWeights[6] = {0, 10, 12, 14, 16, 20};
  return IsRarity(rarity) ? kWeights[rarity] : 0;
}

// Needs flow.result.outcome to be set already, since online experience depends on it. The online
// branch also leaves its result in onlineExp, which ComputeStarReward reads, so this has to run
// before that. Modes other than story and online return 0 without touching onlineExp or the Steam
// stat.
int ComputeExperienceReward(int localSide) {
  const CBattleSide& own = g_Battle.sides[localSide];
  const CBattleSide& foe = g_Battle.sides[OtherSide(localSide)];
  if (g_Battle.mode == BATTLE_MODE_STORY) {
    if (own.cardCount <= 0) return 0;
    int sum = 0;
    for (int i = 0; i < foe.cardCount; ++i) {
      // Each product is cut to a whole number before it is added, and foe cards count whether or
      // not they were knocked out.
      sum += static_cast<int>(RarityValue(kExpValues, foe.cards[i].characterId) *
                              static_cast<float>(foe.cards[i].level));
    }
    // Integer division by party size: a sum of 100 for three cards gives 33, the amount for one
    // card rather than for the whole party.
    return sum / own.cardCount;
  }
  if (g_Battle.mode != BATTLE_MODE_ONLINE) return 0;

  int ownW = 0, foeW = 0, foeLevels = 0, koLevels = 0;
  for (int i = 0; i < own.cardCount; ++i) {
    ownW += GetRarityWeight(GetCharacterRarity(own.cards[i].characterId)) * own.cards[i].level;
  }
  for (int i = 0; i < foe.cardCount; ++i) {
    foeW += GetRarityWeight(GetCharacterRarity(foe.cards[i].characterId)) * foe.cards[i].level;
    foeLevels += foe.cards[i].level;
    if (foe.cards[i].hp <= 0) koLevels += foe.cards[i].level;
  }
  const int total = ownW + foeW;
  int exp = 0;
  // A party whose weights or levels sum to nothing earns nothing rather than a division by 0.
  if (total > 0 && foeLevels > 0 && foe.cardCount > 0) {
    // The average level is a whole number, so levels 10 and 11 give 10 and a base of 200. Worked
    // case, all cards of weight 10 and level 10, one own card against two foes with one knocked
    // out: ownW 100, foeW 200, base 200, x 133, share 133 / 20 * 10 = 66.5. A win earns 66; a loss
    // or a draw earns half, 33.
    const int base = (foeLevels / foe.cardCount) * 20;
    const int x = static_cast<int>(static_cast<double>(base) / total * foeW);
    const double share = static_cast<double>(x) / foeLevels * koLevels;
    exp = static_cast<int>(g_Battle.flow.result.outcome == OUTCOME_WIN ? share : share / 2.0);
  }
  g_Battle.onlineExp = exp;
  ReportBattleStat(STAT_INDEX_EXP, exp);
  return exp;
}

int ComputeStarReward(int localSide) {
  const CBattleSide& foe = g_Battle.sides[OtherSide(localSide)];
  if (g_Battle.mode == BATTLE_MODE_STORY) {
    int sum = 0;
    for (int i = 0; i < foe.cardCount; ++i)
      sum += static_cast<int>(RarityValue(kStarValues, foe.cards[i].characterId));
    return sum;
  }
  // Fractions are dropped: 66 experience gives 99 stars, 33 gives 49.
  if (g_Battle.mode == BATTLE_MODE_ONLINE) return static_cast<int>(g_Battle.onlineExp * 1.5);
  return 0;
}

// Every card gets the full exp, not a share of it. Entries of both arrays beyond the side's card
// count are left as they were, so callers should read only the first cardCount.
bool GrantPartyExperience(int side, int* levelsBefore, int* levelsAfter, int exp) {
  const CBattleSide& s = g_Battle.sides[side];
  bool gained = false;
  for (int i = 0; i < s.cardCount && i < BATTLE_PARTY_MAX; ++i) {
    const CBattleCard& card = s.cards[i];
    // The earlier level must be read before AddCardExp below, which can change the owned card.
    // Online it comes from the collection instead of the battle's copy, with CARD_LEVEL_TOP
    // standing in when the key is not found.
    if (g_Battle.mode == BATTLE_MODE_ONLINE) {
      const CCard* owned = FindCard(card.cardKey);
      levelsBefore[i] = owned != nullptr ? owned->level : CARD_LEVEL_TOP;
    } else {
      levelsBefore[i] = card.level;
    }
    if (AddCardExp(card.cardKey, exp)) gained = true;
    // A card that has left the collection keeps the level it came with.
    const int index = FindCardIndex(card.cardKey);
    levelsAfter[i] = index >= 0 ? g_SaveData.cards[static_cast<size_t>(index)].level : levelsBefore[i];
  }
  return gained;
}

// Slot order matters here, unlike in IsExactSet: the same two foes in swapped positions unlock
// nothing. The function does not check the outcome, so the caller must call it only after a win.
void CheckLineUpAchievements(int foeSide) {
  const CBattleSide& foe = g_Battle.sides[foeSide];
  if (foe.cardCount == 2) {
    if (Is(foe.cards[0], L"CHR_IVRAVONDREL", 12) && Is(foe.cards[1], L"CHR_BREKKON", 10)) {
      UnlockBattleAchievement(ACH_INDEX_UNBREAKABLE);
    } else if (Is(foe.cards[0], L"CHR_VODD_YI", 17) && Is(foe.cards[1], L"CHR_IVRAVONDREL_FA", 18)) {
      UnlockBattleAchievement(ACH_INDEX_NEWWINDS);
    } else if (Is(foe.cards[0], L"CHR_HAZZELIND_BOSS", 30) && Is(foe.cards[1], L"CHR_FENNORY_F", 30)) {
      UnlockBattleAchievement(ACH_INDEX_STRONGEST);
    }
  } else if (foe.cardCount == 3) {
    if (Is(foe.cards[0], L"CHR_HAZZELIND", 25) && Is(foe.cards[1], L"CHR_HAZZELIND_FH", 25) &&
        Is(foe.cards[2], L"CHR_HAZZELIND_BOSS", 28)) {
      UnlockBattleAchievement(ACH_INDEX_FEATHERSFLIGHT);
    }
  }
}

void CheckBattleAchievements(int localSide, int foeSide) {
  const CBattleSide& own = g_Battle.sides[localSide];
  const CBattleSide& foe = g_Battle.sides[foeSide];
  const bool foeAllDown = FoeAllDown(foe);

  // Requires a foe party of exactly three, all at 0 HP, and no own card knocked out.
  if (own.kind == SIDE_KIND_LOCAL && foe.cardCount == 3 && foeAllDown) {
    bool allStanding = true;
    for (int i = 0; i < own.cardCount; ++i) allStanding = allStanding && own.cards[i].hp > 0;
    if (allStanding) UnlockBattleAchievement(ACH_INDEX_MADEOFSTEEL);
  }
  // This count check is what makes the reads of slots 0 to 2 below valid, both in IsExactSet and
  // in the pair test.
  if (own.cardCount == 3) {
    static const wchar_t* const kZubbi[3] = {L"CHR_ZUBBI", L"CHR_ZUBBI_D", L"CHR_ZUBBI_SG"};
    static const wchar_t* const kFennory[3] = {L"CHR_FENNORY", L"CHR_FENNORY_AC", L"CHR_FENNORY_FP"};
    static const wchar_t* const kProsk[3] = {L"CHR_PROSK", L"CHR_PROSK_PK", L"CHR_PROSK_OZ"};
    static const wchar_t* const kUmbek[3] = {L"CHR_UMBEK", L"CHR_UMBEK_ZV", L"CHR_UMBEK_PK"};
    if (IsExactSet(own, kZubbi) || IsExactSet(own, kFennory) || IsExactSet(own, kProsk) ||
        (IsExactSet(own, kUmbek) && foeAllDown)) {
      UnlockBattleAchievement(ACH_INDEX_PARTYOFONE);
    }
    // Each slot is tested on its own, so repeats of one listed card also qualify.
    if (IsPairCard(own.cards[0].characterId) && IsPairCard(own.cards[1].characterId) &&
        IsPairCard(own.cards[2].characterId) && foeAllDown) {
      UnlockBattleAchievement(ACH_INDEX_PARITY);
    }
  }
  if (g_Battle.comebackFlag) {
    int down = 0;
    for (int i = 0; i < foe.cardCount; ++i) down += foe.cards[i].hp <= 0 ? 1 : 0;
    // A foe party of fewer than three cards can never reach this count, whatever the comeback flag
    // says.
    if (down >= 3) UnlockBattleAchievement(ACH_INDEX_REVERSAL);
  }
}
