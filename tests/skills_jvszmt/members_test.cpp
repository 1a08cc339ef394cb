// The juvessa and zummet skills with rules or shapes of their own: the chances, the direct SP
// and HP changes, the forwarders, the star patterns and the side-dependent angles, the type
// changes and the entry attacks.
#include <cmath>
#include <cwchar>
#include <tuple>

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/random_table.h"
#include "platform/os/os.h"
#include "script_fixture.h"
#include "skills/effects/effect_movers.h"

namespace {

// The tests start a battle, put SP, cards or the random cursor into a known state, play one skill
// through Run, and then read the recorded events, statuses, banners, popups and SP. The setup has
// to follow StartBattle, which begins the battle anew. Chances are steered through g_RandomCursor,
// which picks the table entry the next roll uses, so both outcomes are reached without real
// randomness. The last test plays no script and asks GetCharacterType directly.
constexpr float kPi = 3.14159265f;

// The first cursor at which a percent roll passes (or fails).
int CursorWhere(int percent, bool passes) {
  // A roll passes when the entry modulo 100 is below percent: at 25, an entry of 124 passes and
  // 125 fails.
  for (int i = 0; i < RANDOM_TABLE_SIZE; ++i)
    if ((g_RandomTable[i] % 100 < percent) == passes) return i;
  // No entry gives the wanted outcome; -1 is not a usable cursor.
  return -1;
}

class SkillMembers : public SkillScriptTest {};

TEST_F(SkillMembers, ChanceRulesDrawOnceOnAHitAndNoneOnAMiss) {
  struct Case {
    const wchar_t* skill;
    int percent;
    const wchar_t* status;
    int side;  // 0 own, 1 foe
    const wchar_t* banner;
    // Kept apart from the status side because the two can differ: the cube's status lands on the
    // foe, yet its banner is shown on the user's side.
    int bannerSide;
  };
  const Case cases[] = {
      {L"SKL_ZMT_YBKWINDER", 25, L"SKL_ZMT_YBKWINDER", 1, L"Bullet rain prevents approach!", 1},
      {L"SKL_ZMT_TRAINRUCH", 25, L"SKL_ZMT_TRAINRUCH", 1, L"Paralyzed and unable to move!", 1},
      {L"SKL_JVS_MYSTERIOUSCUBE", 25, L"SKL_JVS_MYSTERIOUSCUBE", 1, L"Blocked by cubes, can't move!", 0},
      {L"SKL_ZMT_HOBBELIN_FIRE", 50, L"SKL_ZMT_HOBBELIN_FIRE", 1, L"Burned by flames, defense down!", 1},
      {L"SKL_ZMT_VRXYLBCLASH", 25, L"SKL_ZMT_VRXYLBCLASH_YOU", 1, L"Immobilized from shock of impact!", 1},
  };
  for (const Case& c : cases) {
    const std::string what = WideToUtf8(c.skill);
    for (bool passes : {true, false}) {
      StartBattle();
      const int cursor = CursorWhere(c.percent, passes);
      ASSERT_GE(cursor, 0);
      g_RandomCursor = cursor;
      CActionContext action = Action(0, c.skill, ACTION_RESULT_HIT);
      Run(&action);
      // One draw whether the roll passes or fails. A second draw, or none, would shift every later
      // roll taken from the shared table.
      EXPECT_EQ(g_RandomCursor, cursor + 1) << what;
      EXPECT_EQ(CountStatus(c.side, c.status), passes ? 1 : 0) << what;
      bool shown = false;
      for (const std::wstring& t : Banners(c.bannerSide)) shown |= t == c.banner;
      EXPECT_EQ(shown, passes) << what;
      if (passes) {
        for (const CStatusEffect& s : g_Battle.sides[c.side].statuses) {
          if (std::wcscmp(s.name, c.status) == 0) {
            // The skills in the table either seal the foe's action or lower its defense, so one of
            // the two is enough.
            EXPECT_TRUE(IsActionSealed(c.side) || s.down[CARD_STAT_DEFENSE]) << what;
          }
        }
      }
    }
    StartBattle();
    CActionContext miss = Action(0, c.skill, ACTION_RESULT_MISS);
    Run(&miss);
    // Expects the cursor still at the start of the table, so a miss must not roll at all, not
    // merely roll and ignore the result.
    EXPECT_EQ(g_RandomCursor, 0) << what;
    EXPECT_TRUE(g_Battle.sides[1].statuses.empty()) << what;
  }
}

TEST_F(SkillMembers, VrxYlbClashDamagesItsOwnAircraftBeforeItDraws) {
  StartBattle();
  // With a failing roll the foe gets no status, so the status event found below can only be the
  // user's own.
  g_RandomCursor = CursorWhere(25, false);
  CActionContext action = Action(1, L"SKL_ZMT_VRXYLBCLASH", ACTION_RESULT_HIT);
  Run(&action);
  EXPECT_EQ(CountStatus(1, L"SKL_ZMT_VRXYLBCLASH_ME"), 1);
  EXPECT_EQ(CountStatus(0, L"SKL_ZMT_VRXYLBCLASH_YOU"), 0);
  const std::vector<CSeenEvent> events = s_Events;
  // Both indexes start at 0, so if no chance event was recorded the comparison at the end fails
  // rather than passing by accident.
  size_t me = 0, chance = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].event.kind == SCRIPT_EVENT_STATUS) me = i;
    if (events[i].event.kind == SCRIPT_EVENT_CHANCE) chance = i;
  }
  EXPECT_LT(me, chance);
}

