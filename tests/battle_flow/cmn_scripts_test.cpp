// The common commands' scripts on the resolution's clock.
#include <cwchar>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "battle/side_statuses.h"
#include "battle/turn_start.h"
#include "flow_fixture.h"
#include "platform/os/os.h"

namespace {

// Calls the common commands' scripts directly, frame by frame, without stepping the battle flow. A
// test starts a battle and builds an action for one side; the fixture then writes each frame
// number into the resolution's phaseTimer before it calls the script. A script returns true while
// it is busy, so the first false marks its end. What a script changes stays in g_Battle, so a test
// can stop at a frame, look at the sides and go on from there.
class CommonScripts : public BattleFlowTest {
 protected:
  // The side must have a card in play, because its key is read here. StartBattle's default CPU
  // sides do.
  CActionContext Action(int side, const wchar_t* skillId, int target = -1) {
    CActionContext a{};
    a.side = side;
    std::wcscpy(a.skillId, skillId);
    a.target = target;
    a.cardKey = GetActiveCard(side)->cardKey;
    a.result = ACTION_RESULT_SUCCESS;
    return a;
  }
  // Runs the identifier's script from frame 1; returns the first frame on which it is done.
  int RunUntilDone(CActionContext* action, int stopAt = 1000, int from = 1) {
    const SkillScript script = FindSkillScript(action->skillId);
    // EXPECT, because a gtest ASSERT cannot stand in a function that returns a value; the -1 then
    // matches no expected frame.
    EXPECT_NE(script, nullptr);
    if (!script) return -1;
    // stopAt itself is not run: a stopAt of 128 covers frames 1 to 127, and a later call with from
    // = 128 goes on without a gap or a repeat.
    for (int frame = from; frame < stopAt; ++frame) {
      g_Battle.flow.resolution.phaseTimer = frame;
      if (!script(action)) return frame;
    }
    return stopAt;
  }
};

const std::vector<CTestCard> kParty = {{L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10}, {L"CHR_IKKADU", 10}};

TEST_F(CommonScripts, EachScriptIsDoneOnTheUpdateAfterItsLastBusyFrame) {
  struct Case {
    const wchar_t* skillId;
    int doneAt;
  };
  const Case cases[] = {{L"SKL_CMN_GUARD", 129}, {L"SKL_CMN_AVOID", 129},  {L"SKL_CMN_RUNAWAY", 129},
                        {L"SKL_CMN_STAN", 129},  {L"SKL_CMN_FUMBLE", 129}, {L"SKL_CMN_CHANGE", 257}};
  for (const Case& c : cases) {
    StartBattle(kParty, kParty);
    CActionContext action = Action(0, c.skillId, 1);
    EXPECT_EQ(RunUntilDone(&action), c.doneAt) << WideToUtf8(c.skillId);
  }
}

TEST_F(CommonScripts, StanSharesTheRunAwayScript) {
  StartBattle(kParty, kParty);
  EXPECT_EQ(FindSkillScript(L"SKL_CMN_STAN"), FindSkillScript(L"SKL_CMN_RUNAWAY"));
}

TEST_F(CommonScripts, DefendAndEvadeAddAOneTurnStatusAtFrame128) {
  for (const wchar_t* id : {L"SKL_CMN_GUARD", L"SKL_CMN_AVOID"}) {
    StartBattle(kParty, kParty);
    // SetUp clears the sounds once per test, not per pass; without this the second id would also
    // see the first one's sound.
    s_Sounds.clear();
    CActionContext action = Action(1, id);
    RunUntilDone(&action, 128);
    EXPECT_FALSE(HasStatusEffect(1, id)) << WideToUtf8(id);
    EXPECT_EQ(s_Sounds, std::vector<std::wstring>{L".\\sound\\戦闘用\\pelnofu\\A5_01027（セット）.wav"});
    RunUntilDone(&action, 1000, 128);
    ASSERT_EQ(g_Battle.sides[1].statuses.size(), 1u);
    EXPECT_EQ(g_Battle.sides[1].statuses[0].durationTurns, 1);
    EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
    // It lasts for the rest of the turn: the next turn start removes it.
    BeginTurn();
    EXPECT_FALSE(HasStatusEffect(1, id));
    // A second one in a later turn is a new status.
    RunUntilDone(&action, 1000, 128);
    // This run began at frame 128, so the status does not depend on the earlier frames having run
    // again.
    EXPECT_TRUE(HasStatusEffect(1, id));
  }
}

TEST_F(CommonScripts, ASwitchPutsTheNewCardInAtFrame144AndQueuesItsEntryAttacksAtTheEnd) {
  StartBattle(kParty, kParty);
  CBattleSide& side = g_Battle.sides[0];
  side.cards[2].hp = 40;
  side.turnsInPlay = 5;
  side.knockedOut = 1;
  CStatusEffect s;
  MakeStatusEffect(&s, L"SKL_FNR_EARTHLIGHT");
  AddStatusEffect(0, s, 0);
  g_Battle.flow.resolution.queue.clear();
  // The level of the switch itself, which the queued entry attack must repeat.
  g_Battle.flow.resolution.priorityLevel = 1980;

  CActionContext action = Action(0, L"SKL_CMN_CHANGE", 2);
  EXPECT_EQ(RunUntilDone(&action, 144), 144);
  EXPECT_EQ(side.activeCard, 0);
  EXPECT_EQ(side.statuses.size(), 1u);
  EXPECT_TRUE(s_Sounds.empty());

  // Runs frame 144 alone, so the changes checked below all come from that one frame.
  RunUntilDone(&action, 145, 144);
  EXPECT_EQ(side.activeCard, 2);
  EXPECT_EQ(side.displayedHp, 40);  // the new card's HP at once, no counting up
  EXPECT_EQ(side.knockedOut, 0);
  EXPECT_TRUE(side.statuses.empty());
  EXPECT_EQ(side.turnsInPlay, 5);
  EXPECT_EQ(s_Sounds, std::vector<std::wstring>{L".\\sound\\戦闘用\\match\\vk4_power001（カード使用）.wav"});
  EXPECT_TRUE(g_Battle.flow.resolution.queue.empty());

  EXPECT_EQ(RunUntilDone(&action, 1000, 145), 257);
  // The new card ("CHR_IKKADU") enters with its surprise attack, at the switch's level.
  ASSERT_EQ(g_Battle.flow.resolution.queue.size(), 1u);
  const CActionContext& entry = g_Battle.flow.resolution.queue[0];
  EXPECT_EQ(std::wstring(entry.skillId), L"SKL_ZMT_IKDSURPRISE");
  EXPECT_EQ(entry.priority, 1980);
  EXPECT_EQ(entry.side, 0);
  // The key of the card that came in, not action.cardKey, which still belongs to the old card.
  EXPECT_EQ(entry.cardKey, side.cards[2].cardKey);
}

TEST_F(CommonScripts, RunAwayOnlyTurnsTheCard) {
  StartBattle(kParty, kParty);
  const int sp = g_Battle.sides[0].sp;
  const int hp = g_Battle.sides[1].cards[0].hp;
  CActionContext action = Action(0, L"SKL_CMN_RUNAWAY");
  EXPECT_EQ(RunUntilDone(&action), 129);
  EXPECT_EQ(g_Battle.sides[0].sp, sp);
  EXPECT_EQ(g_Battle.sides[1].cards[0].hp, hp);
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
  EXPECT_TRUE(s_Sounds.empty());
}

}  // namespace
