// The card windows: the collection sort, the list's scrolling, rows and cursor keys, the party
// switch window's choices and the card list window's modes, odd collections from files, and the
// party switch window's faces beside their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/save_data.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "story/card_windows.h"
#include "story_fixture.h"
#include "support/card_layout.h"
#include "support/cursor_check.h"
#include "support/face_check.h"

namespace {

using namespace story_test;

// The sound is compared as a whole path with the entries of PlayedSounds(), so the count in
// Decides() depends on this string matching exactly.
const std::wstring kDecide = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";

// The helpers drive the real window functions on the global window states and g_SaveData. Tests
// press keys through the fixture and then read the globals, so a test that leaves a window open or
// a global replaced passes that state on unless something else resets it.
class CardWindows : public StoryFixture {
 protected:
  static void UpdateParty(int times = 1) {
    // The comma expression makes one frame of three calls in a fixed order: update, draw, end of
    // update. Drawing runs in each frame too, so a state that breaks the drawing shows up in tests
    // that look only at the logic.
    for (int i = 0; i < times; ++i) UpdatePartySwitchWindow(), DrawPartySwitchWindow(), EndOfUpdate();
  }
  static void UpdateList(int times = 1) {
    for (int i = 0; i < times; ++i) UpdateCardListWindow(), DrawCardListWindow(), EndOfUpdate();
  }
  // One key press lasting exactly one update. Releasing first keeps a key left down by an earlier
  // step out of this press, and releasing afterwards leaves nothing held for the next one.
  static void Tap(int32_t CActionStates::*action, void (*update)(int)) {
    ReleaseAll();
    Press(action);
    // The default argument of UpdateParty and UpdateList is not part of the function pointer's
    // type, so the count has to be given here.
    update(1);
    ReleaseAll();
  }
  // Counts over the whole sound log, so tests take the count before a step and compare it with the
  // count after.
  static size_t Decides() {
    return static_cast<size_t>(std::count(PlayedSounds().begin(), PlayedSounds().end(), kDecide));
  }
  // Names a card by identifier and level, such as CHR_WIBBO/3. Two copies with the same level give
  // the same text, so a comparison of these lists does not fix the order between equal cards.
  static std::vector<std::wstring> Ids() {
    std::vector<std::wstring> out;
    for (const CCard& c : g_SaveData.cards)
      out.push_back(std::wstring(c.id) + L"/" + std::to_wstring(c.level));
    return out;
  }
};

// Ties matter as much as the main key. Within one rarity the expected order is by name: the common
// cards start as Wibbo, ZUBBI, Fennory, ZUBBI, Hevelin and must end as Fennory, Hevelin, Wibbo,
// ZUBBI, ZUBBI. Levels and rarities run from high to low, names from A to Z.
TEST_F(CardWindows, TheSortOrdersByNameRarityOrLevelAndLeavesThePartyAlone) {
  // Display names: "Fennory" C, "Hevelin" item C, "Master" item UC, "Pindra" UC, "Wibbo" C,
  // "ZUBBI" C, "ZUBBI (Star Guardian)" SR. Two ZUBBI copies share level 5 and compare equal.
  const std::vector<CCard> start = {TestCard(L"CHR_WIBBO", 101, 3),    TestCard(L"CHR_ZUBBI", 102, 5),
                                    TestCard(L"ITM_MASTER", 103, 1),   TestCard(L"CHR_ZUBBI_SG", 104, 30),
                                    TestCard(L"CHR_FENNORY", 105, 12), TestCard(L"CHR_ZUBBI", 106, 5),
                                    TestCard(L"ITM_HEVELIN", 107, 2),  TestCard(L"CHR_PINDRA", 108, 1)};
  struct Case {
    int32_t mode;
    std::vector<std::wstring> order;
  };
  const Case cases[] = {
      {CARD_SORT_BY_NAME,
       {L"CHR_FENNORY/12", L"ITM_HEVELIN/2", L"ITM_MASTER/1", L"CHR_PINDRA/1", L"CHR_WIBBO/3", L"CHR_ZUBBI/5",
        L"CHR_ZUBBI/5", L"CHR_ZUBBI_SG/30"}},
      {CARD_SORT_BY_RARITY,
       {L"CHR_ZUBBI_SG/30", L"ITM_MASTER/1", L"CHR_PINDRA/1", L"CHR_FENNORY/12", L"ITM_HEVELIN/2",
        L"CHR_WIBBO/3", L"CHR_ZUBBI/5", L"CHR_ZUBBI/5"}},
      {CARD_SORT_BY_LEVEL,
       {L"CHR_ZUBBI_SG/30", L"CHR_FENNORY/12", L"CHR_ZUBBI/5", L"CHR_ZUBBI/5", L"CHR_WIBBO/3",
        L"ITM_HEVELIN/2", L"ITM_MASTER/1", L"CHR_PINDRA/1"}},
  };
  for (const Case& c : cases) {
    // The sort works in place, so each mode starts again from the same unsorted collection.
    g_SaveData.cards = start;
    // The party refers to cards by key, not by position. Card 102 starts at index 1 and moves in
    // these sorts, so the slots stay right only if the keys are left as they are.
    g_SaveData.partyKeys[0] = 102, g_SaveData.partyKeys[1] = 105, g_SaveData.partyKeys[2] = 0;
    SortCardCollection(g_SaveData.cards, c.mode);
    EXPECT_EQ(Ids(), c.order) << "mode " << c.mode;
    EXPECT_EQ(g_SaveData.partyKeys[0], 102);
    EXPECT_EQ(g_SaveData.partyKeys[1], 105);
    EXPECT_NE(FindCardIndex(102), -1) << "the party's cards are still there";
  }
  // Values that select no sort must leave the order alone. Keys are compared here instead of
  // Ids(), because they also tell the two equal ZUBBI copies apart.
  for (int32_t mode : {0, 4, -1}) {
    g_SaveData.cards = start;
    SortCardCollection(g_SaveData.cards, mode);
    for (size_t i = 0; i < start.size(); ++i)
      EXPECT_EQ(g_SaveData.cards[i].key, start[i].key) << "mode " << mode;
  }
}

// The expected first row is the cursor minus 12, held between 0 and count minus 24. With 30 cards,
// cursor 13 gives 1, while cursor 20 would give 8 and is held at 6. With 24 cards or fewer the
// upper limit is 0, so the list does not scroll.
TEST_F(CardWindows, TheListShowsTwentyFourRowsAroundTheCursor) {
  struct Case {
    int32_t count, cursor, first;
  };
  const Case cases[] = {{30, 20, 6}, {30, 3, 0}, {30, 12, 0}, {30, 13, 1},      {30, 29, 6},     {24, 23, 0},
                        {25, 24, 1}, {10, 9, 0}, {0, 0, 0},   {1000, 500, 488}, {1000, 999, 976}};
  for (const Case& c : cases)
    EXPECT_EQ(CardListFirstRow(c.cursor, c.count), c.first) << c.count << " cards, cursor " << c.cursor;
}

// The first column is a star for a character in the party and a full-width space otherwise, so the
// rows stay aligned. An item shows no star even when inParty is true. Levels take two places, with
// a space before a single digit, and an identifier missing from the table gives an empty name.
TEST_F(CardWindows, RowsShowItemsPartyStarsAndLevels) {
  struct Case {
    CCard card;
    bool inParty;
    std::wstring text;
  };
  const Case cases[] = {
      {TestCard(L"ITM_MASTER", 1, 1), false, L"　ITEM  Master"},
      {TestCard(L"ITM_MASTER", 1, 1), true, L"　ITEM  Master"},
      {TestCard(L"CHR_ZUBBI", 1, 5), true, L"★LV. 5 ZUBBI"},
      {TestCard(L"CHR_WIBBO", 1, 30), false, L"　LV.30 Wibbo"},
      {TestCard(L"CHR_NOBODY", 1, 7), false, L"　LV. 7 "},
  };
  for (const Case& c : cases) EXPECT_EQ(CardRowText(c.card, c.inParty), c.text) << c.card.id;
}

// Single steps wrap and page steps clamp. A page is 24 rows: from 25 of 30, scrollDown would reach
// 49 and stops at 29, and from 28 scrollUp gives 4.
TEST_F(CardWindows, CursorKeysWrapScrollAndClamp) {
  struct Case {
    int32_t CActionStates::*key;
    int32_t count, from, to;
  };
  const Case cases[] = {
      {&CActionStates::up, 30, 0, 29},         {&CActionStates::down, 30, 29, 0},
      {&CActionStates::up, 30, 7, 6},          {&CActionStates::scrollDown, 30, 25, 29},
      {&CActionStates::scrollDown, 30, 2, 26}, {&CActionStates::scrollUp, 30, 5, 0},
      {&CActionStates::scrollUp, 30, 28, 4},   {&CActionStates::scrollTop, 30, 17, 0},
      {&CActionStates::scrollEnd, 30, 3, 29},  {&CActionStates::down, 1, 0, 0},
  };
  for (const Case& c : cases) {
    CActionStates in{};
    in.*c.key = AS_PRESSED;
    int32_t cursor = c.from;
    // The result tells that a key was taken, not that the cursor moved: Down in a list of one card
    // stays on row 0 and still returns true.
    EXPECT_TRUE(MoveCardListCursor(in, cursor, c.count));
    EXPECT_EQ(cursor, c.to) << "from " << c.from << " of " << c.count;
    // The same input now says held, and the cursor already stands at its target, so a repeated
    // move would show as a different position.
    in.*c.key = AS_HELD;
    EXPECT_FALSE(MoveCardListCursor(in, cursor, c.count)) << "a held key is no press";
    EXPECT_EQ(cursor, c.to);
  }
  // An empty list has no row to move to.
  for (int32_t CActionStates::*key : {&CActionStates::up, &CActionStates::down, &CActionStates::scrollEnd}) {
    CActionStates in{};
    in.*key = AS_PRESSED;
    int32_t cursor = 0;
    // Wrapping to the last row would give count - 1, which is -1 here, so an empty list has to be
    // refused before any arithmetic.
    EXPECT_FALSE(MoveCardListCursor(in, cursor, 0));
    EXPECT_EQ(cursor, 0);
  }
}

// The rule goes by character, not by card key: card 103 is a second ZUBBI, which may replace the
// ZUBBI in slot 0 but may not enter slot 1 or 2 beside it.
TEST_F(CardWindows, ThePartySwitchTakesCharacterCardsThatStandInNoOtherSlot) {
  // Slot 0 ZUBBI, slot 1 Wibbo, slot 2 empty.
  const std::vector<CCard> cards = {TestCard(L"CHR_ZUBBI", 101, 3), TestCard(L"CHR_WIBBO", 102, 4),
                                    TestCard(L"CHR_ZUBBI", 103, 9), TestCard(L"ITM_MASTER", 104, 1),
                                    TestCard(L"CHR_FENNORY", 105, 2)};
  struct Case {
    int32_t slot, card;
    bool taken;
  };
  const Case cases[] = {
      {0, 2, true},   // another copy of the character in the chosen slot itself
      {0, 4, true},   // a character no slot holds
      {0, 1, false},  // already in the party
      {0, 0, false},  // the slot's own card
      {0, 3, false},  // an item card
      {1, 2, false},  // ZUBBI stands in slot 0
      {1, 4, true},  {2, 2, false}, {2, 4, true},
  };
  for (const Case& c : cases) {
    g_SaveData.cards = cards;
    g_SaveData.partyKeys[0] = 101, g_SaveData.partyKeys[1] = 102, g_SaveData.partyKeys[2] = 0;
    OpenPartySwitchWindow();
    // Decide is ignored for the first five updates after opening, so six updates pass before the
    // first key.
    UpdateParty(6);
    // The slot cursor and the card cursor both start at 0, so the number of Down presses equals
    // the index wanted.
    for (int i = 0; i < c.slot; ++i) Tap(&CActionStates::down, UpdateParty);
    Tap(&CActionStates::decide, UpdateParty);
    // Stops here if the card choice did not open, since the presses that follow would then act on
    // the slots.
    ASSERT_EQ(g_PartySwitchWindow.mode, PSW_CARD_CHOICE);
    for (int i = 0; i < c.card; ++i) Tap(&CActionStates::down, UpdateParty);
    const size_t before = Decides();
    int32_t party[3];
    // The expected party is a copy of the present one with at most the chosen slot changed, which
    // also checks that the other slots are untouched. For slot 0 and card 2 it becomes 103, 102,
    // 0; for a refused card it stays 101, 102, 0.
    std::copy(g_SaveData.partyKeys, g_SaveData.partyKeys + 3, party);
    Tap(&CActionStates::decide, UpdateParty);
    if (c.taken) party[c.slot] = cards[static_cast<size_t>(c.card)].key;
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(g_SaveData.partyKeys[s], party[s]) << "slot " << c.slot << " card " << c.card;
    // A taken card returns to the slots, while a refused one leaves the player in the card list to
    // choose again.
    EXPECT_EQ(g_PartySwitchWindow.mode, c.taken ? PSW_SLOT_CHOICE : PSW_CARD_CHOICE);
    EXPECT_EQ(Decides(), before + (c.taken ? 1 : 0)) << "a refused choice plays nothing";
    ClosePartySwitchWindow();
  }
}

// Follows the window through its whole life, from the press that may still be down when it opens
// to the release of its font.
TEST_F(CardWindows, ThePartySwitchIgnoresTheOpeningPressAndClosesFromTheSlotChoice) {
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101, 3)};
  OpenPartySwitchWindow();
  Press(&CActionStates::decide);
  UpdateParty(1);
  // The update before this loop and its four taps make five updates with Decide pressed, the whole
  // span in which it must not act.
  for (int i = 0; i < 4; ++i) Tap(&CActionStates::decide, UpdateParty);
  EXPECT_EQ(g_PartySwitchWindow.mode, PSW_SLOT_CHOICE)
      << "five updates after opening Decide still counts for nothing";
  Tap(&CActionStates::up, UpdateParty);
  EXPECT_EQ(g_PartySwitchWindow.slotCursor, 2) << "Up from the first slot wraps";
  // This is the sixth update or later, so Decide counts. The chosen slot is 2, which is empty, and
  // an empty slot can be opened for a choice as well.
  Tap(&CActionStates::decide, UpdateParty);
  EXPECT_EQ(g_PartySwitchWindow.mode, PSW_CARD_CHOICE);
  Tap(&CActionStates::pause, UpdateParty);
  EXPECT_EQ(g_PartySwitchWindow.mode, PSW_SLOT_CHOICE) << "Pause goes back to the slots";
  EXPECT_EQ(g_PartySwitchWindow.open, 1);
  // Cancel closes the window from the slots. The font handle must then read -1, the value for no
  // font.
  Tap(&CActionStates::cancel, UpdateParty);
  EXPECT_EQ(g_PartySwitchWindow.open, 0);
  EXPECT_EQ(g_PartySwitchWindow.font, -1);
}