TEST_F(SkillMembers, CslCannonHyDrawsAStarOfFiveBlastsAndSealsItselfHitOrMiss) {
  for (int result : {ACTION_RESULT_HIT, ACTION_RESULT_MISS}) {
    StartBattle();
    CActionContext action = Action(0, L"SKL_ZMT_CSLCANNON_HY", result);
    Run(&action);
    // In degrees these are 0, 144, -72, 72 and -144, listed in the order the blasts appear.
    const float a[5] = {0.0f, 4 * kPi / 5, -2 * kPi / 5, 2 * kPi / 5, -4 * kPi / 5};
    // The last blast is drawn in closer than the others: 64 at -144 degrees gives about (-51.8,
    // -37.6).
    const float r[5] = {96, 96, 96, 96, 64};
    const float scale[5] = {2.0f, 1.5f, 2.0f, 1.5f, 2.0f};
    const std::vector<CSeenEvent> blasts = Seen(SCRIPT_EVENT_ANIMATION);
    ASSERT_EQ(blasts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(blasts[i].frame, 64 + 4 * i);
      EXPECT_EQ(blasts[i].event.id, 14);
      EXPECT_EQ(blasts[i].side, 1);
      EXPECT_NEAR(blasts[i].event.x, r[i] * std::cos(a[i]), 0.01f);
      EXPECT_NEAR(blasts[i].event.y, r[i] * std::sin(a[i]), 0.01f);
      EXPECT_FLOAT_EQ(blasts[i].event.scale, scale[i]);
    }
    // The status and the seal fall on the user, and the loop expects them after a miss as well as
    // after a hit.
    EXPECT_EQ(CountStatus(0, L"SKL_ZMT_CSLCANNON_HY"), 1);
    EXPECT_TRUE(IsActionSealed(0));
  }
}

