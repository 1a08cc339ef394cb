// The command phase: forced commands, the local menu, and the checks on a command that comes
// from the other machine.
#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_packets.h"
#include "battle/battle_sides.h"
#include "battle/command_phase.h"
#include "battle/side_statuses.h"
#include "flow_fixture.h"
#include "platform/os/os.h"

namespace {

// Steps the battle through its command phase and reads the outcome from g_Battle.flow.command,
// which holds both sides' commands and the one menu they share. A test calls Start to put cards in
// play, then EnterCommandPhase, then steps updates, with taps standing in for a local player. The
// skill list and the command check are also called directly, without stepping. Online cases queue
// the other machine's messages in s_Inbox and read what was sent from s_Sent.
const std::vector<CTestCard> kOne = {{L"CHR_ZUBBI", 10}};
const std::vector<CTestCard> kThree = {{L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10}, {L"CHR_IKKADU", 10}};

class CommandPhase : public BattleFlowTest {
 protected:
  // Jumps straight into the state, so the entry flag has to be set by hand along with it. Call it
  // after Start and after any change to HP or statuses that the phase should see on its first
  // update.
  void EnterCommandPhase() {
    g_Battle.flow.state = BATTLE_STATE_COMMAND;
    g_Battle.flow.entered = 1;
  }
  // Both sides with their first card in play (a local side too).
  void Start(const std::vector<CTestCard>& p0, const std::vector<CTestCard>& p1, int kind0, int kind1,
             int mode = BATTLE_MODE_LOCAL) {
    StartBattle(p0, p1, kind0, kind1, mode);
    // StartBattle gives only a CPU side its first card, so a local or remote side would otherwise
    // have no active card to choose a command for.
    for (int side = 0; side < 2; ++side) {
      g_Battle.sides[side].activeCard = 0;
      g_Battle.sides[side].turnsInPlay = 1;
    }
  }
  // Holds the button for exactly one update. Without the clear, the next update would see the same
  // press again. The clear covers both sides' input.
  void Tap(int side, int32_t CActionStates::*action) {
    Press(side, action);
    StepBattle();
    ClearInput();
  }
  std::wstring Command(int side) const { return g_Battle.flow.command.commands[side].skillId; }
  void AddStatus(int side, const wchar_t* name) {
    CStatusEffect s;
    MakeStatusEffect(&s, name);
    AddStatusEffect(side, s, 0);
  }
};

TEST_F(CommandPhase, StatusesForceTheirCommandOverTheCpuAndTheMenu) {
  struct Case {
    std::vector<const wchar_t*> statuses;
    const wchar_t* command;
  };
  const Case cases[] = {
      {{L"SKL_ZMT_BKOEMBRASURE"}, L"SKL_ZMT_BKOFIRE"},
      {{L"SKL_FNR_BIBANG_BOOT"}, L"SKL_FNR_BIBANG"},
      {{L"SKL_ZMT_BKOEMBRASURE", L"SKL_FNR_BIBANG_BOOT"}, L"SKL_FNR_BIBANG"},
      {{L"SKL_FNR_BIBANG_BOOT", L"SKL_FNR_ULMINACHAIN"}, L"SKL_CMN_STAN"},  // a seal wins
  };
  // The forced command has to win on the first update for both kinds: before the CPU's choice
  // stands and before a menu opens.
  for (const int kind : {SIDE_KIND_CPU, SIDE_KIND_LOCAL}) {
    for (const Case& c : cases) {
      Start(kOne, kOne, kind, SIDE_KIND_CPU);
      for (const wchar_t* s : c.statuses) AddStatus(0, s);
      EnterCommandPhase();
      StepBattle();
      EXPECT_EQ(Command(0), c.command) << "kind " << kind;
      EXPECT_EQ(g_Battle.flow.command.side, -1);  // no menu for a forced side
    }
  }
}

TEST_F(CommandPhase, TheMenuIsShownFromThe32ndUpdateAlsoForTheSecondLocalSide) {
  Start(kThree, kThree, SIDE_KIND_LOCAL, SIDE_KIND_LOCAL);
  EnterCommandPhase();
  for (int update = 1; update <= 31; ++update) {
    StepBattle();
    EXPECT_EQ(g_Battle.flow.command.menuState, MENU_OPENING) << update;
  }
  StepBattle();
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_TOP);
  EXPECT_EQ(g_Battle.flow.command.side, 0);

