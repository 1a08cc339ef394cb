/*
 * Changes HP, SP and the winner directly in g_Battle for the other battle steps. A knock-out takes
 * two steps: DamageActiveCard brings the HP to 0 but leaves the card active, and IsBattleOver
 * counts the side as beaten only once its active card has been cleared as well. Changes of SP here
 * meet in SetSkillPoints, which keeps the range.
 */
#include "battle/battle_sides.h"

#include <algorithm>

#include "data/character_table.h"

// Points into g_Battle, so callers change the card itself. An index outside the side's cards
// counts as no active card.
CBattleCard* GetActiveCard(int side) {
  CBattleSide& s = g_Battle.sides[side];
  if (s.activeCard < 0 || s.activeCard >= s.cardCount) return nullptr;
  return &s.cards[s.activeCard];
}

bool IsSkillUnused(int side, std::wstring skillId) {
  const std::vector<std::wstring>& used = g_Battle.sides[side].usedOnceSkills;
  return std::find(used.begin(), used.end(), skillId) == used.end();
}

static int CountLivingCards(const CBattleSide& side) {
  int living = 0;
  for (int i = 0; i < side.cardCount && i < BATTLE_PARTY_MAX; ++i) {
    if (side.cards[i].hp > 0) ++living;
  }
  return living;
}

// A side whose knocked-out card is still active is not beaten yet: the knock-out step clears
// the active card first.
static bool IsSideBeaten(const CBattleSide& side) {
  return CountLivingCards(side) == 0 && side.activeCard == -1;
}

bool IsBattleOver() {
  bool beaten0 = IsSideBeaten(g_Battle.sides[0]);
  bool beaten1 = IsSideBeaten(g_Battle.sides[1]);
  // While neither side is beaten, the winner keeps its earlier value; read it only after a true
  // result.
  if (beaten0 && beaten1) {
    g_Battle.winner = -1;
  } else if (beaten1) {
    g_Battle.winner = 0;
  } else if (beaten0) {
    g_Battle.winner = 1;
  }
  return beaten0 || beaten1;
}

void DamageActiveCard(int side, int amount) {
  CBattleCard* card = GetActiveCard(side);
  if (!card) return;
  card->hp -= amount;
  // Only a drop below 0 counts: damage that takes the HP exactly to 0 stops here.
  if (card->hp >= 0) return;
  card->hp = 0;
  const CBattleSide& damaged = g_Battle.sides[side];
  const CBattleSide& other = g_Battle.sides[OtherSide(side)];
  // The struck card is already at 0 here, so a count of 1 means one other card is left to face
  // three living opponents.
  if (!g_Battle.comebackFlag && damaged.kind == SIDE_KIND_LOCAL && other.cardCount == 3 &&
      CountLivingCards(damaged) == 1 && CountLivingCards(other) == 3) {
    g_Battle.comebackFlag = 1;
  }
}

void HealActiveCard(int side, int amount) {
  CBattleCard* card = GetActiveCard(side);
  if (!card) return;
  // The maximum depends on the side's current statuses, so it is worked out anew for each heal.
  int maxHp = GetCharacterHp(card->characterId, card->level, &g_Battle.sides[side].statuses);
  card->hp = std::min(card->hp + amount, maxHp);
}

// Takes a 64-bit value so that callers can add or subtract an int without overflow before the
// clamp; 97 plus 5 ends at 99.
static void SetSkillPoints(int side, long long sp) {
  g_Battle.sides[side].sp = static_cast<int>(std::clamp<long long>(sp, 0, BATTLE_SP_MAX));
}

bool AddSkillPoints(int side, int amount) {
  SetSkillPoints(side, static_cast<long long>(g_Battle.sides[side].sp) + amount);
  return true;
}

bool SubtractSkillPoints(int side, int amount) {
  SetSkillPoints(side, static_cast<long long>(g_Battle.sides[side].sp) - amount);
  return true;
}

bool PaySkillPoints(int side, int cost) {
  CBattleSide& s = g_Battle.sides[side];
  if (s.sp < cost) return false;
  SetSkillPoints(side, static_cast<long long>(s.sp) - cost);
  return true;
}
