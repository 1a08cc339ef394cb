// Every juvessa and zummet script against the common timeline, and every rule row (status with
// its fields and stack limit, banner with its text and side) against its gate.
#include <cwchar>
#include <filesystem>
#include <set>
#include <string>

#include "battle/banners.h"
#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "data/skill_table.h"
#include "platform/os/os.h"
#include "script_fixture.h"

namespace {

// The prefixes are compared over exactly their 8 characters, so whatever follows the second
// underscore is accepted. Both loops over the binding table use this to leave the other groups'
// skills out.
bool IsOurs(const wchar_t* id) {
  return std::wcsncmp(id, L"SKL_JVS_", 8) == 0 || std::wcsncmp(id, L"SKL_ZMT_", 8) == 0;
}

// Turns a path as the scripts write it into one that can be looked up from the working directory.
// With the input .\a\b.wav the slashes are changed first, giving ./a/b.wav, and then the prefix
// goes, leaving a/b.wav. No byte of a multi-byte UTF-8 character equals a backslash, so replacing
// byte by byte keeps non-ASCII names intact.
std::string TreePath(const std::wstring& path) {
  std::string p = WideToUtf8(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  // Searching backwards from position 0 tests only the start of the string, so a "./" further in
  // stays. This has to follow the slash replacement, or a leading ".\" would not be recognised.
  if (p.rfind("./", 0) == 0) p.erase(0, 2);
  return p;
}

// Decides two things for the tests: which pair of results a skill is run with (hit and miss, or
// success and failure), and whether its outcome event must be damage or an applier.
bool IsAttack(int kind) {
  return kind == SKILL_KIND_SINGLE_HIT || kind == SKILL_KIND_BULLET_RAIN || kind == SKILL_KIND_CLOSE_COMBAT;
}

// The result under which a skill's rules pass: a hit for attacks, a success otherwise.
int Passing(const wchar_t* id) {
  return IsAttack(GetSkillKind(id)) ? ACTION_RESULT_HIT : ACTION_RESULT_SUCCESS;
}
// The counterpart of Passing: a miss for attacks, a failure for the rest.
int Failing(const wchar_t* id) {
  return IsAttack(GetSkillKind(id)) ? ACTION_RESULT_MISS : ACTION_RESULT_FAILURE;
}

// The skills that apply no outcome at all.
const std::set<std::wstring> kNoOutcome = {L"SKL_ZMT_MERCHANTHEART", L"SKL_ZMT_MILITARYBALANCE",
                                           L"SKL_ZMT_BKOEMBRASURE"};

class ScriptRows : public SkillScriptTest {};

// Plays each bound script of the two groups once from each side and checks the recorded events
// against fixed frames: the first at 32, the outcome at 128, the end at 193. It also looks up on
// disk the images and sounds the events name, so it must run from the folder that holds them.
TEST_F(ScriptRows, EveryScriptActsAtFrame32AppliesItsOutcomeAtFrame128AndEndsAtFrame193) {
  int scripts = 0;
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    // A binding without a script name has nothing to run, and it is left out of the count checked
    // at the end.
    if (!IsOurs(b.skillId) || !b.scriptName) continue;
    ++scripts;
    const std::string id = WideToUtf8(b.skillId);
    for (int side = 0; side < 2; ++side) {
      StartBattle();
      // The special flag is set so that events depending on it, such as the banners in
      // kFlagBanners, also run and fall under the checks below.
      CActionContext action = Action(side, b.skillId, Passing(b.skillId), 1);
      ASSERT_NE(FindSkillScript(b.skillId), nullptr) << id;
      EXPECT_NE(FindSkillScript(b.skillId), &UnimplementedSkillScript) << id;
      // Run starts at frame 1 and gives the first frame on which the script returned false, so 193
      // means that it kept running through frame 192. A script that never ended would give 400.
      EXPECT_EQ(Run(&action), 193) << id;
      // The checks below read s_Events[0], so an empty recording has to end the test here.
      ASSERT_FALSE(s_Events.empty()) << id;
      // Nothing before the act pose, which turns the acting card.
      EXPECT_EQ(s_Events[0].frame, 32) << id;
      EXPECT_EQ(s_Events[0].event.kind, SCRIPT_EVENT_MOTION) << id;
      EXPECT_EQ(s_Events[0].event.id, CARD_MOTION_ACT) << id;
      EXPECT_EQ(s_Events[0].side, side) << id;

      const std::vector<CSeenEvent> outcomes = Seen(SCRIPT_EVENT_OUTCOME);
      if (kNoOutcome.count(b.skillId)) {
        EXPECT_TRUE(outcomes.empty()) << id;
      } else {
        // Exactly one outcome is wanted: a second would apply the skill twice, and with none the
        // reads of outcomes[0] would be out of range.
        ASSERT_EQ(outcomes.size(), 1u) << id;
        EXPECT_EQ(outcomes[0].frame, 128) << id;
        EXPECT_EQ(outcomes[0].event.id,
                  IsAttack(GetSkillKind(b.skillId)) ? SCRIPT_OUTCOME_DAMAGE : SCRIPT_OUTCOME_APPLIER)
            << id;
      }
      for (const CSeenEvent& e : s_Events) {
        // Nothing may start after the outcome frame; from 129 to 192 the script only keeps the
        // action running.
        EXPECT_LE(e.frame, 128) << id;
        if (e.event.kind == SCRIPT_EVENT_OBJECT) {
          EXPECT_NE(e.event.mover, nullptr) << id;
          // For an object event the id is its number of image frames, which the loop below uses as
          // its bound. An id of 3 asks for images 00, 01 and 02.
          EXPECT_GE(e.event.id, 1) << id;
          // Every frame the object loads is in the tree.
          for (int f = 0; f < e.event.id; ++f) {
            // Frame numbers have at least two digits: 7 becomes 07.bmp and 12 stays 12.bmp. The
            // event's text is the part of the path between the object folder and the number.
            const std::string file = "texture/オブジェクト/" + TreePath(e.event.text) + (f < 10 ? "0" : "") +
                                     std::to_string(f) + ".bmp";
            EXPECT_TRUE(std::filesystem::exists(file)) << id << ": " << file;
          }
          if (std::wcsncmp(b.skillId, L"SKL_ZMT_", 8) == 0) {
            // The vehicles and what they fire: on the acting side, mirrored, no angle.
            EXPECT_EQ(e.side, side) << id;
            EXPECT_TRUE(e.event.mirror) << id;
            // An angle of two full turns, about 12.566, or more stands for no angle, so a real
            // direction below that fails here.
            EXPECT_GE(e.event.angle, 4.0f * 3.14159265f) << id;
          }
        }
        if (e.event.kind == SCRIPT_EVENT_SOUND) {
          // Unlike an object's text, a sound's text is already the whole relative path with its
          // extension, so nothing is added to it.
          EXPECT_TRUE(std::filesystem::exists(TreePath(e.event.text)))
              << id << ": " << TreePath(e.event.text);
        }
        if (e.event.kind == SCRIPT_EVENT_ANIMATION) {
          EXPECT_GT(e.event.id, 0) << id;
          EXPECT_GT(e.event.scale, 0.0f) << id;
        }
      }
    }
  }
  // Scripts are counted once per skill, not per side, so the total is 99. Without this check, a
  // binding that lost its script name would be skipped above and go unnoticed.
  EXPECT_EQ(scripts,
            43 + 56);  // every identifier of both groups but SKL_JVS_IVDBOMB_HY, registered with none
}

// A status row: the skill, the side that receives it, its name, fields, stack limit and the
// banner that follows it.
struct CStatusRow {
  const wchar_t* skill;
  // Relative to the acting side, like bannerSide, so that one row serves both actors.
  int side;  // SCRIPT_OWN or SCRIPT_FOE
  // Can differ from the skill: SKL_JVS_ENMAKU_PT gives the status SKL_JVS_ENMAKU, and
  // SKL_JVS_LOVETOUCH gives one name to its user and another to the foe.
  const wchar_t* name;
  const char*
      stats;  // "A++ D+ S--": attack, defense, speed, dexterity (X), luck; + up, ++ upUp, - down, -- downDown
  int turns;
  // How many statuses of this name the side may hold at once. The test uses the skill once more
  // than this, so the row with 99 runs its script 100 times for each actor.
  int stack;
  int sp;
  const wchar_t* banner;
  // Kept apart from side because the two can differ: SKL_JVS_HZLZUMMET puts its status on the foe
  // but shows its banner on the user's side.
  int bannerSide;
};

// A skill that gives a status to both sides has a row for each, as SKL_JVS_LOVETOUCH and
// SKL_ZMT_VERTICALCUPID do. An empty stats text means that no stat flag may be set.
const CStatusRow kStatusRows[] = {
    {L"SKL_JVS_DREAMSTAR", SCRIPT_FOE, L"SKL_JVS_DREAMSTAR", "S-- X--", 4, 1, 0,
     L"Charmed, lowering abilities!", SCRIPT_FOE},
    {L"SKL_JVS_ENMAKU", SCRIPT_FOE, L"SKL_JVS_ENMAKU", "S-", 4, 1, 0, L"Covered in smoke, speed down!",
     SCRIPT_FOE},
    {L"SKL_JVS_ENMAKU_PT", SCRIPT_FOE, L"SKL_JVS_ENMAKU", "S-", 4, 1, 0, L"Covered in smoke, speed down!",
     SCRIPT_FOE},
    {L"SKL_JVS_LOVETOUCH", SCRIPT_OWN, L"SKL_JVS_LOVETOUCH_ME", "", 4, 1, 0, L"Something budded!",
     SCRIPT_OWN},
    {L"SKL_JVS_LOVETOUCH", SCRIPT_FOE, L"SKL_JVS_LOVETOUCH_YOU", "", 4, 1, 0, L"Something budded!",
     SCRIPT_FOE},
    {L"SKL_JVS_YVREKREFRACTOR", SCRIPT_OWN, L"SKL_JVS_YVREKREFRACTOR", "", 1, 1, 0,
     L"Deflecting enemy bullet attacks!", SCRIPT_OWN},
    {L"SKL_JVS_PANEL", SCRIPT_OWN, L"SKL_JVS_PANEL", "X++", 4, 1, 0, L"Dexterity greatly increased!",
     SCRIPT_OWN},
    {L"SKL_JVS_HZLZUMMET", SCRIPT_FOE, L"SKL_JVS_HZLZUMMET", "", 3, 1, 0, L"Trapped in cage!", SCRIPT_OWN},
    {L"SKL_JVS_IVDFLAME", SCRIPT_FOE, L"SKL_JVS_IVDFLAME", "D-", 3, 1, 0, L"Blazing, defense down!",
     SCRIPT_FOE},
    {L"SKL_JVS_IVDWASURERU", SCRIPT_OWN, L"SKL_JVS_IVDWASURERU", "", 4, 1, 2, L"SP Bonus!", SCRIPT_OWN},
    {L"SKL_JVS_STEALTH", SCRIPT_OWN, L"SKL_JVS_STEALTH", "", 4, 1, 0, L"Melded into background!", SCRIPT_OWN},
    {L"SKL_ZMT_ARMS", SCRIPT_OWN, L"SKL_ZMT_ARMS", "A++ D+ S--", -1, 1, 0, L"Heavy weapon arsenal equipped!",
     SCRIPT_OWN},
    {L"SKL_ZMT_BIGROCKET", SCRIPT_FOE, L"SKL_ZMT_BIGROCKET", "D-", -1, 3, 0,
     L"Destroyed part, lowering defense!", SCRIPT_FOE},
    {L"SKL_ZMT_CSLCANNON_HY", SCRIPT_OWN, L"SKL_ZMT_CSLCANNON_HY", "", 2, 1, 0, L"Can't move until reloaded!",
     SCRIPT_OWN},
    {L"SKL_ZMT_FORMATIONFLIGHT", SCRIPT_OWN, L"SKL_ZMT_FORMATIONFLIGHT", "A++ D++ S++ X++", 4, 1, 0,
     L"Formation flight increases abilities!", SCRIPT_OWN},
    {L"SKL_ZMT_YBKBIT", SCRIPT_OWN, L"SKL_ZMT_YBKBIT", "A+", 3, 99, 0, L"Reinforcements, attack up!",
     SCRIPT_OWN},
    {L"SKL_ZMT_YBKBOMB", SCRIPT_OWN, L"SKL_ZMT_YBKBOMB", "A--", 3, 1, 0, L"Out of ammo, power greatly down!",
     SCRIPT_OWN},
    {L"SKL_ZMT_BKOEMBRASURE", SCRIPT_OWN, L"SKL_ZMT_BKOEMBRASURE", "", 2, 1, 0,
     L"Prepared to blast full fire!", SCRIPT_OWN},
    {L"SKL_ZMT_HEARTLOOP", SCRIPT_OWN, L"SKL_ZMT_HEARTLOOP", "S+ X+ L+", 3, 1, 0,
     L"Acrobatic flight increases abilities!", SCRIPT_OWN},
    {L"SKL_ZMT_VRXYLBCLASH", SCRIPT_OWN, L"SKL_ZMT_VRXYLBCLASH_ME", "D-", 4, 1, 0,
     L"A part of the aircraft broke!", SCRIPT_OWN},
    {L"SKL_ZMT_ITSBIRD", SCRIPT_FOE, L"SKL_ZMT_ITSBIRD", "", -1, 1, 0, L"Type changed from self-suggestion!",
     SCRIPT_FOE},
    {L"SKL_ZMT_ITSPLANE", SCRIPT_FOE, L"SKL_ZMT_ITSPLANE", "", -1, 1, 0,
     L"Type changed from self-suggestion!", SCRIPT_FOE},
    {L"SKL_ZMT_KNIFEEDGE", SCRIPT_OWN, L"SKL_ZMT_KNIFEEDGE", "A+ D+ S+", 3, 1, 0,
     L"Trick flying increases abilities!", SCRIPT_OWN},
    {L"SKL_ZMT_LADY", SCRIPT_OWN, L"SKL_ZMT_LADY", "", 6, 1, 1, L"SP Bonus!", SCRIPT_OWN},
    {L"SKL_ZMT_MERALMONOCOCK", SCRIPT_OWN, L"SKL_ZMT_MERALMONOCOCK", "D++", 4, 1, 0, L"Extreme durability!",
     SCRIPT_OWN},
    {L"SKL_ZMT_MODECHANGE", SCRIPT_OWN, L"SKL_ZMT_MODECHANGE", "A+ D-", -1, 1, 0,
     L"Type change! Giant Bird mode!", SCRIPT_OWN},
    {L"SKL_ZMT_PSKVRXYLBGUNROCKET", SCRIPT_OWN, L"SKL_ZMT_PSKVRXYLBGUNROCKET", "", -1, 3, 1,
     L"Multiplier gives SP bonus!", SCRIPT_OWN},
    {L"SKL_ZMT_MTRVEHICLE", SCRIPT_OWN, L"SKL_ZMT_MTRVEHICLE", "S+", -1, 3, 0,
     L"Acceleration increases attack!", SCRIPT_OWN},
    {L"SKL_ZMT_UBCLASH", SCRIPT_OWN, L"SKL_ZMT_UBCLASH", "D-", -1, 1, 0, L"A part of the aircraft broke!",
     SCRIPT_OWN},
    {L"SKL_ZMT_ROCKET", SCRIPT_OWN, L"SKL_ZMT_ROCKET", "", -1, 3, 1, L"Multiplier gives SP bonus!",
     SCRIPT_OWN},
    {L"SKL_ZMT_SEEKER", SCRIPT_FOE, L"SKL_ZMT_SEEKER", "A- D- S- X- L-", -1, 1, 0,
     L"Scan complete! All stats down!", SCRIPT_FOE},
    {L"SKL_ZMT_VERTICALCUPID", SCRIPT_OWN, L"SKL_ZMT_VERTICALCUPID", "A+ S+ X+ L+", 3, 1, 0,
     L"Trick flying increases abilities!", SCRIPT_OWN},
    {L"SKL_ZMT_VERTICALCUPID", SCRIPT_FOE, L"SKL_ZMT_VERTICALCUPID", "X- L-", 3, 1, 0,
     L"Tricky movements lowers abilities!", SCRIPT_FOE},
};

// What the stat words of a row ask for, as the status's four flag arrays.
void ExpectStats(const CStatusEffect& s, const char* stats, const std::string& what) {
  // All twenty flags start as false and the words switch on the expected ones. "A++ D+ S--" sets
  // upUp[0], up[1] and downDown[2], and the other seventeen must stay false in the status.
  bool up[5] = {}, upUp[5] = {}, down[5] = {}, downDown[5] = {};
  const std::string letters = "ADSXL";
  std::string words = stats;
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string w = words.substr(at, end - at);
    // The letter's position in "ADSXL" is the index into the flag arrays, so X gives 3. Each word
    // must begin with one of these five letters, since the position is used without a check.
    const int stat = static_cast<int>(letters.find(w[0]));
    const std::string sign = w.substr(1);
    (sign == "+" ? up : sign == "++" ? upUp : sign == "-" ? down : downDown)[stat] = true;
    // Steps over the space. After the last word this lands one past the end of the text, which
    // ends the loop.
    at = end + 1;
  }
  // The flags expected to be false are compared too, so a status that changes an additional stat
  // fails.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.up[i], up[i]) << what << " up " << i;
    EXPECT_EQ(s.upUp[i], upUp[i]) << what << " upUp " << i;
    EXPECT_EQ(s.down[i], down[i]) << what << " down " << i;
    EXPECT_EQ(s.downDown[i], downDown[i]) << what << " downDown " << i;
  }
}