// One long walk in which each step starts from the state the last one left, so a press added or
// removed in the middle shifts the cursors and modes expected after it.
TEST_F(CardWindows, TheCardListBrowsesPagesSkillsAndSortsFromItsMenu) {
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101, 1), TestCard(L"ITM_MASTER", 102, 1),
                      TestCard(L"CHR_FENNORY", 103, 30, 4000)};
  OpenCardListWindow();
  EXPECT_EQ(g_CardListWindow.mode, CLW_BROWSE);
  // Ten taps are ten updates, the whole opening wait, so the first key after this loop falls in
  // the eleventh.
  for (int i = 0; i < 10; ++i) Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_BROWSE) << "Decide counts only after ten updates";
  // Fennory at level 30: its page and the skills it knows there.
  Tap(&CActionStates::up, UpdateList);
  // Up from card 0 wraps to the last of three cards, which is Fennory.
  ASSERT_EQ(g_CardListWindow.cardCursor, 2);
  Tap(&CActionStates::decide, UpdateList);
  ASSERT_EQ(g_CardListWindow.mode, CLW_SKILL_LIST);
  std::vector<std::wstring> known;
  // The expected skills come from the same table function for the same level, so the test does not
  // depend on which skills the table gives. The check that the list is not empty keeps two empty
  // lists from passing as equal.
  GetCharacterSkills(L"CHR_FENNORY", 30, &known);
  ASSERT_FALSE(known.empty());
  EXPECT_EQ(g_CardListWindow.skills, known);
  Tap(&CActionStates::up, UpdateList);
  EXPECT_EQ(g_CardListWindow.skillCursor, static_cast<int32_t>(known.size()) - 1)
      << "Up wraps to the last skill";
  Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_SKILL_DETAIL);
  Tap(&CActionStates::pause, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_SKILL_DETAIL) << "Pause does nothing on a skill";
  // Cancel goes back one level at a time: from the skill to the skill list, then to browsing.
  Tap(&CActionStates::cancel, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_SKILL_LIST);
  Tap(&CActionStates::cancel, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_BROWSE);

  // An item's page opens, but has no skill to look at.
  Tap(&CActionStates::up, UpdateList);
  Tap(&CActionStates::decide, UpdateList);
  ASSERT_EQ(g_CardListWindow.mode, CLW_SKILL_LIST);
  // The cursor moved from card 2 to card 1, the item. Its skill list is empty, so Decide must
  // neither open a detail nor play its sound.
  const size_t before = Decides();
  Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_SKILL_LIST);
  EXPECT_EQ(Decides(), before);
  Tap(&CActionStates::cancel, UpdateList);

  // The menu: Left wraps to the last entry, Up and Down do nothing, a sort keeps the cursors.
  Tap(&CActionStates::cancel, UpdateList);
  ASSERT_EQ(g_CardListWindow.mode, CLW_MENU);
  // The menu opens on CLM_LOOK, and Left and Right wrap around its ends. Going Left from there
  // passes rarity, level and name before it reaches CLM_LOOK again, which is the order the presses
  // below rely on.
  Tap(&CActionStates::left, UpdateList);
  EXPECT_EQ(g_CardListWindow.menuCursor, CLM_BY_RARITY);
  Tap(&CActionStates::right, UpdateList);
  EXPECT_EQ(g_CardListWindow.menuCursor, CLM_LOOK);
  Tap(&CActionStates::down, UpdateList);
  EXPECT_EQ(g_CardListWindow.menuCursor, CLM_LOOK);
  Tap(&CActionStates::left, UpdateList);
  Tap(&CActionStates::left, UpdateList);
  ASSERT_EQ(g_CardListWindow.menuCursor, CLM_BY_LEVEL);
  Tap(&CActionStates::decide, UpdateList);
  // Master and ZUBBI both have level 1, and ZUBBI stood first before the sort. The tie is settled
  // by name, so Master now comes first.
  EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"CHR_FENNORY/30", L"ITM_MASTER/1", L"CHR_ZUBBI/1"}));
  EXPECT_EQ(g_CardListWindow.mode, CLW_MENU);
  // The cursor keeps its row number from browsing, and the sort leaves the window in the menu.
  EXPECT_EQ(g_CardListWindow.cardCursor, 1);
  Tap(&CActionStates::left, UpdateList);
  Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"CHR_FENNORY/30", L"ITM_MASTER/1", L"CHR_ZUBBI/1"}))
      << "by name";
  Tap(&CActionStates::left, UpdateList);
  Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_BROWSE) << "Look at Cards";
  // From browsing, Cancel leads up to the menu, and Pause in the menu closes the window.
  Tap(&CActionStates::cancel, UpdateList);
  Tap(&CActionStates::pause, UpdateList);
  EXPECT_EQ(g_CardListWindow.open, 0);
}

