// The party selection of an online battle: an overlay in which the player picks three different
// characters from his collection, limited by the lobby's card rarity rule, and confirms or
// cancels. The chosen party is written into the player's CBattleParty of the session. Also the
// rules both machines hold a party to: the level cap of the lobby's game type and the check of a
// party that came from the other player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "data/save_data.h"
#include "shell/input_actions.h"

enum PartySelectMode { PARTY_SELECT_SLOTS = 0, PARTY_SELECT_LIST = 10 };
enum PartySelectCursor {
  PARTY_CURSOR_CONFIRM = 3,
  PARTY_CURSOR_NAME = 1000,
  PARTY_CURSOR_LEVEL = 1001,
  PARTY_CURSOR_RARITY = 1002,
};
constexpr int PARTY_SELECT_SLOTS_COUNT = 3;

struct CPartySelectSlot {
  wchar_t characterId[BATTLE_ID_CHARS];  // "" when empty
  int32_t level;                         // -1 when empty; filled from 1
  int32_t cardKey;                       // the card's serial, 0 when empty
};

struct CPartySelectState {
  uint8_t open = 0;
  int32_t frameCounter = 0;
  int32_t mode = PARTY_SELECT_SLOTS;
  int32_t stateTimer = 0;
  CActionStates actions{};
  CBattleParty* output = nullptr;
  int32_t slotCursor = 0;
  int32_t listCursor = 0;
  CPartySelectSlot slots[PARTY_SELECT_SLOTS_COUNT]{};
  int32_t font = -1;
  // Set when the player left the overlay with Cancel: the output then holds no party and the
  // lobby room sends the cancel form of the party message.
  uint8_t cancelled = 0;
  std::vector<CCard> candidates;
};

extern CPartySelectState g_PartySelect;

// Whether the card rarity rule admits a card of that rarity; any rule outside 1..3 admits all.
bool IsRarityAllowed(int cardRarityRule, int rarity);
// "Common", "Uncommon", "Rare", else "Any".
const wchar_t* CardRarityRuleName(int cardRarityRule);
// The level cap of a game type: 1, 5, 10, 20, else 30.
int GameTypeLevelCap(int gameType);
// "Lv 1 Tier", "Lv 5 Tier", "Lv 10 Tier", "Lv 20 Tier", else "Free Tier".
const wchar_t* GameTypeName(int gameType);

// The cards of the collection the rule admits, in stored order: character cards only, one per
// character and level.
std::vector<CCard> CollectPartyCandidates(int cardRarityRule);
// Whether the collection holds three different characters the rule admits; when it does not,
// the lobby room refuses "Ready" and "Start" with PARTY_CANNOT_FIELD_TEXT.
bool CanFieldParty(int cardRarityRule);
extern const wchar_t* const PARTY_CANNOT_FIELD_TEXT;
// A party from the other player: three different known characters the rule admits, each at a
// level of 1..30 (the cap of the game type is applied afterwards, to both parties alike), the
// rest of the party empty. The room refuses a party that fails and says so with
// PARTY_REFUSED_TEXT.
bool IsAcceptableParty(const CBattleParty& party, int cardRarityRule);
extern const wchar_t* const PARTY_REFUSED_TEXT;

void OpenPartySelect(CBattleParty* output, int cardRarityRule, bool reset);
void UpdatePartySelect();
void DrawPartySelect();
// Writes the slots into the output party and closes.
void FinishPartySelect();
// True when no slot other than the given one holds a card of the candidate's character; a slot
// of -1 tests all three.
bool CanPlaceCandidate(int slot, const CCard& candidate);
bool IsCandidateInParty(const CCard& candidate);
void ClearPartySlot(int slot);
// Lowers each member's level to the cap of the game type.
void CapPartyLevels(CBattleParty& party, int gameType);
