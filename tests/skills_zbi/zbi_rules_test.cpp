// What the group's scripts change in the battle at 128: statuses with their fields and banners,
// the two chance rolls on the shared random table, the SP members, and the support outcome of a
// kind without an applier.
#include <algorithm>

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "platform/os/os.h"
#include "zbi_fixture.h"

namespace {

// Counts whole-text matches in the queue, so a banner shown twice gives 2; the test of a held
// status depends on that.
int BannerCount(int side, const std::wstring& text) {
  return static_cast<int>(
      std::count(g_SideBanners[side].queue.begin(), g_SideBanners[side].queue.end(), text));
}

// Returns the first match as a pointer into the battle's own list, or nullptr. Read it before the
// next StartBattle or skill use, which may change that list.
const CStatusEffect* Status(int side, const wchar_t* name) {
  for (const CStatusEffect& s : g_Battle.sides[side].statuses)
    if (std::wstring(s.name) == name) return &s;
  return nullptr;
}

// Stat flag sets as the letters of the stats: a attack, d defense, s speed, x dexterity.
std::string Flags(const bool (&flags)[CARD_STAT_COUNT]) {
  // The letters come out in stat order, so lowered defense, speed and dexterity read dsx whatever
  // order they were set in, and no flags give an empty string.
  std::string out;
  const char letters[CARD_STAT_COUNT] = {'a', 'd', 's', 'x', 'l'};
  for (int i = 0; i < CARD_STAT_COUNT; ++i)
    if (flags[i]) out += letters[i];
  return out;
}

class ZbiRules : public ZbiScriptTest {
 protected:
  // Hides the fixture's version and empties the banner queues as well, so that every banner count
  // starts from zero.
  void StartBattle() {
    ZbiScriptTest::StartBattle();
    for (CSideBanner& b : g_SideBanners) b = CSideBanner{};
  }
  // Runs the whole script; the random roll of a chance member comes out as `roll`.
  void Use(CActionContext* action, int roll = 0) {
    // The value goes in at the cursor as it stands, so a test that wants another cursor must set
    // it before calling Use. The default 0 is below any positive percent, so the chance members
    // take unless a test passes a higher roll.
    g_RandomTable[g_RandomCursor] = roll;
    RunAll(action);
  }
};

TEST_F(ZbiRules, EachStatusMemberAddsItsStatusAndBannerOnlyOnItsGate) {
  struct Case {
    const wchar_t* id;
    int gate;  // the result that lets the status in
    bool onFoe;
    std::string up, upUp, down;
    int sp, turns;
    const wchar_t* banner;
  };
  // Here sp is the SP per turn held in the status, and turns is its length, -1 meaning no limit.
  // Injection has 0 because its SP comes at once, as the SP test below shows.
  const Case cases[] = {
      {L"SKL_ZBI_BATOU", ACTION_RESULT_SUCCESS, false, "", "a", "", 0, 3, L"Insults enemy, attack up!"},
      {L"SKL_ZBI_ZUBBIORBIT", ACTION_RESULT_SUCCESS, false, "d", "", "", 0, 4, L"On guard, defense up!"},
      {L"SKL_ZBI_ZUBBIGLOVE", ACTION_RESULT_SUCCESS, false, "", "", "", 0, 4,
       L"Love for pudding reduces damage!"},
      {L"SKL_ZBI_INJECTION", ACTION_RESULT_SUCCESS, false, "", "", "", 0, 3, L"SP Bonus!"},
      {L"SKL_ZBI_USAROOM", ACTION_RESULT_SUCCESS, false, "", "", "", 5, 2, L"SP Bonus!"},
      {L"SKL_ZBI_PINDRAHYPER", ACTION_RESULT_SUCCESS, false, "", "", "", 3, 3, L"SP Bonus!"},
      {L"SKL_ZBI_IZIWARU", ACTION_RESULT_SUCCESS, true, "", "", "dsx", 0, -1,
       L"Heart shattered, abilities down!"},
      {L"SKL_ZBI_WARUDAKUMI", ACTION_RESULT_SUCCESS, true, "", "", "s", 0, -1,
       L"Startled by smoke bomb, speed down!"},
      {L"SKL_ZBI_CAGE", ACTION_RESULT_SUCCESS, true, "", "", "", 0, 3, L"Trapped in cage, immobilized!"},
      {L"SKL_ZBI_MASTEREYES", ACTION_RESULT_SUCCESS, true, "", "", "", 0, 3, L"Immobilized by sharp glare!"},
      {L"SKL_ZBI_CASTOFF", ACTION_RESULT_HIT, true, "", "", "", 0, 3, L"Immobilized from love!"},
      {L"SKL_ZBI_TBEIMPACT", ACTION_RESULT_HIT, true, "", "", "", 0, 3, L"Crushed by hammer, immobilized!"},
  };
  for (const Case& c : cases) {
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(WideToUtf8(c.id) + " by side " + std::to_string(side));
      // The status is expected on the actor or the foe, and its banner on the same side: a foe
      // member used by side 1 puts both on side 0.
      const int on = c.onFoe ? 1 - side : side;
      const int other = 1 - on;
      StartBattle();
      CActionContext action = Action(side, c.id, c.gate);
      Use(&action);
      const CStatusEffect* s = Status(on, c.id);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(g_Battle.sides[on].statuses.size(), 1u);
      EXPECT_TRUE(g_Battle.sides[other].statuses.empty());
      EXPECT_EQ(Flags(s->up), c.up);
      EXPECT_EQ(Flags(s->upUp), c.upUp);
      EXPECT_EQ(Flags(s->down), c.down);
      EXPECT_EQ(Flags(s->downDown), "");
      EXPECT_EQ(s->spPerTurn, c.sp);
      EXPECT_EQ(s->durationTurns, c.turns);
      EXPECT_EQ(s->uses, -1);
      EXPECT_EQ(s->elapsedTurns, 0);
      EXPECT_EQ(BannerCount(on, c.banner), 1);
      EXPECT_TRUE(g_SideBanners[other].queue.empty());

      // The other result: no status, no banner, no SP change, no draw.
      StartBattle();
      // Read after StartBattle and before the use, so they are this battle's baselines. The cursor
      // is among them because even a draw without effect would shift the later rolls.
      const int sp0 = g_Battle.sides[0].sp, sp1 = g_Battle.sides[1].sp, cursor = g_RandomCursor;
      CActionContext failed =
          Action(side, c.id, c.gate == ACTION_RESULT_HIT ? ACTION_RESULT_MISS : ACTION_RESULT_FAILURE);
      Use(&failed);
      EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
      EXPECT_TRUE(g_Battle.sides[1].statuses.empty());
      EXPECT_TRUE(g_SideBanners[0].queue.empty());
      EXPECT_TRUE(g_SideBanners[1].queue.empty());
      EXPECT_EQ(g_Battle.sides[0].sp, sp0);
      EXPECT_EQ(g_Battle.sides[1].sp, sp1);
      EXPECT_EQ(g_RandomCursor, cursor);
    }
  }
}