// Collections as odd slot files leave them: empty, 1000 cards, keys shared or 0, identifiers
// the table does not hold, party keys that name no card. Every window opens, walks every mode
// and draws; the collection keeps every card.
TEST_F(CardWindows, OddCollectionsOpenEveryModeWithoutLosingACard) {
  std::vector<CCard> big;
  // Every third card is an item, the levels run through 1 to 30, and the keys rise from 101, so
  // none is shared in this collection.
  for (int i = 0; i < SAVE_CARD_CAPACITY; ++i)
    big.push_back(TestCard(i % 3 ? L"CHR_ZUBBI" : L"ITM_MASTER", 101 + i, 1 + i % 30));
  const std::vector<std::vector<CCard>> collections = {
      {},
      big,
      {TestCard(L"CHR_ZUBBI", 7, 3), TestCard(L"CHR_WIBBO", 7, 4), TestCard(L"CHR_FENNORY", 0, 2)},
      {TestCard(L"CHR_NOBODY", 9, 5), TestCard(L"", 10, 1), TestCard(L"ITM_NOTHING", 11, 30)},
  };
  for (const std::vector<CCard>& cards : collections) {
    g_SaveData.cards = cards;
    // 424242 is the key of no card in these collections, 7 is shared by two cards in the third
    // one, and 0 marks an empty slot.
    g_SaveData.partyKeys[0] = 424242, g_SaveData.partyKeys[1] = 7, g_SaveData.partyKeys[2] = 0;
    OpenPartySwitchWindow();
    UpdateParty(6);
    Tap(&CActionStates::decide, UpdateParty);
    // The cursor ends on the last card before Decide. In the third collection that is the Fennory
    // with key 0, and taking it would write 0 into slot 0 and so empty it, which the check on
    // partyKeys[0] rules out.
    for (auto key :
         {&CActionStates::up, &CActionStates::scrollDown, &CActionStates::scrollEnd, &CActionStates::decide})
      Tap(key, UpdateParty);
    ClosePartySwitchWindow();
    EXPECT_EQ(g_SaveData.cards.size(), cards.size());
    EXPECT_NE(g_SaveData.partyKeys[0], 0) << "a slot is only ever replaced";

    OpenCardListWindow();
    // Eleven updates pass the ten in which the list ignores Decide.
    UpdateList(11);
    for (auto key :
         {&CActionStates::up, &CActionStates::decide, &CActionStates::down, &CActionStates::decide,
          &CActionStates::cancel, &CActionStates::cancel, &CActionStates::scrollEnd, &CActionStates::decide,
          &CActionStates::decide, &CActionStates::cancel, &CActionStates::cancel})
      Tap(key, UpdateList);
    // The keys above end at different depths, since Decide opens nothing in an empty collection.
    // Cancel is therefore pressed until the menu is reached, at most three times.
    for (int i = 0; i < 3 && g_CardListWindow.mode != CLW_MENU; ++i) Tap(&CActionStates::cancel, UpdateList);
    ASSERT_EQ(g_CardListWindow.mode, CLW_MENU);
    // Starting from CLM_LOOK, three rounds of Right and Decide run the three sorts in turn. A sort
    // stays in the menu, so the next Right still moves the menu cursor.
    for (int entry = 0; entry < 3; ++entry)
      Tap(&CActionStates::right, UpdateList), Tap(&CActionStates::decide, UpdateList);
    EXPECT_EQ(g_SaveData.cards.size(), cards.size());
    CloseCardListWindow();
  }
  // An empty collection: Decide in the card choice and in browsing finds no card.
  g_SaveData.cards.clear();
  OpenCardListWindow();
  UpdateList(11);
  Tap(&CActionStates::decide, UpdateList);
  EXPECT_EQ(g_CardListWindow.mode, CLW_BROWSE);
  EXPECT_EQ(g_CardListWindow.cardCursor, 0);
}

}  // namespace

