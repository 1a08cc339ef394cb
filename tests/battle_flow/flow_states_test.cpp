// The states around the turn: their order, their lengths, the lead-card choice, the turn start's
// random cursor, the dice and what arrives from the other machine.
#include <cwchar>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/side_statuses.h"
#include "battle/turn_start.h"
#include "data/random_table.h"
#include "flow_fixture.h"

namespace {

// The shortest party, for tests where a side needs only something to put in play. kThree is for
// the tests of choosing, which need a card to skip, a card to wrap to, or a refused index beside a
// valid one.
const std::vector<CTestCard> kOne = {{L"CHR_ZUBBI", 10}};
const std::vector<CTestCard> kThree = {{L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10}, {L"CHR_IKKADU", 10}};
const wchar_t* const kDecideSound = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";

class FlowStates : public BattleFlowTest {
 protected:
  // Jumps straight to a state. Setting entered to 1 leaves the flow as AdvanceBattleState does
  // after a real change, so the next StepBattle runs the state's entry work as well.
  void Enter(int state) {
    g_Battle.flow.state = state;
    g_Battle.flow.entered = 1;
  }
};

TEST_F(FlowStates, TheStatesFollowEachOtherByTheTable) {
  struct Case {
    int from;
    bool sideLacksCard;
    bool over;
    int mode;
    int to;
  };
  // The over rows show the mode picking the result state: local and story share the offline one,
  // online has its own. The last row is the only one where from equals to, since a result state
  // does not move on by itself.
  const Case cases[] = {
      {BATTLE_STATE_INTRO, true, false, BATTLE_MODE_LOCAL, BATTLE_STATE_LEAD_CHOICE},
      {BATTLE_STATE_INTRO, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_TURN_START},
      {BATTLE_STATE_LEAD_CHOICE, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_CARD_ENTRY},
      {BATTLE_STATE_CARD_ENTRY, true, false, BATTLE_MODE_LOCAL, BATTLE_STATE_LEAD_CHOICE},
      {BATTLE_STATE_CARD_ENTRY, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_TURN_START},
      {BATTLE_STATE_TURN_START, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_DICE},
      {BATTLE_STATE_DICE, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_COMMAND},
      {BATTLE_STATE_COMMAND, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_RESOLUTION},
      {BATTLE_STATE_RESOLUTION, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_END_OF_TURN},
      {BATTLE_STATE_RESOLUTION, true, true, BATTLE_MODE_LOCAL, BATTLE_STATE_OFFLINE_RESULT},
      {BATTLE_STATE_RESOLUTION, true, true, BATTLE_MODE_STORY, BATTLE_STATE_OFFLINE_RESULT},
      {BATTLE_STATE_RESOLUTION, true, true, BATTLE_MODE_ONLINE, BATTLE_STATE_ONLINE_RESULT},
      {BATTLE_STATE_END_OF_TURN, true, false, BATTLE_MODE_LOCAL, BATTLE_STATE_LEAD_CHOICE},
      {BATTLE_STATE_END_OF_TURN, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_TURN_START},
      {BATTLE_STATE_OFFLINE_RESULT, false, false, BATTLE_MODE_LOCAL, BATTLE_STATE_OFFLINE_RESULT},
  };
  for (const Case& c : cases) {
    // Side 1 gets two cards so that taking its active card away still leaves living ones to choose
    // from. With none left alive the battle would be over instead, which is what the over rows set
    // up.
    StartBattle(kOne, {{L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10}});
    g_Battle.mode = c.mode;
    if (c.sideLacksCard) g_Battle.sides[1].activeCard = -1;
    if (c.over) {
      g_Battle.sides[1].cards[0].hp = 0;
      g_Battle.sides[1].cards[1].hp = 0;
    }
    g_Battle.flow.state = c.from;
    // Cleared so that a 1 found afterwards can only have been set by AdvanceBattleState.
    g_Battle.flow.entered = 0;
    AdvanceBattleState();
    EXPECT_EQ(g_Battle.flow.state, c.to) << "from " << c.from;
    EXPECT_EQ(g_Battle.flow.entered, c.from == c.to ? 0 : 1);
  }
}

// A party can arrive empty (the other machine may send a count of 0): that side is beaten when
// the intro ends instead of being asked for a card it does not have.
TEST_F(FlowStates, ASideWithAnEmptyPartyLosesAtOnce) {
  struct Case {
    int kind1;
    int mode;
    int result;
  };
  const Case cases[] = {{SIDE_KIND_CPU, BATTLE_MODE_LOCAL, BATTLE_STATE_OFFLINE_RESULT},
                        {SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE, BATTLE_STATE_ONLINE_RESULT}};
  for (const Case& c : cases) {
    StartBattle(kOne, {}, SIDE_KIND_CPU, c.kind1, c.mode);
    EXPECT_EQ(g_Battle.sides[1].activeCard, -1);
    // 100 is the full length of the intro, so the result follows it directly, with no update spent
    // in the lead choice.
    EXPECT_EQ(StepUntilState(c.result, 1000), 100);
    EXPECT_EQ(g_Battle.winner, 0);
  }
}

// Each state's length in updates with nothing pressed, the update of its entry counted.
TEST_F(FlowStates, StatesLastTheirSetNumberOfUpdates) {
  struct Case {
    int state;
    int updates;
  };
  const Case cases[] = {
      {BATTLE_STATE_INTRO, 100},
      {BATTLE_STATE_CARD_ENTRY, 193},
      {BATTLE_STATE_END_OF_TURN, 50},
      {BATTLE_STATE_TURN_START, 12},
  };
  for (const Case& c : cases) {
    StartBattle(kOne, kOne);
    Enter(c.state);
    int updates = 0;
    // The bound of 1000 turns a state that never ends into a failed comparison instead of a
    // hanging test.
    while (g_Battle.flow.state == c.state && updates < 1000) {
      StepBattle();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates) << "state " << c.state;
  }
}

TEST_F(FlowStates, DecideEndsTheIntroOfTheLocalSide) {
  StartBattle(kOne, kOne, SIDE_KIND_CPU, SIDE_KIND_LOCAL);
  // The first update is the intro's entry, which finds the local side; Decide is pressed only
  // after that. Left alone, the intro would run for 100 updates.
  StepBattle();
  EXPECT_EQ(g_Battle.flow.intro.localSide, 1);
  Press(1, &CActionStates::decide);
  StepBattle();
  // The lead choice follows, not the turn start, because a local side begins with no card in play.
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_LEAD_CHOICE);
}