  Tap(0, &CActionStates::decide);  // Fight
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_SKILLS);
  Tap(0, &CActionStates::decide);  // Defend, entry 0
  EXPECT_EQ(Command(0), L"SKL_CMN_GUARD");
  EXPECT_EQ(g_Battle.flow.command.side, 1);
  // Here the check comes before the step. The update that took side 0's command already counts as
  // the first of side 1's 32, so 31 more steps bring up the top menu.
  for (int update = 1; update <= 31; ++update) {
    EXPECT_EQ(g_Battle.flow.command.menuState, MENU_OPENING) << update;
    StepBattle();
  }
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_TOP);

  Tap(1, &CActionStates::down);  // Switch
  Tap(1, &CActionStates::decide);
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_SWITCH);
  // The list opens with the cursor on card 0, which is in play, so deciding there leaves the
  // command unset and the list open.
  Tap(1, &CActionStates::decide);  // the active card: refused
  EXPECT_EQ(Command(1), L"ID_NONE");
  Tap(1, &CActionStates::up);  // wraps to card 2
  // Side 1's command is the last one missing, so this same update also closes the menu and moves
  // on to the resolution.
  Press(1, &CActionStates::decide);
  StepBattle();
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_RESOLUTION);
  EXPECT_EQ(Command(1), L"SKL_CMN_CHANGE");
  EXPECT_EQ(g_Battle.flow.command.commands[1].target, 2);
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_CLOSED);
}

// Switch opens nothing when no card can come in: a lone card, or every other card knocked out.
// With one other card left it opens the list.
TEST_F(CommandPhase, SwitchWithNoCardToComeInDoesNothingAndCancelGoesBack) {
  const struct {
    const std::vector<CTestCard>* party;
    std::vector<int> down;  // the cards knocked out
    bool opens;
  } cases[] = {{&kThree, {1, 2}, false}, {&kThree, {1}, true}, {&kOne, {}, false}};
  for (const auto& c : cases) {
    Start(*c.party, kOne, SIDE_KIND_LOCAL, SIDE_KIND_CPU);
    for (int i : c.down) g_Battle.sides[0].cards[i].hp = 0;
    EnterCommandPhase();
    // The menu reaches its top level on the 32nd update; the taps below rely on that.
    for (int i = 0; i < 32; ++i) StepBattle();
    EXPECT_EQ(CanSwitch(0), c.opens) << c.party->size() << " cards";
    Tap(0, &CActionStates::down);
    Tap(0, &CActionStates::decide);
    EXPECT_EQ(g_Battle.flow.command.menuState, c.opens ? MENU_SWITCH : MENU_TOP)
        << c.party->size() << " cards";
    if (c.opens) Tap(0, &CActionStates::cancel);
  }
  // Goes on with the battle of the last case, the lone card: its Switch was refused, so the cursor
  // still stands there and up brings it back to Fight.
  Tap(0, &CActionStates::up);
  Tap(0, &CActionStates::decide);
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_SKILLS);
  Tap(0, &CActionStates::cancel);
  EXPECT_EQ(g_Battle.flow.command.menuState, MENU_TOP);
}

TEST_F(CommandPhase, TheSkillListGreysWhatCannotBePaidOrWasUsedOnce) {
  Start({{L"CHR_ZUBBI", 10}}, kOne, SIDE_KIND_LOCAL, SIDE_KIND_CPU);
  // Enough for every entry but the catapult, which costs 3. The fire skill is greyed by the used
  // list alone.
  g_Battle.sides[0].sp = 2;
  g_Battle.sides[0].usedOnceSkills.push_back(L"SKL_ZBI_ZUBBIFIRE");
  BuildSkillMenu(0);
  const CCommandPhase& c = g_Battle.flow.command;
  // The two common commands come first, then the card's three skills at level 10.
  ASSERT_EQ(c.skillCount, 5);
  const wchar_t* ids[] = {L"SKL_CMN_GUARD", L"SKL_CMN_AVOID", L"SKL_ZBI_ZUBBIFRONT", L"SKL_ZBI_ZUBBIFIRE",
                          L"SKL_ZBI_ZUBBICATAPULT"};
  const bool usable[] = {true, true, true, false, false};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(std::wstring(c.skillEntries[k].skillId), ids[k]);
    EXPECT_EQ(c.skillEntries[k].usable, usable[k]) << k;
  }
  EXPECT_EQ(std::wstring(c.skillEntries[0].label), L"Defend");
  EXPECT_EQ(std::wstring(c.skillEntries[1].label), L"Evade");
  EXPECT_EQ(c.skillEntries[4].cost, 3);
}

