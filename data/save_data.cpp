// The card collection and the rest of the loaded save slot.
#include "data/save_data.h"

#include <cstring>
#include <cwchar>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "online/services/steam_manager.h"
#include "platform/os/os.h"

CSaveData g_SaveData;

namespace {

bool SameId(const wchar_t* a, const wchar_t* b) {
  return std::wcscmp(a, b) == 0;
}

// Number of UTF-16 units the identifier needs in the slot file.
size_t Utf16Units(const wchar_t* text) {
  // Where wchar_t has 32 bits, a character above 0xFFFF becomes a surrogate pair and counts twice.
  // With 16 bits the pair is already two elements that count once each.
  size_t units = 0;
  for (; *text; ++text) units += (static_cast<uint32_t>(*text) > 0xFFFF) ? 2 : 1;
  return units;
}

}  // namespace

// Compares identifiers and not keys, so another copy of the same character counts as a match.
// Passing -1 leaves no slot out.
bool IsCharacterInOtherPartySlot(const wchar_t* id, int32_t exceptSlot) {
  for (int slot = 0; slot < PARTY_SLOT_COUNT; ++slot) {
    if (slot == exceptSlot || g_SaveData.partyKeys[slot] == 0) continue;
    // A key that no longer belongs to a card gives null and is passed over.
    const CCard* card = FindCard(g_SaveData.partyKeys[slot]);
    if (card && SameId(card->id, id)) return true;
  }
  return false;
}

bool AddCard(const wchar_t* id, bool locked, int32_t level, int32_t exp) {
  // The length is measured in file units, and one unit stays free for the terminator.
  if (!id || !*id || Utf16Units(id) >= CARD_ID_CHARS) {
    OsLog("AddCard: identifier refused (empty or longer than %d characters)", CARD_ID_CHARS - 1);
    return false;
  }
  // A slot keeps 1000 cards; a card beyond that would silently vanish at the next save.
  if (g_SaveData.cards.size() >= static_cast<size_t>(SAVE_CARD_CAPACITY)) {
    OsLog("AddCard: the collection is full (%d cards)", SAVE_CARD_CAPACITY);
    return false;
  }
  // Stops before the increment below could overflow.
  if (g_SaveData.nextCardKey >= INT32_MAX || g_SaveData.nextCardKey < 0) {
    OsLog("AddCard: no card key left (last key %d)", g_SaveData.nextCardKey);
    return false;
  }
  CCard card{};
  // The card was zeroed above and the last element is not written, so the identifier ends
  // terminated.
  std::wcsncpy(card.id, id, CARD_ID_CHARS - 1);
  card.locked = locked ? 1 : 0;
  card.level = level;
  card.exp = exp;
  // Raised before use, so a counter at 0 gives the first card key 1. Key 0 stays free to mark an
  // empty party slot.
  card.key = ++g_SaveData.nextCardKey;
  g_SaveData.cards.push_back(card);

  // A new character joins the first empty party slot unless a copy is there already. With a full
  // party it just stays in the collection, and the result is still true.
  if (GetCharacterCategory(card.id) == CATEGORY_CHARACTER && !IsCharacterInOtherPartySlot(card.id, -1)) {
    for (int slot = 0; slot < PARTY_SLOT_COUNT; ++slot) {
      if (g_SaveData.partyKeys[slot] == 0) {
        g_SaveData.partyKeys[slot] = card.key;
        break;
      }
    }
  }
  return true;
}

// Works out the level anew from the total, so one large gain can pass several levels. It reads
// g_ExpThresholds, which BuildGrowthTables must have filled. A card at 120 that gains 40 has 160,
// which is below entry 4 (250) but not entry 3 (145), so it reaches level 3.
bool AddCardExp(int32_t key, int32_t amount) {
  CCard* card = FindCard(key);
  // A card at the top level takes no more experience.
  if (!card || card->level >= CARD_LEVEL_TOP) return false;
  const int32_t oldLevel = card->level;
  int64_t exp = static_cast<int64_t>(card->exp) + amount;
  card->exp = static_cast<int32_t>(exp > CARD_EXP_MAX ? CARD_EXP_MAX : (exp < INT32_MIN ? INT32_MIN : exp));
  // Stays in force when the loop finds no threshold above the total.
  int32_t level = CARD_LEVEL_TOP;
  for (int i = 1; i <= CARD_LEVEL_TOP; ++i) {
    if (card->exp < g_ExpThresholds[i]) {
      level = i - 1;
      break;
    }
  }
  card->level = level;
  // True only for a rise; a negative amount can lower the level and gives false.
  return level > oldLevel;
}

void AddStars(int32_t amount) {
  // Added in 64 bits so that the sum can be clamped instead of wrapping round.
  int64_t stars = static_cast<int64_t>(g_SaveData.stars) + amount;
  if (stars > STARS_MAX) stars = STARS_MAX;
  if (stars < INT32_MIN) stars = INT32_MIN;
  g_SaveData.stars = static_cast<int32_t>(stars);
}

// Points into the collection itself, so changes through it take effect at once. Do not keep the
// pointer across AddCard, which may move the cards.
CCard* FindCard(int32_t key) {
  int32_t index = FindCardIndex(key);
  return index < 0 ? nullptr : &g_SaveData.cards[static_cast<size_t>(index)];
}

int32_t FindCardIndex(int32_t key) {
  // An empty party slot holds 0, so its key can be looked up directly and finds nothing.
  if (key == 0) return -1;
  for (size_t i = 0; i < g_SaveData.cards.size(); ++i)
    if (g_SaveData.cards[i].key == key) return static_cast<int32_t>(i);
  return -1;
}

