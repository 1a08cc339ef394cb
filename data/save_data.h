// The loaded save slot: the card collection, stars, party, story progress and flags, and the
// operations the story, shop, mixing and battle rewards change it through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CARD_ID_CHARS = 64;  // identifiers have at most 63 characters
constexpr int CARD_LEVEL_MIN = 1;
constexpr int CARD_LEVEL_TOP = 30;
constexpr int32_t CARD_EXP_MAX = 99999;
constexpr int32_t STARS_MAX = 99999;
constexpr int SAVE_CARD_CAPACITY = 1000;  // records a slot file holds
constexpr int PARTY_SLOT_COUNT = 3;
constexpr int PLACE_FLAG_BYTES = 1024;
constexpr int SYSTEM_FLAG_COUNT = 256;
constexpr int32_t NEW_GAME_CARD_KEY = 100;  // the first card of a new game gets 101

// One owned card (stored as a 144-byte record in the slot file).
struct CCard {
  wchar_t id[CARD_ID_CHARS];  // character or item identifier
  int32_t level;              // 1..30
  uint8_t locked;             // 1: the card cannot be sold
  int32_t exp;                // 0..99999
  int32_t key;                // unique, never 0
};

enum SystemFlag {
  SYSFLAG_MULTIPLAYER_UNLOCKED = 0,
  SYSFLAG_DISTINCT_PROGRESS_SHOWN = 1,
  SYSFLAG_TOTAL_PROGRESS_SHOWN = 2,
  SYSFLAG_TUTORIAL0_DONE = 3,
  SYSFLAG_TUTORIAL1_DONE = 4,
  SYSFLAG_PARTY_TIP_SHOWN = 5,
};

struct CSaveData {
  std::vector<CCard> cards;  // in order of acquisition
  int32_t stars;
  int32_t nextCardKey;                  // the last key handed out
  int32_t partyKeys[PARTY_SLOT_COUNT];  // 0 = empty slot
  int32_t playthrough;                  // 1 on a new game, +1 for each new game plus
  int32_t reserved;                     // kept in the file, read by nothing
  int32_t storyStage;                   // 0 empty, 1 prologue, ..., 21..25 cleared
  uint8_t placeFlags[PLACE_FLAG_BYTES];
  int32_t systemFlags[SYSTEM_FLAG_COUNT];  // indexed by SystemFlag
};

extern CSaveData g_SaveData;

// Appends a card with the next key; a character card whose identifier is not yet in the party
// takes the first empty party slot. False (nothing changes) when the collection already holds
// the 1000 cards a slot can keep, or the identifier is empty or longer than 63 characters.
bool AddCard(const wchar_t* id, bool locked, int32_t level, int32_t exp);
// Adds experience (capped at 99999) and recomputes the level; true when the level rose.
bool AddCardExp(int32_t key, int32_t amount);
void AddStars(int32_t amount);       // capped at 99999
CCard* FindCard(int32_t key);        // null for key 0 or when absent
int32_t FindCardIndex(int32_t key);  // -1 for key 0 or when absent
bool IsCardInParty(int32_t key);
// Whether a non-empty party slot other than exceptSlot holds a card of that identifier.
bool IsCharacterInOtherPartySlot(const wchar_t* id, int32_t exceptSlot);
bool CanSellCard(const CCard& card);  // false when locked or in the party
uint8_t* GetPlaceFlags();
void SetPlaceFlags(const void* block);  // 1024 bytes, or all 0 for null
std::wstring GetProgressName(int32_t storyStage);

// What one walk over a collection found and what it reports to Steam.
struct CCollectionScan {
  int32_t distinctCharacters = 0;
  int32_t distinctCommon = 0;
  int32_t totalCards = 0;
  std::vector<int> achievements;      // to unlock, in the order found
  bool showDistinctProgress = false;  // stat 8 reported with its progress shown
  bool showTotalProgress = false;     // stat 9 likewise
};
// Walks a collection; sets the two progress-shown flags of the data when it shows progress.
CCollectionScan ScanCollection(CSaveData& data);
// Walks g_SaveData and reports achievements and the stats through the Steam manager; returns
// the number of distinct character identifiers and, through distinctCommon (may be null), how
// many of them are common.
int32_t ScanCardCollection(int32_t* distinctCommon);