// The party switch window drawn on the baked tree: in either mode each slot's face is drawn
// whole, clear of its frame, and leaves the slot's level and name as they are drawn with no
// picture at all. The drawings are kept in build/captures/story/.
TEST_F(CardWindows, ThePartySwitchsFacesShowWholeBesideTheirLabelsInsideTheirSlots) {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  LoadFrameSheet();
  LoadSystemImages();
  // The lookup is a global that the captures below replace, so it is kept here and put back at the
  // end of the test.
  const auto lookup = g_KnownCharacterLookup;
  const std::filesystem::path out =
      std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "story";
  std::filesystem::create_directories(out);
  // A long name, a rare card and a two-digit level.
  g_SaveData.cards = {TestCard(L"CHR_FENNORY_F", 101, 20), TestCard(L"CHR_ZUBBI_SG", 102, 7),
                      TestCard(L"CHR_PINDRA_D", 103, 12), TestCard(L"CHR_WIBBO", 104, 3)};
  // Slot i holds key 101 + i, which is card i of the collection, so the loops below can use one
  // index for both.
  for (int i = 0; i < 3; ++i) g_SaveData.partyKeys[i] = 101 + i;
  OpenPartySwitchWindow();
  const int canvas = MakeScreenImage(640, 480, 0);
  // Draws one picture over a fixed background and returns its pixels. With pictures false no
  // character counts as known, so the window draws its labels without faces. The textures are
  // released first, so that ones loaded for an earlier capture are not carried into this one.
  const auto capture = [&](const std::string& name, bool pictures, const std::function<void()>& draw) {
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = pictures ? IsKnownCharacter : [](const wchar_t*) { return false; };
    SelectDrawTarget(canvas);
    SetClearColor(40, 120, 200);
    ClearDrawTarget();
    // Words behind the window, which a see-through panel shows.
    for (int y = 0; y < 480; y += 14)
      for (int x = -(y / 14 % 3) * 17; x < 640; x += 60)
        DrawTextWithFont(x, y, L"Wibbo", PackScreenColor(255, 255, 255), g_PartySwitchWindow.font, 0);
    draw();
    EXPECT_TRUE(SaveImagePng(canvas, (out / name).string().c_str()));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadImagePixels(canvas, pixels, &w, &h));
    return pixels;
  };
  const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0,
                            int x1, int y1) {
    // Compares the colours without the top byte. The rectangle leaves out its right and bottom
    // edges, and the index assumes a canvas 640 pixels wide.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (a[y * 640 + x] & 0xFFFFFF) != (b[y * 640 + x] & 0xFFFFFF) ? 1 : 0;
    return n;
  };
  const int font = g_PartySwitchWindow.font, height = GetFontLineHeight(font);
  for (int32_t mode : {PSW_SLOT_CHOICE, PSW_CARD_CHOICE}) {
    // The mode is set directly instead of through key presses, so the drawing is tested apart from
    // the input and its opening wait.
    g_PartySwitchWindow.mode = mode;
    g_PartySwitchWindow.slotCursor = 1;
    g_PartySwitchWindow.modeTimer = 16;  // the cursors blinked away
    const std::string name = mode == PSW_SLOT_CHOICE ? "change_members_slots" : "change_members_cards";
    const auto drawn = capture(name + ".png", true, DrawPartySwitchWindow);
    const auto alone = capture(name + "_labels_alone.png", false, DrawPartySwitchWindow);
    for (int i = 0; i < 3; ++i) {
      const CCard& card = g_SaveData.cards[static_cast<size_t>(i)];
      const std::wstring level = L"LV. " + PadNumber(card.level, 2), label = GetCharacterName(card.id);
      // The wider of the two lines sets the right edge of the area the face must stay out of.
      const int width = std::max(MeasureStringWidth(level.c_str(), static_cast<int>(level.size()), font),
                                 MeasureStringWidth(label.c_str(), static_cast<int>(label.size()), font));
      // Slots are 128 pixels high and start at 64, so their tops are 64, 192 and 320.
      const int top = 64 + 128 * i;
      const std::string where = name + ", slot " + std::to_string(i);
      EXPECT_EQ(differing(drawn, alone, 79, top + 13, 80 + width + 2, top + 28 + height + 2), 0)
          << where << ": the level and name are covered";
      // The face: where the drawing differs from the labels drawn alone. It is the whole
      // picture, a square clear of the slot's frame, and the slot is the labels drawn alone with
      // that picture laid over them.
      const face_check::CBox f = face_check::DifferingBox(drawn, alone, 32, top, 288, top + 128);
      ASSERT_GE(f.x1 - f.x0, 64) << where << ": the face is drawn";
      EXPECT_NEAR(f.y1 - f.y0, f.x1 - f.x0, 1) << where << ": the face is square";
      EXPECT_GE(std::min({f.x0 - 32, f.y0 - top, 288 - f.x1, top + 128 - f.y1}), face_check::kFrameRoom)
          << where << ": the face touches the slot's frame";
      // In the card choice the chosen slot uses picture 1 of its character at full brightness, and
      // the other two slots use picture 0 darkened. In the slot choice all three use picture 0
      // undarkened.
      const bool chosen = mode == PSW_CARD_CHOICE && i == 1, dimmed = mode == PSW_CARD_CHOICE && i != 1;
      // Builds the expected picture independently: the labels are drawn without faces, then the
      // whole texture is stretched into the box found above. If the window had cut the face, the
      // squeezed whole texture would not match it.
      const auto whole = capture(name + "_face_whole.png", false, [&] {
        DrawPartySwitchWindow();
        // The lookup is switched back after the labels are drawn, since GetCharacterTexture needs
        // the character to be known.
        g_KnownCharacterLookup = IsKnownCharacter;
        if (dimmed) SetDrawBrightness(128, 128, 128);
        DrawImageStretched(f.x0, f.y0, f.x1, f.y1, GetCharacterTexture(card.id, chosen ? 1 : 0), 1);
        // Brightness is a drawing state that lasts, so it is reset or the next capture would be
        // dark too.
        SetDrawBrightness(255, 255, 255);
      });
      // The area reaches 8 pixels beyond the slot above and below, which also catches a face that
      // spills out. This works because the neighbours' faces, absent from the expected picture,
      // keep clear of those strips.
      EXPECT_EQ(differing(drawn, whole, 0, top - 8, 300, top + 136), 0)
          << where << ": the face is not drawn whole beside its labels";
    }
  }
  FreeGraphic(canvas);
  ClosePartySwitchWindow();
  ReleaseCharacterTextures();
  g_KnownCharacterLookup = lookup;
  ReleaseSystemImages();
  ReleaseFrameSheet();
}

