// The title's menu and slot lists: what each choice hands to the next scene, the two questions
// before a used slot is reused, the multiplayer lock, and slots that cannot be read.
#include "title_screen_fixture.h"

namespace {

constexpr const wchar_t* kCommonA = L"CHR_ZUBBI";
constexpr const wchar_t* kCommonB = L"CHR_WIBBO";
constexpr const wchar_t* kCommonC = L"CHR_FENNORY";
constexpr const wchar_t* kUncommon = L"CHR_ZENK";
constexpr const wchar_t* kCommonItem = L"ITM_HEVELIN";

using TitleSlots = TitleScreenTest;

// The lock cases further down rest on these categories and rarities. If the card data changes,
// this test names the card at fault, where the others would only show a wrong lock.
TEST_F(TitleSlots, TheCardsUsedHereHaveTheirRarity) {
  for (const wchar_t* id : {kCommonA, kCommonB, kCommonC}) {
    EXPECT_EQ(GetCharacterCategory(id), CATEGORY_CHARACTER) << WideToUtf8(id);
    EXPECT_EQ(GetCharacterRarity(id), RARITY_C) << WideToUtf8(id);
  }
  EXPECT_EQ(GetCharacterRarity(kUncommon), RARITY_UC);
  EXPECT_EQ(GetCharacterCategory(kCommonItem), CATEGORY_ITEM);
  EXPECT_EQ(GetCharacterRarity(kCommonItem), RARITY_C);
}

TEST_F(TitleSlots, WithoutSlotsTheMenuStartsOnNewGameAndLoadOffersNothing) {
  Update();
  EXPECT_EQ(Title().state, TITLE_MENU);
  EXPECT_EQ(Title().menuCursor, TITLE_ENTRY_NEW_GAME);
  // The first update does the pending initialisation and clears the flag.
  EXPECT_EQ(g_AppState.sceneInitPending, 0);

  // Multiplayer is locked: Decide on it does nothing and plays nothing.
  Taps({"Down", "Down"});
  ASSERT_EQ(Title().menuCursor, TITLE_ENTRY_MULTIPLAYER);
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_MENU);
  EXPECT_TRUE(PlayedSounds().empty());

  // Load Game opens the list although no slot exists; Decide on an empty slot does nothing.
  Tap("Up");
  Tap("Z");
  ASSERT_EQ(Title().state, TITLE_LOAD);
  EXPECT_EQ(CountPlayed(TITLE_CONFIRM_SOUND), 1);
  // Visits each slot in turn. An empty slot neither leaves the list nor gives a notice, and the
  // Down after the last one brings the cursor back to 0. The confirm count stays at the 1 from
  // opening the list.
  for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
    EXPECT_EQ(Title().slotCursor, slot);
    Tap("Z");
    EXPECT_EQ(Title().state, TITLE_LOAD);
    EXPECT_TRUE(Title().notice.empty());
    Tap("Down");
  }
  EXPECT_EQ(Title().slotCursor, 0) << "the list wraps around";
  EXPECT_EQ(CountPlayed(TITLE_CONFIRM_SOUND), 1);
  Tap("X");
  EXPECT_EQ(Title().state, TITLE_MENU);
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
}

// The fields are filled with values a new game does not have, so one that is carried over from the
// earlier data shows up in the checks below.
TEST_F(TitleSlots, NewGameInAnEmptySlotStartsTheStoryWithNewGameData) {
  // Whatever was loaded before is replaced.
  g_SaveData.stars = 777;
  g_SaveData.storyStage = 9;
  g_SaveData.playthrough = 4;
  g_SaveData.nextCardKey = 555;
  g_SaveData.partyKeys[0] = 101;
  g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] = 1;
  g_SaveData.cards.resize(2);

  Update();
  Tap("Z");
  ASSERT_EQ(Title().state, TITLE_NEW_GAME);
  Tap("Down");
  // Update instead of Tap, to see the state between press and release: the choice sets TITLE_LEAVE
  // and the slot at once, and the scene changes in the following update.
  Update({{"Z"}});
  EXPECT_EQ(Title().state, TITLE_LEAVE);
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE) << "the update that chooses still draws the title";
  EXPECT_EQ(g_AppState.saveSlot, 1);
  Update({}, {{"Z"}});

  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_AppState.previousScene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_AppState.saveSlot, 1);
  EXPECT_TRUE(g_SaveData.cards.empty());
  EXPECT_EQ(g_SaveData.storyStage, 1);
  EXPECT_EQ(g_SaveData.playthrough, 1);
  EXPECT_EQ(g_SaveData.nextCardKey, NEW_GAME_CARD_KEY);
  EXPECT_EQ(g_SaveData.stars, 100) << "twice the shop's card price";
  EXPECT_EQ(g_SaveData.partyKeys[0], 0);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED], 0);
  EXPECT_FALSE(std::filesystem::exists(SlotPath(1))) << "the title writes no slot";
  // Leaving gives up both fonts and marks the handles with -1; while the title stays, largeFont is
  // 0 or more.
  EXPECT_EQ(Title().largeFont, -1);
  EXPECT_EQ(Title().smallFont, -1);
}