TEST_F(FlowStates, TheTurnStartSetsTheCursorFromTheClockAndAgesTheSides) {
  StartBattle(kOne, kOne);
  CStatusEffect s;
  MakeStatusEffect(&s, L"SKL_CMN_GUARD");
  // One turn is the shortest case: the ageing at this turn start uses it up, so the list must be
  // empty after a single update.
  s.durationTurns = 1;
  AddStatusEffect(0, s, 0);
  s_ClockMs = 123456;
  Enter(BATTLE_STATE_TURN_START);
  StepBattle();
  // The cursor is the clock's remainder by 1000: 123456 gives 456.
  EXPECT_EQ(g_RandomCursor, 456);
  EXPECT_EQ(g_Battle.turn, 1);
  EXPECT_EQ(g_Battle.sides[0].turnsInPlay, 1);
  EXPECT_EQ(g_Battle.sides[1].turnsInPlay, 1);
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
}

// A story battle: the player's side has no card yet and chooses; the CPU's card is in play.
TEST_F(FlowStates, ThePlayerChoosesALivingLeadCardAndItEnters) {
  StartBattle(kThree, kOne, SIDE_KIND_LOCAL, SIDE_KIND_CPU, BATTLE_MODE_STORY);
  // Knocked out before the lead choice is entered, because the entry is what places the cursor on
  // the first living card.
  g_Battle.sides[0].cards[0].hp = 0;
  StepUntilState(BATTLE_STATE_LEAD_CHOICE);
  StepBattle();
  // A reference into g_Battle, so each check below reads the values left by the latest update.
  const CLeadChoiceState& lead = g_Battle.flow.leadChoice;
  EXPECT_EQ(lead.choosingSide, 0);
  EXPECT_EQ(lead.cursor, 1);  // the first living card

  // Up from card 1 to card 0, which is knocked out: Decide there does nothing.
  Press(0, &CActionStates::up);
  StepBattle();
  ClearInput();
  EXPECT_EQ(lead.cursor, 0);
  // Emptied so that the check below hears only what this Decide plays. A refused Decide is silent
  // as well as without effect.
  s_Sounds.clear();
  Press(0, &CActionStates::decide);
  StepBattle();
  ClearInput();
  EXPECT_EQ(lead.choice[0], -1);
  EXPECT_TRUE(s_Sounds.empty());

  // Up again wraps to the last card.
  Press(0, &CActionStates::up);
  StepBattle();
  ClearInput();
  EXPECT_EQ(lead.cursor, 2);
  Press(0, &CActionStates::decide);
  StepBattle();
  ClearInput();
  EXPECT_EQ(s_Sounds, std::vector<std::wstring>{kDecideSound});
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_CARD_ENTRY);

  CStatusEffect s;
  MakeStatusEffect(&s, L"SKL_CMN_GUARD");
  // Added after the choice but before the first update of the card entry. That update, not the
  // choice, puts the card in play, sets the displayed HP to the new card's and drops the statuses
  // left on the side.
  g_Battle.sides[0].statuses.push_back(s);
  StepBattle();
  EXPECT_EQ(g_Battle.sides[0].activeCard, 2);
  EXPECT_EQ(g_Battle.sides[0].displayedHp, g_Battle.sides[0].cards[2].hp);
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
  EXPECT_TRUE(g_Battle.flow.cardEntry.entering[0]);
  EXPECT_FALSE(g_Battle.flow.cardEntry.entering[1]);  // the CPU's card was already in play
}

