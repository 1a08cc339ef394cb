// The card collection: keys, the party, experience, stars, selling and the collection scan.
#include <algorithm>

#include "online/services/steam_manager.h"
#include "saves_fixture.h"

namespace {

using CollectionTest = SavesTest;

// Checks the rules of the card collection in g_SaveData, the global state that the calls under
// test read and change. Keys are handed out in order from 101, so the tests name cards by number,
// and changing the order of AddCard calls changes which card a number means. Where a test tries
// several collections, NewGameData runs between them to start cards and keys afresh. Party gathers
// the three slots for comparison, with 0 for an empty one.
std::vector<int32_t> Party() {
  return {g_SaveData.partyKeys[0], g_SaveData.partyKeys[1], g_SaveData.partyKeys[2]};
}

TEST_F(CollectionTest, FirstThreeDistinctCharactersGetKeysFromOneHundredOneAndFillTheParty) {
  ASSERT_TRUE(AddCard(L"CHR_ALPHA", true, 1, 0));
  ASSERT_TRUE(AddCard(L"CHR_BRAVO", true, 1, 0));
  ASSERT_TRUE(AddCard(L"CHR_CHARLIE", false, 3, 120));
  ASSERT_TRUE(AddCard(L"CHR_DELTA", false, 1, 0));

  ASSERT_EQ(g_SaveData.cards.size(), 4u);
  EXPECT_EQ(g_SaveData.cards[0].key, 101);
  EXPECT_EQ(g_SaveData.cards[1].key, 102);
  EXPECT_EQ(g_SaveData.cards[2].key, 103);
  EXPECT_EQ(g_SaveData.cards[3].key, 104);
  // nextCardKey holds the last key handed out: 100 in a new game, 104 after these four cards.
  EXPECT_EQ(g_SaveData.nextCardKey, 104);
  EXPECT_EQ(Party(), (std::vector<int32_t>{101, 102, 103}));
  EXPECT_EQ(g_SaveData.cards[2].level, 3);
  EXPECT_EQ(g_SaveData.cards[2].exp, 120);
  EXPECT_EQ(g_SaveData.cards[0].locked, 1);
  EXPECT_EQ(g_SaveData.cards[3].locked, 0);
}

TEST_F(CollectionTest, OnlyNewCharacterCardsEnterAFreePartySlot) {
  struct Case {
    const wchar_t* id;
    bool joins;
  } cases[] = {
      {L"CHR_ALPHA", false},   // a second copy of a party character
      {L"ITM_POTION", false},  // items never fight
      {L"CHR_NOT_IN_TABLE", false},
      {L"CHR_BRAVO", true},
  };
  for (const Case& c : cases) {
    NewGameData(1);
    ASSERT_TRUE(AddCard(L"CHR_ALPHA", false, 1, 0));  // party slot 0, key 101
    // An identifier missing from the character table is still stored as a card and uses up a key;
    // it just gets no party slot.
    ASSERT_TRUE(AddCard(c.id, false, 1, 0));          // key 102
    EXPECT_EQ(Party(), (std::vector<int32_t>{101, c.joins ? 102 : 0, 0})) << c.id;
  }
}

TEST_F(CollectionTest, AFreedSlotIsFilledFirst) {
  AddCard(L"CHR_ALPHA", false, 1, 0);
  AddCard(L"CHR_BRAVO", false, 1, 0);
  AddCard(L"CHR_CHARLIE", false, 1, 0);
  // Empties the middle slot by hand. CHR_DELTA gets key 104 and goes to slot 1.
  g_SaveData.partyKeys[1] = 0;
  AddCard(L"CHR_DELTA", false, 1, 0);
  EXPECT_EQ(Party(), (std::vector<int32_t>{101, 104, 103}));
  // A party key that names no card holds no identifier.
  g_SaveData.partyKeys[0] = 999;
  EXPECT_FALSE(IsCharacterInOtherPartySlot(L"CHR_ALPHA", -1));
  EXPECT_TRUE(IsCharacterInOtherPartySlot(L"CHR_DELTA", 0));
  // The second argument is the slot to ignore: CHR_DELTA sits in slot 1, so it is found when slot
  // 0 is left out but not when slot 1 is.
  EXPECT_FALSE(IsCharacterInOtherPartySlot(L"CHR_DELTA", 1));
}

TEST_F(CollectionTest, AddCardRefusesWhatTheSlotCannotKeep) {
  // The 64 units include the terminator, so 63 is the longest identifier. Below, 62 + 2 = 64 units
  // leave no room for it, though with a 32-bit wchar_t that string has only 63 elements.
  const std::wstring longest(63, L'X');
  const std::wstring overlong(64, L'X');
  EXPECT_FALSE(AddCard(nullptr, false, 1, 0));
  EXPECT_FALSE(AddCard(L"", false, 1, 0));
  EXPECT_FALSE(AddCard(overlong.c_str(), false, 1, 0));
  // A character outside the basic plane takes two units of the 64 in the file.
  EXPECT_FALSE(AddCard((std::wstring(62, L'X') + L"\U0001F600").c_str(), false, 1, 0));
  EXPECT_TRUE(g_SaveData.cards.empty());
  EXPECT_EQ(g_SaveData.nextCardKey, 100);
  ASSERT_TRUE(AddCard(longest.c_str(), false, 1, 0));
  EXPECT_EQ(std::wstring(g_SaveData.cards[0].id), longest);

  NewGameData(1);
  // Filled with items, so the party is still empty and the refused CHR_ALPHA can be seen to take
  // neither a key nor a slot.
  for (int i = 0; i < SAVE_CARD_CAPACITY; ++i) ASSERT_TRUE(AddCard(L"ITM_POTION", false, 1, 0));
  EXPECT_FALSE(AddCard(L"CHR_ALPHA", false, 1, 0));
  EXPECT_EQ(g_SaveData.cards.size(), static_cast<size_t>(SAVE_CARD_CAPACITY));
  EXPECT_EQ(g_SaveData.nextCardKey, 100 + SAVE_CARD_CAPACITY);
  EXPECT_EQ(Party(), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(CollectionTest, ExperienceRaisesTheLevelAndCaps) {
  ASSERT_GT(g_ExpThresholds[2], 0) << "growth tables not built";
  const int32_t toLevel2 = g_ExpThresholds[2];
  AddCard(L"CHR_ALPHA", false, 1, 0);                   // 101
  AddCard(L"CHR_BRAVO", false, CARD_LEVEL_TOP, 14720);  // 102
  AddCard(L"CHR_CHARLIE", false, 1, 0);                 // 103

  // The result tells whether the level rose, not whether experience was added. This call stops one
  // point short, and the next adds that point and reaches level 2. The total is not reset at a new
  // level.
  EXPECT_FALSE(AddCardExp(101, toLevel2 - 1));
  EXPECT_EQ(FindCard(101)->level, 1);
  EXPECT_TRUE(AddCardExp(101, 1));
  EXPECT_EQ(FindCard(101)->level, 2);
  EXPECT_EQ(FindCard(101)->exp, toLevel2);

  EXPECT_FALSE(AddCardExp(102, 500));  // level 30 gains nothing
  EXPECT_EQ(FindCard(102)->exp, 14720);

  // One call can pass many levels, here from 1 to the top, and still returns true once.
  EXPECT_TRUE(AddCardExp(103, 2000000000));
  EXPECT_EQ(FindCard(103)->exp, CARD_EXP_MAX);
  EXPECT_EQ(FindCard(103)->level, CARD_LEVEL_TOP);

  EXPECT_FALSE(AddCardExp(0, 10));
  EXPECT_FALSE(AddCardExp(555, 10));
}

TEST_F(CollectionTest, StarsCapAtTheTop) {
  struct Case {
    // 99990 + 20 would be 100010 and is cut to 99999. 50000 + 2147483647 does not fit in 32 bits,
    // so the cap must be worked out without overflowing int32_t.
    int32_t before, amount, after;
  } cases[] = {
      {99990, 20, 99999}, {99999 - 9, 9, 99999}, {0, 150, 150}, {100, -30, 70}, {50000, 2147483647, 99999},
  };
  for (const Case& c : cases) {
    g_SaveData.stars = c.before;
    AddStars(c.amount);
    EXPECT_EQ(g_SaveData.stars, c.after) << c.before << " + " << c.amount;
  }
}

TEST_F(CollectionTest, LockedAndPartyCardsCannotBeSold) {
  AddCard(L"CHR_ALPHA", false, 1, 0);  // 101, party
  // Further copies of a party character get no slot, so 102 is refused for its lock alone and 103
  // may be sold.
  AddCard(L"CHR_ALPHA", true, 1, 0);   // 102, locked
  AddCard(L"CHR_ALPHA", false, 1, 0);  // 103
  EXPECT_FALSE(CanSellCard(*FindCard(101)));
  EXPECT_FALSE(CanSellCard(*FindCard(102)));
  EXPECT_TRUE(CanSellCard(*FindCard(103)));
  EXPECT_TRUE(IsCardInParty(101));
  EXPECT_FALSE(IsCardInParty(103));
}

TEST_F(CollectionTest, LookupsByKey) {
  AddCard(L"CHR_ALPHA", false, 1, 0);
  AddCard(L"ITM_POTION", false, 1, 0);
  EXPECT_EQ(FindCardIndex(102), 1);
  // Compares addresses: FindCard gives the card in the save data itself, so a change through the
  // pointer changes the collection.
  EXPECT_EQ(FindCard(102), &g_SaveData.cards[1]);
  // An empty party slot holds 0, so 0 must find no card.
  EXPECT_EQ(FindCardIndex(0), -1);
  EXPECT_EQ(FindCard(0), nullptr);
  EXPECT_EQ(FindCardIndex(103), -1);
  EXPECT_EQ(FindCard(-5), nullptr);
}

TEST_F(CollectionTest, ProgressNames) {
  // The cases take both ends of each range of stages, such as 16 and 20 for Episode 6, and the
  // values just outside, 26 and -1, which give an empty name.
  struct Case {
    int32_t stage;
    const wchar_t* name;
  } cases[] = {{0, L"Empty"},      {1, L"Prologue"},   {2, L"Episode 1"},  {3, L"Episode 1"},
               {4, L"Episode 2"},  {6, L"Episode 2"},  {7, L"Episode 3"},  {9, L"Episode 3"},
               {10, L"Episode 4"}, {12, L"Episode 4"}, {13, L"Episode 5"}, {15, L"Episode 5"},
               {16, L"Episode 6"}, {20, L"Episode 6"}, {21, L"Clear"},     {25, L"Clear"},
               {26, L""},          {-1, L""}};
  for (const Case& c : cases) EXPECT_EQ(GetProgressName(c.stage), c.name) << c.stage;
}

TEST_F(CollectionTest, PlaceFlagsCopyOrClear) {
  uint8_t block[PLACE_FLAG_BYTES];
  for (int i = 0; i < PLACE_FLAG_BYTES; ++i) block[i] = static_cast<uint8_t>(i * 7);
  SetPlaceFlags(block);
  EXPECT_EQ(std::memcmp(GetPlaceFlags(), block, PLACE_FLAG_BYTES), 0);
  SetPlaceFlags(nullptr);
  EXPECT_TRUE(
      std::all_of(GetPlaceFlags(), GetPlaceFlags() + PLACE_FLAG_BYTES, [](uint8_t b) { return b == 0; }));
}

TEST_F(CollectionTest, NewGameKeepsPlaceFlagsAndResetsTheRest) {
  AddCard(L"CHR_ALPHA", false, 1, 0);
  g_SaveData.stars = 500;
  g_SaveData.playthrough = 3;
  g_SaveData.reserved = 9;
  g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
  // The one value here that must survive NewGameData. The others are moved off their new-game
  // values, so that a missed reset shows.
  g_SaveData.placeFlags[4] = 2;
  NewGameData(1);
  EXPECT_TRUE(g_SaveData.cards.empty());
  EXPECT_EQ(g_SaveData.stars, 0);
  EXPECT_EQ(g_SaveData.nextCardKey, 100);
  EXPECT_EQ(Party(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(g_SaveData.playthrough, 1);
  EXPECT_EQ(g_SaveData.reserved, 0);
  EXPECT_EQ(g_SaveData.storyStage, 1);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE], 0);
  EXPECT_EQ(g_SaveData.placeFlags[4], 2);
}

// Sorting makes the comparison ignore the order in which achievements were found. A repeated one
// still makes the lists differ, which is what checks that each unlocks once per scan.
std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(CollectionTest, ScanFindsDistinctCharactersAndTheirAchievements) {
  struct Card {
    const wchar_t* id;
    int level;
  };
  struct Case {
    const char* what;
    std::vector<Card> cards;
    int distinct, common;
    std::vector<int> achievements;
  } cases[] = {
      {"empty", {}, 0, 0, {}},
      {"commons counted once per identifier",
       {{L"CHR_ALPHA", 1}, {L"CHR_ALPHA", 5}, {L"CHR_BRAVO", 1}, {L"CHR_CHARLIE", 1}, {L"ITM_POTION", 1}},
       3,
       2,
       {}},
      {"only the first card of an identifier is tested for level 30",
       {{L"CHR_ALPHA", 1}, {L"CHR_ALPHA", 30}},
       1,
       1,
       {}},
      {"level 30 and ultra rare unlock once per scan",
       {{L"CHR_BRAVO", 30}, {L"CHR_DELTA", 30}, {L"CHR_ECHO", 1}, {L"CHR_FOX", 1}},
       4,
       2,
       {ACH_INDEX_FULLYGROWN, ACH_INDEX_PHANTOMCARD}},
      {"the three friends and the item",
       {{L"CHR_ZB", 1}, {L"CHR_PR", 1}, {L"CHR_JU", 1}, {L"ITM_OD", 1}, {L"ITM_OD", 1}},
       3,
       0,
       {ACH_INDEX_FIRSTFRIEND, ACH_INDEX_FLYINGFRIEND, ACH_INDEX_COMEDYTRIO, ACH_INDEX_SANTA}},
      {"unknown identifiers unlock nothing", {{L"CHR_UNKNOWN", 30}, {L"ITM_UNKNOWN", 1}}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    NewGameData(1);
    for (const Card& card : c.cards) ASSERT_TRUE(AddCard(card.id, false, card.level, 0));
    CCollectionScan scan = ScanCollection(g_SaveData);
    EXPECT_EQ(scan.distinctCharacters, c.distinct) << c.what;
    EXPECT_EQ(scan.distinctCommon, c.common) << c.what;
    // Repeats, items and unknown identifiers count here too: the second case has 5 cards for 3
    // characters.
    EXPECT_EQ(scan.totalCards, static_cast<int>(c.cards.size())) << c.what;
    EXPECT_EQ(Sorted(scan.achievements), Sorted(c.achievements)) << c.what;

    // Starting at -1 shows that a count of 0 is really written, as for the empty collection.
    int32_t common = -1;
    EXPECT_EQ(ScanCardCollection(&common), c.distinct) << c.what;
    EXPECT_EQ(common, c.common) << c.what;
  }
}

TEST_F(CollectionTest, CountProgressIsShownOncePerSlot) {
  for (int i = 0; i < 25; ++i) {
    std::wstring id = L"CHR_MANY_" + std::to_wstring(i);
    AddTestCharacter(id.c_str(), CATEGORY_CHARACTER, RARITY_R, L"Many");
    ASSERT_TRUE(AddCard(id.c_str(), false, 1, 0));
  }
  // Scanning changes the save data: this call asks for the notice and sets the flag, so the next
  // scan of the same cards no longer asks.
  CCollectionScan first = ScanCollection(g_SaveData);
  EXPECT_EQ(first.distinctCharacters, 25);
  EXPECT_TRUE(first.showDistinctProgress);
  EXPECT_FALSE(first.showTotalProgress);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_DISTINCT_PROGRESS_SHOWN], 1);
  EXPECT_FALSE(ScanCollection(g_SaveData).showDistinctProgress);

  while (g_SaveData.cards.size() < 50) ASSERT_TRUE(AddCard(L"ITM_POTION", false, 1, 0));
  CCollectionScan fifty = ScanCollection(g_SaveData);
  EXPECT_EQ(fifty.totalCards, 50);
  EXPECT_TRUE(fifty.showTotalProgress);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TOTAL_PROGRESS_SHOWN], 1);
  EXPECT_FALSE(ScanCollection(g_SaveData).showTotalProgress);

  // A new game starts its own count.
  NewGameData(1);
  // The characters need not be defined again, as NewGameData leaves the character table alone.
  for (int i = 0; i < 25; ++i) AddCard((L"CHR_MANY_" + std::to_wstring(i)).c_str(), false, 1, 0);
  EXPECT_TRUE(ScanCollection(g_SaveData).showDistinctProgress);
}

}  // namespace
