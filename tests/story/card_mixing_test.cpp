// Card mixing: the choices and the question, the recipes' results with their level, experience
// and lock, the pairs that do not mix, the timing and sounds, and collections from odd files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "data/character_table.h"
#include "data/save_data.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "story/card_mixing.h"
#include "story_fixture.h"
#include "support/steam_hub_session.h"

namespace {

using namespace story_test;

const std::wstring kChoice = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";
const std::wstring kMixing = L".\\sound\\システム用\\A5_03060（合成）.WAV";
const std::wstring kSuccess = L".\\sound\\システム用\\A5_06181（合成成功）.wav";
const std::wstring kFailure = L".\\sound\\システム用\\A5_04140（合成失敗）.wav";

// The tests steer the screen by simulated key presses and read the outcome from the globals
// g_MixScreen and g_SaveData. A test fills the collection, party keys and next card key first and
// opens the screen afterwards.
class CardMixing : public StoryFixture {
 protected:
  // Drawing runs after each update, so the drawing code also meets the odd and empty collections,
  // not just the update logic.
  static void Update(int times = 1) {
    for (int i = 0; i < times; ++i) UpdateMixScreen(), DrawMixScreen(), EndOfUpdate();
  }
  // One tap costs exactly one update, which the timing checks have to count. Releasing first makes
  // the press a new one even if the same key was tapped just before, and releasing afterwards lets
  // later updates run with no key down.
  static void Tap(int32_t CActionStates::*action) {
    ReleaseAll();
    Press(action);
    Update();
    ReleaseAll();
  }
  // Opens the screen past the first eleven updates, in which Decide counts for nothing.
  static void Open() {
    OpenMixScreen();
    Update(11);
  }
  // Goes to an absolute row, wherever the cursor stands, from the nearer end of the list. With 4
  // rows last is 3, so row 1 is reached by scrollTop and one down, and row 3 by scrollEnd alone.
  // This keeps the walk short in a full collection, where the rows wanted are the last two.
  static void MoveTo(int32_t row) {
    const int32_t last = static_cast<int32_t>(g_MixScreen.list.size()) - 1;
    if (row > last / 2) {
      Tap(&CActionStates::scrollEnd);
      for (int i = row; i < last; ++i) Tap(&CActionStates::up);
    } else {
      Tap(&CActionStates::scrollTop);
      for (int i = 0; i < row; ++i) Tap(&CActionStates::down);
    }
  }
  // Chooses two rows, answers Yes and plays the animation to its result.
  static void Mix(int32_t first, int32_t second) {
    // The rows are positions in the list as it stands when the first choice is made. The screen
    // must be in its first choice, past the opening updates. A failed ASSERT in here only returns
    // from this helper, so callers check the final state themselves.
    MoveTo(first);
    Tap(&CActionStates::decide);
    MoveTo(second);
    Tap(&CActionStates::decide);
    ASSERT_EQ(g_MixScreen.state, MIX_QUESTION);
    Tap(&CActionStates::decide);
    ASSERT_EQ(g_MixScreen.state, MIX_STARTING);
    // Counted from the update after Yes: 64 on the first frame and 128 of the animation end
    // exactly on the result, with its sound played and the collection already changed.
    Update(64 + 128);
  }
  // Keeps the collection's order, so comparing the result also checks where a new card was put.
  static std::vector<std::wstring> Ids() {
    std::vector<std::wstring> out;
    for (const CCard& c : g_SaveData.cards) out.emplace_back(c.id);
    return out;
  }
};

TEST_F(CardMixing, ARecipesPairBecomesItsResultWithTheMoreExperiencedSourcesLevel) {
  struct Case {
    CCard first, second;
    std::wstring result;
    int32_t level, exp;
    uint8_t locked;
  };
  // The source with more experience gives both level and experience, whichever was chosen first:
  // 120 against 80 gives level 12 in the first two rows. At equal experience, 50 each, the level
  // expected is 3, that of the second choice, not 12. A lock on either source carries over to the
  // result.
  const Case cases[] = {
      {TestCard(L"CHR_ZUBBI", 201, 12, 120), TestCard(L"ITM_PUDDING", 202, 3, 80), L"CHR_ZUBBI_D", 12, 120,
       0},
      {TestCard(L"ITM_PUDDING", 201, 3, 80), TestCard(L"CHR_ZUBBI", 202, 12, 120), L"CHR_ZUBBI_D", 12, 120,
       0},
      {TestCard(L"CHR_ZUBBI", 201, 12, 50), TestCard(L"ITM_PUDDING", 202, 3, 50), L"CHR_ZUBBI_D", 3, 50, 0},
      {TestCard(L"CHR_ZUBBI", 201, 1, 0, 1), TestCard(L"ITM_PUDDING", 202), L"CHR_ZUBBI_D", 1, 0, 1},
      {TestCard(L"CHR_ZUBBI", 201), TestCard(L"ITM_PUDDING", 202, 1, 0, 1), L"CHR_ZUBBI_D", 1, 0, 1},
      {TestCard(L"ITM_GUARDIANWING", 201), TestCard(L"CHR_ZUBBI_D", 202, 8, 900), L"CHR_ZUBBI_SG", 8, 900, 0},
  };
  for (const Case& c : cases) {
    // A party card before them, a bystander between them.
    g_SaveData.cards = {TestCard(L"CHR_WIBBO", 101), c.first, TestCard(L"CHR_FENNORY", 102), c.second};
    // Key 101 puts the card of row 0 in the party, so the sources at rows 1 and 3 stay choosable.
    g_SaveData.partyKeys[0] = 101, g_SaveData.partyKeys[1] = 0, g_SaveData.partyKeys[2] = 0;
    g_SaveData.nextCardKey = 300;
    // The recorded sounds outlast one round of the loop, and the check below compares the whole
    // list.
    PlayedSounds().clear();
    Open();
    Mix(1, 3);
    ASSERT_EQ(g_MixScreen.state, MIX_SUCCESS) << c.result;
    // The bystander stood between the sources, so this fails if taking out the first one shifts
    // the position used for the second.
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"CHR_WIBBO", L"CHR_FENNORY", c.result}))
        << "appended at the end";
    const CCard& made = g_SaveData.cards.back();
    EXPECT_EQ(made.level, c.level) << c.result;
    EXPECT_EQ(made.exp, c.exp);
    EXPECT_EQ(made.locked, c.locked);
    // The counter is raised before it is used: 300 as the next key gives the card 301.
    EXPECT_EQ(made.key, 301) << "a new key";
    // The choice sound comes three times, for the first card, the second card and Yes. Moving the
    // cursor adds nothing to the list.
    EXPECT_EQ(PlayedSounds(), (std::vector<std::wstring>{kChoice, kChoice, kChoice, kMixing, kSuccess}));
    // Decide goes back to the choice with the list rebuilt from the collection.
    Tap(&CActionStates::decide);
    EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST);
    EXPECT_EQ(g_MixScreen.listCursor, 0);
    EXPECT_EQ(g_MixScreen.firstIndex, -1);
    EXPECT_EQ(g_MixScreen.secondIndex, -1);
    ASSERT_EQ(g_MixScreen.list.size(), 3u);
    EXPECT_EQ(std::wstring(g_MixScreen.list[2].card.id), c.result);
    CloseMixScreen();
  }
}