// Expects the key of a real card; 0 would match an empty slot.
bool IsCardInParty(int32_t key) {
  for (int slot = 0; slot < PARTY_SLOT_COUNT; ++slot)
    if (g_SaveData.partyKeys[slot] == key) return true;
  return false;
}

bool CanSellCard(const CCard& card) {
  return card.locked != 1 && !IsCardInParty(card.key);
}

// Hands out the live array and not a copy: writing through it changes the loaded slot.
uint8_t* GetPlaceFlags() {
  return g_SaveData.placeFlags;
}

// The block must hold PLACE_FLAG_BYTES bytes and must not overlap the array that GetPlaceFlags
// returns, since memcpy does not allow overlap. Null clears all flags.
void SetPlaceFlags(const void* block) {
  if (block)
    std::memcpy(g_SaveData.placeFlags, block, PLACE_FLAG_BYTES);
  else
    std::memset(g_SaveData.placeFlags, 0, PLACE_FLAG_BYTES);
}

// The bands join without a gap from 0 to 25; a stage outside them reaches the last return.
std::wstring GetProgressName(int32_t storyStage) {
  if (storyStage == 0) return L"Empty";
  if (storyStage == 1) return L"Prologue";
  if (storyStage >= 2 && storyStage <= 3) return L"Episode 1";
  if (storyStage >= 4 && storyStage <= 6) return L"Episode 2";
  if (storyStage >= 7 && storyStage <= 9) return L"Episode 3";
  if (storyStage >= 10 && storyStage <= 12) return L"Episode 4";
  if (storyStage >= 13 && storyStage <= 15) return L"Episode 5";
  if (storyStage >= 16 && storyStage <= 20) return L"Episode 6";
  if (storyStage >= 21 && storyStage <= 25) return L"Clear";
  return L"";
}

// Counts and collects without calling Steam, which is left to ScanCardCollection. It does write to
// data: the two flags at the end record which progress notices were requested.
CCollectionScan ScanCollection(CSaveData& data) {
  CCollectionScan scan;
  std::vector<std::wstring> seen;
  // Each of these unlocks at most once per scan.
  bool fullyGrownDone = false, ultraRareDone = false, itemDone = false;
  for (const CCard& card : data.cards) {
    // Counts every card, copies and items included, while seen holds each character once: cards A,
    // A and B give a total of 3 and 2 distinct characters.
    ++scan.totalCards;
    const int category = GetCharacterCategory(card.id);
    bool isNew = false;
    if (category == CATEGORY_CHARACTER) {
      isNew = true;
      for (const std::wstring& id : seen)
        if (id == card.id) isNew = false;
    }
    if (isNew) {
      seen.emplace_back(card.id);
      if (!fullyGrownDone && card.level >= CARD_LEVEL_TOP) {
        scan.achievements.push_back(ACH_INDEX_FULLYGROWN);
        fullyGrownDone = true;
      }
      const int rarity = GetCharacterRarity(card.id);
      if (rarity == RARITY_C) {
        ++scan.distinctCommon;
      } else if (!ultraRareDone && rarity == RARITY_UR) {
        scan.achievements.push_back(ACH_INDEX_PHANTOMCARD);
        ultraRareDone = true;
      }
      const std::wstring name = GetCharacterName(card.id);
      if (name == L"ZUBBI") scan.achievements.push_back(ACH_INDEX_FIRSTFRIEND);
      if (name == L"Prosk") scan.achievements.push_back(ACH_INDEX_FLYINGFRIEND);
      if (name == L"Juvessa") scan.achievements.push_back(ACH_INDEX_COMEDYTRIO);
    } else if (!itemDone && category == CATEGORY_ITEM && GetCharacterName(card.id) == L"Odek") {
      scan.achievements.push_back(ACH_INDEX_SANTA);
      itemDone = true;
    }
  }
  scan.distinctCharacters = static_cast<int32_t>(seen.size());

  // Setting the flag together with the request keeps later scans that still find 25 from asking
  // again.
  if (scan.distinctCharacters == 25 && data.systemFlags[SYSFLAG_DISTINCT_PROGRESS_SHOWN] != 1) {
    scan.showDistinctProgress = true;
    data.systemFlags[SYSFLAG_DISTINCT_PROGRESS_SHOWN] = 1;
  }
  if (scan.totalCards == 50 && data.systemFlags[SYSFLAG_TOTAL_PROGRESS_SHOWN] != 1) {
    scan.showTotalProgress = true;
    data.systemFlags[SYSFLAG_TOTAL_PROGRESS_SHOWN] = 1;
  }
  return scan;
}

int32_t ScanCardCollection(int32_t* distinctCommon) {
  CCollectionScan scan = ScanCollection(g_SaveData);
  DebugLog("Found %d unique characters. Total cards: %d. Common rarity cards: %d.", scan.distinctCharacters,
           scan.totalCards, scan.distinctCommon);
  if (distinctCommon) *distinctCommon = scan.distinctCommon;
  // Without a Steam manager the achievements and statistics are skipped, but the counts are still
  // returned and the notice flags are already set.
  if (g_SteamManager) {
    for (int index : scan.achievements) g_SteamManager->UnlockAchievement(index);
    g_SteamManager->UpdateStat(STAT_INDEX_UNIQUE_CHARACTERS, scan.distinctCharacters,
                               scan.showDistinctProgress ? STAT_PROGRESS_SHOW : STAT_PROGRESS_HIDE, false);
    g_SteamManager->UpdateStat(STAT_INDEX_HIGHEST_CARDS_OWNED, scan.totalCards,
                               scan.showTotalProgress ? STAT_PROGRESS_SHOW : STAT_PROGRESS_HIDE, true);
  }
  return scan.distinctCharacters;
}
