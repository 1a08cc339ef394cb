// The rules the scripts of the two groups add at f128: statuses with their fields and stack
// limits, banners with their texts and sides, the chances drawn only after their gates, the
// magics that leave cards at 1 HP, the recoil banner and the boss's screen flash.
#include <algorithm>
#include <cstring>

#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "data/random_table.h"
#include "platform/os/os.h"
#include "script_fixture.h"

namespace {

// The first card of each party is the one in play. Side 0 plays kParty0 and side 1 plays kParty1
// in the tests below.
const std::vector<CTestCard> kParty0 = {{L"CHR_FIZZANI_MC", 25}, {L"CHR_FENNORY_F", 25}};
const std::vector<CTestCard> kParty1 = {{L"CHR_ROBO", 25}, {L"CHR_ULMINA", 25}};

// Stat flags as letters: A attack, D defense, S speed, X dexterity, L luck.
struct Flags {
  // Letters must be written in the order A, D, S, X, L, because FlagLetters produces them so. "DS"
  // can match, but "SD" could not.
  const char* up;
  const char* upUp;
  const char* down;
  const char* downDown;
};

// Takes the array by reference, so an array with another number of stats won't compile.
std::string FlagLetters(const bool (&flags)[CARD_STAT_COUNT]) {
  // Placed by stat index, so this list has to follow the order of the card stats.
  static const char kLetters[CARD_STAT_COUNT] = {'A', 'D', 'S', 'X', 'L'};
  std::string s;
  for (int stat = 0; stat < CARD_STAT_COUNT; ++stat) {
    if (flags[stat]) s += kLetters[stat];
  }
  return s;
}

// Looks at f128 alone, where the rules are applied. Side and text must both match exactly, and a
// trace with nothing at f128 gives false.
bool HasBanner(const CScriptTrace& trace, int side, const wchar_t* text) {
  if (!trace.frames.count(128)) return false;
  const auto& banners = trace.frames.at(128).banners;
  return std::find(banners.begin(), banners.end(), std::make_pair(side, std::wstring(text))) != banners.end();
}

// Counts the banners of both sides together, so an expected count of 1 also rules out a stray
// banner on the other side.
size_t BannerCount(const CScriptTrace& trace) {
  return trace.frames.count(128) ? trace.frames.at(128).banners.size() : 0;
}

// Each test begins with a battle already running. Tests that need a clean state in between call
// StartBattle again, because statuses and HP carry over from one run to the next.
class ScriptRules : public SkillScriptTest {
 protected:
  void SetUp() override {
    // The base has to come first, since it builds the tables and the sound device the battle is
    // started with.
    SkillScriptTest::SetUp();
    StartBattle(kParty0, kParty1);
  }
  // The next draws of the shared table come up as given (0 passes any chance, 99 fails it).
  void NextDraws(std::initializer_list<int> values) {
    // Writes from the current cursor on and wraps at the end of the table. The shared cursor
    // itself stays put, so a test can still count the draws by how far it moves. Call it right
    // before the run, after anything else that may draw.
    int at = g_RandomCursor;
    for (int v : values) {
      g_RandomTable[at] = v;
      at = (at + 1) % RANDOM_TABLE_SIZE;
    }
  }
  // Builds the action at the time of the call, so it carries the card then in play. With the
  // default amount of 0 it holds no hit.
  CScriptTrace RunSkill(int side, const wchar_t* id, int result, int amount = 0) {
    CActionContext action = Action(side, id, result, amount);
    return Run(&action);
  }
};

// One status rule that has no chance attached. The table covers damage skills, gated by hit or
// miss, and the rest, gated by success or failure.
struct StatusRow {
  const wchar_t* id;
  int passes, fails;  // results that pass and fail the gate
  bool onFoe;
  // Usually the same as the skill's identifier, but SKL_FNR_SNOWTHAW_HOLD gives a status named
  // FNR_SNOWTHAW_HOLD.
  const wchar_t* status;
  Flags flags;
  // Compared as stored, -1 included. SKL_ETC_FZNALONE is the row that counts uses, with 2 uses and
  // -1 turns.
  int turns, uses;
  const wchar_t* banner;  // null: none
};

// clang-format off
const StatusRow kStatusRows[] = {
    {L"SKL_ETC_BODRNUBBORUSH", ACTION_RESULT_HIT,     ACTION_RESULT_MISS,    true,  L"SKL_ETC_BODRNUBBORUSH", {"", "", "D", ""},   -1, -1, L"Trampled on, defense down!"},
    {L"SKL_ETC_NUBBORUSH",     ACTION_RESULT_HIT,     ACTION_RESULT_MISS,    true,  L"SKL_ETC_NUBBORUSH",     {"", "", "D", ""},   -1, -1, L"Trampled on, defense down!"},
    {L"SKL_ETC_GONKOWARP",     ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_ETC_GONKOWARP",     {"", "X", "", ""},    4, -1, L"Extreme focus gained!"},
    {L"SKL_ETC_OXMDBNPOWER",   ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, true,  L"SKL_ETC_OXMDBNPOWER",   {"", "", "", "DS"},   4, -1, L"Extreme pressure, abilities down!"},
    {L"SKL_ETC_OXMDROSSAMIN",  ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, true,  L"SKL_ETC_OXMDROSSAMIN",  {"", "", "", "X"},    4, -1, L"Dazed and unable to focus!"},
    {L"SKL_ETC_YEMMHERO",      ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_ETC_YEMMHERO",      {"", "", "", ""},     3, -1, L"Pre-emptive attack!"},
    {L"SKL_ETC_RUNABOUT",      ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_ETC_RUNABOUT",      {"", "", "", ""},     3, -1, L"Pre-emptive attack!"},
    {L"SKL_ETC_FZNALONE",      ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_ETC_FZNALONE",      {"", "", "", ""},    -1,  2, L"Covered self in shell of solitude!"},
    {L"SKL_FNR_ACCELERATOR",   ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_ACCELERATOR",   {"", "", "", ""},     4, -1, L"Pre-emptive attack!"},
    {L"SKL_FNR_BIBANG_BOOT",   ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_BIBANG_BOOT",   {"", "", "", ""},     2, -1, L"Tremendous energy gathers!"},
    {L"SKL_FNR_EARTHLIGHT",    ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_EARTHLIGHT",    {"", "ADS", "", ""},  6, -1, L"Planet's energy increases abilities!"},
    {L"SKL_FNR_ULMINACHAIN",   ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, true,  L"SKL_FNR_ULMINACHAIN",   {"", "", "", ""},     3, -1, L"Chained!"},
    {L"SKL_FNR_ICEMIRROR",     ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_ICEMIRROR",     {"", "", "", ""},     1, -1, L"Deflecting enemy's bullet attacks!"},
    {L"SKL_FNR_ZENKFLAME",     ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, true,  L"SKL_FNR_ZENKFLAME",     {"", "", "D", ""},    4, -1, L"Heat! Defense decreased!"},
    {L"SKL_FNR_LOCKON",        ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_LOCKON",        {"", "X", "", ""},    4, -1, L"Dexterity increased!"},
    {L"SKL_FNR_GIMMORABIT",    ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"SKL_FNR_GIMMORABIT",    {"", "X", "D", ""},   4, -1, L"Traded defense for dexterity!"},
    {L"SKL_FNR_MEZZUNTOKKEN",  ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, true,  L"SKL_FNR_MEZZUNTOKKEN",  {"", "", "", ""},     3, -1, L"Actions sealed!"},
    {L"SKL_FNR_SNOWTHAW_HOLD", ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, false, L"FNR_SNOWTHAW_HOLD",     {"", "D", "", ""},    1, -1, nullptr},
};
// clang-format on

TEST_F(ScriptRules, EachStatusComesWithItsFieldsAndBannerOnlyThroughItsGateAndStacksOnce) {
  for (const StatusRow& row : kStatusRows) {
    SCOPED_TRACE(WideToUtf8(row.id));
    // A status held from the row before could alter this row's flags or count.
    StartBattle(kParty0, kParty1);
    // Side 1 uses the skill, so a status on the foe must land on side 0 and the user's own on side
    // 1.
    const int side = 1, target = row.onFoe ? 0 : 1, other = row.onFoe ? 1 : 0;
    const int cursor = g_RandomCursor;

    CScriptTrace trace = RunSkill(side, row.id, row.passes, 5);
    // Fatal, because the lines below follow the pointer FindStatus returns, which would be null.
    ASSERT_EQ(CountStatus(target, row.status), 1);
    EXPECT_EQ(CountStatus(other, row.status), 0);
    // Refers into the side's list, so all fields are checked before the second run below can
    // change it.
    const CStatusEffect& s = *FindStatus(target, row.status);
    // All four flag groups are compared, the empty ones too, so a stat changed in the wrong
    // direction or strength is noticed.
    EXPECT_EQ(FlagLetters(s.up), row.flags.up);
    EXPECT_EQ(FlagLetters(s.upUp), row.flags.upUp);
    EXPECT_EQ(FlagLetters(s.down), row.flags.down);
    EXPECT_EQ(FlagLetters(s.downDown), row.flags.downDown);
    EXPECT_EQ(s.durationTurns, row.turns);
    EXPECT_EQ(s.uses, row.uses);
    EXPECT_EQ(s.spPerTurn, 0);
    if (row.banner) {
      // The banner belongs to the side that holds the status, whether that is the user or the foe.
      EXPECT_TRUE(HasBanner(trace, target == side ? side : target, row.banner));
    }
    EXPECT_EQ(BannerCount(trace), row.banner ? 1u : 0u);
    // Compares the cursor before and after: a single needless draw would shift the results of all
    // chances drawn later in a battle.
    EXPECT_EQ(g_RandomCursor, cursor) << "a rule without a chance drew from the table";

    // A second success while it is held adds nothing, and the banner shows again.
    trace = RunSkill(side, row.id, row.passes, 5);
    EXPECT_EQ(CountStatus(target, row.status), 1);
    EXPECT_EQ(BannerCount(trace), row.banner ? 1u : 0u);

    // The status from the runs above is still held, so the failing gate needs a new battle for its
    // count of 0 to mean something.
    StartBattle(kParty0, kParty1);
    trace = RunSkill(side, row.id, row.fails);
    EXPECT_EQ(CountStatus(target, row.status), 0);
    EXPECT_EQ(BannerCount(trace), 0u);
  }
}

// A status that needs both a passed gate and a lucky draw. All of these land on the foe, and the
// skill is used by side 0.
struct ChanceRow {
  const wchar_t* id;
  int passes, fails;
  const wchar_t* status;  // on the foe
  // The one flag group that may be set; the test expects the other three to be empty.
  const char* down;
  int turns;
  const wchar_t* banner;
  const wchar_t* before;  // a status that comes before the chance on the same gate (null: none)
};

const ChanceRow kChanceRows[] = {
    {L"SKL_FNR_GODKNOWS", ACTION_RESULT_HIT, ACTION_RESULT_MISS, L"SKL_FNR_GODKNOWS", "D", -1,
     L"Took a hard beating, defense down!", nullptr},
    {L"SKL_FNR_SUNLIGHT", ACTION_RESULT_HIT, ACTION_RESULT_MISS, L"SKL_FNR_SUNLIGHT", "S", -1,
     L"Movement slowed!", nullptr},
    {L"SKL_FNR_ROBOFINGER", ACTION_RESULT_HIT, ACTION_RESULT_MISS, L"SKL_FNR_ROBOFINGER", "", 3,
     L"Staggered and immobilized!", nullptr},
    {L"SKL_ETC_HZLFLOWER", ACTION_RESULT_SUCCESS, ACTION_RESULT_FAILURE, L"SKL_ETC_HZLFLOWER_STAN", "", 3,
     L"Also fell asleep, immobilized!", L"SKL_ETC_HZLFLOWER"},
};

TEST_F(ScriptRules, AChanceIsDrawnOnlyAfterItsGateAndDecidesItsStatusAndBannerTogether) {
  // The chances: 50 %, 50 %, 25 % and 30 %; a draw of 0 passes each, 99 fails each.
  for (const ChanceRow& row : kChanceRows) {
    SCOPED_TRACE(WideToUtf8(row.id));
    // The gate passes and the draw comes up.
    StartBattle(kParty0, kParty1);
    int cursor = g_RandomCursor;
    // A draw of 0 is below all four chances, so the status has to appear.
    NextDraws({0});
    CScriptTrace trace = RunSkill(0, row.id, row.passes, 5);
    // Exactly one step, with the same wrap as the table. A chance drawn twice would move the
    // cursor by 2.
    EXPECT_EQ(g_RandomCursor, (cursor + 1) % RANDOM_TABLE_SIZE);
    ASSERT_EQ(CountStatus(1, row.status), 1);
    const CStatusEffect& s = *FindStatus(1, row.status);
    EXPECT_EQ(FlagLetters(s.down), row.down);
    EXPECT_EQ(FlagLetters(s.up) + FlagLetters(s.upUp) + FlagLetters(s.downDown), "");
    EXPECT_EQ(s.durationTurns, row.turns);
    // Looks for the one banner and doesn't count them, because SKL_ETC_HZLFLOWER shows the banner
    // of its first status on the same frame.
    EXPECT_TRUE(HasBanner(trace, 1, row.banner));

    // The gate passes, the draw fails: no status, no banner of the chance.
    StartBattle(kParty0, kParty1);
    cursor = g_RandomCursor;
    NextDraws({99});
    trace = RunSkill(0, row.id, row.passes, 5);
    // A failed chance uses up its draw just as a passed one does.
    EXPECT_EQ(g_RandomCursor, (cursor + 1) % RANDOM_TABLE_SIZE);
    EXPECT_EQ(CountStatus(1, row.status), 0);
    EXPECT_FALSE(HasBanner(trace, 1, row.banner));

    // The gate fails: nothing is drawn.
    StartBattle(kParty0, kParty1);
    cursor = g_RandomCursor;
    // No draws are prepared, as the cursor must not move at all.
    trace = RunSkill(0, row.id, row.fails);
    EXPECT_EQ(g_RandomCursor, cursor);
    EXPECT_EQ(CountStatus(1, row.status), 0);
    EXPECT_EQ(BannerCount(trace), 0u);

    // True for the SKL_ETC_HZLFLOWER row alone.
    if (row.before) {
      // The first status is refused while held, yet its banner shows and the chance is drawn.
      StartBattle(kParty0, kParty1);
      CStatusEffect held;
      MakeStatusEffect(&held, row.before);
      // Puts the first status on the foe before the skill runs, so the script's own attempt to add
      // it meets one already held.
      AddStatusEffect(1, held, 0);
      cursor = g_RandomCursor;
      NextDraws({0});
      trace = RunSkill(0, row.id, row.passes);
      EXPECT_EQ(CountStatus(1, row.before), 1);
      // This text belongs to SKL_ETC_HZLFLOWER. Another row with a status before its chance would
      // need a banner field of its own.
      EXPECT_TRUE(HasBanner(trace, 1, L"Surprised by scent, defense down!"));
      EXPECT_EQ(g_RandomCursor, (cursor + 1) % RANDOM_TABLE_SIZE);
      EXPECT_EQ(CountStatus(1, row.status), 1);
    }
  }
}

// Two statuses with different gates: the user's own comes even with a failure, the foe's needs a
// success. The user loses defense by one step (down), the foe by the stronger one (downDown).
TEST_F(ScriptRules, TheRageFlameBurnsTheUserWhateverTheResultAndTheFoeOnlyOnSuccess) {
  CScriptTrace trace = RunSkill(0, L"SKL_FNR_ZENKFLAME_RG", ACTION_RESULT_FAILURE);
  ASSERT_NE(FindStatus(0, L"SKL_FNR_ZENKFLAME_RG_ME"), nullptr);
  EXPECT_EQ(FlagLetters(FindStatus(0, L"SKL_FNR_ZENKFLAME_RG_ME")->down), "D");
  EXPECT_EQ(FindStatus(0, L"SKL_FNR_ZENKFLAME_RG_ME")->durationTurns, 4);
  EXPECT_EQ(FindStatus(1, L"SKL_FNR_ZENKFLAME_RG_YOU"), nullptr);
  EXPECT_TRUE(HasBanner(trace, 0, L"Self heat!"));
  EXPECT_EQ(BannerCount(trace), 1u);

  // The user's status from the first run must be gone, or finding it after the success would prove
  // nothing.
  StartBattle(kParty0, kParty1);
  trace = RunSkill(0, L"SKL_FNR_ZENKFLAME_RG", ACTION_RESULT_SUCCESS);
  ASSERT_NE(FindStatus(1, L"SKL_FNR_ZENKFLAME_RG_YOU"), nullptr);
  EXPECT_EQ(FlagLetters(FindStatus(1, L"SKL_FNR_ZENKFLAME_RG_YOU")->downDown), "D");
  EXPECT_EQ(FindStatus(1, L"SKL_FNR_ZENKFLAME_RG_YOU")->durationTurns, 4);
  EXPECT_NE(FindStatus(0, L"SKL_FNR_ZENKFLAME_RG_ME"), nullptr);
  EXPECT_TRUE(HasBanner(trace, 0, L"Self heat!"));
  EXPECT_TRUE(HasBanner(trace, 1, L"Enemy heat!"));
}

// On success the damage is worked out from the foe's HP and not from the action, whose amount
// stays 0. From 57 HP that is 56, leaving 1. The user's status and banner are expected in all four
// cases.
TEST_F(ScriptRules, MagicalPowerLeavesTheFoeAtOneHpAndAlwaysCostsTheUser) {
  const wchar_t* const kPenalty = L"Cost of using magic! Penalty to SP!";
  struct Case {
    const char* what;
    int result;
    int foeHp;       // -1: the foe has no card in play
    int popupValue;  // -1: no damage popup
    // Read from the first card even when it isn't in play, which is how the third case shows that
    // its 57 HP were left alone.
    int foeHpAfter;
    int applierCalls;
  };
  const Case cases[] = {
      {"success on 57 HP", ACTION_RESULT_SUCCESS, 57, 56, 1, 0},
      {"success on 1 HP", ACTION_RESULT_SUCCESS, 1, 0, 1, 0},
      {"success with no foe in play", ACTION_RESULT_SUCCESS, -1, -1, 57, 0},
      {"failure", ACTION_RESULT_FAILURE, 57, -1, 57, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartBattle(kParty0, kParty1);
    // The HP is set to 57 in the case without a foe as well, to give the check afterwards a known
    // value.
    g_Battle.sides[1].cards[0].hp = c.foeHp < 0 ? 57 : c.foeHp;
    if (c.foeHp < 0) g_Battle.sides[1].activeCard = -1;
    const CScriptTrace trace = RunSkill(0, L"SKL_ETC_FZNPOWER", c.result);
    const CScriptFrameRecord at128 = trace.frames.at(128);
    // Values are taken from the live popup list, because the trace keeps just side and kind.
    // StartBattle emptied the list, so it holds this run's popups.
    std::vector<int> damagePopups;
    for (const CBattlePopup& p : g_BattlePopups) {
      if (p.kind == POPUP_DAMAGE && p.side == 1) damagePopups.push_back(p.value);
    }
    EXPECT_EQ(damagePopups, c.popupValue < 0 ? std::vector<int>{} : std::vector<int>{c.popupValue});
    EXPECT_EQ(g_Battle.sides[1].cards[0].hp, c.foeHpAfter);
    // The hurt motion goes with the popup, so it is expected in the two cases that show one.
    if (c.popupValue >= 0) {
      EXPECT_TRUE(
          std::count(at128.motions.begin(), at128.motions.end(), std::make_pair(1, int(CARD_MOTION_HURT))));
    }
    // The kind's applier steps in when the skill fails; on success the script deals with the foe
    // itself.
    EXPECT_EQ(at128.applierCalls, c.applierCalls);
    ASSERT_NE(FindStatus(0, L"SKL_ETC_FZNPOWER"), nullptr);
    EXPECT_EQ(FindStatus(0, L"SKL_ETC_FZNPOWER")->durationTurns, 6);
    EXPECT_TRUE(HasBanner(trace, 0, kPenalty));
    EXPECT_EQ(BannerCount(trace), 1u);
  }
}

// Different HP on the two sides tell the popups apart: the foe drops from 120 to 1 and shows 119,
// the user from 80 to 1 and shows 79. Position 0 in the list has to be the foe's.
TEST_F(ScriptRules, StargazingLeavesBothCardsAtOneHpTheFoesFirst) {
  g_Battle.sides[0].cards[0].hp = 80;
  g_Battle.sides[1].cards[0].hp = 120;
  CScriptTrace trace = RunSkill(0, L"SKL_ETC_FZNSTARGAZER", ACTION_RESULT_SUCCESS);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 1);
  EXPECT_EQ(g_Battle.sides[1].cards[0].hp, 1);
  // Fatal, as the entries are read by index right after.
  ASSERT_EQ(g_BattlePopups.size(), 2u);
  EXPECT_EQ(g_BattlePopups[0].side, 1);
  EXPECT_EQ(g_BattlePopups[0].value, 119);
  EXPECT_EQ(g_BattlePopups[1].side, 0);
  EXPECT_EQ(g_BattlePopups[1].value, 79);
  EXPECT_TRUE(HasBanner(trace, 0, L"Sustained heavy damage!"));
  EXPECT_TRUE(HasBanner(trace, 1, L"Sustained heavy damage!"));
  EXPECT_EQ(trace.frames.at(128).applierCalls, 0);

  // A side whose card already left play is left alone: no HP, no popup, no banner for it.
  StartBattle(kParty0, kParty1);
  // With no active card on side 1, the popup and banner that remain have to be the user's.
  g_Battle.sides[1].activeCard = -1;
  trace = RunSkill(0, L"SKL_ETC_FZNSTARGAZER", ACTION_RESULT_SUCCESS);
  ASSERT_EQ(g_BattlePopups.size(), 1u);
  EXPECT_EQ(g_BattlePopups[0].side, 0);
  EXPECT_EQ(BannerCount(trace), 1u);
  EXPECT_EQ(g_Battle.sides[0].cards[0].hp, 1);

  // Anything but a success shows the kind's outcome and touches no HP.
  StartBattle(kParty0, kParty1);
  // The HP the new battle starts with, read before the run so that it can be compared afterwards.
  const int hp = g_Battle.sides[1].cards[0].hp;
  trace = RunSkill(0, L"SKL_ETC_FZNSTARGAZER", ACTION_RESULT_FAILURE);
  EXPECT_EQ(trace.frames.at(128).applierCalls, 1);
  EXPECT_EQ(g_Battle.sides[1].cards[0].hp, hp);
  EXPECT_EQ(BannerCount(trace), 0u);
}

// The user is on side 1, and its own side has to show the banner. A hit with 40 damage brings it,
// a miss with no damage does not.
TEST_F(ScriptRules, TheThunderPunchSaysItsPartsCameOffOnlyWhenItsRecoilWasDealt) {
  CScriptTrace trace = RunSkill(1, L"SKL_ETC_ROBOTHUNDER", ACTION_RESULT_HIT, 40);
  EXPECT_TRUE(HasBanner(trace, 1, L"Parts detached!"));
  StartBattle(kParty0, kParty1);
  trace = RunSkill(1, L"SKL_ETC_ROBOTHUNDER", ACTION_RESULT_MISS);
  EXPECT_EQ(BannerCount(trace), 0u);
}

// The flash rises over the 56 frames from 72 to 128, so at 100 it is 28 / 56 = 0.5. It then falls
// by 1/16 a frame: 15/16 at 129, 8/16 at 136 and 0 at 144. Both sides are run because the timing
// must not depend on who uses the skill.
TEST_F(ScriptRules, TheBossFinisherWhitensTheScreenToFullOnTheDamageFrameAndClearsItBy144) {
  for (int side = 0; side < 2; ++side) {
    StartBattle(kParty0, kParty1);
    // The flash is set to zero by hand, so the zero expected at f71 doesn't depend on what an
    // earlier run left.
    g_Battle.screenFlash = 0.0f;
    const CScriptTrace trace = RunSkill(side, L"SKL_ETC_JOVUEND", ACTION_RESULT_HIT, 5);
    EXPECT_FLOAT_EQ(trace.flash[71], 0.0f);
    EXPECT_FLOAT_EQ(trace.flash[72], 0.0f);
    EXPECT_FLOAT_EQ(trace.flash[100], 0.5f);
    EXPECT_FLOAT_EQ(trace.flash[128], 1.0f);
    EXPECT_FLOAT_EQ(trace.flash[129], 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(trace.flash[136], 0.5f);
    EXPECT_FLOAT_EQ(trace.flash[144], 0.0f);
    // The last frame on which the script is busy, checked to show that the flash hasn't come back.
    EXPECT_FLOAT_EQ(trace.flash[192], 0.0f);
  }
}

}  // namespace