// How slot 2 looks before the title reads it: a proper file from WriteSlot, or bytes that are no
// save.
enum SlotOnDisk { USED, UNREADABLE };
enum Answer { YES, NO, CANCEL };
// NEW_GAME expects fresh data, NEW_GAME_PLUS expects the slot's collection one playthrough
// further, and BACK_TO_LIST expects no choice at all, with saveSlot still 0.
enum Outcome { NEW_GAME, NEW_GAME_PLUS, BACK_TO_LIST };

struct CQuestionCase {
  const char* name;
  SlotOnDisk disk;
  int32_t stage;
  int32_t question;  // the state the choice of the slot leads to
  Answer answer;
  Outcome outcome;
};

// Stages 20 and 21 sit on either side of the limit: up to 20 the title asks about overwriting,
// from 21 on it offers the clear data. No means different things: it returns to the list from the
// first question, but starts a fresh game from the second.
TEST_F(TitleSlots, NewGameOnAUsedSlotAsksFirst) {
  const CQuestionCase cases[] = {
      {"used, yes", USED, 5, TITLE_OVERWRITE, YES, NEW_GAME},
      {"used, no", USED, 5, TITLE_OVERWRITE, NO, BACK_TO_LIST},
      {"used, cancel", USED, 20, TITLE_OVERWRITE, CANCEL, BACK_TO_LIST},
      {"cleared, yes", USED, 21, TITLE_USE_CLEAR_DATA, YES, NEW_GAME_PLUS},
      {"cleared, no", USED, 25, TITLE_USE_CLEAR_DATA, NO, NEW_GAME},
      {"cleared, cancel", USED, 21, TITLE_USE_CLEAR_DATA, CANCEL, BACK_TO_LIST},
      {"unreadable, yes", UNREADABLE, 0, TITLE_OVERWRITE, YES, NEW_GAME},
      {"unreadable, no", UNREADABLE, 0, TITLE_OVERWRITE, NO, BACK_TO_LIST},
  };
  for (const CQuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(SlotPath(2));
    if (c.disk == USED) {
      // Playthrough 3 is stored so that continuing with the clear data must give 4, while a fresh
      // game must give 1.
      WriteSlot(2, c.stage, {kCommonA, kUncommon, kCommonA}, 420, 3);
    } else {
      WriteFile(SlotPath(2), std::vector<uint8_t>(1000, 0x5A));
    }
    const std::vector<uint8_t> before = FileBytes(SlotPath(2));
    // Each case starts over as if the title had just been entered. Without the pending flag the
    // list would still describe the previous case's file.
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    g_AppState.saveSlot = 0;
    g_SaveData = CSaveData{};

    Update();
    EXPECT_EQ(Title().slots[2].exists, c.disk == USED ? 1 : 0);
    EXPECT_EQ(Title().slots[2].damaged, c.disk == UNREADABLE ? 1 : 0) << "listed as damaged, not empty";
    // A damaged file does not count as an existing slot, so the menu starts on New Game. With a
    // readable one it starts on Load Game, and one Up is needed to get to New Game.
    EXPECT_EQ(Title().menuCursor, c.disk == USED ? TITLE_ENTRY_LOAD_GAME : TITLE_ENTRY_NEW_GAME);
    if (c.disk == USED) Tap("Up");
    Tap("Z");
    Taps({"Up"});  // slot 3, wrapping upward
    ASSERT_EQ(Title().slotCursor, 2);
    Tap("Z");
    ASSERT_EQ(Title().state, c.question);
    EXPECT_EQ(Title().yesNoCursor, 0) << "the question starts on Yes";

    // Yes is cursor 0, so one Down selects No. Cancel is pressed with the cursor left on Yes,
    // which shows that it does not take the selected answer.
    if (c.answer == NO) Tap("Down");
    Tap(c.answer == CANCEL ? "X" : "Z");
    RunUntilLeft();

    if (c.outcome == BACK_TO_LIST) {
      EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
      EXPECT_EQ(Title().state, TITLE_NEW_GAME);
      EXPECT_EQ(g_AppState.saveSlot, 0);
    } else {
      EXPECT_EQ(g_AppState.scene, SCENE_STORY);
      EXPECT_EQ(g_AppState.saveSlot, 2);
      // The story starts again at stage 1 in both kinds of new game, even when the clear data came
      // from stage 21.
      EXPECT_EQ(g_SaveData.storyStage, 1);
    }
    if (c.outcome == NEW_GAME) {
      EXPECT_TRUE(g_SaveData.cards.empty());
      EXPECT_EQ(g_SaveData.stars, 100);
      EXPECT_EQ(g_SaveData.playthrough, 1);
      EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE], 0);
    }
    if (c.outcome == NEW_GAME_PLUS) {
      // The collection, stars and flags go on into the next playthrough.
      ASSERT_EQ(g_SaveData.cards.size(), 3u);
      // The middle card is the one that differs from its neighbours, so this also checks that the
      // order of the cards is kept.
      EXPECT_STREQ(g_SaveData.cards[1].id, kUncommon);
      EXPECT_EQ(g_SaveData.stars, 420);
      EXPECT_EQ(g_SaveData.playthrough, 4);
      EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE], 1);
      EXPECT_EQ(g_SaveData.placeFlags[3], 7);
    }
    EXPECT_EQ(FileBytes(SlotPath(2)), before) << "the title never writes a slot";
  }
}