// Every recipe of the card table, its sources chosen in either order, through the screen:
// both sources leave the collection and the recipe's result comes in with the level and
// experience of the more experienced one.
TEST_F(CardMixing, EveryRecipeOfTheTableMixesItsTwoSourcesInEitherOrder) {
  // With an empty table the loop below would pass without having mixed anything.
  ASSERT_FALSE(g_MixRecipes.empty());
  for (const auto& [result, recipe] : g_MixRecipes) {
    for (bool swapped : {false, true}) {
      // Source b has more experience in both orders, 90 against 40, so level 9 and experience 90
      // are expected whether it is chosen first or second.
      const CCard a = TestCard(recipe.parentA, 201, 4, 40), b = TestCard(recipe.parentB, 202, 9, 90);
      g_SaveData.cards = {TestCard(L"CHR_FENNORY", 101), swapped ? b : a, swapped ? a : b};
      // Keys of no card fill the party, so that neither source counts as a party card.
      g_SaveData.partyKeys[0] = 900001, g_SaveData.partyKeys[1] = 900002, g_SaveData.partyKeys[2] = 900003;
      g_SaveData.nextCardKey = 300;
      Open();
      Mix(1, 2);
      const std::string what = WideToUtf8(result) + (swapped ? " (sources swapped)" : "");
      ASSERT_EQ(g_MixScreen.state, MIX_SUCCESS) << what;
      EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"CHR_FENNORY", result})) << what;
      EXPECT_EQ(g_SaveData.cards.back().level, 9) << what;
      EXPECT_EQ(g_SaveData.cards.back().exp, 90) << what;
      CloseMixScreen();
    }
  }
}