// Compares whole texts by content and ignores their order, so the second banner of a skill with
// two rows does not disturb the check of the first.
bool Contains(const std::vector<std::wstring>& texts, const wchar_t* text) {
  for (const std::wstring& t : texts)
    if (t == text) return true;
  return false;
}

TEST_F(ScriptRows, EachStatusComesWithItsFieldsStackLimitAndBannerOnlyWhenItsGatePasses) {
  for (const CStatusRow& row : kStatusRows) {
    const std::string what = WideToUtf8(row.skill) + " " + WideToUtf8(row.name);
    for (int actor = 0; actor < 2; ++actor) {
      // Turns the relative side into a side index: with actor 1, own is side 1 and foe is side 0.
      const int side = row.side == SCRIPT_OWN ? actor : 1 - actor;
      const int bannerSide = row.bannerSide == SCRIPT_OWN ? actor : 1 - actor;
      StartBattle();
      CActionContext action = Action(actor, row.skill, Passing(row.skill));
      Run(&action);
      // One use must add exactly one status. This also ensures that the loop below finds a status
      // to check, as it would otherwise pass without comparing anything.
      ASSERT_EQ(CountStatus(side, row.name), 1) << what;
      for (const CStatusEffect& s : g_Battle.sides[side].statuses) {
        // The side may hold other statuses as well, and those are not this row's concern.
        if (std::wcscmp(s.name, row.name) != 0) continue;
        EXPECT_EQ(s.durationTurns, row.turns) << what;
        EXPECT_EQ(s.spPerTurn, row.sp) << what;
        EXPECT_EQ(s.uses, -1) << what;
        ExpectStats(s, row.stats, what);
      }
      EXPECT_TRUE(Contains(Banners(bannerSide), row.banner)) << what;

      // Used again up to its stack limit and once more: the limit holds, the banner shows each time.
      for (int again = 1; again <= row.stack; ++again) {
        // Without clearing, the banner left by the previous use would satisfy the check even if
        // this use showed none.
        ClearSideBanner(bannerSide);
        // The battle is not started again, so the statuses of the earlier uses are still there and
        // count towards the limit.
        CActionContext next = Action(actor, row.skill, Passing(row.skill));
        Run(&next);
        EXPECT_TRUE(Contains(Banners(bannerSide), row.banner)) << what << " use " << again + 1;
      }
      // With a limit of 3 the skill has now been used 4 times and 3 statuses must remain; with a
      // limit of 1, two uses leave one.
      EXPECT_EQ(CountStatus(side, row.name), row.stack) << what;
    }
  }
}