TEST_F(ZbiRules, ChanceMembersDrawOnceOnAHitAndNeverOnAMiss) {
  struct Case {
    const wchar_t* id;
    int percent;
  };
  for (const Case& c : {Case{L"SKL_ZBI_CASTOFF", 20}, Case{L"SKL_ZBI_TBEIMPACT", 50}}) {
    SCOPED_TRACE(WideToUtf8(c.id));
    // The roll is the table's value at the cursor: below the percent it takes.
    for (int roll : {0, c.percent - 1, c.percent, 99, 100 + c.percent - 1}) {
      StartBattle();
      g_RandomCursor = 500;
      CActionContext hit = Action(0, c.id, ACTION_RESULT_HIT);
      Use(&hit, roll);
      EXPECT_EQ(g_RandomCursor, 501) << roll;
      // The roll is reduced modulo 100 first: at 20 percent 0, 19 and 119 take, since 119 leaves
      // 19, while 20 and 99 do not.
      EXPECT_EQ(HasStatusEffect(1, c.id), roll % 100 < c.percent) << roll;
      EXPECT_EQ(g_SideBanners[1].queue.size(), roll % 100 < c.percent ? 1u : 0u) << roll;
    }
    // A miss leaves the cursor where it was, so the battle's next roll is the same.
    StartBattle();
    g_RandomCursor = 500;
    CActionContext miss = Action(0, c.id, ACTION_RESULT_MISS);
    // The roll planted at the cursor is 0, which would take if it were drawn, so a miss that drew
    // could show in both checks below.
    Use(&miss);
    EXPECT_EQ(g_RandomCursor, 500);
    EXPECT_FALSE(HasStatusEffect(1, c.id));
  }
  // No other member of the group draws, whatever its result.
  for (const wchar_t* id : {L"SKL_ZBI_AOAKACRASH", L"SKL_ZBI_BATOU", L"SKL_ZBI_ICECREAM", L"SKL_ZBI_PARTY"}) {
    // Both results are tried so that each member meets the one it acts on: a hit for the crash, a
    // success for the other three.
    for (int result : {ACTION_RESULT_HIT, ACTION_RESULT_SUCCESS}) {
      StartBattle();
      g_RandomCursor = 10;
      CActionContext a = Action(0, id, result);
      Use(&a);
      EXPECT_EQ(g_RandomCursor, 10) << WideToUtf8(id);
    }
  }
}