TEST_F(CardMixing, APairWithoutARecipeKeepsBothCardsAndTheTimingHolds) {
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101), TestCard(L"CHR_WIBBO", 102)};
  g_SaveData.partyKeys[0] = g_SaveData.partyKeys[1] = g_SaveData.partyKeys[2] = 0;
  const std::vector<CCard> before = g_SaveData.cards;
  Open();
  // The steps of Mix are written out here because Mix would run straight on to the result, past
  // the moments checked below.
  MoveTo(0);
  Tap(&CActionStates::decide);
  MoveTo(1);
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_MixScreen.state, MIX_STARTING);
  Tap(&CActionStates::cancel);
  EXPECT_EQ(g_MixScreen.state, MIX_STARTING) << "the animation takes no Cancel";
  // The Cancel tap was already the first update after Yes, so these 62 make 63 and the next one is
  // the 64th.
  Update(62);
  EXPECT_EQ(g_MixScreen.state, MIX_STARTING);
  Update();
  EXPECT_EQ(g_MixScreen.state, MIX_MIXING) << "64 updates on the first frame";
  Update(127);
  EXPECT_EQ(g_MixScreen.state, MIX_MIXING);
  Update();
  EXPECT_EQ(g_MixScreen.state, MIX_FAILURE) << "then 128 of the animation";
  EXPECT_EQ(PlayedSounds().back(), kFailure);
  ASSERT_EQ(g_SaveData.cards.size(), before.size());
  // Comparing key by key also shows that a failed mix leaves the order alone.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_SaveData.cards[i].key, before[i].key);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST);
}

TEST_F(CardMixing, ChoicesRefusePartyCardsAndTheFirstChoiceAndStepBackOnCancel) {
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101), TestCard(L"ITM_PUDDING", 102),
                      TestCard(L"CHR_WIBBO", 103)};
  g_SaveData.partyKeys[0] = 103, g_SaveData.partyKeys[1] = 0, g_SaveData.partyKeys[2] = 0;
  OpenMixScreen();
  // Ten updates here and the tap's own make eleven, the last one in which Decide is ignored.
  Update(10);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST)
      << "Decide within the first eleven updates counts for nothing";
  Tap(&CActionStates::up);
  EXPECT_EQ(g_MixScreen.listCursor, 2) << "Up wraps to the last row";
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST) << "a party card is no source";
  Tap(&CActionStates::down);
  EXPECT_EQ(g_MixScreen.listCursor, 0);
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_MixScreen.state, MIX_CHOOSE_SECOND);
  EXPECT_EQ(g_MixScreen.list[0].selectable, 0) << "the first choice is greyed";
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_SECOND) << "and cannot be chosen again";
  Tap(&CActionStates::cancel);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST);
  EXPECT_EQ(g_MixScreen.firstIndex, -1);
  EXPECT_EQ(g_MixScreen.list[0].selectable, 1) << "Cancel makes it choosable again";
  Tap(&CActionStates::decide);
  Tap(&CActionStates::down);
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_MixScreen.state, MIX_QUESTION);
  EXPECT_EQ(g_MixScreen.confirmCursor, 0) << "the question starts on Yes";
  // There are two answers, 0 for Yes and 1 for No, so Left from Yes comes round to No.
  Tap(&CActionStates::left);
  EXPECT_EQ(g_MixScreen.confirmCursor, 1) << "Left wraps to No";
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_SECOND) << "No steps back";
  EXPECT_EQ(g_MixScreen.secondIndex, -1);
  EXPECT_EQ(g_MixScreen.firstIndex, 0);
  // The cursor still stands on row 1 after No, so Decide alone picks the same second card again.
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_MixScreen.state, MIX_QUESTION);
  Tap(&CActionStates::pause);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_SECOND) << "so does Pause";
  // The first Cancel gives up the first choice and the second closes the screen, which also
  // empties the list and resets the font to -1.
  Tap(&CActionStates::cancel);
  Tap(&CActionStates::cancel);
  EXPECT_EQ(g_MixScreen.active, 0);
  EXPECT_EQ(g_MixScreen.state, MIX_CLOSED);
  EXPECT_TRUE(g_MixScreen.list.empty());
  EXPECT_EQ(g_MixScreen.font, -1);
  EXPECT_EQ(g_SaveData.cards.size(), 3u) << "nothing mixed, nothing lost";
}