// The rules that hold whatever the result: CSLCANNON_HY's reload seal, YBKBIT's attack gain and
// the banners of VRXGUN and VRXMISSILE.
const std::set<std::wstring> kAlways = {L"SKL_ZMT_CSLCANNON_HY", L"SKL_ZMT_YBKBIT", L"SKL_ZMT_VRXGUN",
                                        L"SKL_ZMT_VRXMISSILE"};

// Runs each script with side 0 acting and a result that closes its gates, then looks for anything
// that came through regardless. The skills in kAlways must still show their banner, so the
// exception is checked in both directions.
TEST_F(ScriptRows, AFailedOrMissedActionAddsNoStatusAndShowsNoBannerButTheUnconditionalOnes) {
  for (const CSkillScriptBinding& b : g_SkillScriptBindings) {
    if (!IsOurs(b.skillId) || !b.scriptName) continue;
    const std::string id = WideToUtf8(b.skillId);
    StartBattle();
    // The special flag stays 0 here, which keeps the banners that depend on it out of the
    // recording.
    CActionContext action = Action(0, b.skillId, Failing(b.skillId));
    Run(&action);
    const bool always = kAlways.count(b.skillId) > 0;
    EXPECT_EQ(Seen(SCRIPT_EVENT_BANNER).empty(), !always) << id;
    // Of the four unconditional skills, two show just a banner. The user's status list must
    // therefore be filled for SKL_ZMT_CSLCANNON_HY and SKL_ZMT_YBKBIT and empty for the others.
    EXPECT_EQ(g_Battle.sides[0].statuses.empty(),
              !(always && id != "SKL_ZMT_VRXGUN" && id != "SKL_ZMT_VRXMISSILE"))
        << id;
    EXPECT_TRUE(g_Battle.sides[1].statuses.empty()) << id;
    EXPECT_TRUE(Seen(SCRIPT_EVENT_CHANCE).empty()) << id;
  }
}