// After a knock-out on both sides the CPU's next card goes first; the player chooses in a second
// pass through states 2 and 3.
TEST_F(FlowStates, TheCpuPicksFirstWhenBothSidesLostTheirCard) {
  StartBattle(kThree, kThree, SIDE_KIND_LOCAL, SIDE_KIND_CPU);
  // With card 0 knocked out, the first living card is 1, the choice expected of the CPU below.
  g_Battle.sides[1].cards[0].hp = 0;
  g_Battle.sides[1].activeCard = -1;
  g_Battle.sides[0].activeCard = -1;
  Enter(BATTLE_STATE_LEAD_CHOICE);
  // One update is enough: the CPU chooses during the entry, and the state moves on although side 0
  // still has no card.
  StepBattle();
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_CARD_ENTRY);
  EXPECT_EQ(g_Battle.flow.leadChoice.choice[1], 1);
  // The card entry ends with side 0 still lacking a card, so the flow returns to the lead choice,
  // where only the player is left to choose.
  StepUntilState(BATTLE_STATE_LEAD_CHOICE);
  EXPECT_EQ(g_Battle.sides[1].activeCard, 1);
  StepBattle();
  EXPECT_EQ(g_Battle.flow.leadChoice.choosingSide, 0);
}

TEST_F(FlowStates, TwoLocalSidesChooseInTurnFromCursorZero) {
  StartBattle(kThree, kThree, SIDE_KIND_LOCAL, SIDE_KIND_LOCAL);
  StepUntilState(BATTLE_STATE_LEAD_CHOICE);
  StepBattle();
  Press(0, &CActionStates::down);
  StepBattle();
  ClearInput();
  Press(0, &CActionStates::decide);
  StepBattle();
  ClearInput();
  const CLeadChoiceState& lead = g_Battle.flow.leadChoice;
  EXPECT_EQ(lead.choice[0], 1);
  EXPECT_EQ(lead.choosingSide, 1);
  // The cursor does not stay on side 0's card 1; the second chooser starts over at 0.
  EXPECT_EQ(lead.cursor, 0);
  Press(1, &CActionStates::decide);
  StepBattle();
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_CARD_ENTRY);
  EXPECT_EQ(lead.choice[1], 0);
}