TEST_F(SkillMembers, UdrikMissileFliesFiveMissilesThenFiveBlastsWithFourSounds) {
  for (int side = 0; side < 2; ++side) {
    StartBattle();
    CActionContext action = Action(side, L"SKL_JVS_UDRIKMISSILE", ACTION_RESULT_HIT);
    Run(&action);
    const std::vector<CSeenEvent> missiles = Seen(SCRIPT_EVENT_OBJECT);
    ASSERT_EQ(missiles.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      // Missiles are 72 degrees apart, starting at -pi/2. Side 0 gets kPi - a, so its first one is
      // expected as 3pi/2; equal directions written as another number would fail.
      const float a = i * 2 * kPi / 5 - kPi / 2;
      EXPECT_NEAR(missiles[i].event.angle, side == 0 ? kPi - a : a, 1e-5f);
      EXPECT_FALSE(missiles[i].event.mirror);
      EXPECT_EQ(missiles[i].frame, 48);
    }
    const std::vector<CSeenEvent> blasts = Seen(SCRIPT_EVENT_ANIMATION);
    ASSERT_EQ(blasts.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(blasts[k].frame, 96 + 4 * k);
      EXPECT_EQ(blasts[k].side, 1 - side);
      // The blasts step by 144 degrees instead, so they jump across the circle: k = 1 is at about
      // (-58.2, 42.3).
      EXPECT_NEAR(blasts[k].event.x, 72 * std::cos(k * 4 * kPi / 5), 0.01f);
      EXPECT_NEAR(blasts[k].event.y, 72 * std::sin(k * 4 * kPi / 5), 0.01f);
    }
    std::vector<int> bombFrames;
    for (const CSeenEvent& e : Seen(SCRIPT_EVENT_SOUND))
      if (std::wstring(e.event.text).find(L"bomb.mp3") != std::wstring::npos) bombFrames.push_back(e.frame);
    // The fifth blast, on frame 112, has no bomb sound of its own.
    EXPECT_EQ(bombFrames, (std::vector<int>{96, 100, 104, 108}));
  }
}

TEST_F(SkillMembers, HeartMaxShotsStartOnTheirRadianCirclePointsAndFlyAtTheFoe) {
  // The points fit x = 64 + 48 cos(t), y = 64 sin(t) with t = 0, 144, -72, 72, -144 taken as
  // radians: t = 144 gives about (105.8, -31.4). Reading t as degrees would put that point at x =
  // 25.2, so a conversion in the script would break these numbers.
  const float x[5] = {112.0f, 105.8f, 17.6f, 17.6f, 105.8f};
  const float y[5] = {0.0f, -31.4f, -16.2f, 16.2f, 31.4f};
  for (int side = 0; side < 2; ++side) {
    StartBattle();
    CActionContext action = Action(side, L"SKL_JVS_HEARTMAX", ACTION_RESULT_HIT);
    Run(&action);
    const std::vector<CSeenEvent> shots = Seen(SCRIPT_EVENT_OBJECT);
    ASSERT_EQ(shots.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(shots[k].frame, 48 + 8 * k);
      EXPECT_NEAR(shots[k].event.x, x[k], 0.2f);
      EXPECT_NEAR(shots[k].event.y, y[k], 0.2f);
      // Only the flight direction depends on the side; the starting points are the same for both.
      EXPECT_NEAR(shots[k].event.angle, side == 0 ? 0.0f : kPi, 1e-5f);
    }
  }
}