TEST_F(ZbiRules, AHeldStatusIsNotRenewedButItsBannerShowsAgain) {
  StartBattle();
  CActionContext first = Action(0, L"SKL_ZBI_BATOU", ACTION_RESULT_SUCCESS);
  Use(&first);
  TickStatusEffects(0);
  TickStatusEffects(0);
  CActionContext again = Action(0, L"SKL_ZBI_BATOU", ACTION_RESULT_SUCCESS);
  Use(&again);
  ASSERT_EQ(g_Battle.sides[0].statuses.size(), 1u);
  // Two ticks came before the second use. A renewed status would read 0 here and outlive the next
  // tick; left at 2, it reaches its three turns and goes.
  EXPECT_EQ(g_Battle.sides[0].statuses[0].elapsedTurns, 2);
  EXPECT_EQ(BannerCount(0, L"Insults enemy, attack up!"), 2);
  TickStatusEffects(0);
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());  // three turns from the first use
}

TEST_F(ZbiRules, LoweredStatsWithoutALimitLastUntilTheCardChanges) {
  for (const wchar_t* id : {L"SKL_ZBI_IZIWARU", L"SKL_ZBI_WARUDAKUMI"}) {
    StartBattle();
    CActionContext a = Action(0, id, ACTION_RESULT_SUCCESS);
    Use(&a);
    // The status sits on the foe, side 1, so that side is ticked. Its length of -1 is not a count
    // that runs out, so fifty turns leave it in place.
    for (int turn = 0; turn < 50; ++turn) TickStatusEffects(1);
    EXPECT_TRUE(HasStatusEffect(1, id)) << WideToUtf8(id);
  }
}

TEST_F(ZbiRules, SpMembersKeepSpWithinTheirRange) {
  struct Case {
    const wchar_t* id;
    int side;  // whose SP changes: 0 the acting side, 1 the foe
    int before, after;
    const wchar_t* banner;
  };
  // Injection adds 10 and ice cream takes 6, as the cases from 20 show. From 95 the sum 105 is
  // held at 99, and from 4 the difference -2 is held at 0.
  const Case cases[] = {{L"SKL_ZBI_INJECTION", 0, 95, 99, L"SP Bonus!"},
                        {L"SKL_ZBI_INJECTION", 0, 20, 30, L"SP Bonus!"},
                        {L"SKL_ZBI_ICECREAM", 1, 4, 0, L"Damages SP!"},
                        {L"SKL_ZBI_ICECREAM", 1, 20, 14, L"Damages SP!"}};
  for (const Case& c : cases) {
    for (int acting = 0; acting < 2; ++acting) {
      SCOPED_TRACE(WideToUtf8(c.id) + " from " + std::to_string(c.before));
      StartBattle();
      // Turns the table's relative side into a real one. The other side starts at 50, far from
      // both limits, so that a stray change to it would show.
      const int changed = c.side == 0 ? acting : 1 - acting;
      g_Battle.sides[changed].sp = c.before;
      g_Battle.sides[1 - changed].sp = 50;
      CActionContext a = Action(acting, c.id, ACTION_RESULT_SUCCESS);
      Use(&a);
      EXPECT_EQ(g_Battle.sides[changed].sp, c.after);
      EXPECT_EQ(g_Battle.sides[1 - changed].sp, 50);
      EXPECT_EQ(BannerCount(changed, c.banner), 1);
    }
  }
  // Ice cream takes SP and adds no status.
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
  EXPECT_TRUE(g_Battle.sides[1].statuses.empty());
}

TEST_F(ZbiRules, ASupportKindWithoutAnApplierFailsWithoutApplyingAnything) {
  const OutcomeApplier before = g_SkillKinds[SKILL_KIND_SUPPORT].apply;
  StartBattle();
  g_SkillKinds[SKILL_KIND_SUPPORT].apply = nullptr;
  g_Battle.sides[0].sp = 20;
  CActionContext a = Action(0, L"SKL_ZBI_INJECTION", ACTION_RESULT_SUCCESS);
  Use(&a);
  // Put back before the first check: ASSERT_EQ returns from the test when it fails, and the shared
  // table would then keep a support kind without its applier for later tests.
  g_SkillKinds[SKILL_KIND_SUPPORT].apply = before;
  ASSERT_EQ(g_BattlePopups.size(), 1u);
  EXPECT_EQ(g_BattlePopups[0].kind, POPUP_FAILURE);
  EXPECT_EQ(g_BattlePopups[0].side, 0);
  // The action's own result is rewritten from success to failure. The status, its banner and the
  // 10 SP that a success brings must all stay away.
  EXPECT_EQ(a.result, ACTION_RESULT_FAILURE);
  EXPECT_TRUE(g_Battle.sides[0].statuses.empty());
  EXPECT_EQ(g_Battle.sides[0].sp, 20);
  EXPECT_TRUE(g_SideBanners[0].queue.empty());
}

}  // namespace