// Slots 0 and 1 are empty and the last one is used, so a slot index that is off by one cannot
// pass.
TEST_F(TitleSlots, LoadGameHandsTheSlotToTheStory) {
  WriteSlot(2, 8, {kCommonB, kCommonC}, 1234, 2);
  // A value in memory that loading must replace with the slot's 1234.
  g_SaveData.stars = 5;
  Update();
  ASSERT_EQ(Title().menuCursor, TITLE_ENTRY_LOAD_GAME) << "a slot exists";
  Tap("Z");
  ASSERT_EQ(Title().state, TITLE_LOAD);
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_LOAD) << "slot 1 is empty";
  // The refused Decide left the cursor on the first slot, so two Downs reach index 2.
  Taps({"Down", "Down", "Z"});
  RunUntilLeft();
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_AppState.previousScene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.saveSlot, 2);
  ASSERT_EQ(g_SaveData.cards.size(), 2u);
  EXPECT_STREQ(g_SaveData.cards[0].id, kCommonB);
  EXPECT_EQ(g_SaveData.stars, 1234);
  EXPECT_EQ(g_SaveData.storyStage, 8);
  EXPECT_EQ(g_SaveData.playthrough, 2);
  EXPECT_EQ(g_SaveData.partyKeys[0], g_SaveData.cards[0].key);
}

// The first kind is on disk before the title reads its list, which then shows it as damaged. The
// other two strike once the slot has been listed as good, so the refusal has to come from reading
// the file again at the choice.
enum Damage { WRONG_SIZE_FROM_THE_START, REMOVED_AFTER_THE_LIST, SPOILED_AFTER_THE_LIST };
enum Route { LOAD_ROUTE, NEW_GAME_PLUS_ROUTE, MULTIPLAYER_ROUTE };

struct CUnreadableCase {
  const char* name;
  Damage damage;
  Route route;
};