TEST_F(CardMixing, TheScreenPlaysTheShopTuneWhileOpen) {
  OpenMixScreen();
  EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\システム用\\BGM097（ショップ）.wav");
  Update(12);
  Tap(&CActionStates::cancel);
  EXPECT_EQ(GetRequestedBgmPath(), L"") << "and fades it out when closed";
}

// Collections as odd slot files leave them: cards sharing a key or without one, a full
// collection, the last card key used up. Only the two chosen cards ever leave the collection,
// and only for their result.
TEST_F(CardMixing, OddCollectionsMixOnlyTheChosenCards) {
  struct Case {
    const char* what;
    std::vector<CCard> cards;
    int32_t first, second;
    int32_t nextKey;
    std::vector<std::wstring> after;
    int32_t state;
  };
  std::vector<CCard> full;
  // The fillers take all but two places under keys of their own, and the two sources fill the
  // rest. Two cards leave for the one that comes in, so a mix must work even when the collection
  // has no free place.
  for (int i = 0; i < SAVE_CARD_CAPACITY - 2; ++i) full.push_back(TestCard(L"CHR_WIBBO", 1000 + i));
  full.push_back(TestCard(L"CHR_ZUBBI", 5000));
  full.push_back(TestCard(L"ITM_PUDDING", 5001));
  std::vector<std::wstring> fullAfter(SAVE_CARD_CAPACITY - 2, L"CHR_WIBBO");
  fullAfter.push_back(L"CHR_ZUBBI_D");
  // The first two cases need the sources removed by position: looking for key 200 would find the
  // bystander first, and key 0 fits both sources. In the last case INT32_MAX cannot be raised to a
  // new key, so the mix must fail before either source is taken out.
  const Case cases[] = {
      {"a bystander shares the first choice's key",
       {TestCard(L"CHR_FENNORY", 200), TestCard(L"CHR_ZUBBI", 200), TestCard(L"ITM_PUDDING", 201)},
       1,
       2,
       300,
       {L"CHR_FENNORY", L"CHR_ZUBBI_D"},
       MIX_SUCCESS},
      {"both sources without a key",
       {TestCard(L"CHR_FENNORY", 101), TestCard(L"ITM_PUDDING", 0), TestCard(L"CHR_ZUBBI", 0)},
       1,
       2,
       300,
       {L"CHR_FENNORY", L"CHR_ZUBBI_D"},
       MIX_SUCCESS},
      {"a full collection", full, SAVE_CARD_CAPACITY - 2, SAVE_CARD_CAPACITY - 1, 9000, fullAfter,
       MIX_SUCCESS},
      {"no card key left for the result",
       {TestCard(L"CHR_ZUBBI", 200), TestCard(L"CHR_FENNORY", 201), TestCard(L"ITM_PUDDING", 202)},
       0,
       2,
       INT32_MAX,
       {L"CHR_ZUBBI", L"CHR_FENNORY", L"ITM_PUDDING"},
       MIX_FAILURE},
  };
  for (const Case& c : cases) {
    g_SaveData.cards = c.cards;
    // A full party of other keys, so that no source counts as a party card.
    g_SaveData.partyKeys[0] = 900001, g_SaveData.partyKeys[1] = 900002, g_SaveData.partyKeys[2] = 900003;
    g_SaveData.nextCardKey = c.nextKey;
    Open();
    Mix(c.first, c.second);
    EXPECT_EQ(g_MixScreen.state, c.state) << c.what;
    EXPECT_EQ(Ids(), c.after) << c.what;
    CloseMixScreen();
  }
}

