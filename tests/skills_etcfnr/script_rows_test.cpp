// Every script of the two groups against its row: the act pose at f32, the outcome at f128 by
// the skill's kind, busy through f192 and done at f193, sounds and spawns only on the frames the
// row lists, and every sound and image it names present in the data tree.
#include <set>
#include <sstream>

#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "platform/os/os.h"
#include "script_fixture.h"

namespace {

// Selects two things in the test: the action result a script is run with and the checks made at
// f128.
enum Outcome {
  DAMAGE,        // ApplyDamage: the damage popup over the foe
  HEAL,          // ApplyHeal: the heal popup over the user
  APPLIER,       // the kind's outcome applier, once
  // Run with a failure here, so the applier is expected once. What these skills do on success is
  // covered by the rules tests.
  APPLIER_FAIL,  // the kind's outcome applier only when the result is not SUCCESS
  NOTHING,       // no outcome at all
};

// The expected timeline of one script. Sounds and spawns are listed apart because they can differ:
// SKL_ETC_FZNPOWER sounds at 64 and 80 but spawns at 64 alone.
struct Row {
  const wchar_t* id;
  Outcome outcome;
  // Frame numbers separated by spaces, as Frames reads them.
  const char* soundFrames;  // frames with sounds, f128 (the outcome's own sounds) aside
  const char* spawnFrames;  // frames with effect objects or animations
};

// clang-format off
const Row kRows[] = {
    {L"SKL_ETC_BODRATTACK",        DAMAGE,       "64 72 80",             "64 72 80"},
    {L"SKL_ETC_BODRBULLET",        DAMAGE,       "64 88",                "64"},
    {L"SKL_ETC_BODRNUBBOATTACK",   DAMAGE,       "64 80",                "64 80"},
    {L"SKL_ETC_BODRNUBBORUSH",     DAMAGE,       "48 72 80 88 96",       "48 56 64 72 80"},
    {L"SKL_ETC_CLASHSTRIKE",       DAMAGE,       "64 72 80 96",          "64 72 80 96"},
    {L"SKL_ETC_COMBINATION",       DAMAGE,       "64 80 96",             "64 80 96"},
    {L"SKL_ETC_COMBINATION_H",     DAMAGE,       "64 72 80 88",          "64 72 80 88"},
    {L"SKL_ETC_DWARFRUSH",         DAMAGE,       "32 40 48 88 96 104",   "32 40 48 88 96 104"},
    {L"SKL_ETC_DWARFTACKLE",       DAMAGE,       "64",                   "64"},
    {L"SKL_ETC_FZNALONE",          APPLIER,      "64",                   "64"},
    {L"SKL_ETC_FZNDRIVER",         DAMAGE,       "64",                   "64"},
    {L"SKL_ETC_FZNGOURMET",        HEAL,         "64",                   "64"},
    {L"SKL_ETC_FZNPOWER",          APPLIER_FAIL, "64 80",                "64"},
    {L"SKL_ETC_FZNSTARGAZER",      APPLIER_FAIL, "48",                   "48 52 56 60 64 68 72 76"},
    {L"SKL_ETC_FZNZAPPER",         DAMAGE,       "64 96",                "64 96"},
    {L"SKL_ETC_GONKOWARP",         APPLIER,      "48 56 64 72 80",       "48 56 64 72 80"},
    {L"SKL_ETC_HEROCLASH",         DAMAGE,       "48 64 80",             "48 80"},
    {L"SKL_ETC_HZLEND",            HEAL,         "64",                   "64"},
    {L"SKL_ETC_HZLFLOWER",         APPLIER,      "64",                   "64 74 84 94 104"},
    {L"SKL_ETC_HZLSTAR",           DAMAGE,       "48",                   "48 52 56 60 64 68 72 76"},
    {L"SKL_ETC_JOVUEND",           DAMAGE,       "32 64 80",             "32 64"},
    {L"SKL_ETC_NUBBOATTACK",       DAMAGE,       "64 72 80",             "64 72 80"},
    {L"SKL_ETC_NUBBORUSH",         DAMAGE,       "72 80 88 96",          "48 56 64 72"},
    {L"SKL_ETC_OXMDBNKNUCKLE",     DAMAGE,       "64",                   "64"},
    {L"SKL_ETC_OXMDBNKNUCKLE_HY",  DAMAGE,       "64 68 72 76 80",       "64 68 72 76 80"},
    {L"SKL_ETC_OXMDBNPOWER",       APPLIER,      "64",                   "64"},
    {L"SKL_ETC_OXMDROSSAMIN",      APPLIER,      "64",                   "64"},
    {L"SKL_ETC_OXMKNUCKLE",        DAMAGE,       "64",                   "64"},
    {L"SKL_ETC_OXMKNUCKLE_HY",     DAMAGE,       "64 68 72 76 80",       "64 68 72 76 80"},
    {L"SKL_ETC_PRETTYRUSH",        DAMAGE,       "64 80",                "64"},
    {L"SKL_ETC_RABBITSLASH",       DAMAGE,       "64 96",                "64 96"},
    {L"SKL_ETC_ROBOBEAM",          DAMAGE,       "64 88",                "64"},
    {L"SKL_ETC_ROBOTHUNDER",       DAMAGE,       "64",                   "64"},
    {L"SKL_ETC_RUNABOUT",          APPLIER,      "64",                   "64"},
    {L"SKL_ETC_STONELNUCKLE",      DAMAGE,       "64 80",                "64 80"},
    {L"SKL_ETC_TRIPLEDICE",        DAMAGE,       "48 56 72 80 88",       "48 56 64 72 80 88"},
    {L"SKL_ETC_YEMMDICE",          DAMAGE,       "48 72",                "48 72"},
    {L"SKL_ETC_YEMMHERO",          APPLIER,      "64",                   "64"},
    {L"SKL_ETC_YEMMKNUCKLE",       DAMAGE,       "64",                   "64"},
    {L"SKL_FNR_ACCELERATOR",       APPLIER,      "64",                   "64"},
    {L"SKL_FNR_AVALANCHE",         DAMAGE,       "64",                   "64"},
    {L"SKL_FNR_BIBANG",            DAMAGE,       "64 80",                "64"},
    {L"SKL_FNR_BIBANG_BOOT",       NOTHING,      "64",                   "64"},
    {L"SKL_FNR_DESTRUCTRAY",       DAMAGE,       "64 96 100 104",        "64 96 100 104"},
    {L"SKL_FNR_EARTHLIGHT",        APPLIER,      "64",                   "64"},
    {L"SKL_FNR_FORMING",           HEAL,         "64",                   "64"},
    {L"SKL_FNR_GIMMORABIT",        APPLIER,      "48 64",                "48 64"},
    {L"SKL_FNR_GODKNOWS",          DAMAGE,       "48 64 72 80 88 96",    "48 64 72 80 88 96"},
    {L"SKL_FNR_ICEMIRROR",         APPLIER,      "64",                   "64"},
    {L"SKL_FNR_ICICLE",            DAMAGE,       "64",                   "64"},
    {L"SKL_FNR_LAUNCHER",          DAMAGE,       "48 56 64 72",          "48 56 64 72"},
    {L"SKL_FNR_LOCKON",            APPLIER,      "64",                   "64"},
    {L"SKL_FNR_MEZZUNTOKKEN",      APPLIER,      "64",                   "64"},
    {L"SKL_FNR_PHOTONRIFLE",       DAMAGE,       "48 64",                "48 64"},
    {L"SKL_FNR_RIFLE",             DAMAGE,       "48 64",                "48 64"},
    {L"SKL_FNR_RIFLE_H",           DAMAGE,       "48 72",                "48 72"},
    {L"SKL_FNR_ROBOBALL",          DAMAGE,       "48 64 84",             "48 64"},
    {L"SKL_FNR_ROBOFINGER",        DAMAGE,       "48 64 76",             "48 76"},
    {L"SKL_FNR_ROBOKNUCKLE",       DAMAGE,       "48 64 76",             "48 76"},
    {L"SKL_FNR_ROBONEEDLE",        DAMAGE,       "48 96 102 108",        "48 96 102 108"},
    {L"SKL_FNR_ROBOPUNCH",         DAMAGE,       "64 76",                "48 76"},
    {L"SKL_FNR_ROBOWHEEL",         DAMAGE,       "64 80 96",             "64 96"},
    {L"SKL_FNR_SEAWIND",           DAMAGE,       "64 96 100 104",        "64 96 100 104"},
    {L"SKL_FNR_SHINYRAIN",         DAMAGE,       "48 56 64 72",          "48 56 64 72"},
    {L"SKL_FNR_SNOWTHAW",          DAMAGE,       "64 96",                "64 96"},
    {L"SKL_FNR_SNOWTHAW_HOLD",     APPLIER,      "64",                   "64"},
    {L"SKL_FNR_SNOWWHITE",         DAMAGE,       "64 72 96 108",         "64 72 96 108"},
    {L"SKL_FNR_SPRINGSTORM",       DAMAGE,       "48 64 72 80 88 96 104", "48 64 68 72 76 80"},
    {L"SKL_FNR_STARBELL",          DAMAGE,       "64 74 84 94 104 114 124", "64 74 84 94 104"},
    {L"SKL_FNR_SUNLIGHT",          DAMAGE,       "48 72 80 88 96",       "48 72 80 88 96"},
    {L"SKL_FNR_SWORD",             DAMAGE,       "64 96",                "64 96"},
    {L"SKL_FNR_TENTACLE",          DAMAGE,       "48 72 80 88 96 104",   "48 72 80 88 96 104"},
    {L"SKL_FNR_TUKKAMOR",          DAMAGE,       "64 72",                "64 72"},
    {L"SKL_FNR_ULMINABEAM",        DAMAGE,       "64",                   "64"},
    {L"SKL_FNR_ULMINACHAIN",       APPLIER,      "48 56 64 72",          "48 56 64 72"},
    {L"SKL_FNR_ULMINALANCE",       DAMAGE,       "48 56 64 72",          "48 56 64 72"},
    {L"SKL_FNR_ULMINALANCE_HY",    DAMAGE,       "48 56 64 72 80 88 96", "48 56 64 72 80 88 96"},
    {L"SKL_FNR_ZENKBEAM",          DAMAGE,       "48 56 64 72 80 88",    "48 56 64 72 80 88"},
    {L"SKL_FNR_ZENKDIRECT_RG",     DAMAGE,       "64 80 96",             "64 80 96"},
    {L"SKL_FNR_ZENKFLAME",         APPLIER,      "64",                   "64"},
    {L"SKL_FNR_ZENKFLAME_RG",      APPLIER,      "64 88",                "64 80 96"},
    {L"SKL_FNR_ZENKRUSH",          DAMAGE,       "64 80 96",             "64"},
    {L"SKL_FNR_ZENKRUSH_RG",       DAMAGE,       "64 80 96",             "64 80 96"},
};
// clang-format on

std::set<int> Frames(const char* text) {
  // Reads "64 72 80" into the set {64, 72, 80}. The order and repeats in a row's text therefore
  // don't matter, and an empty text gives an empty set.
  std::set<int> out;
  std::istringstream in(text);
  for (int f; in >> f;) out.insert(f);
  return out;
}

// The sets are compared as text so that a failure prints both frame lists in full. The trailing
// space is on both sides of the comparison and changes nothing.
std::string Show(const std::set<int>& frames) {
  std::string s;
  for (int f : frames) s += std::to_string(f) + " ";
  return s;
}

// Whether spawns reach the effect lists (the effect services may still drop them).
bool SpawnsAreRecorded() {
  // Spawns one trial animation and looks whether the list grew. When it did not, the test skips
  // its comparison of spawn frames and still checks everything else.
  const size_t before = g_EffectAnimations.size();
  SpawnEffectAnimation(1, 0, nullptr, 1.0f, 0, false);
  const bool recorded = g_EffectAnimations.size() > before;
  // Empties the whole list and not just the trial entry, so call this before a battle whose
  // animations matter.
  g_EffectAnimations.clear();
  return recorded;
}

// The robot that steps in behind the user in these two rows is the zubbi cards' art, baked with
// that group's objects; its frames are not looked for here.
bool IsZubbiRobot(const Row& row, int frame, const CEffectObject& o) {
  // The copy into a wstring makes the comparisons below compare text; on the raw pointers they
  // would compare addresses.
  const std::wstring id = row.id;
  // The mover is part of the condition so that other objects spawned by these two skills at f48
  // still have their images checked.
  return (id == L"SKL_FNR_ROBOFINGER" || id == L"SKL_FNR_ROBOKNUCKLE") && frame == 48 &&
         o.mover == MoveSlideInFarBehind;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ScriptRows : public SkillScriptTest {};

// Runs each row twice, once from either side, so a script that mixes up user and foe fails on at
// least one of them. Each run gets a new battle, and the checks then go from the shared timeline
// to the row's frames and on to the outcome at f128.
TEST_F(ScriptRows, EveryScriptKeepsTheCommonTimelineAndItsRowsFrames) {
  const bool spawns = SpawnsAreRecorded();
  for (const Row& row : kRows) {
    for (int side = 0; side < 2; ++side) {
      // Names the row and the side in each failure below, since the same checks repeat for the
      // whole table.
      const std::string name = WideToUtf8(row.id) + " on side " + std::to_string(side);
      SCOPED_TRACE(name);
      StartBattle({{L"CHR_FENNORY_F", 25}, {L"CHR_ROBO", 25}}, {{L"CHR_ULMINA", 25}, {L"CHR_ZENK", 25}});
      const int foe = OtherSide(side);
      // Damage rows need a hit and APPLIER_FAIL rows a failure to reach the outcome they are
      // checked for. The others, NOTHING included, run with a success.
      const int result = row.outcome == DAMAGE         ? ACTION_RESULT_HIT
                         : row.outcome == HEAL         ? ACTION_RESULT_SUCCESS
                         : row.outcome == APPLIER_FAIL ? ACTION_RESULT_FAILURE
                                                       : ACTION_RESULT_SUCCESS;
      // This is the user's card, so the foe's HP read on the next line isn't touched by it.
      g_Battle.sides[side].cards[0].hp = 10;  // room for a heal
      // Taken before the run, as the value the outcome is measured against.
      const int foeHp = g_Battle.sides[foe].cards[0].hp;
      // The amount of 5 is passed for applier rows too. Their check that the foe's HP stays the
      // same would catch a script that deals the damage itself.
      CActionContext action = Action(side, row.id, result, 5);
      const CScriptTrace trace = Run(&action);

      // Also fails for a script that never finishes, because doneAt is then -1.
      EXPECT_EQ(trace.doneAt, 193);
      // Fatal, because the lines below read this entry and the first entry of the map, which must
      // not be empty.
      ASSERT_TRUE(trace.frames.count(32));
      // The whole list is compared: one motion, on the user's side, with the act pose. A second
      // motion or one on the foe would fail.
      EXPECT_EQ(trace.frames.at(32).motions, (std::vector<std::pair<int, int>>{{side, CARD_MOTION_ACT}}));
      // The map is ordered by frame, so its first key is the earliest frame on which anything was
      // recorded.
      EXPECT_TRUE(trace.frames.begin()->first >= 32)
          << "something happened at f" << trace.frames.begin()->first;

      // Collected from the trace and compared with the row after the loop, so frames that are
      // absent and frames that are extra both show up.
      std::set<int> soundFrames, spawnFrames;
      for (const auto& [frame, r] : trace.frames) {
        // The outcome brings sounds of its own at f128, which the rows leave out.
        if (!r.sounds.empty() && frame != 128) soundFrames.insert(frame);
        // Unlike sounds, spawns at f128 are not excused. No row lists 128, so an effect spawned on
        // the outcome frame fails the comparison.
        if (!r.objects.empty() || !r.animations.empty()) spawnFrames.insert(frame);
        // Popups, banners and applier calls belong to the outcome, so finding one on another frame
        // means that the script resolved early, late or twice.
        if (frame != 128) {
          EXPECT_TRUE(r.popups.empty() && r.banners.empty() && r.applierCalls == 0)
              << "outcome at f" << frame;
          // The motion at f32 was compared above. The one at f128 is left open, since an outcome
          // may move a card.
          if (frame != 32) {
            EXPECT_TRUE(r.motions.empty()) << "motion at f" << frame;
          }
        }
        // Covers the sounds at f128 as well, although their frame isn't compared with the row.
        for (const std::wstring& sound : r.sounds) EXPECT_TRUE(InGameTree(sound)) << WideToUtf8(sound);
        for (const CEffectObject& o : r.objects) {
          if (IsZubbiRobot(row, frame, o)) continue;
          // Looks at the first frameCount entries, the ones the object says it uses. An index of
          // -1 here means that an image the script named did not become a frame.
          for (int i = 0; i < o.frameCount; ++i) {
            EXPECT_NE(o.frames[i], -1) << "an object's frame " << i << " at f" << frame;
          }
        }
      }
      EXPECT_EQ(Show(soundFrames), Show(Frames(row.soundFrames)));
      // With spawns dropped by the effect services, the lists would be empty for a reason that has
      // nothing to do with the script.
      if (spawns) {
        EXPECT_EQ(Show(spawnFrames), Show(Frames(row.spawnFrames)));
      }

      // An empty record is used when nothing happened at f128. A plain at() would throw there, and
      // the checks below would not get to report what is absent.
      const CScriptFrameRecord at128 = trace.frames.count(128) ? trace.frames.at(128) : CScriptFrameRecord{};
      // Pairs of side and popup kind, as the trace keeps them: damage belongs over the foe and
      // healing over the user.
      const std::pair<int, int> damagePopup{foe, POPUP_DAMAGE}, healPopup{side, POPUP_HEAL};
      // Looks for the pair among all popups of the frame, so others beside it are accepted.
      auto hasPopup = [&](std::pair<int, int> p) {
        return std::find(at128.popups.begin(), at128.popups.end(), p) != at128.popups.end();
      };
      switch (row.outcome) {
        case DAMAGE:
          EXPECT_TRUE(hasPopup(damagePopup));
          // Exactly the 5 of the action, taken once. A script that applied its damage on two
          // frames would leave foeHp - 10.
          EXPECT_EQ(g_Battle.sides[foe].cards[0].hp, foeHp - 5);
          EXPECT_EQ(at128.applierCalls, 0);
          break;
        case HEAL:
          EXPECT_TRUE(hasPopup(healPopup));
          // The 10 HP set before the run plus the healed 5.
          EXPECT_EQ(g_Battle.sides[side].cards[0].hp, 15);
          EXPECT_EQ(at128.applierCalls, 0);
          break;
        case APPLIER:
        case APPLIER_FAIL:
          // Exactly one call. The counting applier changes no HP, so any loss on the foe's card
          // would come from the script.
          EXPECT_EQ(at128.applierCalls, 1);
          EXPECT_EQ(g_Battle.sides[foe].cards[0].hp, foeHp);
          break;
        // Banners are not checked here, because a skill without an outcome can still show one:
        // SKL_FNR_BIBANG_BOOT does, and the status table in the rules tests expects it.
        case NOTHING:
          EXPECT_EQ(at128.applierCalls, 0);
          EXPECT_TRUE(at128.popups.empty());
          break;
      }
    }
  }
}

}  // namespace