// The banners of the special flag, which the resolver or ApplyDamage set, and of FULLBURST's hit.
struct CFlagBanner {
  const wchar_t* skill;
  int gateResult;  // the result that shows it
  // The value put into the action's special flag. The rows with 0 show their banner without it.
  int special;
  int frame;
  const wchar_t* banner;
  int side;
};

// The two rows with a miss show that their banners do not need a hit; the same skills are in
// kAlways.
const CFlagBanner kFlagBanners[] = {
    {L"SKL_ZMT_GRTROCKET", ACTION_RESULT_HIT, 1, 128, L"Effect dispelled!", SCRIPT_FOE},
    {L"SKL_ZMT_BIGMAGNUM", ACTION_RESULT_HIT, 1, 96, L"Power increases from damage!", SCRIPT_OWN},
    {L"SKL_ZMT_IKDCLASH", ACTION_RESULT_HIT, 1, 128, L"A part of the aircraft broke!", SCRIPT_OWN},
    {L"SKL_ZMT_MTRFIRE", ACTION_RESULT_HIT, 1, 128, L"HP halved!", SCRIPT_OWN},
    {L"SKL_ZMT_SPANNER", ACTION_RESULT_HIT, 1, 96, L"Wrench broke!", SCRIPT_OWN},
    {L"SKL_ZMT_SPANNER_HY", ACTION_RESULT_HIT, 1, 96, L"Wrench broke!", SCRIPT_OWN},
    {L"SKL_ZMT_FULLBURST", ACTION_RESULT_HIT, 0, 128, L"Used all SP!", SCRIPT_OWN},
    {L"SKL_ZMT_VRXGUN", ACTION_RESULT_MISS, 0, 128, L"Long range barrage!", SCRIPT_OWN},
    {L"SKL_ZMT_VRXMISSILE", ACTION_RESULT_MISS, 0, 128, L"High speed hit and run!", SCRIPT_OWN},
};

TEST_F(ScriptRows, FlagAndHitBannersShowOnTheirFrameOnTheirSide) {
  for (const CFlagBanner& row : kFlagBanners) {
    const std::string what = WideToUtf8(row.skill);
    StartBattle();
    // Side 1 acts, so an own banner is expected on side 1 and a foe banner on side 0.
    CActionContext action = Action(1, row.skill, row.gateResult, row.special);
    Run(&action);
    const std::vector<CSeenEvent> banners = Seen(SCRIPT_EVENT_BANNER);
    ASSERT_EQ(banners.size(), 1u) << what;
    EXPECT_EQ(banners[0].frame, row.frame) << what;
    EXPECT_EQ(banners[0].side, row.side == SCRIPT_OWN ? 1 : 0) << what;
    // Making a wstring of the event's text compares the characters; two plain pointers would be
    // compared by address.
    EXPECT_EQ(std::wstring(banners[0].event.text), row.banner) << what;
  }
}

}  // namespace
