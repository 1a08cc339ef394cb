// The party selection: the candidates the rarity rule admits, the walk through slots, list and
// sort buttons with the keys a player presses, confirm and cancel, the level cap, and the check
// of a party that came from the other player.
#include "online/party_select.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "message_bytes.h"
#include "online/lobby_messages.h"
#include "story/story_actions.h"

namespace {

// Rarities in the built-in table: ZUBBI, WIBBO, UDRIK common; HAZZELIND uncommon; PINDRA_D rare;
// ROBO super rare; ODEK an item.
CCard Card(const wchar_t* id, int level, int key) {
  CCard c{};
  std::wcsncpy(c.id, id, CARD_ID_CHARS - 1);
  c.level = level;
  c.key = key;
  return c;
}

CActionStates g_Keys{};
void ScriptedInput(CActionStates* states) {
  *states = g_Keys;
}

class PartySelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildGameTables();
    g_StoryInput = ScriptedInput;
    g_SaveData.cards = {Card(L"CHR_ZUBBI", 5, 1), Card(L"CHR_WIBBO", 3, 2),      Card(L"CHR_ZUBBI", 5, 3),
                        Card(L"CHR_ZUBBI", 7, 4), Card(L"CHR_HAZZELIND", 10, 5), Card(L"CHR_PINDRA_D", 12, 6),
                        Card(L"CHR_ROBO", 30, 7), Card(L"CHR_ODEK", 1, 8)};
    party = CBattleParty{};
  }
  void TearDown() override {
    if (g_PartySelect.open) FinishPartySelect();
    g_StoryInput = ReadStoryInput;
    g_SaveData.cards.clear();
  }
  // One update with one action pressed.
  void Press(int32_t CActionStates::*action) {
    g_Keys = CActionStates{};
    g_Keys.*action = AS_PRESSED;
    UpdatePartySelect();
    g_Keys = CActionStates{};
  }
  void Idle() {
    g_Keys = CActionStates{};
    UpdatePartySelect();
  }
  // The candidate row of the card with that key.
  int RowOf(int key) {
    for (size_t i = 0; i < g_PartySelect.candidates.size(); ++i) {
      if (g_PartySelect.candidates[i].key == key) return static_cast<int>(i);
    }
    return -1;
  }
  // From the slot under the slot cursor: into the list, onto the card, Decide.
  void Choose(int key) {
    Press(&CActionStates::decide);
    ASSERT_EQ(g_PartySelect.mode, PARTY_SELECT_LIST);
    g_PartySelect.listCursor = RowOf(key);
    ASSERT_GE(g_PartySelect.listCursor, 0) << key;
    Press(&CActionStates::decide);
  }
  static std::vector<int> Keys(const std::vector<CCard>& cards) {
    std::vector<int> keys;
    for (const CCard& c : cards) keys.push_back(c.key);
    return keys;
  }
  CBattleParty party;
};

TEST_F(PartySelectTest, TheRarityRuleChoosesTheCandidates) {
  // One card per character and level, in stored order; the item never.
  struct Case {
    int rule;
    std::vector<int> keys;
  } cases[] = {{CARD_RARITY_COMMON, {1, 2, 4}},
               {CARD_RARITY_UNCOMMON, {1, 2, 4, 5}},
               {CARD_RARITY_RARE, {1, 2, 4, 5, 6}},
               {CARD_RARITY_ANY, {1, 2, 4, 5, 6, 7}},
               {0, {1, 2, 4, 5, 6, 7}},
               {99, {1, 2, 4, 5, 6, 7}}};
  for (const Case& c : cases) EXPECT_EQ(Keys(CollectPartyCandidates(c.rule)), c.keys) << c.rule;
  // The same holds when the higher level comes first.
  g_SaveData.cards = {Card(L"CHR_ZUBBI", 7, 4), Card(L"CHR_ZUBBI", 5, 1), Card(L"CHR_ZUBBI", 5, 3)};
  EXPECT_EQ(Keys(CollectPartyCandidates(CARD_RARITY_ANY)), (std::vector<int>{4, 1}));

  OpenPartySelect(&party, CARD_RARITY_UNCOMMON, true);
  EXPECT_EQ(Keys(g_PartySelect.candidates), (std::vector<int>{4, 1}));
}