// What the other machine may send for its side: checked the same way on both machines.
TEST_F(CommandPhase, ACommandFromTheOtherMachineIsCheckedBeforeItIsTaken) {
  struct Case {
    const wchar_t* skillId;
    int target;
    bool allowed;
  };
  const Case cases[] = {
      {L"SKL_CMN_GUARD", -7, true},         {L"SKL_CMN_AVOID", 99, true},
      {L"SKL_CMN_CHANGE", 1, true},         {L"SKL_CMN_CHANGE", 0, false},  // the card in play
      {L"SKL_CMN_CHANGE", 2, false},                                        // knocked out
      {L"SKL_CMN_CHANGE", 3, false},                                        // not a card of the side
      {L"SKL_CMN_CHANGE", -1, false},       {L"SKL_ZBI_ZUBBIFRONT", 0, true},
      {L"SKL_ZBI_ZUBBICATAPULT", 0, false},  // costs 3, the side holds 2
      {L"SKL_ZBI_ZUBBISUPPIN", 0, false},    // forgotten at level 5
      {L"SKL_FNR_SWORD", 0, false},          // another card's skill
      {L"SKL_ZMT_BKOFIRE", 0, true},         // the side's forced command
      {L"SKL_FNR_BIBANG", 0, false},        {L"SKL_CMN_STAN", 0, false},
      {L"SKL_CMN_RUNAWAY", 0, false},       {L"ID_NONE", 0, false},
      {L"SKL_NOT_A_SKILL", 0, false},       {L"", 0, false},
  };
  for (const Case& c : cases) {
    // Built anew for each row: card 0 is in play, card 1 can come in, card 2 is knocked out, and
    // index 3 is past the end of the party.
    Start(kOne, kThree, SIDE_KIND_LOCAL, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
    g_Battle.sides[1].cards[2].hp = 0;
    g_Battle.sides[1].sp = 2;
    // Makes the fire command valid in addition to the usual ones: the guard and switch rows are
    // still allowed while this status is on. The other forced commands stay refused, as their
    // statuses are absent.
    AddStatus(1, L"SKL_ZMT_BKOEMBRASURE");
    EXPECT_EQ(IsValidCommand(1, c.skillId, c.target), c.allowed) << WideToUtf8(c.skillId) << " " << c.target;
  }
  // A once-per-battle skill that was used.
  Start(kOne, {{L"CHR_FENNORY_F", 20}}, SIDE_KIND_LOCAL, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  // More than enough to pay, so the used list is the only thing that differs between the two
  // checks.
  g_Battle.sides[1].sp = 9;
  EXPECT_TRUE(IsValidCommand(1, L"SKL_FNR_EARTHLIGHT", 0));
  g_Battle.sides[1].usedOnceSkills.push_back(L"SKL_FNR_EARTHLIGHT");
  EXPECT_FALSE(IsValidCommand(1, L"SKL_FNR_EARTHLIGHT", 0));
}

TEST_F(CommandPhase, TheRemoteSideWaitsUntilAnAllowedCommandArrives) {
  Start(kOne, kThree, SIDE_KIND_CPU, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  std::wstring tooLong(64, L'A');  // no terminator within its 64 characters
  // The first is refused because card 0 is in play, the second has an unterminated id, and the
  // third is of type 5 where a command is type 7. Only the last may be taken.
  s_Inbox = {CommandMessage(L"SKL_CMN_CHANGE", 0), CommandMessage(tooLong.c_str(), 0), MessageWithValue(5, 2),
             CommandMessage(L"SKL_CMN_CHANGE", 2)};
  EnterCommandPhase();
  // Each refused message uses up one update, so the good one is reached on the fourth.
  for (int i = 0; i < 3; ++i) {
    StepBattle();
    EXPECT_EQ(Command(1), L"ID_NONE") << i;
  }
  StepBattle();
  EXPECT_EQ(Command(1), L"SKL_CMN_CHANGE");
  EXPECT_EQ(g_Battle.flow.command.commands[1].target, 2);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_RESOLUTION);
}

TEST_F(CommandPhase, TheLocalCommandGoesToTheOtherMachine) {
  Start(kThree, kOne, SIDE_KIND_LOCAL, SIDE_KIND_REMOTE, BATTLE_MODE_ONLINE);
  EnterCommandPhase();
  for (int i = 0; i < 32; ++i) StepBattle();
  Tap(0, &CActionStates::down);
  Tap(0, &CActionStates::decide);
  Tap(0, &CActionStates::down);
  Tap(0, &CActionStates::decide);
  ASSERT_EQ(s_Sent.size(), 1u);
  // Compares all 872 bytes, so the type, the id, its zero padding and the target must all match.
  EXPECT_EQ(s_Sent[0], CommandMessage(L"SKL_CMN_CHANGE", 1));
}

}  // namespace