// A lead card from the other machine is put into play only when it is one of the side's cards
// and alive; anything else is dropped and the side goes on waiting.
TEST_F(FlowStates, ARemoteLeadCardIsCheckedBeforeItIsTaken) {
  StartBattle(kOne, kThree, SIDE_KIND_CPU, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  g_Battle.sides[1].cards[1].hp = 0;
  // Messages of kind 6 carry a lead card. Of a party with indices 0 to 2, 3 and -1 do not exist
  // and 1 is knocked out; kind 5 belongs to the dice. Only the last message can be taken.
  s_Inbox = {MessageWithValue(6, 3), MessageWithValue(6, -1), MessageWithValue(6, 1), MessageWithValue(5, 2),
             MessageWithValue(6, 2)};
  StepUntilState(BATTLE_STATE_LEAD_CHOICE);
  // Each update uses up one message, so the four bad ones cost four updates and leave the choice
  // at -1.
  for (int i = 0; i < 4; ++i) {
    StepBattle();
    EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_LEAD_CHOICE) << i;
    EXPECT_EQ(g_Battle.flow.leadChoice.choice[1], -1) << i;
  }
  StepBattle();
  EXPECT_EQ(g_Battle.flow.leadChoice.choice[1], 2);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_CARD_ENTRY);
}