// Whatever the route, a failed read must leave four things alone: the scene, the data in memory,
// the file and the title's fonts. The list entry is refreshed and the player gets a notice and one
// refusal sound.
TEST_F(TitleSlots, ASlotThatCannotBeReadIsRefusedWithTheReason) {
  const CUnreadableCase cases[] = {
      {"load a file of the wrong size", WRONG_SIZE_FROM_THE_START, LOAD_ROUTE},
      {"load a file removed after the list was read", REMOVED_AFTER_THE_LIST, LOAD_ROUTE},
      {"load a file cut short after the list was read", SPOILED_AFTER_THE_LIST, LOAD_ROUTE},
      {"new game plus on a file removed after the list", REMOVED_AFTER_THE_LIST, NEW_GAME_PLUS_ROUTE},
      {"new game plus on a file cut short after the list", SPOILED_AFTER_THE_LIST, NEW_GAME_PLUS_ROUTE},
      {"multiplayer with a file cut short after the list", SPOILED_AFTER_THE_LIST, MULTIPLAYER_ROUTE},
  };
  for (const CUnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) std::filesystem::remove(SlotPath(slot));
    // Stage 23 is needed to be offered the clear data; 6 is a plain used slot. The three common
    // characters make the slot good enough for multiplayer too.
    WriteSlot(1, c.route == NEW_GAME_PLUS_ROUTE ? 23 : 6, {kCommonA, kCommonB, kCommonC});
    if (c.damage == WRONG_SIZE_FROM_THE_START) WriteFile(SlotPath(1), std::vector<uint8_t>(146087, 1));
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    g_AppState.saveSlot = 0;
    g_SaveData = CSaveData{};
    g_SaveData.stars = 31;  // marks the data in memory

    Update();
    switch (c.route) {
      case LOAD_ROUTE:
        // With a readable slot the menu starts on Load Game and Z opens the list at once. With the
        // damaged one it starts on New Game, so this tap only moves down and the next line opens
        // the list.
        Tap(Title().menuCursor == TITLE_ENTRY_LOAD_GAME ? "Z" : "Down");
        if (Title().state != TITLE_LOAD) Tap("Z");
        break;
      case NEW_GAME_PLUS_ROUTE:
        Taps({"Up", "Z"});
        break;
      case MULTIPLAYER_ROUTE:
        Taps({"Down", "Z"});
        break;
    }
    ASSERT_EQ(Title().state, c.route == LOAD_ROUTE          ? TITLE_LOAD
                             : c.route == MULTIPLAYER_ROUTE ? TITLE_MULTIPLAYER
                                                            : TITLE_NEW_GAME);
    Tap("Down");
    // The file is spoiled while the question is open, so the failure has to be noticed when Yes is
    // taken, after the slot itself was accepted.
    if (c.route == NEW_GAME_PLUS_ROUTE) {
      Tap("Z");
      ASSERT_EQ(Title().state, TITLE_USE_CLEAR_DATA);
    }
    if (c.damage == REMOVED_AFTER_THE_LIST) std::filesystem::remove(SlotPath(1));
    if (c.damage == SPOILED_AFTER_THE_LIST) WriteFile(SlotPath(1), std::vector<uint8_t>(4000, 9));
    // Empty when the file was removed, so the comparison below also shows that the refusal does
    // not create the slot anew.
    const std::vector<uint8_t> onDisk = FileBytes(SlotPath(1));
    // The way here played confirm sounds. Clearing them makes the counts below cover the refused
    // Decide alone.
    PlayedSounds().clear();

    Tap("Z");
    RunUntilLeft();
    EXPECT_EQ(g_AppState.scene, SCENE_TITLE) << "the story is never entered without its slot";
    EXPECT_NE(Title().state, TITLE_LEAVE);
    EXPECT_FALSE(Title().notice.empty());
    EXPECT_EQ(CountPlayed(TITLE_REFUSAL_SOUND), 1);
    EXPECT_EQ(CountPlayed(TITLE_CONFIRM_SOUND), 0);
    EXPECT_EQ(g_SaveData.stars, 31) << "the data in memory is untouched";
    EXPECT_EQ(FileBytes(SlotPath(1)), onDisk) << "nothing is written over the slot";
    EXPECT_EQ(Title().slots[1].exists, 0) << "the list shows the slot as it is now";
    // A removed file turns into an empty slot, a shortened one into a damaged slot; neither counts
    // as existing.
    EXPECT_EQ(Title().slots[1].damaged, c.damage == REMOVED_AFTER_THE_LIST ? 0 : 1);
    EXPECT_GE(Title().largeFont, 0) << "the title keeps its fonts";

    // The reason goes with the next move; the title goes on working.
    Tap("Down");
    EXPECT_TRUE(Title().notice.empty());
    // Two Cancels end on the menu from either place: from the question they step back through the
    // list, and from a list the second one only moves the menu cursor to Exit Game.
    Taps({"X", "X"});
    EXPECT_EQ(Title().state, TITLE_MENU);
  }
}