TEST_F(SkillMembers, FeatherFansMirrorTheirAnglesForSideZero) {
  for (int side = 0; side < 2; ++side) {
    StartBattle();
    CActionContext action = Action(side, L"SKL_JVS_HZLFEATHER", ACTION_RESULT_HIT);
    Run(&action);
    const std::vector<CSeenEvent> feathers = Seen(SCRIPT_EVENT_OBJECT);
    ASSERT_EQ(feathers.size(), 8u);  // three pairs thrown out, two converging
    // The two angles are mirror images, since kPi - (kPi/2 - 2) = kPi/2 + 2, so changing sides
    // simply swaps them.
    const float red = side == 0 ? kPi / 2 + 2 : kPi / 2 - 2;
    const float blue = side == 0 ? kPi / 2 - 2 : kPi / 2 + 2;
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(feathers[i].event.angle, i % 2 == 0 ? red : blue, 1e-5f);
      EXPECT_EQ(feathers[i].side, side);
      EXPECT_FALSE(feathers[i].event.mirror);
    }
    // The converging pair appears on the foe's side, two frames apart, and in the opposite order
    // to the thrown pairs: the blue angle first, then the red.
    EXPECT_EQ(feathers[6].frame, 64);
    EXPECT_EQ(feathers[6].side, 1 - side);
    EXPECT_EQ(feathers[6].event.mover, MoveConvergeSlashStrong);
    EXPECT_NEAR(feathers[6].event.angle, blue, 1e-5f);
    EXPECT_EQ(feathers[7].frame, 66);
    EXPECT_EQ(feathers[7].event.mover, MoveConvergeSlash);
    EXPECT_NEAR(feathers[7].event.angle, red, 1e-5f);
  }
}

TEST_F(SkillMembers, TheFlameHitBurnsOneSpOfTheFoeAndSaysSoEvenAtZero) {
  for (int sp : {4, 0}) {
    StartBattle();
    g_Battle.sides[1].sp = sp;
    CActionContext action = Action(0, L"SKL_JVS_IVDFLAME_B", ACTION_RESULT_HIT);
    Run(&action, 129);
    // SP stops at zero: 4 becomes 3 and 0 stays 0, while the banner is expected in both cases.
    EXPECT_EQ(g_Battle.sides[1].sp, sp == 0 ? 0 : sp - 1);
    EXPECT_EQ(Banners(1), std::vector<std::wstring>{L"SP damaged!"});
  }
  StartBattle();
  CActionContext miss = Action(0, L"SKL_JVS_IVDFLAME_B", ACTION_RESULT_MISS);
  Run(&miss);
  // 10 is the SP a side starts a battle with, so the miss has taken nothing.
  EXPECT_EQ(g_Battle.sides[1].sp, 10);
  EXPECT_TRUE(Banners(1).empty());
}

TEST_F(SkillMembers, MerchantHeartDoublesTheSpAndCostsTheCardItsHp) {
  StartBattle(L"CHR_MERCHANT");
  // Twice 60 would be 120, which makes the limit of 99 visible below.
  g_Battle.sides[0].sp = 60;
  CActionContext action = Action(0, L"SKL_ZMT_MERCHANTHEART", ACTION_RESULT_SUCCESS);
  Run(&action, 128);
  // The script is played in two parts, split at 128, to show that the card is still alive in the
  // first part and pays only in the second.
  EXPECT_GT(GetActiveCard(0)->hp, 0);
  // Drops popups from the first part so that the count below covers the second part alone.
  ClearBattlePopups();
  Run(&action, 1000, 128);
  EXPECT_EQ(g_Battle.sides[0].sp, 99);
  EXPECT_EQ(GetActiveCard(0)->hp, 0);
  ASSERT_EQ(g_BattlePopups.size(), 1u);
  EXPECT_EQ(g_BattlePopups[0].kind, POPUP_DAMAGE);
  // The popup shows a fixed 999 and not the HP the card really had.
  EXPECT_EQ(g_BattlePopups[0].value, 999);
  EXPECT_EQ(g_BattlePopups[0].side, 0);
  EXPECT_EQ(Banners(0), std::vector<std::wstring>{L"Money is worth more than one's life!"});

  StartBattle(L"CHR_MERCHANT");
  const int hp = GetActiveCard(0)->hp;
  // A failed use must leave SP and HP as they were and show neither a popup nor a banner.
  CActionContext failed = Action(0, L"SKL_ZMT_MERCHANTHEART", ACTION_RESULT_FAILURE);
  Run(&failed);
  EXPECT_EQ(g_Battle.sides[0].sp, 10);
  EXPECT_EQ(GetActiveCard(0)->hp, hp);
  EXPECT_TRUE(g_BattlePopups.empty());
  EXPECT_TRUE(Banners(0).empty());
}