TEST_F(FlowStates, TheLocalLeadCardGoesToTheOtherMachine) {
  StartBattle(kThree, kOne, SIDE_KIND_LOCAL, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  // The remote side already has its card, so the state waits for the local choice alone.
  g_Battle.sides[1].activeCard = 0;
  StepUntilState(BATTLE_STATE_LEAD_CHOICE);
  StepBattle();
  Press(0, &CActionStates::decide);
  StepBattle();
  ASSERT_EQ(s_Sent.size(), 1u);
  EXPECT_EQ(s_Sent[0], MessageWithValue(6, 0));
}

// ---- the dice ----

TEST_F(FlowStates, ACpuDieStopsInThe33rdUpdateAndTakesFiveToTenSteps) {
  StartBattle(kOne, kOne);
  Enter(BATTLE_STATE_DICE);
  g_RandomCursor = 0;
  // Read in advance, at the positions the two dice will draw from: side 0's die first, then side
  // 1's.
  const int roll0 = g_RandomTable[0];
  const int roll1 = g_RandomTable[1];
  for (int update = 1; update <= 32; ++update) {
    StepBattle();
    EXPECT_EQ(g_Battle.flow.dice.dieState[0], DIE_ROLLING) << update;
  }
  StepBattle();
  const CDiceState& d = g_Battle.flow.dice;
  const int faceAtStop0 = d.face[0];
  EXPECT_EQ(d.dieState[0], DIE_SLOWING);
  // The remainder by 6 plus 5 gives 5 to 10 steps: a roll of 20 gives 2 + 5 = 7.
  EXPECT_EQ(d.stepsTarget[0], roll0 % 6 + 5);
  EXPECT_EQ(d.stepsTarget[1], roll1 % 6 + 5);
  EXPECT_EQ(g_RandomCursor, 2);
  StepUntilState(BATTLE_STATE_COMMAND);
  // Faces run from 0 to 5 and wrap: stopping at face 4 with 7 steps to go ends on 11 % 6 = 5.
  EXPECT_EQ(g_Battle.flow.dice.face[0], (faceAtStop0 + roll0 % 6 + 5) % 6);
}

TEST_F(FlowStates, ALocalDieStopsFiveToSevenStepsOnAndTheSpArriveAfterThePopup) {
  StartBattle(kOne, kOne, SIDE_KIND_LOCAL, SIDE_KIND_CPU);
  // A local side starts without a card, and this test skips the lead choice that would give it
  // one.
  g_Battle.sides[0].activeCard = 0;
  g_Battle.sides[0].sp = 3;
  Enter(BATTLE_STATE_DICE);
  g_RandomCursor = 10;
  const int roll = g_RandomTable[10];
  // Decide comes in the eighth update, well before a CPU die stops, so the local die makes the
  // first draw, at cursor 10.
  for (int i = 0; i < 7; ++i) StepBattle();
  Press(0, &CActionStates::decide);
  StepBattle();
  ClearInput();
  const int faceAtStop = g_Battle.flow.dice.face[0];
  // A local die takes the remainder by 3, so 5 to 7 steps: a roll of 20 gives 2 + 5 = 7.
  EXPECT_EQ(g_Battle.flow.dice.stepsTarget[0], roll % 3 + 5);
  int updates = 0;
  while (g_Battle.flow.dice.phase == DICE_PHASE_ROLLING) {
    StepBattle();
    ++updates;
  }
  const int face = g_Battle.flow.dice.face[0];
  EXPECT_EQ(face, (faceAtStop + roll % 3 + 5) % 6);
  // The face counts from 0, so face 3 is worth 4 SP and brings the side from 3 to 7.
  EXPECT_EQ(g_Battle.flow.dice.spGain[0], face + 1);
  EXPECT_EQ(g_Battle.sides[0].sp, 3);  // not yet: the gain is shown for 64 updates first
  EXPECT_EQ(StepUntilState(BATTLE_STATE_COMMAND), 64);
  EXPECT_EQ(g_Battle.sides[0].sp, 3 + face + 1);
}

TEST_F(FlowStates, TheSpGainIsTheFacePlusStatusesOrOneUnderTheFixingStatuses) {
  struct Case {
    const wchar_t* status;
    int spPerTurn;
    int gain;
  };
  // All rows use face 3, worth 4. A plain status adds its spPerTurn, 4 + 2 = 6; a fixing status
  // gives 1 whatever the face, and the third row shows that its own spPerTurn of 2 is ignored too.
  const Case cases[] = {
      {nullptr, 0, 4}, {L"SKL_JVS_IDOL", 2, 6}, {L"SKL_ETC_FZNPOWER", 2, 1}, {L"SKL_ZBI_INJECTION", 0, 1}};
  for (const Case& c : cases) {
    StartBattle(kOne, kOne);
    if (c.status) {
      CStatusEffect s;
      MakeStatusEffect(&s, c.status);
      s.spPerTurn = c.spPerTurn;
      AddStatusEffect(0, s, 0);
    }
    // The face is written directly, so the gain is tested without a roll.
    g_Battle.flow.dice.face[0] = 3;
    ComputeSkillPointGain(0);
    EXPECT_EQ(g_Battle.flow.dice.spGain[0], c.gain);
  }
}

TEST_F(FlowStates, ARemoteDieShowsTheFaceSentAndDrawsNothing) {
  StartBattle(kOne, kOne, SIDE_KIND_CPU, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  g_Battle.sides[1].activeCard = 0;
  // 6 and -1 lie just outside the faces 0 to 5. Each is dropped in an update of its own and the
  // die rolls on; the third update takes the 4.
  s_Inbox = {MessageWithValue(5, 6), MessageWithValue(5, -1), MessageWithValue(5, 4)};
  Enter(BATTLE_STATE_DICE);
  StepBattle();
  StepBattle();
  EXPECT_EQ(g_Battle.flow.dice.dieState[1], DIE_ROLLING);
  StepBattle();
  EXPECT_EQ(g_Battle.flow.dice.dieState[1], DIE_SLOWING);
  g_RandomCursor = 500;
  while (g_Battle.flow.dice.dieState[1] != DIE_DONE) StepBattle();
  EXPECT_EQ(g_Battle.flow.dice.face[1], 4);
}

// Online the host sends the cursor; the other machine waits for it and refuses one outside
// the table.
TEST_F(FlowStates, TheOnlineCursorComesFromTheHost) {
  // Side 0's machine is the host: here side 0 is local and sends the cursor, in the second half it
  // is remote and side 1 waits.
  StartBattle(kOne, kOne, SIDE_KIND_LOCAL, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  s_ClockMs = 7321;
  Enter(BATTLE_STATE_TURN_START);
  StepBattle();
  EXPECT_EQ(g_RandomCursor, 321);
  ASSERT_EQ(s_Sent.size(), 1u);
  EXPECT_EQ(s_Sent[0], MessageWithValue(4, 321));

  StartBattle(kOne, kOne, SIDE_KIND_REMOTE, SIDE_KIND_LOCAL, BATTLE_MODE_ONLINE);
  // 1000 is one past the last cursor and 5 is the dice's kind, so neither may move the cursor from
  // the 7 set below.
  s_Inbox = {MessageWithValue(4, 1000), MessageWithValue(5, 3), MessageWithValue(4, 42)};
  Enter(BATTLE_STATE_TURN_START);
  g_RandomCursor = 7;
  StepBattle();
  StepBattle();
  EXPECT_EQ(g_RandomCursor, 7);
  EXPECT_EQ(g_Battle.flow.turnStart.subState, TURN_START_WAITING);
  StepBattle();
  EXPECT_EQ(g_RandomCursor, 42);
  // The update that takes the cursor counts as the first of the turn start's 12, so waiting for
  // the host does not shorten the state.
  EXPECT_EQ(StepUntilState(BATTLE_STATE_DICE), 11);
}

}  // namespace