struct CLockCase {
  const char* name;
  std::vector<const wchar_t*> cards;
  bool ready;
};

// Kinds are counted, not cards: four commons of three kinds open the entry, while two kinds plus
// an uncommon or a common item do not.
TEST_F(TitleSlots, MultiplayerOpensOnlyWithThreeDistinctCommonCharacterCards) {
  const CLockCase cases[] = {
      {"three distinct commons", {kCommonA, kCommonB, kCommonC}, true},
      {"four commons of three kinds", {kCommonA, kCommonA, kCommonB, kCommonC}, true},
      {"two kinds and an uncommon", {kCommonA, kCommonA, kCommonB, kUncommon}, false},
      {"a common item does not count", {kCommonItem, kCommonA, kCommonB}, false},
      {"no cards", {}, false},
  };
  for (const CLockCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSlot(0, 4, {kCommonA});  // never ready
    // Slot 1 carries the case's cards, with stars and a stage that differ from slot 0, so the
    // checks at the end tell which slot was handed over.
    WriteSlot(1, 12, c.cards, 640);
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    g_AppState.saveSlot = 0;
    g_SaveData = CSaveData{};
    PlayedSounds().clear();

    Update();
    EXPECT_EQ(IsAnySlotMultiplayerReady(), c.ready);
    // Slots exist, so the cursor starts on Load Game and one Down reaches Multiplayer.
    Tap("Down");
    ASSERT_EQ(Title().menuCursor, TITLE_ENTRY_MULTIPLAYER);
    Tap("Z");
    if (!c.ready) {
      EXPECT_EQ(Title().state, TITLE_MENU);
      EXPECT_TRUE(PlayedSounds().empty());
      continue;
    }
    ASSERT_EQ(Title().state, TITLE_MULTIPLAYER);
    // One ready slot opens the menu entry, but readiness is asked again for the slot chosen: the
    // first holds a single common and is refused.
    Tap("Z");
    EXPECT_EQ(Title().state, TITLE_MULTIPLAYER) << "slot 1 is not ready";
    Taps({"Down", "Z"});
    RunUntilLeft();
    EXPECT_EQ(g_AppState.scene, SCENE_MULTIPLAYER);
    EXPECT_EQ(g_AppState.previousScene, SCENE_TITLE);
    EXPECT_EQ(g_AppState.saveSlot, 1);
    EXPECT_EQ(g_SaveData.cards.size(), c.cards.size());
    EXPECT_EQ(g_SaveData.stars, 640);
    EXPECT_EQ(g_SaveData.storyStage, 12);
  }
}

TEST_F(TitleSlots, CancelOnTheMenuGoesToExitGameAndDecideThereQuits) {
  for (const char* cancel : {"X", "Escape"}) {
    SCOPED_TRACE(cancel);
    // The first round ends in SCENE_QUIT, so the title has to be entered afresh for the second
    // Cancel key.
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    Update();
    Tap(cancel);
    EXPECT_EQ(Title().menuCursor, TITLE_ENTRY_EXIT);
    EXPECT_EQ(Title().state, TITLE_MENU);
    // Drops what moving the cursor may have played, so the check at the end is about the Decide on
    // Exit Game.
    PlayedSounds().clear();
    Tap("Z");
    RunUntilLeft();
    EXPECT_EQ(g_AppState.scene, SCENE_QUIT);
    EXPECT_EQ(g_AppState.previousScene, SCENE_TITLE);
    EXPECT_TRUE(PlayedSounds().empty()) << "leaving the game plays nothing";
  }
}

TEST_F(TitleSlots, DecideAndCancelTogetherTakeOneChoice) {
  // On the menu the Decide is taken on the entry under the cursor; the Cancel does not first
  // move the cursor to "Exit Game".
  Update();
  // Both keys go down in the same update. Were Cancel handled first, the cursor would jump to Exit
  // Game and the Decide would quit.
  Tap(std::vector<CInput>{{"Z"}, {"X"}});
  EXPECT_EQ(Title().state, TITLE_NEW_GAME);
  // In the list the Decide wins as well: an empty slot starts a game, once.
  Tap(std::vector<CInput>{{"Z"}, {"Escape"}});
  RunUntilLeft();
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_AppState.saveSlot, 0);
}

}  // namespace