// Each list's cursor points at its line: the middle of the cursor's rows (where the window drawn
// with the cursor shown differs from the window with it blinked away) stands within a pixel of
// the middle of the line under it, in the Change Members swap list, the View Cards menu, list
// and skill list.
TEST_F(CardWindows, EveryListsCursorStandsOnItsLine) {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  LoadFrameSheet();
  LoadSystemImages();
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101, 5), TestCard(L"CHR_FENNORY", 102, 30),
                      TestCard(L"CHR_WIBBO", 103, 3), TestCard(L"CHR_UDRIK", 104, 3)};
  for (int i = 0; i < 3; ++i) g_SaveData.partyKeys[i] = 101 + i;
  const int canvas = MakeScreenImage(640, 480, 0);
  const auto draw = [&](void (*window)()) { return DrawnPixels(canvas, 40, 120, 200, window); };
  CPartySwitchWindowState& p = g_PartySwitchWindow;
  CCardListWindowState& l = g_CardListWindow;
  // The timer and font are pointers because opening a window changes both, and they are read after
  // that. The line's top is textY, and x0 to x1 are the columns searched for the cursor.
  const struct {
    const char* name;
    std::function<void()> open;
    void (*window)();
    int32_t* timer;
    int textY, x0, x1;
    int* font;
  } cases[] = {
      {"the swap list", [&] { OpenPartySwitchWindow(), p.mode = PSW_CARD_CHOICE, p.cardCursor = 2; },
       DrawPartySwitchWindow, &p.modeTimer, 72 + 16 * 2, 300, 340, &p.font},
      {"the View Cards menu", [&] { OpenCardListWindow(), l.mode = CLW_MENU, l.menuCursor = 1; },
       DrawCardListWindow, &l.modeTimer, 16, 160, 192, &l.font},
      {"the View Cards list", [&] { OpenCardListWindow(), l.mode = CLW_BROWSE, l.cardCursor = 1; },
       DrawCardListWindow, &l.modeTimer, 64 + 16, 8, 48, &l.font},
      {"the skill list",
       [&] {
         // Setting the mode by hand skips the Decide press that fills the skill list, so it is
         // filled here. Without skills there would be no second line for the cursor.
         OpenCardListWindow(), l.mode = CLW_SKILL_LIST, l.cardCursor = 1, l.skillCursor = 1;
         l.skills.clear();
         GetCharacterSkills(L"CHR_FENNORY", 30, &l.skills);
       },
       DrawCardListWindow, &l.modeTimer, 264 + 16, 344, 376, &l.font},
  };
  for (const auto& c : cases) {
    c.open();
    *c.timer = 0;
    const auto shown = draw(c.window);
    *c.timer = 16;  // blinked away
    const auto hidden = draw(c.window);
    const cursor_check::CRows rows = cursor_check::CursorRows(shown, hidden, c.x0, c.x1);
    ASSERT_GE(rows.y0, 0) << c.name << ": the cursor is drawn";
    // The distance is in half pixels, so 2 is the one pixel allowed. In the swap list the third
    // line starts at 72 + 16 * 2 = 104.
    EXPECT_LE(std::abs(cursor_check::HalfPixelsBelowLine(rows, c.textY, GetFontLineHeight(*c.font))), 2)
        << c.name << ": the cursor's rows " << rows.y0 << " to " << rows.y1 << ", the line's from "
        << c.textY;
    // Both windows are closed whichever one the case opened, so the next case starts with neither
    // open.
    ClosePartySwitchWindow();
    CloseCardListWindow();
  }
  FreeGraphic(canvas);
  ReleaseSystemImages();
  ReleaseFrameSheet();
}