TEST_F(CardMixing, AnEmptyCollectionChoosesNothingAndCancelCloses) {
  g_SaveData.cards.clear();
  Open();
  // Without rows there is no last row to wrap to, so the cursor has to stay at 0 and Decide must
  // not choose a card.
  for (auto key :
       {&CActionStates::up, &CActionStates::down, &CActionStates::scrollEnd, &CActionStates::decide})
    Tap(key);
  EXPECT_EQ(g_MixScreen.listCursor, 0);
  EXPECT_EQ(g_MixScreen.state, MIX_CHOOSE_FIRST);
  EXPECT_EQ(g_MixScreen.firstIndex, -1);
  Tap(&CActionStates::pause);
  EXPECT_EQ(g_MixScreen.active, 0);
}

// The mix and the chain of mixes reach Steam, here the in-process hub.
class CardMixingSteam : public CardMixing {
 protected:
  // The hub starts after the story fixture and stops before it is torn down. If the start fails,
  // the ASSERT keeps the test body from running.
  void SetUp() override {
    CardMixing::SetUp();
    ASSERT_TRUE(steam_.Start());
  }
  void TearDown() override {
    steam_.Stop();
    CardMixing::TearDown();
  }
  static bool Achieved(const char* name) { return CHubSteamSession::Achieved(name); }
  // Has to run between a mix and the look at its achievement.
  void RunCallbacks() { steam_.manager->RunCallbacks(); }
  CHubSteamSession steam_;
};

TEST_F(CardMixingSteam, AMixUnlocksItsAchievementAndTheLastOfAChainTheOther) {
  g_SaveData.cards = {TestCard(L"CHR_ZUBBI", 101), TestCard(L"CHR_WIBBO", 102), TestCard(L"ITM_PUDDING", 103),
                      TestCard(L"ITM_GUARDIANWING", 104)};
  // Keys of no card fill the party, so that the first result does not join it and can be mixed on.
  g_SaveData.partyKeys[0] = 900001, g_SaveData.partyKeys[1] = 900002, g_SaveData.partyKeys[2] = 900003;
  Open();
  Mix(0, 1);  // no recipe
  RunCallbacks();
  EXPECT_FALSE(Achieved("ACH_MIX")) << "a pair that does not mix counts for nothing";
  // Leaves the failure for the first choice. The screen stays open, and the wait of eleven updates
  // does not come again: the next Mix decides on its second update.
  Tap(&CActionStates::decide);
  // Row 2 is still the pudding, because the failed mix removed nothing. The result then goes to
  // the end, which makes it row 2 for the last mix, with the wing at row 1.
  Mix(0, 2);
  ASSERT_EQ(g_MixScreen.state, MIX_SUCCESS);
  RunCallbacks();
  EXPECT_TRUE(Achieved("ACH_MIX"));
  EXPECT_FALSE(Achieved("ACH_CHAINFUSION"));
  Tap(&CActionStates::decide);
  ASSERT_EQ(Ids(), (std::vector<std::wstring>{L"CHR_WIBBO", L"ITM_GUARDIANWING", L"CHR_ZUBBI_D"}));
  Mix(2, 1);
  ASSERT_EQ(g_MixScreen.state, MIX_SUCCESS);
  RunCallbacks();
  EXPECT_TRUE(Achieved("ACH_CHAINFUSION")) << "ZUBBI (Star Guardian) ends a chain";
}

}  // namespace