TEST_F(SkillMembers, MilitaryBalanceSetsBothSidesToHalfTheirSum) {
  struct Case {
    int sp0, sp1, result, expected0, expected1;
  };
  // Halves are rounded down: 7 + 10 gives 8 each and 0 + 1 gives 0 each, so a point can vanish.
  // The 99 and 99 row shows that the sum is not limited to 99 before it is halved, which would
  // leave 49.
  const Case cases[] = {{7, 10, ACTION_RESULT_SUCCESS, 8, 8},
                        {0, 1, ACTION_RESULT_SUCCESS, 0, 0},
                        {99, 99, ACTION_RESULT_SUCCESS, 99, 99},
                        {7, 10, ACTION_RESULT_FAILURE, 7, 10}};
  for (const Case& c : cases) {
    StartBattle(L"CHR_MERCHANT");
    g_Battle.sides[0].sp = c.sp0;
    g_Battle.sides[1].sp = c.sp1;
    CActionContext action = Action(1, L"SKL_ZMT_MILITARYBALANCE", c.result);
    Run(&action);
    EXPECT_EQ(g_Battle.sides[0].sp, c.expected0);
    EXPECT_EQ(g_Battle.sides[1].sp, c.expected1);
    EXPECT_EQ(Banners(1).size(), c.result == ACTION_RESULT_SUCCESS ? 1u : 0u);
    EXPECT_TRUE(g_BattlePopups.empty());  // no outcome applier: no success or failure popup
  }
}

TEST_F(SkillMembers, ForwardersPlayTheirBaseScriptUnderTheirOwnIdentity) {
  const wchar_t* const pairs[][2] = {{L"SKL_JVS_ENMAKU_PT", L"SKL_JVS_ENMAKU"},
                                     {L"SKL_JVS_SENRIN_PT", L"SKL_JVS_SENRIN"},
                                     {L"SKL_JVS_TATUMAKI_PT", L"SKL_JVS_TATUMAKI"}};
  for (const auto& pair : pairs) {
    const std::string what = WideToUtf8(pair[0]);
    // Holds frame and event kind only, so the two scripts must agree in timing and in the sort of
    // event, but texts and ids are not compared.
    std::vector<std::pair<int, int>> seen[2];
    int ended[2];
    for (int i = 0; i < 2; ++i) {
      StartBattle();
      // A debuff reports success where an attack reports a hit, so the result is chosen from the
      // skill's kind.
      CActionContext action = Action(
          0, pair[i], GetSkillKind(pair[i]) == SKILL_KIND_DEBUFF ? ACTION_RESULT_SUCCESS : ACTION_RESULT_HIT);
      ended[i] = Run(&action);
      for (const CSeenEvent& e : s_Events) seen[i].push_back({e.frame, e.event.kind});
      // Forwarding must not overwrite the action's skill id with the base skill's; code that runs
      // afterwards would see the wrong skill.
      EXPECT_EQ(std::wstring(action.skillId), pair[i]) << what;
    }
    EXPECT_EQ(seen[0], seen[1]) << what;
    EXPECT_EQ(ended[0], ended[1]) << what;
    EXPECT_EQ(GetSkillKind(pair[0]), GetSkillKind(pair[1])) << what;
  }
  // The smoke's status carries the base skill's name, and the forwarder's applier shows its popup.
  StartBattle();
  CActionContext smoke = Action(0, L"SKL_JVS_ENMAKU_PT", ACTION_RESULT_SUCCESS);
  Run(&smoke);
  EXPECT_EQ(CountStatus(1, L"SKL_JVS_ENMAKU"), 1);
  EXPECT_EQ(CountStatus(1, L"SKL_JVS_ENMAKU_PT"), 0);
  ASSERT_EQ(g_BattlePopups.size(), 1u);
  EXPECT_EQ(g_BattlePopups[0].kind, POPUP_SUCCESS);
}