TEST_F(PartySelectTest, WhetherAPlayerCanFieldAParty) {
  // Three cards of two characters are not a party.
  EXPECT_FALSE(CanFieldParty(CARD_RARITY_COMMON));
  EXPECT_TRUE(CanFieldParty(CARD_RARITY_UNCOMMON));
  g_SaveData.cards.push_back(Card(L"CHR_UDRIK", 2, 9));
  EXPECT_TRUE(CanFieldParty(CARD_RARITY_COMMON));
  g_SaveData.cards.clear();
  EXPECT_FALSE(CanFieldParty(CARD_RARITY_ANY));
  EXPECT_NE(std::wstring(PARTY_CANNOT_FIELD_TEXT), L"");
}

TEST_F(PartySelectTest, ChoosingThreeDifferentCharactersAndConfirming) {
  party.cardCount = 2;
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  ASSERT_TRUE(g_PartySelect.open);
  EXPECT_EQ(party.cardCount, 3);
  for (int i = 0; i < BATTLE_PARTY_MAX; ++i) EXPECT_STREQ(party.characterIds[i], L"ID_NONE");

  Choose(1);  // ZUBBI 5 into slot 0
  EXPECT_EQ(g_PartySelect.mode, PARTY_SELECT_SLOTS);
  Press(&CActionStates::down);
  // Another ZUBBI card is refused in a second slot: the list stays open.
  Choose(4);
  EXPECT_EQ(g_PartySelect.mode, PARTY_SELECT_LIST);
  EXPECT_FALSE(CanPlaceCandidate(1, g_PartySelect.candidates[RowOf(4)]));
  EXPECT_FALSE(CanPlaceCandidate(-1, g_PartySelect.candidates[RowOf(4)]));
  Press(&CActionStates::cancel);
  EXPECT_EQ(g_PartySelect.mode, PARTY_SELECT_SLOTS);
  Choose(2);  // WIBBO into slot 1
  // Confirm is refused while a slot is empty.
  Press(&CActionStates::down);
  Press(&CActionStates::down);
  ASSERT_EQ(g_PartySelect.slotCursor, PARTY_CURSOR_CONFIRM);
  Press(&CActionStates::decide);
  EXPECT_TRUE(g_PartySelect.open);
  Press(&CActionStates::up);
  Choose(6);  // PINDRA_D into slot 2
  // The ZUBBI in slot 0 may be replaced by another ZUBBI card.
  g_PartySelect.slotCursor = 0;
  EXPECT_TRUE(CanPlaceCandidate(0, g_PartySelect.candidates[RowOf(4)]));
  Choose(4);
  EXPECT_EQ(g_PartySelect.slots[0].cardKey, 4);
  EXPECT_TRUE(IsCandidateInParty(g_PartySelect.candidates[RowOf(4)]));
  EXPECT_FALSE(IsCandidateInParty(g_PartySelect.candidates[RowOf(1)]));

  g_PartySelect.slotCursor = PARTY_CURSOR_CONFIRM;
  Press(&CActionStates::decide);
  EXPECT_FALSE(g_PartySelect.open);
  EXPECT_FALSE(g_PartySelect.cancelled);
  EXPECT_EQ(party.cardCount, 3);
  const wchar_t* ids[3] = {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_PINDRA_D"};
  const int levels[3] = {7, 3, 12}, keys[3] = {4, 2, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(party.characterIds[i], ids[i]);
    EXPECT_EQ(party.levels[i], levels[i]);
    EXPECT_EQ(party.cardKeys[i], keys[i]);
  }
  for (int i = 3; i < BATTLE_PARTY_MAX; ++i) EXPECT_STREQ(party.characterIds[i], L"ID_NONE");
  EXPECT_TRUE(IsAcceptableParty(party, CARD_RARITY_ANY));

  // Reopened with the reset flag, the slots are empty again.
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  for (const CPartySelectSlot& s : g_PartySelect.slots) EXPECT_EQ(s.level, -1);
}

TEST_F(PartySelectTest, TheCursorKeys) {
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  struct Step {
    int32_t CActionStates::*key;
    int32_t cursor;
  } slotSteps[] = {{&CActionStates::up, PARTY_CURSOR_NAME},
                   {&CActionStates::left, PARTY_CURSOR_RARITY},
                   {&CActionStates::left, PARTY_CURSOR_LEVEL},
                   {&CActionStates::right, PARTY_CURSOR_RARITY},
                   {&CActionStates::right, PARTY_CURSOR_NAME},
                   {&CActionStates::up, PARTY_CURSOR_NAME},
                   {&CActionStates::down, 0},
                   {&CActionStates::left, 0},
                   {&CActionStates::down, 1},
                   {&CActionStates::down, 2},
                   {&CActionStates::down, PARTY_CURSOR_CONFIRM},
                   {&CActionStates::up, 2},
                   {&CActionStates::down, PARTY_CURSOR_CONFIRM},
                   {&CActionStates::down, 0}};
  for (const Step& s : slotSteps) {
    const int32_t before = g_PartySelect.slotCursor;
    const int32_t timer = g_PartySelect.stateTimer;
    Press(s.key);
    EXPECT_EQ(g_PartySelect.slotCursor, s.cursor) << before;
    // A move restarts the timer; a key that moves nothing leaves it running.
    EXPECT_EQ(g_PartySelect.stateTimer, s.cursor != before ? 1 : timer + 1) << before;
  }
  // Cancel on a sort button comes back to slot 0 and keeps the overlay open.
  Press(&CActionStates::up);
  Press(&CActionStates::right);
  Press(&CActionStates::cancel);
  EXPECT_TRUE(g_PartySelect.open);
  EXPECT_EQ(g_PartySelect.slotCursor, 0);

  // The list: 30 candidates, Up from the first row wraps, Scroll up stops at the first.
  g_SaveData.cards.clear();
  for (int i = 0; i < 30; ++i) g_SaveData.cards.push_back(Card(L"CHR_ZUBBI", i + 1, i + 1));
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  Press(&CActionStates::decide);
  Step listSteps[] = {{&CActionStates::up, 29},        {&CActionStates::down, 0},
                      {&CActionStates::scrollEnd, 29}, {&CActionStates::scrollDown, 29},
                      {&CActionStates::scrollTop, 0},  {&CActionStates::scrollDown, 24}};
  for (const Step& s : listSteps) {
    Press(s.key);
    EXPECT_EQ(g_PartySelect.listCursor, s.cursor);
  }
  g_PartySelect.listCursor = 10;
  Press(&CActionStates::scrollUp);
  EXPECT_EQ(g_PartySelect.listCursor, 0);
}

TEST_F(PartySelectTest, SortButtonsSortTheCandidates) {
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  Press(&CActionStates::up);     // Name
  Press(&CActionStates::right);  // Level
  Press(&CActionStates::decide);
  std::vector<int> levels;
  for (const CCard& c : g_PartySelect.candidates) levels.push_back(c.level);
  EXPECT_EQ(levels, (std::vector<int>{30, 12, 10, 7, 5, 3}));
  Press(&CActionStates::right);  // Rarity: the super rare first, the commons last
  Press(&CActionStates::decide);
  EXPECT_EQ(g_PartySelect.candidates.front().key, 7);
  EXPECT_EQ(GetCharacterRarity(g_PartySelect.candidates.back().id), 1);
}

TEST_F(PartySelectTest, CancelLeavesWithoutAParty) {
  // A collection that cannot field three characters must not hold the player in the overlay.
  g_SaveData.cards = {Card(L"CHR_ZUBBI", 5, 1)};
  for (int32_t CActionStates::*key : {&CActionStates::cancel, &CActionStates::pause}) {
    OpenPartySelect(&party, CARD_RARITY_COMMON, true);
    Choose(1);
    Press(&CActionStates::down);
    Press(key);
    EXPECT_FALSE(g_PartySelect.open);
    EXPECT_TRUE(g_PartySelect.cancelled);
    EXPECT_EQ(party.cardCount, 0);
    EXPECT_FALSE(IsAcceptableParty(party, CARD_RARITY_ANY));
  }
  // An empty list ignores its keys.
  g_SaveData.cards.clear();
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  Press(&CActionStates::decide);
  Press(&CActionStates::down);
  Press(&CActionStates::decide);
  EXPECT_EQ(g_PartySelect.mode, PARTY_SELECT_LIST);
  EXPECT_EQ(g_PartySelect.slots[0].level, -1);
  // Closed, the overlay only reads input.
  FinishPartySelect();
  Idle();
  EXPECT_FALSE(g_PartySelect.open);
}

TEST_F(PartySelectTest, TheLevelCapOfEachGameType) {
  struct Case {
    int gameType;
    int cap;
    const wchar_t* name;
  } cases[] = {{GAME_TYPE_LV1, 1, L"Lv 1 Tier"},    {GAME_TYPE_LV5, 5, L"Lv 5 Tier"},
               {GAME_TYPE_LV10, 10, L"Lv 10 Tier"}, {GAME_TYPE_LV20, 20, L"Lv 20 Tier"},
               {GAME_TYPE_FREE, 30, L"Free Tier"},  {0, 30, L"Free Tier"}};
  for (const Case& c : cases) {
    CBattleParty p{};
    p.cardCount = 3;
    const int levels[3] = {7, 12, 30};
    for (int i = 0; i < 3; ++i) p.levels[i] = levels[i];
    p.levels[3] = 30;  // not a member: left alone
    CapPartyLevels(p, c.gameType);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.levels[i], std::min(levels[i], c.cap)) << c.gameType;
    EXPECT_EQ(p.levels[3], 30);
    EXPECT_STREQ(GameTypeName(c.gameType), c.name);
  }
  const wchar_t* rules[] = {L"Any", L"Common", L"Uncommon", L"Rare", L"Any", L"Any"};
  for (int rule = 0; rule <= 5; ++rule) EXPECT_STREQ(CardRarityRuleName(rule), rules[rule]);
}

TEST_F(PartySelectTest, AReceivedPartyIsHeldToTheLobbysRules) {
  auto make = [](std::vector<const wchar_t*> ids, std::vector<int> levels) {
    CBattleParty p{};
    p.cardCount = static_cast<int>(ids.size());
    for (int i = 0; i < BATTLE_PARTY_MAX; ++i) std::wcscpy(p.characterIds[i], L"ID_NONE");
    for (size_t i = 0; i < ids.size(); ++i) {
      std::wcsncpy(p.characterIds[i], ids[i], BATTLE_ID_CHARS - 1);
      p.levels[i] = levels[i];
    }
    return p;
  };
  struct Case {
    const char* what;
    CBattleParty party;
    int rule;
    bool acceptable;
  } cases[] = {
      {"three commons", make({L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_UDRIK"}, {1, 30, 5}), CARD_RARITY_COMMON,
       true},
      {"uncapped levels", make({L"CHR_ZUBBI", L"CHR_ROBO", L"CHR_UDRIK"}, {30, 30, 30}), CARD_RARITY_ANY,
       true},
      {"a rarity above the rule", make({L"CHR_ZUBBI", L"CHR_HAZZELIND", L"CHR_UDRIK"}, {1, 1, 1}),
       CARD_RARITY_COMMON, false},
      {"one character twice", make({L"CHR_ZUBBI", L"CHR_ZUBBI", L"CHR_UDRIK"}, {1, 2, 1}), CARD_RARITY_ANY,
       false},
      {"an unknown character", make({L"CHR_ZUBBI", L"CHR_NOBODY", L"CHR_UDRIK"}, {1, 1, 1}), CARD_RARITY_ANY,
       false},
      {"an item", make({L"CHR_ZUBBI", L"CHR_ODEK", L"CHR_UDRIK"}, {1, 1, 1}), CARD_RARITY_ANY, false},
      {"level 0", make({L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_UDRIK"}, {1, 0, 1}), CARD_RARITY_ANY, false},
      {"level 31", make({L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_UDRIK"}, {1, 31, 1}), CARD_RARITY_ANY, false},
      {"two members", make({L"CHR_ZUBBI", L"CHR_WIBBO"}, {1, 1}), CARD_RARITY_ANY, false},
      {"four members", make({L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_UDRIK", L"CHR_ROBO"}, {1, 1, 1, 1}),
       CARD_RARITY_ANY, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAcceptableParty(c.party, c.rule), c.acceptable) << c.what;
  CBattleParty unterminated = cases[0].party;
  std::fill(std::begin(unterminated.characterIds[1]), std::end(unterminated.characterIds[1]), L'Z');
  EXPECT_FALSE(IsAcceptableParty(unterminated, CARD_RARITY_ANY));
}

}  // namespace