TEST_F(SkillMembers, TheSurpriseAttackPlaysTheBombingRunsWholeTimeline) {
  // Stricter than the forwarder check: event id and text are compared too. A null text is stored
  // as an empty string, because a wstring cannot be built from a null pointer.
  std::vector<std::tuple<int, int, int, std::wstring>> seen[2];
  const wchar_t* ids[2] = {L"SKL_ZMT_IKDBOMB", L"SKL_ZMT_IKDSURPRISE"};
  for (int i = 0; i < 2; ++i) {
    StartBattle();
    CActionContext action = Action(0, ids[i], ACTION_RESULT_HIT);
    EXPECT_EQ(Run(&action), 193);
    for (const CSeenEvent& e : s_Events)
      seen[i].push_back({e.frame, e.event.kind, e.event.id, e.event.text ? e.event.text : L""});
  }
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(SkillMembers, ASwitchedInCardWithASurpriseAttackQueuesItAfterTheSwitch) {
  for (const wchar_t* card : {L"CHR_IKKADU", L"CHR_BREKKON"}) {
    StartBattle();
    CBattleSide& own = g_Battle.sides[0];
    // Copying the active card fills in every field of the second one; only its id and key are then
    // replaced, so the two cards remain distinguishable.
    own.cards[1] = own.cards[0];
    std::wcsncpy(own.cards[1].characterId, card, 63);
    own.cards[1].cardKey = 77;
    own.cardCount = 2;
    // Emptied so that the single entry expected after the switch can only have been queued by it.
    g_Battle.flow.resolution.queue.clear();
    CActionContext change{};
    change.side = 0;
    std::wcscpy(change.skillId, L"SKL_CMN_CHANGE");
    // Index of the card to bring in, matching the slot filled above.
    change.target = 1;
    Run(&change);
    ASSERT_EQ(g_Battle.flow.resolution.queue.size(), 1u) << WideToUtf8(card);
    const std::wstring queued = g_Battle.flow.resolution.queue[0].skillId;
    EXPECT_EQ(queued, std::wstring(card) == L"CHR_IKKADU" ? L"SKL_ZMT_IKDSURPRISE" : L"SKL_ZMT_BKOSURPRISE");
  }
}

TEST_F(SkillMembers, TypeChangesTakeTheLastOfBirdPlaneAndModeChangeInThatOrder) {
  auto status = [](const wchar_t* name) {
    CStatusEffect s;
    MakeStatusEffect(&s, name);
    return s;
  };
  struct Case {
    std::vector<const wchar_t*> held;
    int type;
  };
  // The order in which the statuses are held does not matter: bird with plane gives power both
  // ways round. Mode change outranks both, so it gives speed even when it was added before the
  // plane.
  const Case cases[] = {
      {{L"SKL_ZMT_ITSBIRD"}, CTYPE_SPEED},
      {{L"SKL_ZMT_ITSPLANE"}, CTYPE_POWER},
      {{L"SKL_ZMT_ITSBIRD", L"SKL_ZMT_ITSPLANE"}, CTYPE_POWER},
      {{L"SKL_ZMT_ITSPLANE", L"SKL_ZMT_ITSBIRD"}, CTYPE_POWER},
      {{L"SKL_ZMT_MODECHANGE", L"SKL_ZMT_ITSPLANE"}, CTYPE_SPEED},
      {{L"SKL_ZMT_ITSPLANE", L"SKL_ZMT_ITSBIRD", L"SKL_ZMT_MODECHANGE"}, CTYPE_SPEED},
  };
  for (const Case& c : cases) {
    std::vector<CStatusEffect> list;
    for (const wchar_t* name : c.held) list.push_back(status(name));
    // A technique card, so every change shows.
    EXPECT_EQ(GetCharacterType(L"CHR_IKKADU", &list), c.type);
  }
}

}  // namespace
